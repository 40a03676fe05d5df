#pragma once
// The input boxes of a dialog registered once, each with its hint, for InputBoxEvent: the hint in
// the tips label while a box has the focus, F1 for the help, and Enter moving on as Tab does (the
// forms preview their keys). A dialog with many boxes made in loops uses this in place of its own
// event filter.
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QLabel;
class QWidget;

class FieldHints final : public QObject {
public:
    // Watches the boxes of form; hints go to lblTips. F1 opens the help from anywhere in the form.
    FieldHints(QWidget* form, QLabel* lblTips);

    // A box and the hint it shows while focused (asked each time, so a binder made later counts).
    void Add(QWidget* box, std::function<QString()> tip);
    // Watches the line edit an editable combo box has now (one made editable gets a new one).
    void Rewatch(QWidget* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> box;
        std::function<QString()> tip;
    };
    QPointer<QWidget> m_form;
    QPointer<QLabel> m_lblTips;
    std::vector<Entry> m_entries;
};

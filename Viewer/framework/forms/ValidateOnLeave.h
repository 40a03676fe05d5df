#pragma once
// The check every dialog runs when the focus leaves one of its input boxes: the box's text is
// trimmed and checked by its field, the result written back, and a refused box keeps the focus with
// its whole text selected. Moving to an excluded control (Cancel) checks nothing, so a dialog can
// always be cancelled.
//
// Leaving by Tab or by a click is checked before the focus moves: a refused box swallows the key or
// the click, so the button clicked does not act. Other focus moves (a mnemonic, a program's
// setFocus) are checked after the move and bring the focus back. A default button pressed with
// Enter does not move the focus, so OK handlers call CheckAll first.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QEvent;
class QLabel;
class QWidget;
class clsVarCtrl;

// The standard check of one box: TrimEx (when bTrim), the field's CheckVar with its message, then
// the extra check (the forbidden characters, say), which runs even when the field refused; the
// checked text is written back; a refusal selects the text and puts the focus in the box.
using BoxTextCheck = std::function<bool(const QString&)>;
bool CheckBoxText(QWidget* box, clsVarCtrl& var, bool bTrim = true, const BoxTextCheck& extra = {});

// What every input box of a dialog does with an event of its own: its hint shows in the tips label
// while it has the focus, F1 opens the help and Enter moves on like Tab. True when the event was
// taken (the caller's event filter then returns true).
bool InputBoxEvent(QWidget* form, QEvent* event, QLabel* lblTips, const QString& sTips);

class ValidateOnLeave final : public QObject {
public:
    explicit ValidateOnLeave(QWidget* form);
    ~ValidateOnLeave() override;

    // A box and the check that runs when the focus leaves it (true: the focus may go).
    void Watch(QWidget* box, std::function<bool()> check);
    // A box checked with CheckBoxText against its field.
    void Watch(QWidget* box, clsVarCtrl* var, BoxTextCheck extra = {}, bool bTrim = true);
    // Leaving a box for this control checks nothing (Cancel).
    void Exclude(QWidget* control);

    // Runs the check of one box, or of every enabled box in order, stopping at the first refusal
    // (whose box then has the focus). True when all passed.
    bool CheckBox(QWidget* box);
    bool CheckAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> box;
        std::function<bool()> check;
    };
    [[nodiscard]] const Entry* EntryOf(const QWidget* w) const;
    [[nodiscard]] bool IsExcluded(const QWidget* w) const;
    [[nodiscard]] bool InForm(const QWidget* w) const;
    bool Run(const Entry& e);
    void FocusChanged(QWidget* old, QWidget* now);

    QPointer<QWidget> m_form;
    std::vector<Entry> m_entries;
    std::vector<QPointer<QWidget>> m_excluded;
    QPointer<QWidget> m_passed;  // a box already checked for the focus move under way
    bool m_busy = false;
};

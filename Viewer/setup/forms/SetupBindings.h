#pragma once
// Which setting each control of the setup dialogs edits, written once for both dialogs: the
// control's object name, its caption, its list entries, how its value is shown and stored, and the
// field check of a text box. The section, key, default and range of each setting belong to its
// settings class (the key table of AttrTable.h); a binding names the member or property only.
//
// A dialog's group walks the table over the controls it holds (found by object name below the
// group's frame), so a group lists no setting of its own. A binding whose owner object is absent
// shows and stores nothing; a list without a selection keeps the stored value (SetupWidgets.h).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "common/mdlDefine.h"

class QComboBox;
class QWidget;

namespace setupbind {

// How a control shows its setting and stores it back.
enum class Via : uint8_t {
    kPosition,  // a list: the entry's position + offset
    kItemData,  // a list: the entry's item data
    kListText,  // a list of numbers: the entry whose text is the number
    kCheck,     // a check box: ticked for any non-zero value; -1 or 0 stored
    kText,      // a text box: the text, shown from its start
    kFolder,    // a text box of a folder: stored only when setupdlg::FolderChanged, trimmed
};

// A whole-number setting: nothing to read while its owner object is absent.
struct Number {
    std::function<std::optional<int32_t>()> get;
    std::function<void(int32_t)> set;
};

struct Text {
    std::function<std::optional<QString>()> get;
    std::function<void(const QString&)> set;
};

struct Entry {
    QString text;
    int32_t data = 0;
};

// The dialogs, for the one setting they store differently.
enum Dialog : uint8_t { kSetupDialog = 1, kFullDialog = 2 };

struct Binding {
    const char* control;
    Via via;
    // The caption of a check box, or the label of a list or text row; none by default. A second
    // text follows the first after a slash.
    TextNo caption{};
    TextNo caption2{};
    Number number{};
    Text text{};
    // A list's entries, made when the dialog loads (they are language texts).
    std::function<std::vector<Entry>()> entries{};
    // kPosition: the stored value is the position + offset.
    int32_t offset = 0;
    // Stored only when it differs (a property with side effects, or one that waits for a restart);
    // otherwise stored every time.
    bool bWhenChanged = false;
    // A change takes effect only at the next start; Apply tells it to the dialog.
    bool bNextStart = false;
    // A text box's field check: at most nMaxLen characters (0: no check), may be empty.
    int nMaxLen = 0;
    // The dialogs that store the text trimmed (TrimEx); the others store it as the check left it.
    uint8_t trimmedIn = 0;
};

// Every binding of both dialogs.
[[nodiscard]] const std::vector<Binding>& Table();
// The binding of a control's object name; nullptr for a control that no setting is bound to.
[[nodiscard]] const Binding* Find(const QString& sControl);

// Captions (check boxes, and the labels that setupui::Row ties to their field) and list entries of
// every bound control below group.
void Init(QWidget* group);
// Settings to the bound controls below group.
void Show(QWidget* group);
// The bound controls below group to their settings, as dialog stores them: true when a setting
// that waits for the next start changed.
bool Apply(QWidget* group, Dialog dialog);

// Keeps the first nCount entries of a list whose dialog offers fewer than the table.
void KeepEntries(QComboBox* cbo, int nCount);

}  // namespace setupbind

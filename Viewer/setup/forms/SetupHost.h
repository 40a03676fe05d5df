#pragma once
// What both setup dialogs need of the program above them.
#include <functional>

namespace setupdlg {

// What the dialog needs of the program above it: saving every settings object (or putting them
// back to their factory values), stopping the main window's once-a-second work and closing the
// gateway (before a rebuild). An empty entry does nothing.
struct Host {
    std::function<void()> SaveAllAttr;
    std::function<void()> DefaultAllAttr;
    std::function<void()> TaskOver;
    std::function<void()> ClosePool;
};
// What every dialog starts with: the program fills in what it has at start-up (saving the settings);
// the opener adds what the main window does.
[[nodiscard]] Host& SetupHost();

}  // namespace setupdlg

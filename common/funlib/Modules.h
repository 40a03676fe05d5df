#pragma once
// Releasing objects, loading libraries, and finding or closing another program's window by title.
#include <QString>
#include <memory>

#include "common/platform/WindowTitles.h"

class QLibrary;

namespace mdlFunLib {

using platform::CloseWindowByTitle;
using platform::FindWindowByTitle;

// Releases the object when the reference is set, and clears the reference.
template <typename T>
void FreeObject(T*& obj) {
    if (obj) {
        delete obj;
        obj = nullptr;
    }
}
template <typename T>
void FreeObject(std::unique_ptr<T>& obj) {
    obj.reset();
}

// A loaded library; null for none.
using DllHandle = QLibrary*;

// Loads the library; on failure shows the path and "Load fail!" and returns null.
[[nodiscard]] DllHandle LoadDll(const QString& sPath);
// Unloads and releases a loaded library; nothing for null. The handle is cleared.
void FreeDll(DllHandle& hModule);

}  // namespace mdlFunLib

/*
 * Keeps one process-wide list of view pointers, in registration order and without owning them.
 * Null and repeated views are ignored, and unregistering an unknown view changes nothing.
 */
#include "Viewer/framework/ViewRegistry.h"

#include <algorithm>

namespace mdlApp {

namespace {
std::vector<const BedViewPort*>& Views() {
    static std::vector<const BedViewPort*> views;
    return views;
}
}  // namespace

void RegisterView(const BedViewPort* view) {
    if (view && std::find(Views().begin(), Views().end(), view) == Views().end()) Views().push_back(view);
}

void UnregisterView(const BedViewPort* view) {
    std::erase(Views(), view);
}

const std::vector<const BedViewPort*>& RegisteredViews() {
    return Views();
}

}  // namespace mdlApp

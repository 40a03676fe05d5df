#pragma once
// The open bed views, as far as the framework needs to count them. The bed-view form registers each
// view while it is loaded; tests register stand-ins.
#include <cstdint>
#include <vector>

namespace mdlApp {

class BedViewPort {
public:
    virtual ~BedViewPort() = default;
    [[nodiscard]] virtual bool IsViewVisible() const = 0;
    // nDataType of the view's bed.
    [[nodiscard]] virtual int32_t ViewDataType() const = 0;
};

// Adds a loaded view (once); the view removes itself before it goes.
void RegisterView(const BedViewPort* view);
void UnregisterView(const BedViewPort* view);
[[nodiscard]] const std::vector<const BedViewPort*>& RegisteredViews();

}  // namespace mdlApp

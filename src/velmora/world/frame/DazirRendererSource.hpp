#pragma once

#include "velmora/world/frame/DazirRenderSurface.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

class DazirRenderer;

// Where a view host gets its renderer from: the GPU's shared set, cached or still to build. A maker builds
// the renderer on a surface and throws `DazirRendererError` when it cannot.
class DazirRendererSource {
  public:
    using Maker = std::function<std::shared_ptr<DazirRenderer>(const DazirRenderSurface&)>;
    // Exactly one of the two is set.
    using Completion = std::function<void(Maker maker, std::optional<std::string> error)>;

    virtual ~DazirRendererSource() = default;
    // A maker at once when the set exists already.
    virtual std::optional<Maker> cached() = 0;
    // Starts (or joins) the build; `completion` runs later on the main thread.
    virtual void load(Completion completion) = 0;
};

} // namespace velmora

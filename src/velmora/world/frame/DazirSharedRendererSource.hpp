#pragma once

#include "kit/foundation/Environment.hpp"
#include "velmora/world/frame/DazirRendererSource.hpp"

#include <functional>
#include <memory>

namespace kit {
class GpuShareGroup;
class RenderThread;
} // namespace kit

namespace velmora {

class DazirFrameTelemetry;

class DazirSharedRegistry;

// Renderers on the process's shared set of one share group (the window's GPU), reading the variables they
// are handed (the program's) and recording frames to the program's recorder (none: nothing recorded).
class DazirSharedRendererSource final : public DazirRendererSource {
  public:
    // The render thread a renderer it makes should share, asked as each is made; none (or one that gives
    // none) starts a thread of its own for each.
    using ThreadToShare = std::function<std::shared_ptr<kit::RenderThread>()>;

    DazirSharedRendererSource(std::shared_ptr<kit::GpuShareGroup> group, DazirSharedRegistry& registry,
                              kit::Environment environment, DazirFrameTelemetry* telemetry = nullptr,
                              ThreadToShare threadToShare = nullptr);
    std::optional<Maker> cached() override;
    void load(Completion completion) override;

  private:
    std::shared_ptr<kit::GpuShareGroup> group_;
    DazirSharedRegistry& registry_;
    kit::Environment environment_;
    DazirFrameTelemetry* telemetry_;
    ThreadToShare threadToShare_;
};

} // namespace velmora

#pragma once

#include "kit/foundation/Environment.hpp"
#include "velmora/world/frame/DazirRendererSource.hpp"

namespace kit {
class GpuShareGroup;
}

namespace velmora {

class DazirFrameTelemetry;

class DazirSharedRegistry;

// Renderers on the process's shared set of one share group (the window's GPU), reading the variables they
// are handed (the program's) and recording frames to the program's recorder (none: nothing recorded).
class DazirSharedRendererSource final : public DazirRendererSource {
  public:
    DazirSharedRendererSource(std::shared_ptr<kit::GpuShareGroup> group, DazirSharedRegistry& registry,
                              kit::Environment environment, DazirFrameTelemetry* telemetry = nullptr);
    std::optional<Maker> cached() override;
    void load(Completion completion) override;

  private:
    std::shared_ptr<kit::GpuShareGroup> group_;
    DazirSharedRegistry& registry_;
    kit::Environment environment_;
    DazirFrameTelemetry* telemetry_;
};

} // namespace velmora

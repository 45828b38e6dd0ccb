#pragma once

#include "velmora/world/DazirRendererSource.hpp"

namespace kit {
class GpuShareGroup;
}

namespace velmora {

class DazirSharedRegistry;

// Renderers on the process's shared set of one share group (the window's GPU).
class DazirSharedRendererSource final : public DazirRendererSource {
  public:
    DazirSharedRendererSource(std::shared_ptr<kit::GpuShareGroup> group, DazirSharedRegistry& registry);
    std::optional<Maker> cached() override;
    void load(Completion completion) override;

  private:
    std::shared_ptr<kit::GpuShareGroup> group_;
    DazirSharedRegistry& registry_;
};

} // namespace velmora

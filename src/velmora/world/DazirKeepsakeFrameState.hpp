#pragma once

#include "kit/foundation/Uuid.hpp"
#include "tessavin/keepsake/KeepsakeScene.hpp"
#include "velmora/world/DazirKeepsakeInstance.hpp"
#include "velmora/world/DazirKeepsakeLayout.hpp"
#include "velmora/world/KeepsakeArrival.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace velmora {

class DazirKeepsakeGPU;
class DazirKeepsakeModel;

// One renderer's view of the keepsakes: the scene it was given, each item paired with its cove slot and its
// loaded model, the arrival of new keepsakes, and the answers about what is drawn where. Main thread only.
class DazirKeepsakeFrameState {
  public:
    struct Entry {
        tessavin::KeepsakeSceneItem item;
        std::optional<std::filesystem::path> url; // none while the keepsake is still being made
        std::optional<DazirKeepsakeLayout::Slot> slot;
        std::shared_ptr<const DazirKeepsakeModel> model;
        bool failed = false;
        bool today = false;
    };

    struct LookTarget {
        kit::Float3 point;
        kit::Float3 seaward; // not normalised
        bool placed = false;
    };

    DazirKeepsakeFrameState();

    // Keepsakes already presented, shared by every renderer of the process, so each is reported once.
    static std::unordered_set<kit::UUID>& reported();

    void update(const tessavin::KeepsakeScene& scene, const DazirKeepsakeLayout* layout);
    void setToday(const std::string& key);
    // Settles models, runs the arrival one frame; the keepsake presented in it when this renderer is the
    // first of the process to show it.
    std::optional<kit::UUID> advance(double elapsed, bool reducedMotion, DazirKeepsakeGPU& gpu);

    std::optional<tessavin::KeepsakeSceneItem> pick(kit::Float3 point) const;
    std::optional<kit::Float3> anchor(const kit::UUID& id) const;
    std::optional<LookTarget> lookTarget(const kit::UUID& id, const DazirKeepsakeLayout& layout) const;

    const tessavin::KeepsakeScene& scene() const { return scene_; }
    std::uint64_t revision() const { return revision_; }
    const std::vector<Entry>& entries() const { return entries_; }
    int pending() const { return pending_; }
    const KeepsakeArrival& arrival() const { return arrival_; }
    const std::unordered_set<kit::UUID>& failed() const { return failed_; }
    const std::string& todayKey() const { return todayKey_; }
    const std::vector<DazirKeepsakeInstance>& instances() const { return instances_; }
    std::size_t drawCapacity() const { return instances_.size(); }
    std::size_t drawCount() const { return drawCount_; }
    bool inView() const { return inView_; }

    // What the frame's preparation leaves: the draws (instance, model and entry of each) and whether the
    // arrival is in view.
    void setDraws(std::span<const DazirKeepsakeInstance> instances, std::span<const std::size_t> items);
    void setInView(bool inView) { inView_ = inView; }

  private:
    bool holdsModel(const kit::UUID& id) const;
    void settleModels(DazirKeepsakeGPU& gpu);

    tessavin::KeepsakeScene scene_;
    std::uint64_t revision_ = 0;
    std::vector<Entry> entries_;
    int pending_ = 0;
    KeepsakeArrival arrival_;
    std::unordered_set<kit::UUID> failed_;
    std::string todayKey_;
    std::vector<DazirKeepsakeInstance> instances_;
    std::vector<std::shared_ptr<const DazirKeepsakeModel>> drawModels_;
    std::vector<std::size_t> drawItems_;
    std::size_t drawCount_ = 0;
    bool inView_ = false;
    std::function<bool(const kit::UUID&)> hasModel_;
};

} // namespace velmora

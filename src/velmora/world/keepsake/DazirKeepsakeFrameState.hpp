#pragma once

#include "kit/foundation/Uuid.hpp"
#include "tessavin/keepsake/KeepsakeScene.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeInstance.hpp"
#include "velmora/world/keepsake/DazirKeepsakeLight.hpp"
#include "velmora/world/keepsake/DazirKeepsakeLayout.hpp"
#include "velmora/world/keepsake/KeepsakeArrival.hpp"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace kit {
class RenderCommandEncoder;
} // namespace kit

namespace velmora {

struct DazirUniforms;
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

    enum class Pass { shadow, surface };
    using Planes = std::array<kit::Float4, 6>;

    static constexpr std::size_t lightCapacity = 80;
    static constexpr kit::Float3 warm{1.0f, 0.68f, 0.38f};
    static constexpr kit::Float3 pale{1.0f, 0.84f, 0.62f};

    DazirKeepsakeFrameState();

    // Keepsakes already presented: this renderer's own until it shares those of the renderers it shows the
    // world with (what they presented and it did too are kept), so each is reported once among them.
    using Presented = std::unordered_set<kit::UUID>;
    const std::shared_ptr<Presented>& presented() const { return presented_; }
    void sharePresented(std::shared_ptr<Presented> presented);

    void update(const tessavin::KeepsakeScene& scene, const DazirKeepsakeLayout* layout);
    void setToday(const std::string& key);
    // Settles models, runs the arrival one frame; the keepsake presented in it when this renderer is the
    // first of the process to show it.
    std::optional<kit::UUID> advance(double elapsed, bool reducedMotion, DazirKeepsakeGPU& gpu);

    // One frame's bottle pose, arrival lights, view test and keepsake draws. Allocates nothing.
    void prepare(const DazirUniforms& uniforms, float pixelsPerRadian, const DazirKeepsakeGPU& gpu);
    // The prepared keepsakes with the keepsake pipeline of the pass; nothing on a part without pipelines.
    void draw(kit::RenderCommandEncoder& encoder, Pass pass, const DazirKeepsakeGPU& gpu,
              const DazirUniforms& uniforms) const;
    // The arrival's bottle with the catalog's pipeline of the pass, at detail level 0 or 1.
    void drawBottle(kit::RenderCommandEncoder& encoder, DazirCatalogGPU::Pass pass,
                    const DazirKeepsakeGPU& gpu, const DazirUniforms& uniforms, float time) const;
    // Every light of the frame in one instanced draw.
    void drawLights(kit::RenderCommandEncoder& encoder, const DazirKeepsakeGPU& gpu,
                    const DazirUniforms& uniforms) const;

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
    const std::optional<kit::Float4x4>& bottlePose() const { return bottlePose_; }
    std::span<const DazirKeepsakeLight> lights() const { return {lights_.data(), lightCount_}; }
    std::size_t lightCount() const { return lightCount_; }
    const Planes& planes() const { return planes_; }

    // What the frame's preparation leaves: the draws (instance, model and entry of each) and whether the
    // arrival is in view.
    void setDraws(std::span<const DazirKeepsakeInstance> instances, std::span<const std::size_t> items);
    void setInView(bool inView) { inView_ = inView; }

    // Appends a light while there is room, it has a size and some colour; false when skipped.
    bool addLight(kit::Float4 center, kit::Float4 axis, kit::Float4 color);

  private:
    struct Placement;
    bool holdsModel(const kit::UUID& id) const;
    void poseBottle(const DazirUniforms& uniforms, const DazirKeepsakeGPU& gpu, kit::Float3& position);
    void addArrivalLights(const DazirKeepsakeLayout& layout, float waterTime);
    bool place(const Entry& entry, const DazirKeepsakeLayout& layout, Placement& placement);
    float flightLift(const kit::UUID& id, const DazirKeepsakeLayout::Slot& slot,
                     const DazirKeepsakeLayout& layout);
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
    std::optional<kit::Float4x4> bottlePose_;
    std::array<DazirKeepsakeLight, lightCapacity> lights_{};
    std::size_t lightCount_ = 0;
    std::optional<std::pair<kit::UUID, float>> liftCache_;
    Planes planes_{};
    std::function<bool(const kit::UUID&)> hasModel_;
    std::shared_ptr<Presented> presented_ = std::make_shared<Presented>();
};

} // namespace velmora

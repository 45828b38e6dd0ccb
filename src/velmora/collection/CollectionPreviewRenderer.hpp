#pragma once

#include "velmora/collection/CollectionModelFrames.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {
class ComputePipelineState;
class Device;
class Image;
class Scene;
class SceneNode;
class SceneRenderer;
} // namespace kit

namespace velmora {

struct CollectionPreviewMesh;

// The preview queue's GPU: a headless OpenGL context of its own, the scene renderer that takes the stills
// and the motion kernel's pipeline. Everything is made on first use on the calling thread, which from then
// on owns it; a device that cannot be had is remembered, and every later still fails and every bake is empty.
class CollectionPreviewRenderer {
  public:
    CollectionPreviewRenderer();
    // An existing device (tests): its thread is the one that calls.
    explicit CollectionPreviewRenderer(std::shared_ptr<kit::Device> device);
    virtual ~CollectionPreviewRenderer();

    // The 360 × 240 studio still of the mesh at scene time 0 with 4× multisampling; none without a GPU.
    virtual std::shared_ptr<const kit::Image> still(const CollectionPreviewMesh& mesh);
    // The baked motion frames (none when the mesh cannot move or the GPU work cannot be done).
    virtual std::vector<std::vector<std::uint8_t>> bake(const CollectionPreviewMesh& mesh);
    // One picture of the interactive view: the asset's studio scene (kept from one picture to the next) in
    // the given pose, its motion installed once given, at the given scene time.
    virtual std::shared_ptr<const kit::Image> picture(const CollectionModelFrames::Inputs& inputs);

    // The interactive view has closed: its studio scene, the asset it holds and the targets of its last
    // picture size go (tens of megabytes for a large multisampled picture), and with them the context this
    // renderer made for itself and its compiled programs. The next picture builds them again; a device
    // handed in stays.
    virtual void releaseInteractive();

  private:
    bool ensureDevice();
    std::shared_ptr<kit::Device> device_;
    std::unique_ptr<kit::SceneRenderer> scene_;
    std::shared_ptr<kit::ComputePipelineState> pipeline_;
    std::shared_ptr<const CollectionPreviewAsset> sceneAsset_;
    std::shared_ptr<kit::Scene> interactiveScene_;
    std::shared_ptr<kit::SceneNode> interactiveTurntable_;
    std::shared_ptr<kit::SceneNode> interactiveCamera_;
    bool sceneMotion_ = false;
    bool deviceTried_ = false;
    bool ownsDevice_ = true;
    bool pipelineTried_ = false;
};

} // namespace velmora

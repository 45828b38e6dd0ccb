/*
 * Holds the GPU objects behind the collection previews and makes them when first needed. Stills,
 * bakes and interactive pictures all go through the same device check, and give nothing when it
 * fails. A still builds a scene for itself alone, while the interactive view keeps its scene
 * between pictures and only changes pose, camera distance and play state. Releasing the view drops
 * that scene and, when the device is the renderer's own, also the device and the flags that
 * remember earlier attempts, so the next call starts afresh.
 */
#include "velmora/collection/CollectionPreviewRenderer.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/foundation/Resources.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/scene/Scene.hpp"
#include "kit/scene/SceneRenderer.hpp"
#include "velmora/collection/CollectionPreviewAsset.hpp"
#include "velmora/collection/CollectionPreviewMesh.hpp"
#include "velmora/collection/CollectionPreviewMotion.hpp"
#include "velmora/collection/CollectionPreviewStudio.hpp"
#include "velmora/world/planet/DazirShaderLibrary.hpp"

#include <exception>
#include <string>

namespace velmora {

namespace {

const kit::Log& log()
{
    static const kit::Log instance("Velmora", "collection");
    return instance;
}

} // namespace

CollectionPreviewRenderer::CollectionPreviewRenderer() = default;

// Marking the device as tried stops ensureDevice() from replacing it with a headless one, and not
// owning it makes releaseInteractive() leave it in place.
CollectionPreviewRenderer::CollectionPreviewRenderer(std::shared_ptr<kit::Device> device)
    : device_(std::move(device)), deviceTried_(true), ownsDevice_(false)
{
}

CollectionPreviewRenderer::~CollectionPreviewRenderer() = default;

bool CollectionPreviewRenderer::ensureDevice()
{
    if (!deviceTried_) {
        // Set before the attempt, so one that throws counts too and is not repeated on each call.
        deviceTried_ = true;
        try {
            device_ = kit::Device::makeOpenGL(kit::GpuContext::headless());
        } catch (const std::exception&) {
            device_ = nullptr; // no GPU: every still fails, as the Part's missing device does
        }
    }
    if (device_ && !scene_) {
        const auto source = kit::Resources::main().readText("shaders/scene.glsl");
        try {
            if (source) {
                scene_ = std::make_unique<kit::SceneRenderer>(device_, *source);
            }
        } catch (const std::exception& error) {
            log().error(std::string("Collection preview renderer unavailable: ") + error.what());
        }
        // A device without a scene renderer is given up, whether the shader text was missing or
        // building it threw. With the tried flag still set, later calls then return false at once.
        if (!scene_) {
            device_ = nullptr;
        }
    }
    return device_ != nullptr;
}

std::shared_ptr<const kit::Image> CollectionPreviewRenderer::still(const CollectionPreviewMesh& mesh)
{
    if (!ensureDevice()) {
        return nullptr;
    }
    // The scene lives only for this call, so taking a still never disturbs the interactive one.
    const auto scene = CollectionPreviewStudio::scene(mesh);
    const auto camera = scene->root()->childNamed(std::string(CollectionPreviewStudio::cameraName));
    return scene_->render(*scene, camera.get(), 0, 360, 240, 4, 1);
}

std::vector<std::vector<std::uint8_t>> CollectionPreviewRenderer::bake(const CollectionPreviewMesh& mesh)
{
    // Asking the mesh first means that one without motion never causes a GPU context to be made.
    if (!mesh.canMove() || !ensureDevice()) {
        return {};
    }
    if (!pipelineTried_) {
        pipelineTried_ = true;
        try {
            const auto made = DazirShaderLibrary::make(*device_, kit::Resources::main());
            // If the kernel is not in the library, `pipeline_` stays null and frames() answers
            // with no frames.
            if (made.library->function("collectionPose")) {
                pipeline_ = device_->makeComputePipelineState(*made.library, "collectionPose");
            }
        } catch (const std::exception& error) {
            log().error(std::string("Collection motion pipeline unavailable: ") + error.what());
        }
    }
    try {
        return CollectionPreviewMotion::frames(mesh, *device_, pipeline_);
    } catch (const std::exception&) {
        return {};
    }
}

void CollectionPreviewRenderer::releaseInteractive()
{
    interactiveCamera_.reset();
    interactiveTurntable_.reset();
    interactiveScene_.reset();
    sceneAsset_.reset();
    sceneMotion_ = false;
    if (ownsDevice_) {
        // The renderer and pipeline are let go before the device they were made from.
        scene_.reset();
        pipeline_.reset();
        device_.reset();
        deviceTried_ = false;
        pipelineTried_ = false;
    } else if (scene_) {
        // A device handed in stays, and so does its renderer, which is only told to release what
        // it holds.
        scene_->release();
    }
}

std::shared_ptr<const kit::Image>
CollectionPreviewRenderer::picture(const CollectionModelFrames::Inputs& inputs)
{
    if (!inputs.asset || !ensureDevice()) {
        return nullptr;
    }
    // Compared by pointer, so another asset object rebuilds the scene even for an equal mesh.
    // Holding the asset also keeps its address from being reused by a new one.
    if (sceneAsset_ != inputs.asset) {
        sceneAsset_ = inputs.asset;
        interactiveScene_ = CollectionPreviewStudio::scene(inputs.asset->mesh());
        // Looked up once per scene: a picture of a playing model comes thirty times a second.
        interactiveTurntable_ =
            interactiveScene_->root()->childNamed(std::string(CollectionPreviewStudio::turntableName));
        interactiveCamera_ =
            interactiveScene_->root()->childNamed(std::string(CollectionPreviewStudio::cameraName));
        sceneMotion_ = false;
    }
    kit::Scene& scene = *interactiveScene_;
    const auto& turntable = interactiveTurntable_;
    const auto& camera = interactiveCamera_;
    // The motion may arrive after the first pictures of a model. The flag keeps later pictures
    // from installing it again, which would restart the loop; the turntable's first child is the
    // model node the studio put there.
    if (!sceneMotion_ && inputs.motion && turntable && !turntable->children().empty()) {
        CollectionPreviewMotion::install(*inputs.motion, *turntable->children().front());
        sceneMotion_ = true;
    }
    if (turntable) {
        turntable->eulerAngles = {inputs.pitch, inputs.yaw, 0};
    }
    if (camera) {
        camera->position = {0, 0, inputs.distance};
    }
    scene.paused = !inputs.playing;
    return scene_->render(scene, camera.get(), inputs.sceneTime, inputs.pixelWidth, inputs.pixelHeight, 4,
                          inputs.scale);
}

} // namespace velmora

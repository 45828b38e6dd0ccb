/*
 * Keeps the pose of one model (yaw, pitch, distance) and copies it onto the turntable and camera
 * nodes of a studio scene. Mouse, wheel, pinch and key handlers change the pose, limit it and end
 * in `updatePose`, which raises `needsDisplay` for the presenter. `update` brings in outside
 * state: baked frames, the wish for motion, the reset token and the zoom count. Playing follows
 * from three conditions that `updateRenderActivity` combines, so it has to run after any of them
 * changes. After `dismantle` there is no scene, and the node lookups return null.
 */
#include "velmora/collection/CollectionModelSCNView.hpp"

#include "kit/scene/Scene.hpp"
#include "velmora/collection/CollectionPreviewAsset.hpp"
#include "velmora/collection/CollectionPreviewMotion.hpp"
#include "velmora/collection/CollectionPreviewStudio.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace velmora {

namespace {

std::shared_ptr<kit::SceneNode> child(const kit::Scene* scene, std::string_view name)
{
    return scene ? scene->root()->childNamed(std::string(name)) : nullptr;
}

} // namespace

CollectionModelSCNView::CollectionModelSCNView(std::shared_ptr<CollectionPreviewAsset> asset)
    : asset_(std::move(asset)), scene_(CollectionPreviewStudio::scene(asset_->mesh()))
{
    // The scene starts paused because neither motion nor a visible window has been reported yet.
    scene_->paused = true;
    needsDisplay = true;
}

CollectionModelSCNView::~CollectionModelSCNView() = default;

std::shared_ptr<kit::SceneNode> CollectionModelSCNView::pointOfView() const
{
    return child(scene_.get(), CollectionPreviewStudio::cameraName);
}

void CollectionModelSCNView::clampDistance()
{
    distance = std::clamp(distance, minimumDistance, maximumDistance);
}

void CollectionModelSCNView::mouseDown(Point at)
{
    isFirstResponder = true;
    dragPoint = at;
}

void CollectionModelSCNView::mouseDragged(Point at)
{
    if (dragPoint) {
        // 0.012 radians a point: a drag of 100 points to the right adds 1.2 to yaw, which has no
        // limits. As y grows upwards, dragging down raises pitch: 100 points down from 0.18 would
        // give 1.38 and stops at 1.35.
        yaw += static_cast<float>((at.x - dragPoint->x) * 0.012);
        pitch =
            std::clamp(pitch + static_cast<float>((dragPoint->y - at.y) * 0.012), minimumPitch, maximumPitch);
    }
    // A drag that arrives without a press has no start point, so it only records one and the model
    // doesn't jump.
    const bool turned = dragPoint.has_value();
    dragPoint = at;
    if (turned) {
        updatePose();
    }
}

void CollectionModelSCNView::mouseUp()
{
    dragPoint.reset();
}

void CollectionModelSCNView::scrollWheel(double dy, bool precise)
{
    // Scaling by an exponential makes equal scrolls change the distance by equal ratios, and
    // opposite ones cancel out. A precise delta of 10 gives exp(0.08), so 3.5 becomes about 3.79.
    distance = static_cast<float>(distance * std::exp((precise ? 0.008 : 0.065) * dy));
    clampDistance();
    updatePose();
}

void CollectionModelSCNView::magnify(double magnification)
{
    distance = static_cast<float>(distance * std::exp(-magnification));
    clampDistance();
    updatePose();
}

bool CollectionModelSCNView::keyDown(std::uint16_t keyCode)
{
    switch (keyCode) {
    case 15:  // R
    case 115: // Home
        yaw = CollectionPreviewStudio::defaultYaw;
        pitch = CollectionPreviewStudio::defaultPitch;
        distance = CollectionPreviewStudio::defaultDistance;
        break;
    case 24: // = and +
    case 69: // keypad +
        // A ratio, not a fixed step: 3.5 becomes 3.08, and one press of minus brings it back to
        // about 3.51.
        distance *= 0.88f;
        clampDistance();
        break;
    case 27: // -
    case 78: // keypad -
        distance *= 1.14f;
        clampDistance();
        break;
    case 123:
        yaw -= 0.15f;
        break;
    case 124:
        yaw += 0.15f;
        break;
    case 125:
        pitch = std::min(pitch + 0.15f, maximumPitch);
        break;
    case 126:
        pitch = std::max(pitch - 0.15f, minimumPitch);
        break;
    default:
        return false;
    }
    updatePose();
    return true;
}

void CollectionModelSCNView::updatePose()
{
    if (auto turntable = child(scene_.get(), CollectionPreviewStudio::turntableName)) {
        turntable->eulerAngles = {pitch, yaw, 0};
    }
    if (auto camera = pointOfView()) {
        camera->position = {0, 0, distance};
    }
    needsDisplay = true;
}

void CollectionModelSCNView::setWindowVisible(bool visible)
{
    windowVisible_ = visible;
    updateRenderActivity();
}

void CollectionModelSCNView::updateRenderActivity()
{
    // `windowVisible_` starts false, so nothing plays until `setWindowVisible(true)` has been
    // called, whatever `update` asks for.
    const bool active = wantsMotion && windowVisible_ && scene_ != nullptr;
    if (scene_) {
        scene_->paused = !active;
    }
    playing_ = active;
}

void CollectionModelSCNView::update(int resetToken, int zoom, bool animate)
{
    auto turntable = child(scene_.get(), CollectionPreviewStudio::turntableName);
    // Frames may reach the shared asset long after this view was made, so each update looks again
    // until they are installed, once, on the turntable's first child.
    if (!motionInstalled_ && !asset_->motionFrames.empty() && turntable && !turntable->children().empty()) {
        CollectionPreviewMotion::install(asset_->motionFrames, *turntable->children().front());
        motionInstalled_ = true;
    }
    wantsMotion = animate && motionInstalled_;
    updateRenderActivity();
    // Tokens are compared with the last one seen, so any change resets the pose. This comes before
    // the zoom, so when both change in one update the zoom starts from the default distance.
    if (resetToken != reset_) {
        yaw = CollectionPreviewStudio::defaultYaw;
        pitch = CollectionPreviewStudio::defaultPitch;
        distance = CollectionPreviewStudio::defaultDistance;
        updatePose();
        reset_ = resetToken;
    }
    if (zoom != zoom_) {
        // Only the difference counts: going from 0 to 2 multiplies by 0.86 squared, taking 3.5 to
        // about 2.59, and a falling count moves the camera away.
        distance = static_cast<float>(distance * std::pow(0.86, zoom - zoom_));
        clampDistance();
        updatePose();
        zoom_ = zoom;
    }
}

void CollectionModelSCNView::dismantle()
{
    wantsMotion = false;
    updateRenderActivity();
    playing_ = false;
    if (scene_) {
        // Walks the tree with its own stack. The raw pointers stay valid because `scene_` holds
        // the root until the loop is done.
        std::vector<kit::SceneNode*> nodes{scene_->root().get()};
        while (!nodes.empty()) {
            kit::SceneNode* node = nodes.back();
            nodes.pop_back();
            node->removeAllActions();
            for (const auto& c : node->children()) {
                nodes.push_back(c.get());
            }
        }
    }
    scene_.reset();
}

} // namespace velmora

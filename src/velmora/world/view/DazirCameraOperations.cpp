/*
 * Turns view input into changes of the renderer's camera state. Most operations first reset the
 * quiet counter, then branch: in catalog inspection they move the orbit, elevation and dolly
 * values, otherwise they act on the planet camera. A click takes a longer path: focusVisiblePoint
 * queues a one-texel depth copy, and its completion handler unprojects the depth, offers the hit
 * to the pick callbacks and only then focuses the camera.
 */
#include "velmora/world/view/DazirCameraOperations.hpp"

#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora::DazirCameraOperations {
namespace {

constexpr float zoomEpsilon = 0.0001f;
// Elevation limits of the inspection camera: dragging reaches a little below the horizon, keys do not.
constexpr float dragElevationLow = -0.3f;
constexpr float keyElevationLow = 0.18f;
constexpr float elevationHigh = 1.3f;
// Zooming in lowers the dolly, so the low limit is the closest view and the high one is where a
// retreat ends.
constexpr float dollyLow = 0.45f;
constexpr float dollyHigh = 3.0f;

bool inspecting(const DazirRenderer& renderer)
{
    return renderer.inspectsCatalog();
}

// Clears what could still steer the camera. The resetting and retreating flags are left to the
// caller, which sets them afterwards.
void stopAndRelease(DazirCamera& camera)
{
    camera.stopInput();
    camera.releaseFocus();
    camera.visiting.reset();
    camera.targetZoom = 0;
}

// Retreating and resetting exclude each other: resetCamera sets the same three flags the opposite
// way.
void markRetreat(DazirCamera& camera)
{
    camera.resetting = false;
    camera.retreating = true;
    camera.hasInteracted = true;
}

} // namespace

void interactionNotice(DazirRenderer& renderer)
{
    renderer.setSecondsSinceInteraction(0);
}

void setExternalZoom(DazirRenderer& renderer, float zoom)
{
    const float z = zoom > 1 ? 1.0f : (zoom > 0 ? zoom : 0.0f); // NaN counts as 0
    // Compares with the host's last value, not the camera's, so a host that keeps sending 0.5 does
    // not undo a user's scroll to 0.8. The stored value stays put on a skip, so tiny steps add up
    // until they count.
    if (std::abs(z - renderer.lastExternalZoom) <= zoomEpsilon) {
        return;
    }
    // When the camera already aims at this zoom, as when the host echoes a reported one, the value
    // is only recorded and no interaction is noted.
    if (std::abs(z - renderer.camera.targetZoom) > zoomEpsilon) {
        interactionNotice(renderer);
        if (z == 0) {
            stopAndRelease(renderer.camera);
            markRetreat(renderer.camera);
        } else {
            renderer.camera.setZoom(z);
        }
    }
    renderer.lastExternalZoom = z;
}

void resetCamera(DazirRenderer& renderer)
{
    interactionNotice(renderer);
    // The inspection values are restored in either mode, so a later inspection also starts from
    // them; while inspecting, the planet camera is left alone.
    renderer.catalogOrbit = 0;
    renderer.catalogElevation = 0.36f;
    renderer.catalogDolly = 1.0f;
    if (inspecting(renderer)) {
        return;
    }
    stopAndRelease(renderer.camera);
    renderer.camera.resetting = true;
    renderer.camera.retreating = false;
    renderer.camera.hasInteracted = false;
}

void retreatToOverview(DazirRenderer& renderer)
{
    interactionNotice(renderer);
    if (inspecting(renderer)) {
        renderer.catalogDolly = dollyHigh;
        return;
    }
    stopAndRelease(renderer.camera);
    markRetreat(renderer.camera);
}

void drag(DazirRenderer& renderer, float deltaX, float deltaY)
{
    interactionNotice(renderer);
    if (inspecting(renderer)) {
        // A drag of 100 points turns the orbit by 0.8 and the elevation by 0.4; only the elevation
        // is limited.
        renderer.catalogOrbit += deltaX * 0.008f;
        renderer.catalogElevation =
            std::clamp(renderer.catalogElevation + deltaY * 0.004f, dragElevationLow, elevationHigh);
        return;
    }
    renderer.camera.dragLook({deltaX, deltaY});
}

void look(DazirRenderer& renderer, float deltaX, float deltaY)
{
    interactionNotice(renderer);
    if (inspecting(renderer)) {
        drag(renderer, deltaX, deltaY);
        return;
    }
    renderer.camera.orbit({deltaX, deltaY});
}

float scroll(DazirRenderer& renderer, float deltaX, float deltaY, bool precise)
{
    interactionNotice(renderer);
    if (inspecting(renderer)) {
        if (precise) {
            drag(renderer, deltaX, deltaY);
        } else {
            // A wheel step of 2 becomes a zoom delta of 0.05, which brings the dolly 0.1 closer.
            // Sideways wheel movement is ignored here.
            adjustZoom(renderer, deltaY * 0.025f);
        }
    } else {
        renderer.camera.scroll({deltaX, deltaY}, precise);
    }
    return renderer.camera.targetZoom;
}

float adjustZoom(DazirRenderer& renderer, float delta)
{
    interactionNotice(renderer);
    DazirCamera& camera = renderer.camera;
    if (inspecting(renderer)) {
        renderer.catalogDolly = std::clamp(renderer.catalogDolly - 2 * delta, dollyLow, dollyHigh);
        return camera.targetZoom;
    }
    if (camera.queueZoomTarget(delta)) {
        // The new target is handed straight to advanceZoom. surfaceNormal must be read after that
        // call, so that yaw and pitch follow the normal as it then stands.
        camera.advanceZoom(camera.targetZoom);
        const kit::Float3 n = camera.surfaceNormal;
        camera.yaw = std::atan2(-n.x, n.z);
        // The clamp keeps asin from returning NaN when rounding leaves n.y slightly beyond ±1.
        camera.pitch = std::asin(std::clamp(n.y, -1.0f, 1.0f));
        camera.updateFocus(0);
    }
    return camera.targetZoom;
}

void nudgeKeyboard(DazirRenderer& renderer, const DazirCameraInput& input)
{
    interactionNotice(renderer);
    if (inspecting(renderer)) {
        renderer.catalogOrbit += 0.08f * (input.arrows.x + input.look.x);
        renderer.catalogElevation =
            std::clamp(renderer.catalogElevation + 0.06f * input.arrows.y + 0.06f * input.look.y,
                       keyElevationLow, elevationHigh);
        adjustZoom(renderer, input.zoom * 0.05f);
        return;
    }
    renderer.camera.apply(input, 12, 0.025f);
    // The host is told only when a zoom key was involved. The callback may be unset, and calling
    // an empty std::function throws.
    if (input.zoom != 0 && renderer.onZoomChanged) {
        renderer.onZoomChanged(renderer.camera.targetZoom);
    }
}

std::optional<kit::Float3> unprojectPick(const kit::Float4x4& inverseViewProjection, std::uint32_t px,
                                         std::uint32_t py, std::uint32_t width, std::uint32_t height,
                                         float depth)
{
    if (!std::isfinite(depth) || depth <= 0 || depth >= 0.99999f || width == 0 || height == 0) {
        return std::nullopt;
    }
    // Aims at the texel's centre and flips y, since rows count downwards: px 50 of 200 gives
    // −0.495, py 25 of 100 gives 0.49.
    const kit::Float4 ndc{(static_cast<float>(px) + 0.5f) / static_cast<float>(width) * 2 - 1,
                          1 - (static_cast<float>(py) + 0.5f) / static_cast<float>(height) * 2, depth, 1};
    const kit::Float4 q = DazirMatrix::transform(inverseViewProjection, ndc);
    // A w near zero would blow up the division below.
    if (!std::isfinite(q.w) || std::abs(q.w) <= 1e-6f) {
        return std::nullopt;
    }
    const kit::Float3 p = q.xyz() / q.w;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        return std::nullopt;
    }
    const float r = kit::length(p);
    if (!(r > 0.94f && r < 2.0f)) {
        return std::nullopt;
    }
    return p;
}

// Validates everything before queuing work, so a refusal leaves the camera as it was. True means
// only that the reading was queued; the click may still hit nothing, and then acknowledged is not
// called.
bool focusVisiblePoint(const std::shared_ptr<DazirRenderer>& shared, kit::Float2 point,
                       std::function<void()> acknowledged)
{
    if (!shared) {
        return false;
    }
    DazirRenderer& renderer = *shared;
    if (inspecting(renderer)) {
        return false;
    }
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || point.x < 0 || point.x >= 1 || point.y < 0 ||
        point.y >= 1) {
        return false;
    }
    const std::shared_ptr<kit::Texture>& depth = renderer.sceneTargets().sceneDepth;
    // pickInverseViewProjection is dereferenced further down, which relies on this check.
    if (!depth || !renderer.pickInverseViewProjection || !renderer.queue()) {
        return false;
    }
    const std::uint32_t width = depth->width();
    const std::uint32_t height = depth->height();
    // A point at 0.5 of a width of 1920 picks texel 960; the minimum keeps the index inside the
    // texture.
    const std::uint32_t px =
        std::min(width - 1, static_cast<std::uint32_t>(point.x * static_cast<float>(width)));
    const std::uint32_t py =
        std::min(height - 1, static_cast<std::uint32_t>(point.y * static_cast<float>(height)));
    constexpr std::size_t rowBytes = 256;
    std::shared_ptr<kit::Buffer> reading = renderer.device()->makeBuffer(rowBytes);
    std::shared_ptr<kit::CommandBuffer> commands = renderer.queue()->makeCommandBuffer();
    if (!reading || !commands) {
        return false;
    }
    // The depth comes back behind the frames already on their way, which on a software rasteriser take
    // seconds: the click never waits for them. The view the click saw is kept, so the hit is found in it
    // even when the camera has moved on meanwhile. A renderer gone by then takes no focus.
    const kit::Float4x4 inverse = *renderer.pickInverseViewProjection;
    std::weak_ptr<DazirRenderer> weak = shared;
    try {
        kit::BlitCommandEncoder blit = commands->makeBlitCommandEncoder("Depth under a click");
        blit.copyFromTexture(depth, 0, 0, px, py, 1, 1, reading, 0, rowBytes);
        blit.endEncoding();
        // The handler shares ownership of the buffer, which keeps it alive until the depth is
        // read, but holds the renderer weakly so that a pending click does not prolong its life.
        commands->addCompletedHandler([weak = std::move(weak), reading, inverse, px, py, width, height,
                                       acknowledged =
                                           std::move(acknowledged)](const kit::CommandBuffer& done) {
            const std::shared_ptr<DazirRenderer> renderer = weak.lock();
            // Inspection is checked again because the mode may have changed between the click and
            // the completion.
            if (!renderer || done.status() != kit::CommandBuffer::Status::completed ||
                inspecting(*renderer)) {
                return;
            }
            float depthValue = 0;
            std::memcpy(&depthValue, reading->contents(), sizeof depthValue);
            const std::optional<kit::Float3> hit = unprojectPick(inverse, px, py, width, height, depthValue);
            if (!hit) {
                return;
            }
            // Picks run before the focus, and their order matters: a bottle returns early, which
            // also skips the keepsake, the interaction notice and the acknowledgement.
            if (const std::optional<DazirEchoPick> pick = renderer->pickEcho(*hit)) {
                if (renderer->onEchoPicked) {
                    renderer->onEchoPicked(*pick);
                }
                if (pick->isBottle()) {
                    return; // the bottle opens the carried step; the camera stays
                }
            }
            // A keepsake beside a float wins the caption: its anchor replaces the float's.
            if (const auto item = renderer->pickKeepsake(*hit); item && renderer->onKeepsakePicked) {
                renderer->onKeepsakePicked(*item);
            }
            interactionNotice(*renderer);
            renderer->camera.focus(*hit, 0.5f, 0.32f);
            if (acknowledged) {
                acknowledged();
            }
        });
        commands->commit();
    } catch (const std::exception&) {
        // A failure while encoding or committing is reported like any other refusal.
        return false;
    }
    return true;
}

} // namespace velmora::DazirCameraOperations

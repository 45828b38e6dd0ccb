/*
 * Tracks a picked point of the planet as a position on screen, and finds what a hit on the globe
 * has met. pickEcho stores the chosen trace's anchor in echoCaptionAnchor; while one is set, the
 * frame encoder hands it to reportEchoAnchor, which projects it through echoAnchorScreenPoint and
 * calls onEchoAnchorMoved when the result has changed. reportedEchoAnchor keeps the last result
 * sent, and picking a trace clears it so that the next frame reports again.
 */
#include "velmora/world/catalog/CatalogMotion.hpp"
#include "velmora/world/echo/DazirEchoGPU.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"

#include <cmath>

namespace velmora {

namespace {

// Whether the planet hides a point of the unit sphere in direction `anchor` from the camera at `eye`
// (both in the planet's frame). Seen from distance L, the visible cap is cos θ > 1/L, θ measured between
// the anchor's direction and the eye's.
bool beyondTheLimb(kit::Float3 anchor, kit::Float3 eye)
{
    const float distance = kit::length(eye);
    if (distance <= 1.0001f) {
        return kit::dot(anchor, eye) <= 0.9999f;
    }
    const float anchorLength = kit::length(anchor);
    if (!(anchorLength > 0)) {
        return true;
    }
    // With the anchor's length divided out the product is L cos θ, so hiding starts at 1: from L =
    // 3 that is cos θ = 1/3, about 70.5° away from the eye's direction.
    return kit::dot(anchor, eye) / anchorLength <= 1.0f;
}

bool insideTheMargin(double s)
{
    return s >= -0.1 && s <= 1.1;
}

} // namespace

std::optional<DazirRenderer::ScreenPoint> DazirRenderer::echoAnchorScreenPoint(kit::Float3 anchor,
                                                                               const DazirUniforms& uniforms)
{
    const kit::Float4x4 projection = DazirMatrix::multiply(uniforms.viewProjection, uniforms.model);
    const kit::Float3 raised = 1.001f * anchor;
    const kit::Float4 clip = DazirMatrix::transform(projection, {raised.x, raised.y, raised.z, 1});
    // A w of zero or less lies level with or behind the camera, where the division below would
    // fail or mirror the point. The negated test turns NaN away too.
    if (!(clip.w > 0.0001f)) {
        return std::nullopt;
    }
    const kit::Float4 eye = DazirMatrix::transform(DazirMatrix::inverse(uniforms.model), uniforms.camera);
    if (beyondTheLimb(anchor, {eye.x, eye.y, eye.z})) {
        return std::nullopt;
    }
    const ScreenPoint point{(static_cast<double>(clip.x) / clip.w + 1) * 0.5,
                            (static_cast<double>(clip.y) / clip.w + 1) * 0.5};
    if (!insideTheMargin(point.x) || !insideTheMargin(point.y)) {
        return std::nullopt;
    }
    return point;
}

void DazirRenderer::reportEchoAnchor(kit::Float3 anchor, const DazirUniforms& uniforms)
{
    const std::optional<ScreenPoint> now = echoAnchorScreenPoint(anchor, uniforms);
    // The outer optional is empty until something was reported, the inner one when the point was
    // out of sight. Movement is measured from the last reported point, so slow drift adds up until
    // it reaches 0.0004.
    if (reportedEchoAnchor) {
        const std::optional<ScreenPoint>& last = *reportedEchoAnchor;
        if (!last && !now) {
            return;
        }
        if (last && now && std::abs(now->x - last->x) < 0.0004 && std::abs(now->y - last->y) < 0.0004) {
            return;
        }
    }
    reportedEchoAnchor = now;
    if (onEchoAnchorMoved) {
        onEchoAnchorMoved(now);
    }
}

} // namespace velmora

namespace velmora {

float DazirRenderer::pixelsPerRadian(std::uint32_t height) const
{
    // Focal length in pixels: a height of 1000 and a 90° field give 500 / tan 45° = 500.
    return static_cast<float>(height) / 2 / std::tan(frameFieldOfView / 2);
}

std::optional<DazirEchoPick> DazirRenderer::pickEcho(kit::Float3 hit)
{
    if (!echo_) {
        return std::nullopt;
    }
    const DazirEchoGPU& gpu = *shared_.resources->echo;
    const tessavin::WorldEchoScene& scene = echo_->scene();
    if (scene.bottle) {
        const kit::Float4x4 pose = CatalogMotion::pose(gpu.bottle, catalogTime, time, camera.zoom).model;
        const kit::Float3 centre = DazirMatrix::transformPoint(pose, gpu.bottle.center());
        if (kit::length(centre - hit) < gpu.bottle.radius() * 1.4f) {
            return DazirEchoPick::bottle();
        }
    }
    const kit::Float3 direction = kit::normalize(hit);
    std::optional<std::size_t> nearest;
    float nearestDistance = 0.00594f;
    const auto& normals = echo_->normals();
    for (std::size_t i = 0; i < normals.size(); ++i) {
        const float distance = kit::length(normals[i] - direction);
        // The first match may lie exactly at the limit; later ones must be strictly closer, so a
        // tie keeps the lower index.
        if (distance <= nearestDistance && (!nearest || distance < nearestDistance)) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    if (!nearest) {
        return std::nullopt;
    }
    const tessavin::WorldEchoTrace& trace = scene.traces.at(echo_->traceIndex()[*nearest]);
    const auto placement = gpu.layout.placement(trace.slot);
    echoCaptionAnchor = placement ? std::optional<kit::Float3>(placement->anchor) : std::nullopt;
    reportedEchoAnchor.reset();
    return DazirEchoPick::trace(trace);
}

} // namespace velmora

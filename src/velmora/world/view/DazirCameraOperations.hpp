#pragma once

#include "kit/simd/Simd.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include "velmora/world/camera/DazirCameraInput.hpp"

namespace velmora {

class DazirRenderer;

// What the ocean view asks of its renderer's camera: zoom from the host, reset, retreat, drags, scrolls,
// pinches, key nudges and a click's focus. Every operation (the focus only once it found a point) starts
// with the interaction notice, so an interaction raises the view's budget at once. In catalog inspection
// the inspection camera's orbit, elevation and dolly move instead of the planet camera. Main thread only.
namespace DazirCameraOperations {

// Resets the quiet counter; after more than 0.25 s of quiet the renderer's `onInteractionStarted` runs.
void interactionNotice(DazirRenderer& renderer);

// A zoom from the host, clamped into 0 … 1; within 0.0001 of the last one it does nothing, 0 retreats.
void setExternalZoom(DazirRenderer& renderer, float zoom);
void resetCamera(DazirRenderer& renderer);
void retreatToOverview(DazirRenderer& renderer);
// Deltas in view points, x to the right, y downwards.
void drag(DazirRenderer& renderer, float deltaX, float deltaY);
void look(DazirRenderer& renderer, float deltaX, float deltaY);
// Returns the camera's target zoom.
float scroll(DazirRenderer& renderer, float deltaX, float deltaY, bool precise);
// A positive delta zooms in; returns the camera's target zoom.
float adjustZoom(DazirRenderer& renderer, float delta);
// One step for a camera key just pressed.
void nudgeKeyboard(DazirRenderer& renderer, const DazirCameraInput& input);

// A click at `point` in unit view coordinates (origin top left): asks for the scene depth under it, and once
// the GPU has read it (on this thread, through the queue's completion) flies the camera towards it when it
// hits the planet's shell, then calls `acknowledged`. Never waits for the GPU. False when no reading could
// be asked for (inspecting, a point outside the view, no frame drawn yet), changing nothing.
bool focusVisiblePoint(const std::shared_ptr<DazirRenderer>& renderer, kit::Float2 point,
                       std::function<void()> acknowledged = {});
// The world point under a depth reading, for a depth texture of `width` × `height` texels; none for sky, a
// degenerate unprojection or a hit outside the shell 0.94 < r < 2.
std::optional<kit::Float3> unprojectPick(const kit::Float4x4& inverseViewProjection, std::uint32_t px,
                                         std::uint32_t py, std::uint32_t width, std::uint32_t height,
                                         float depth);

} // namespace DazirCameraOperations
} // namespace velmora

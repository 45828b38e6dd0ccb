#pragma once

#include "kit/ui/Color.hpp"

#include <memory>
#include <string_view>

namespace kit {
class Scene;
}

namespace velmora {

struct CollectionPreviewMesh;

// The small studio every collection preview is shown in: a dark sea-blue background, a turntable carrying
// the model, one camera and three lights that stay put while the model turns.
namespace CollectionPreviewStudio {

inline constexpr kit::Color background = kit::Color::rgb(0.025, 0.057, 0.074);
inline constexpr std::string_view turntableName = "collection-turntable";
inline constexpr std::string_view cameraName = "collection-camera";
// The pose a still and a freshly opened detail show.
inline constexpr float defaultPitch = 0.18f;
inline constexpr float defaultYaw = -0.45f;
inline constexpr float defaultDistance = 3.5f;

// A new scene for the mesh; nodes are never shared between two scenes.
std::shared_ptr<kit::Scene> scene(const CollectionPreviewMesh& mesh);

} // namespace CollectionPreviewStudio
} // namespace velmora

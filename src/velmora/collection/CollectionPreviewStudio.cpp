/*
 * Builds a new scene round a mesh: the model hangs under a turntable, while the camera and lights
 * hang directly under the root, so turning the one leaves the others in place. The renderer finds
 * the turntable and camera again by the names given here.
 */
#include "velmora/collection/CollectionPreviewStudio.hpp"

#include "kit/scene/Scene.hpp"
#include "velmora/collection/CollectionPreviewMesh.hpp"

namespace velmora::CollectionPreviewStudio {

namespace {

void addLight(kit::Scene& scene, kit::SceneLight::Type type, kit::Color color, double intensity,
              kit::Float3 position)
{
    auto node = kit::SceneNode::make();
    node->light = kit::SceneLight{type, color, intensity};
    node->position = position;
    scene.root()->addChild(std::move(node));
}

} // namespace

std::shared_ptr<kit::Scene> scene(const CollectionPreviewMesh& mesh)
{
    auto made = std::make_shared<kit::Scene>();
    made->background = background;

    auto turntable = kit::SceneNode::make(std::string(turntableName));
    turntable->eulerAngles = {defaultPitch, defaultYaw, 0};
    // The model has to be the turntable's first child, since the renderer installs the motion on
    // that one.
    auto model = kit::SceneNode::make();
    model->geometry = mesh.geometry();
    turntable->addChild(std::move(model));
    made->root()->addChild(std::move(turntable));

    auto camera = kit::SceneNode::make(std::string(cameraName));
    camera->camera = kit::SceneCamera{36, 0.05, 30};
    // A normalised model reaches at most about 1.39 from the origin, so it stays in front of the
    // camera at any turn.
    camera->position = {0, 0, defaultDistance};
    made->root()->addChild(std::move(camera));

    using Type = kit::SceneLight::Type;
    addLight(*made, Type::ambient, kit::Color::rgb(0.72, 0.86, 0.93), 120, {0, 0, 0});
    addLight(*made, Type::omni, kit::Color::rgb(1.0, 0.89, 0.72), 450, {-3, 4, 5});
    addLight(*made, Type::omni, kit::Color::rgb(0.37, 0.79, 0.92), 180, {3, 1, -2});
    return made;
}

} // namespace velmora::CollectionPreviewStudio

#pragma once

#include "kit/scene/SceneGeometry.hpp"
#include "kit/scene/SceneMorpher.hpp"
#include "kit/simd/Simd.hpp"
#include "kit/ui/Color.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct SceneCamera {
    double yFovDegrees = 60; // vertical field of view
    double zNear = 0.1;
    double zFar = 100;
};

struct SceneLight {
    enum class Type { ambient, omni };
    Type type = Type::omni;
    Color color = Color::white(); // sRGB
    double intensity = 1000;      // 1000 lights with the colour itself; omni lights do not fall off
};

// Work a node does over time on the scene's clock: `step` gets the time elapsed in the current run (0 to
// `duration`), forever when it repeats.
struct SceneAction {
    double duration = 1;
    bool repeatsForever = false;
    std::function<void(class SceneNode&, double elapsed)> step;
};

// One node of a scene: a place and orientation in its parent, optional geometry, camera or light, and
// children. The orientation is Euler angles (x pitch, y yaw, z roll) applied to the node's content as roll
// first, then yaw, then pitch.
class SceneNode : public std::enable_shared_from_this<SceneNode> {
  public:
    static std::shared_ptr<SceneNode> make(std::string name = {});

    std::string name;
    Float3 position;
    Float3 eulerAngles;
    std::shared_ptr<SceneGeometry> geometry;
    std::shared_ptr<SceneMorpher> morpher;
    std::optional<SceneCamera> camera;
    std::optional<SceneLight> light;

    void addChild(std::shared_ptr<SceneNode> child);
    const std::vector<std::shared_ptr<SceneNode>>& children() const { return children_; }
    SceneNode* parent() const { return parent_; }
    // A direct child by name (not searched further down); null when none.
    std::shared_ptr<SceneNode> childNamed(const std::string& childName) const;

    // The node's transform in its parent, and in the scene (column-major, column vectors).
    Float4x4 localTransform() const;
    Float4x4 worldTransform() const;

    void runAction(std::string key, SceneAction action);
    void removeAction(const std::string& key);
    void removeAllActions();
    bool hasActions() const { return !actions_.empty(); }
    bool hasAction(const std::string& key) const { return actions_.count(key) != 0; }
    // Runs this node's actions and its children's at scene time `time`; an action's first run starts at the
    // first time it sees. Actions that end are removed.
    void advanceActions(double time);

  private:
    struct Running {
        SceneAction action;
        std::optional<double> start;
    };
    SceneNode* parent_ = nullptr;
    std::vector<std::shared_ptr<SceneNode>> children_;
    std::map<std::string, Running> actions_;
    std::string stepKey_;
};

} // namespace kit

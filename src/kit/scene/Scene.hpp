#pragma once

#include "kit/scene/SceneNode.hpp"
#include "kit/ui/Color.hpp"

#include <memory>

namespace kit {

// A tree of nodes under one root, drawn over a background colour. The scene's clock runs the nodes'
// actions; a paused scene holds them where they are.
class Scene {
  public:
    Scene() : root_(SceneNode::make()) {}

    const std::shared_ptr<SceneNode>& root() const { return root_; }
    Color background = Color::black(); // sRGB
    bool paused = false;

    // Runs the actions of every node at scene time `time`, unless the scene is paused.
    void advance(double time)
    {
        if (!paused) {
            root_->advanceActions(time);
        }
    }

  private:
    std::shared_ptr<SceneNode> root_;
};

} // namespace kit

#include "kit/scene/SceneNode.hpp"

#include "kit/scene/SceneMatrix.hpp"

#include <cmath>
#include <vector>

namespace kit {

std::shared_ptr<SceneNode> SceneNode::make(std::string name)
{
    auto node = std::make_shared<SceneNode>();
    node->name = std::move(name);
    return node;
}

void SceneNode::addChild(std::shared_ptr<SceneNode> child)
{
    child->parent_ = this;
    children_.push_back(std::move(child));
}

std::shared_ptr<SceneNode> SceneNode::childNamed(const std::string& childName) const
{
    for (const auto& child : children_) {
        if (child->name == childName) {
            return child;
        }
    }
    return nullptr;
}

Float4x4 SceneNode::localTransform() const
{
    // Roll turns the content first, then yaw, then pitch: R = Rx(pitch) · Ry(yaw) · Rz(roll).
    using namespace SceneMatrix;
    const Float4x4 rotation =
        multiply(rotationX(eulerAngles.x), multiply(rotationY(eulerAngles.y), rotationZ(eulerAngles.z)));
    return multiply(translation(position), rotation);
}

Float4x4 SceneNode::worldTransform() const
{
    Float4x4 m = localTransform();
    for (const SceneNode* up = parent_; up != nullptr; up = up->parent_) {
        m = SceneMatrix::multiply(up->localTransform(), m);
    }
    return m;
}

void SceneNode::runAction(std::string key, SceneAction action)
{
    actions_[std::move(key)] = Running{std::move(action), std::nullopt};
}

void SceneNode::removeAction(const std::string& key)
{
    actions_.erase(key);
}

void SceneNode::removeAllActions()
{
    actions_.clear();
}

void SceneNode::advanceActions(double time)
{
    for (auto it = actions_.begin(); it != actions_.end();) {
        Running& running = it->second;
        if (!running.start) {
            running.start = time;
        }
        const double duration = running.action.duration > 0 ? running.action.duration : 0;
        const double since = std::max(0.0, time - *running.start);
        bool ended = false;
        double elapsed = since;
        if (running.action.repeatsForever && duration > 0) {
            elapsed = std::fmod(since, duration);
        } else if (since >= duration) {
            elapsed = duration;
            ended = true;
        }
        // The step may remove actions of this node, so it runs on a copy of the work.
        const auto step = running.action.step;
        // The key goes into a string kept between frames: a copy of its own would allocate every frame.
        stepKey_.assign(it->first);
        if (step) {
            step(*this, elapsed);
        }
        it = actions_.upper_bound(stepKey_);
        if (ended) {
            actions_.erase(stepKey_);
        }
    }
    for (const auto& child : children_) {
        child->advanceActions(time);
    }
}

} // namespace kit

/*
 * Holds morph targets and one weight for each, all starting at zero.
 */
#include "kit/scene/SceneMorpher.hpp"

#include <algorithm>

namespace kit {

SceneMorpher::SceneMorpher(std::vector<std::vector<std::uint8_t>> targets)
    : targets_(std::move(targets)), weights_(targets_.size(), 0.0f)
{
    if (targets_.size() > maximumTargets) {
        // Surplus targets are dropped together with their weights, keeping both lists equally
        // long.
        targets_.resize(maximumTargets);
        weights_.resize(maximumTargets);
    }
}

void SceneMorpher::setWeights(const std::vector<float>& weights)
{
    setWeights(weights.data(), weights.size());
}

void SceneMorpher::setWeights(const float* weights, std::size_t count)
{
    // Weights not given become zero and surplus ones are ignored: {0.5} on three targets gives
    // 0.5, 0, 0.
    std::fill(weights_.begin(), weights_.end(), 0.0f);
    std::copy_n(weights, std::min(count, weights_.size()), weights_.begin());
}

} // namespace kit

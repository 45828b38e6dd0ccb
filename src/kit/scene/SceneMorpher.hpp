#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

// Blends a geometry toward whole-mesh targets. Each target holds one 32-byte record per vertex (position xyz
// and a padding float, normal xyz and a padding float); the weights are normalised: the base geometry keeps
// 1 − Σ weights. Targets are uploaded once; only the weights change from frame to frame.
class SceneMorpher {
  public:
    static constexpr std::size_t recordBytes = 32;
    static constexpr std::size_t maximumTargets = 20;

    explicit SceneMorpher(std::vector<std::vector<std::uint8_t>> targets);

    const std::vector<std::vector<std::uint8_t>>& targets() const { return targets_; }
    // One weight per target; extra values are dropped, missing ones are 0.
    void setWeights(const std::vector<float>& weights);
    // The same from `count` values in place (an animation's step sets them every frame without a list).
    void setWeights(const float* weights, std::size_t count);
    const std::vector<float>& weights() const { return weights_; }

  private:
    std::vector<std::vector<std::uint8_t>> targets_;
    std::vector<float> weights_;
};

} // namespace kit

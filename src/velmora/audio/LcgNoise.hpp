#pragma once

#include <cstdint>

namespace velmora {

/// The sound generators' noise: a 64-bit linear congruential generator whose draws are the top 31 bits of
/// the state, so a seed gives the same sound on every run.
class LcgNoise {
  public:
    struct Constants {
        std::uint64_t multiplier;
        std::uint64_t increment;
    };
    static constexpr Constants first{6364136223846793005ULL, 1442695040888963407ULL};
    static constexpr Constants second{2862933555777941757ULL, 3037000493ULL};

    constexpr LcgNoise(std::uint64_t seed, Constants constants) : state_(seed), constants_(constants) {}

    /// Advances once; the state's top 31 bits.
    constexpr std::uint32_t draw()
    {
        state_ = state_ * constants_.multiplier + constants_.increment;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    /// 0 to 1 inclusive, in double precision.
    double unitDouble() { return static_cast<double>(draw()) / 2147483647.0; }
    /// 0 up to 1 (1 excluded), in single precision.
    float unitFloat() { return static_cast<float>(draw()) / 2147483648.0f; }
    double sampleDouble() { return 2.0 * unitDouble() - 1.0; }
    float sampleFloat() { return 2.0f * unitFloat() - 1.0f; }

    std::uint64_t state() const { return state_; }

  private:
    std::uint64_t state_;
    Constants constants_;
};

} // namespace velmora

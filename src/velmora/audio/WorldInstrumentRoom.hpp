#pragma once

#include <array>
#include <vector>

namespace velmora {

/// A small stereo-side room of the instrument's synthesis: four damped combs summed, then two allpasses.
class WorldInstrumentRoom {
  public:
    struct Comb {
        std::vector<double> storage;
        std::size_t index = 0;
        double damped = 0;
        double feedback = 0;

        double process(double x)
        {
            const double y = storage[index];
            damped = damped + (y - damped) * 0.37;
            storage[index] = x + feedback * damped;
            index = index + 1 == storage.size() ? 0 : index + 1;
            return y;
        }
    };
    struct Allpass {
        std::vector<double> storage;
        std::size_t index = 0;
    };

    /// At least four delays in frames; the allpasses are spread + 337 and spread + 113 frames long.
    WorldInstrumentRoom(const std::array<std::size_t, 4>& delays, std::size_t spread, double feedback);
    double process(double x);

  private:
    std::array<Comb, 4> combs_;
    Allpass diffuse0_;
    Allpass diffuse1_;
};

} // namespace velmora

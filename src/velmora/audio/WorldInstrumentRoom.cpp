/*
 * Runs each sample through four parallel recirculating delays and two short diffusers, keeping
 * their state between calls, so samples must arrive in order and each channel needs its own
 * instance.
 */
#include "velmora/audio/WorldInstrumentRoom.hpp"

namespace velmora {

WorldInstrumentRoom::WorldInstrumentRoom(const std::array<std::size_t, 4>& delays, std::size_t spread,
                                         double feedback)
{
    // Slightly different feedbacks make the four combs decay at different rates; 0.48 gives 0.48,
    // 0.455, 0.435 and 0.465.
    const std::array<double, 4> feedbacks{feedback, feedback - 0.025, feedback - 0.045, feedback - 0.015};
    for (std::size_t i = 0; i < 4; ++i) {
        combs_[i].storage.assign(delays[i], 0.0);
        combs_[i].feedback = feedbacks[i];
    }
    diffuse0_.storage.assign(spread + 337, 0.0);
    diffuse1_.storage.assign(spread + 113, 0.0);
}

double WorldInstrumentRoom::process(double x)
{
    const double s =
        0.25 * (combs_[0].process(x) + combs_[1].process(x) + combs_[2].process(x) + combs_[3].process(x));
    const auto step = [](Allpass& allpass, double input) {
        // The delayed sample must be read before the next line overwrites its slot.
        const double y = allpass.storage[allpass.index] - 0.5 * input;
        allpass.storage[allpass.index] = input + 0.5 * y;
        allpass.index = allpass.index + 1 == allpass.storage.size() ? 0 : allpass.index + 1;
        return y;
    };
    const double y1 = step(diffuse0_, s);
    return step(diffuse1_, y1);
}

} // namespace velmora

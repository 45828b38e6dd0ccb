#pragma once

#include <cstddef>
#include <vector>

namespace velmora {

/// The world instrument's twenty notes, synthesised at 32,000 Hz: a bell-like additive tone with a noise
/// strike, a tone filter, a small stereo room, a release and a peak limit. Every note has a near take
/// (clear, short) and a far take (soft, long, reverberant). Pure: the same index and distance always give
/// the same samples.
namespace WorldInstrumentDSP {

inline constexpr double sampleRate = 32000.0;
inline constexpr int noteCount = 20;
inline constexpr float peakLimit = 0.26f;

struct StereoNote {
    std::vector<float> left;
    std::vector<float> right;
    std::size_t frameCount() const { return left.size(); }
};

struct NotePair {
    StereoNote near;
    StereoNote far;
};

/// D major pentatonic over four octaves from D3; the index is clamped to 0…19.
double frequency(int index);
/// One take; distance 0 is near, 1 far (clamped; not finite counts as 0).
StereoNote render(int index, double distance);
/// The twenty pairs, index 0 first.
std::vector<NotePair> makeBank();
/// The same bank, its forty takes spread over up to `threads` threads.
std::vector<NotePair> makeBankInParallel(unsigned threads);

} // namespace WorldInstrumentDSP

} // namespace velmora

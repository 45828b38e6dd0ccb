/*
 * Converts replay clips to and from JSON, checks them and builds the built-in one. Decoding asks
 * only for the right keys and types, so a decoded clip still has to pass validate before its
 * values can be relied on. validate looks at the clip-wide metadata and then compares each block
 * with the one before it. The built-in clip takes its samples from the simulator's wave, with the
 * block offset as the time.
 */
#include "tessavin/headband/SensorReplayClip.hpp"

#include <algorithm>
#include <cmath>

#include "kit/foundation/JsonReader.hpp"
#include "tessavin/headband/SensorFrame.hpp"
#include "tessavin/headband/SensorReplayError.hpp"
#include "tessavin/headband/SensorSimulator.hpp"

namespace tessavin {
namespace {

// The texts must match exactly, and the sample rate must be above 0 and at most 1000.
bool acceptedMetadata(const SensorReplayClip& clip)
{
    return clip.schemaVersion == 1 && clip.provenance == SensorReplayClip::acceptedProvenance &&
           clip.channel == SensorFrame::fixedChannel && clip.units == SensorFrame::fixedUnits &&
           clip.generatorVersion == SensorFrame::fixedGeneratorVersion &&
           clip.playback == SensorReplayClip::acceptedPlayback && std::isfinite(clip.sampleRateHz) &&
           clip.sampleRateHz > 0 && clip.sampleRateHz <= 1000;
}

// previous is null for the first block, which may start at any offset from zero up. Later offsets
// must strictly rise, so 0, 0.5, 0.5 fails at the third block. One non-finite sample refuses the
// whole block.
bool acceptedBlock(const SensorReplayClip::Block& block, const SensorReplayClip::Block* previous)
{
    const auto finite = [](double value) { return std::isfinite(value); };
    return std::isfinite(block.offsetSeconds) && block.offsetSeconds >= 0 &&
           (previous == nullptr || block.offsetSeconds > previous->offsetSeconds) &&
           std::isfinite(block.demoIntensity) && block.demoIntensity >= 0 && block.demoIntensity <= 1 &&
           !block.samples.empty() && block.samples.size() <= SensorFrame::maximumSamples &&
           std::all_of(block.samples.begin(), block.samples.end(), finite);
}

} // namespace

std::string SensorReplayClip::encoded() const
{
    return kit::encodeJson(kit::toJson(*this), kit::JsonStyle::pretty);
}

SensorReplayClip SensorReplayClip::decoded(std::string_view bytes)
{
    return kit::fromJson<SensorReplayClip>(kit::parseJson(bytes));
}

void SensorReplayClip::validate(const SensorReplayClip& clip)
{
    if (!acceptedMetadata(clip))
        throw SensorReplayError(SensorReplayError::Kind::unsupportedMetadata);
    // An empty clip is refused here because the loop below would let it through.
    if (clip.frames.empty() || clip.frames.size() > maximumBlocks)
        throw SensorReplayError(SensorReplayError::Kind::invalidFrames);
    const Block* previous = nullptr;
    for (const auto& block : clip.frames) {
        if (!acceptedBlock(block, previous))
            throw SensorReplayError(SensorReplayError::Kind::invalidFrames);
        previous = &block;
    }
}

SensorReplayClip SensorReplayClip::syntheticDemo()
{
    SensorReplayClip clip;
    // These three texts are empty by default, and acceptedMetadata would refuse the clip without
    // them.
    clip.channel = SensorFrame::fixedChannel;
    clip.units = SensorFrame::fixedUnits;
    clip.generatorVersion = SensorFrame::fixedGeneratorVersion;
    clip.sampleRateHz = 32;
    clip.frames.reserve(120);
    for (int k = 0; k < 120; ++k) {
        const double offset = 0.5 * k;
        // One swing takes 2π / 0.15, about 42 s, so the 60 s clip holds roughly 1.4 of them. At
        // offset 10 the value is about 0.9, within the 0 to 1 that acceptedBlock demands.
        const double intensity = 0.5 + 0.4 * std::sin(0.15 * offset);
        // Each block holds 16 samples, exactly half a second at 32 Hz, so consecutive blocks join
        // without a gap or overlap.
        clip.frames.push_back({offset, SensorSimulator::waveform(offset, intensity), intensity});
    }
    return clip;
}

} // namespace tessavin

using tessavin::SensorReplayClip;

kit::Json kit::JsonCoding<SensorReplayClip::Block>::encode(const SensorReplayClip::Block& block)
{
    return Json{{"offsetSeconds", block.offsetSeconds},
                {"samples", toJson(block.samples)},
                {"demoIntensity", block.demoIntensity}};
}

SensorReplayClip::Block kit::JsonCoding<SensorReplayClip::Block>::decode(const Json& value,
                                                                         const std::string& path)
{
    const JsonReader reader(value, path);
    // The values fill Block by position; swapping the two doubles would still compile.
    return {reader.required<double>("offsetSeconds"), reader.required<std::vector<double>>("samples"),
            reader.required<double>("demoIntensity")};
}

kit::Json kit::JsonCoding<SensorReplayClip>::encode(const SensorReplayClip& clip)
{
    return Json{{"schemaVersion", clip.schemaVersion},
                {"provenance", clip.provenance},
                {"channel", clip.channel},
                {"units", clip.units},
                {"sampleRateHz", clip.sampleRateHz},
                {"generatorVersion", clip.generatorVersion},
                {"playback", clip.playback},
                {"frames", toJson(clip.frames)}};
}

SensorReplayClip kit::JsonCoding<SensorReplayClip>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    SensorReplayClip clip;
    // Every key is required, so the struct's defaults never stand in for a missing one.
    clip.schemaVersion = reader.required<int>("schemaVersion");
    clip.provenance = reader.required<std::string>("provenance");
    clip.channel = reader.required<std::string>("channel");
    clip.units = reader.required<std::string>("units");
    clip.sampleRateHz = reader.required<double>("sampleRateHz");
    clip.generatorVersion = reader.required<std::string>("generatorVersion");
    clip.playback = reader.required<std::string>("playback");
    clip.frames = reader.required<std::vector<SensorReplayClip::Block>>("frames");
    return clip;
}

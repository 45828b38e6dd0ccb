#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Json.hpp"

namespace tessavin {

// A short recording of synthetic demonstration blocks, played back one block per engine tick. Only clips
// whose metadata name this system's own generator are accepted (`validate`).
struct SensorReplayClip {
    struct Block {
        double offsetSeconds = 0;
        std::vector<double> samples;
        double demoIntensity = 0.5;

        bool operator==(const Block&) const = default;
    };

    static constexpr std::string_view acceptedProvenance = "synthetic-only";
    static constexpr std::string_view acceptedPlayback = "one-block-per-tick";
    static constexpr std::size_t maximumBlocks = 100000;

    int schemaVersion = 1;
    std::string provenance{acceptedProvenance};
    std::string channel;
    std::string units;
    double sampleRateHz = 32;
    std::string generatorVersion;
    std::string playback{acceptedPlayback};
    std::vector<Block> frames;

    // Pretty JSON with sorted keys. Throws kit::JsonEncodingError on a non-finite number.
    std::string encoded() const;
    // Throws kit::JsonDecodingError for bytes that are not a clip (a missing key, a wrong type).
    static SensorReplayClip decoded(std::string_view bytes);
    // Throws SensorReplayError: metadata first, then the blocks in order.
    static void validate(const SensorReplayClip& clip);
    // The built-in clip: 120 blocks half a second apart whose intensity swings slowly between 0.1 and 0.9.
    static SensorReplayClip syntheticDemo();

    bool operator==(const SensorReplayClip&) const = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::SensorReplayClip::Block> {
    static Json encode(const tessavin::SensorReplayClip::Block& block);
    static tessavin::SensorReplayClip::Block decode(const Json& value, const std::string& path);
};

template <> struct kit::JsonCoding<tessavin::SensorReplayClip> {
    static Json encode(const tessavin::SensorReplayClip& clip);
    static tessavin::SensorReplayClip decode(const Json& value, const std::string& path);
};

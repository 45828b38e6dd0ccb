#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"
#include "tessavin/headband/SensorOrigin.hpp"
#include "tessavin/headband/SensorQuality.hpp"

namespace tessavin {

// One block of the demonstration signal, synthetic or replayed. The fixed texts name the only generator whose
// frames the quality gate accepts.
struct SensorFrame {
    static constexpr std::string_view fixedChannel = "synthetic-environment-wave";
    static constexpr std::string_view fixedUnits = "arbitrary-unit";
    static constexpr std::string_view fixedGeneratorVersion = "synthetic-wave-v1";
    static constexpr std::size_t maximumSamples = 4096;

    int schemaVersion = 1;
    std::string streamID;
    std::uint64_t sequence = 0;
    kit::Date receivedAt;
    double receivedUptime = 0;
    SensorOrigin origin = SensorOrigin::synthetic;
    std::string channel{fixedChannel};
    std::string units{fixedUnits};
    double sampleRateHz = 32;
    std::string generatorVersion{fixedGeneratorVersion};
    std::vector<double> samples;
    double demoIntensity = 0.5;
    SensorQuality quality = SensorQuality::valid;
    std::optional<std::string> reason;
    std::optional<double> recordedOffsetSeconds;

    SensorFrame() = default;
    SensorFrame(std::uint64_t sequence, kit::Date receivedAt, double receivedUptime, SensorOrigin origin,
                std::vector<double> samples, double demoIntensity, SensorQuality quality,
                std::optional<std::string> reason, std::string streamID, double sampleRateHz,
                std::optional<double> recordedOffsetSeconds);

    bool hasValidMetadata() const;

    bool operator==(const SensorFrame&) const = default;
};

} // namespace tessavin

// The wall time travels as a number of seconds since 2001, like the other headband records.
template <> struct kit::JsonCoding<tessavin::SensorFrame> {
    static Json encode(const tessavin::SensorFrame& frame);
    static tessavin::SensorFrame decode(const Json& value, const std::string& path);
};

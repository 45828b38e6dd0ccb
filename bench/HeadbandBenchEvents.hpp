#pragma once

// The reusable bridge events of a synthetic Muse S Athena hour, shared by the headband benchmarks: the loops
// only change values, sequence and times of these events, so they allocate nothing per sample.

#include <optional>
#include <string>
#include <vector>

#include "tessavin/headband/RuriRirideEvent.hpp"

namespace headband_bench {

using tessavin::RuriRirideEvent;

inline RuriRirideEvent sampleEvent(const std::string& stream, std::vector<std::string> channels,
                                   const std::string& unit, double rate)
{
    RuriRirideEvent event("sample");
    event.stream = stream;
    event.values = std::vector<std::optional<double>>(channels.size(), 0.0);
    event.channels = std::move(channels);
    event.unit = unit;
    event.sampleRate = rate;
    return event;
}

inline void place(RuriRirideEvent& event, std::uint64_t sequence, double t)
{
    event.sequence = sequence;
    event.receivedUptime = t;
    event.sdkTimestamp = (t + 1000) * 1e6;
}

inline RuriRirideEvent athenaInfo()
{
    RuriRirideEvent info("deviceInfo");
    info.model = "Muse S Athena";
    info.preset = "1031";
    return info;
}

// Four EEG channels at 256 Hz, motion at 52 Hz, sixteen optical channels at 64 Hz and clean SDK quality.
struct AthenaEvents {
    RuriRirideEvent eeg = sampleEvent("eeg", {"TP9", "AF7", "AF8", "TP10"}, "uV", 256);
    RuriRirideEvent accel = sampleEvent("accel", {"x", "y", "z"}, "g", 52);
    RuriRirideEvent gyro = sampleEvent("gyro", {"x", "y", "z"}, "deg/s", 52);
    RuriRirideEvent optical = sampleEvent("optics", opticsChannels(), "uA", 64);
    RuriRirideEvent hsi = quality("hsiPrecision");
    RuriRirideEvent isGood = quality("isGood");

    static std::vector<std::string> opticsChannels()
    {
        std::vector<std::string> names;
        for (int i = 1; i <= 16; ++i)
            names.push_back("OPTICS" + std::to_string(i));
        return names;
    }
    static RuriRirideEvent quality(const std::string& kind)
    {
        RuriRirideEvent event("quality");
        event.kind = kind;
        event.values = std::vector<std::optional<double>>{1.0, 1.0, 1.0, 1.0};
        return event;
    }
};

} // namespace headband_bench

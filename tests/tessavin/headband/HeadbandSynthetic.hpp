/*
 * Session::run drives everything: it finds the earliest due time among the EEG, motion, pulse and
 * tick schedules, builds the event with the helpers above it and hands it to the pipeline through
 * ingest. The signal structs supply the values and own their seeded generators, so noise depends
 * on how many values were drawn before, not on time alone. A test changes the public fields
 * between runs or from the hooks, and the next due event picks the change up.
 */
#pragma once

// Deterministic synthetic headband data for tests: EEG as sines plus noise in µV, accelerometer and gyroscope
// vectors, and an optical pulse at a chosen heart rate, turned into bridge events and driven through a
// pipeline in time order with application ticks every half second.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "tessavin/headband/MuseSignalPipeline.hpp"
#include "tessavin/headband/RuriRirideEvent.hpp"

namespace synthetic {

using tessavin::RuriRirideEvent;

// A small, portable generator: the same seed gives the same numbers on every machine.
class Random {
  public:
    // A state of 0 would stay 0 through the shifts and xors below, so a zero seed is replaced.
    explicit Random(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    double uniform()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        // Keeps the upper 53 bits, as many as a double holds exactly, and scales them by 2^-53,
        // giving a value from 0 up to but not including 1.
        return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
    }
    // Box-Muller transform with mean 0 and deviation 1. Each call uses two uniform draws, taken in
    // separate statements so that their order is fixed and the sequence repeats.
    double gaussian()
    {
        // uniform() can return 0, whose logarithm is infinite; the floor keeps the result finite.
        const double u = std::max(uniform(), 1e-300);
        const double v = uniform();
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
    }
    std::uint64_t next()
    {
        uniform();
        return state_;
    }

  private:
    std::uint64_t state_;
};

struct Tone {
    double hertz;
    double amplitude; // µV
};

// Four EEG channels: the same tones with a per-channel phase, plus independent gaussian noise.
struct EEGSignal {
    std::vector<Tone> tones{{10, 20}, {20, 4}, {6, 3}};
    double noise = 2; // µV standard deviation
    Random random{42};

    // Takes t in seconds. Each call draws four noise values, so asking twice for the same t gives
    // different samples. Channel c is shifted by 0.7 * c radians.
    std::array<double, 4> at(double t)
    {
        std::array<double, 4> values{};
        for (int c = 0; c < 4; ++c) {
            double v = 0;
            for (const auto& tone : tones)
                v += tone.amplitude * std::sin(2 * std::numbers::pi * tone.hertz * t + 0.7 * c);
            values[static_cast<std::size_t>(c)] = v + noise * random.gaussian();
        }
        return values;
    }
};

// An optical pulse: one sharp peak per beat on a slowly drifting baseline, with a little noise.
struct PulseSignal {
    double bpm = 60;
    double noise = 0.01;
    Random random{7};

    // Beats fall on multiples of the period, and the peak depends on the distance to the nearest
    // one. At 60 bpm and t = 2.9 the last beat is 0.9 s back and the next 0.1 s ahead, so the
    // distance is 0.1 and beat is about 0.13. As the phase comes from t itself, changing bpm
    // during a run also shifts the beats.
    double at(double t)
    {
        const double period = 60.0 / bpm;
        const double sinceBeat = std::fmod(t, period);
        const double distance = std::min(sinceBeat, period - sinceBeat);
        const double beat = std::exp(-std::pow(distance / 0.07, 2));
        return 1000 + 50 * beat + 5 * std::sin(2 * std::numbers::pi * 0.1 * t) + noise * random.gaussian();
    }
};

inline RuriRirideEvent deviceInfo(const std::string& model, const std::string& preset)
{
    RuriRirideEvent event("deviceInfo");
    event.model = model;
    event.preset = preset;
    event.firmware = "1.0";
    event.sdkVersion = "8.0";
    event.bridgeVersion = "1.0";
    event.backend = "test";
    return event;
}

inline std::vector<std::string> eegChannels()
{
    return {"TP9", "AF7", "AF8", "TP10"};
}

inline std::vector<std::string> opticsChannels()
{
    std::vector<std::string> names;
    for (int i = 1; i <= 16; ++i)
        names.push_back("OPTICS" + std::to_string(i));
    return names;
}

inline RuriRirideEvent sample(const std::string& stream, std::vector<std::string> channels, std::string unit,
                              double rate, std::vector<std::optional<double>> values, std::uint64_t sequence,
                              double arrival, std::optional<double> sdkSeconds = std::nullopt)
{
    RuriRirideEvent event("sample");
    event.stream = stream;
    event.channels = std::move(channels);
    event.unit = std::move(unit);
    event.sampleRate = rate;
    event.values = std::move(values);
    event.sequence = sequence;
    event.receivedUptime = arrival;
    // Microseconds, by default 1000 s ahead of the arrival clock: arrival 100 gives 1,100,000,000.
    event.sdkTimestamp = (sdkSeconds ? *sdkSeconds : arrival + 1000) * 1'000'000;
    return event;
}

inline RuriRirideEvent eegSample(const std::array<double, 4>& values, std::uint64_t sequence, double arrival,
                                 std::string unit = "\u00B5V")
{
    return sample("eeg", eegChannels(), std::move(unit), 256, {values[0], values[1], values[2], values[3]},
                  sequence, arrival);
}

inline RuriRirideEvent motionSample(const std::string& stream, const std::array<double, 3>& xyz,
                                    std::uint64_t sequence, double arrival)
{
    return sample(stream, {"x", "y", "z"}, stream == "accel" ? "g" : "deg/s", 52, {xyz[0], xyz[1], xyz[2]},
                  sequence, arrival);
}

inline RuriRirideEvent quality(const std::string& kind, double arrival,
                               std::vector<std::optional<double>> values = {})
{
    RuriRirideEvent event("quality");
    event.kind = kind;
    event.receivedUptime = arrival;
    // An empty list leaves event.values as the constructor set it.
    if (!values.empty())
        event.values = std::move(values);
    return event;
}

// A whole session: samples of every enabled stream at their nominal rates, in time order, with a pipeline
// tick every 0.5 s. Hooks see the session before each tick.
class Session {
  public:
    Session(std::string model, std::string preset, double start = 100)
        : model(std::move(model)), preset(std::move(preset)), now(start), start_(start)
    {
        // Goes straight to the pipeline, since onIngest cannot be set yet; a recorder has to write
        // the device information itself. The members are read through this because the parameters
        // of the same name have been moved from.
        pipeline.ingest(deviceInfo(this->model, this->preset), now);
    }

    tessavin::MuseSignalPipeline pipeline;
    std::string model;
    std::string preset;
    double now;
    EEGSignal eeg;
    PulseSignal pulse;
    bool sendEEG = true;
    bool sendMotion = true;
    bool sendPulse = false;
    std::array<double, 3> acceleration{0, 0, 1};
    std::array<double, 3> rotation{0.5, -0.3, 0.2};
    std::function<void(Session&)> beforeTick;
    std::function<void(Session&)> afterTick;
    // Hears every event the session hands to the pipeline, with its time (a recording keeps them).
    std::function<void(const RuriRirideEvent&, double)> onIngest;
    // Runs after the sequence number is assigned and before ingest, so the edited event is what
    // both onIngest and the pipeline get.
    std::function<void(Session&, RuriRirideEvent&)> editEEG;
    int eegAccepted = 0;

    bool classic() const { return model != "Muse S Athena"; }

    // The hook is called first and therefore also hears events that the pipeline then refuses.
    bool ingest(const RuriRirideEvent& event)
    {
        if (onIngest)
            onIngest(event, now);
        return pipeline.ingest(event, now);
    }

    // Due times are computed from the start and a counter, so rounding errors do not add up, and
    // the counters carry over between calls. The end is included: from 100, run(1) ticks at 100,
    // 100.5 and 101, and a second run(1) goes on at 101.5.
    void run(double seconds)
    {
        const double end = now + seconds;
        while (true) {
            const double tEEG = start_ + static_cast<double>(eegIndex_) / 256.0;
            const double tMotion = start_ + static_cast<double>(motionIndex_) / 52.0;
            const double tPulse = start_ + static_cast<double>(pulseIndex_) / 64.0;
            const double tTick = start_ + 0.5 * static_cast<double>(tickIndex_);
            const double next = std::min({tEEG, tMotion, tPulse, tTick});
            if (next > end)
                break;
            now = next;
            // One item is handled per pass. When several are due at the same time the order is
            // tick, EEG, motion, pulse, so a tick does not yet see the samples of its own instant.
            if (next == tTick) {
                ++tickIndex_;
                if (beforeTick)
                    beforeTick(*this);
                pipeline.tick(now);
                if (afterTick)
                    afterTick(*this);
            } else if (next == tEEG) {
                // The index advances even when sending is off, or the loop would stay at this time
                // for good. The sequence number rises only for samples sent, so a pause leaves a
                // gap in time but none in the numbering.
                ++eegIndex_;
                if (!sendEEG)
                    continue;
                auto event = eegSample(eeg.at(now), ++eegSequence_, now);
                if (editEEG)
                    editEEG(*this, event);
                if (ingest(event))
                    ++eegAccepted;
            } else if (next == tMotion) {
                ++motionIndex_;
                if (!sendMotion)
                    continue;
                ++motionSequence_;
                // Both sensors share one sequence number per instant, accelerometer first.
                ingest(motionSample("accel", acceleration, motionSequence_, now));
                ingest(motionSample("gyro", rotation, motionSequence_, now));
            } else {
                ++pulseIndex_;
                if (!sendPulse)
                    continue;
                const double value = pulse.at(now);
                ++pulseSequence_;
                if (classic()) {
                    ingest(sample("ppg", {"AMBIENT", "IR", "RED"}, "arbitrary-unit", 64, {0.0, value, 0.0},
                                  pulseSequence_, now));
                } else {
                    std::vector<std::optional<double>> values(16, 0.0);
                    // Index 2 is OPTICS3, as the names count from 1; the other fifteen channels
                    // stay 0.
                    values[2] = value;
                    ingest(sample("optics", opticsChannels(), "uA", 64, values, pulseSequence_, now));
                }
            }
        }
        // The last event may lie before the end; moving the clock on makes the next run start
        // exactly where this one was asked to stop.
        now = end;
    }

    const tessavin::PhysiologySnapshot& snapshot() const { return pipeline.analyzer().snapshot(); }

  private:
    // Fixed base of the schedules. Changing now by hand does not move them, because run sets now
    // from the due times again.
    double start_;
    std::uint64_t eegIndex_ = 0;
    std::uint64_t motionIndex_ = 0;
    std::uint64_t pulseIndex_ = 0;
    std::uint64_t tickIndex_ = 0;
    std::uint64_t eegSequence_ = 0;
    std::uint64_t motionSequence_ = 0;
    std::uint64_t pulseSequence_ = 0;
};

} // namespace synthetic

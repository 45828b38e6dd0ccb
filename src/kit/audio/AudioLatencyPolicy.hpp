#pragma once

#include <cstdint>

namespace kit {

/// How much sound an output keeps queued ahead of the speaker: the latency it asks for when it starts,
/// and how that grows each time the queue ran dry (an underrun: an audible gap) up to a ceiling. A long
/// queue rides out a busy machine; a short one keeps a key close to its sound.
struct AudioLatencyPolicy {
    double initial = 0.03; // seconds
    double ceiling = 0.03;
    double growth = 1.5; // the factor applied after each underrun

    /// For sound that nobody plays by hand (an ambience): 400 ms, which rides out a machine whose every
    /// core is busy, and half as much again after each underrun, up to two seconds.
    static AudioLatencyPolicy steady();
    /// For sound that answers a key: 20 ms, grown after underruns up to 40 ms, which with one render
    /// cycle and the scheduled start keeps a key within 50 ms of its sound.
    static AudioLatencyPolicy responsive();

    /// The latency to ask for after an underrun at `current`.
    double grownFrom(double current) const;

    /// What an output asks the sound server to keep for a latency: its queue's length and the prebuffer
    /// (the queue filled before sound starts), in bytes of frames of `bytesPerFrame`.
    struct ServerBuffer {
        std::uint32_t targetBytes = 0;
        std::uint32_t prebufferBytes = 0;
        std::uint32_t minimumRequestBytes = 0;
    };
    static ServerBuffer serverBuffer(double latency, double sampleRate, std::uint32_t bytesPerFrame);

    bool operator==(const AudioLatencyPolicy&) const = default;
};

} // namespace kit

/*
 * Describes one announced stream as plain data, in which everything but the stream name may be
 * left out.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessavin {

// One stream a connected headband announces it will deliver.
struct MuseStreamDescriptor {
    std::string stream;
    std::optional<std::vector<std::string>> channels;
    std::optional<std::string> unit;
    std::optional<double> sampleRate;
    std::optional<std::string> sampleRateSource;
    std::optional<std::string> availability;

    // The four-argument constructor leaves sampleRateSource and availability empty.
    MuseStreamDescriptor() = default;
    MuseStreamDescriptor(std::string stream, std::optional<std::vector<std::string>> channels,
                         std::optional<std::string> unit, std::optional<double> sampleRate)
        : stream(std::move(stream)), channels(std::move(channels)), unit(std::move(unit)),
          sampleRate(sampleRate)
    {
    }

    // Compares availability too, and channels in order, so it is stricter than the pipeline's
    // check for a changed contract.
    bool operator==(const MuseStreamDescriptor&) const = default;
};

} // namespace tessavin

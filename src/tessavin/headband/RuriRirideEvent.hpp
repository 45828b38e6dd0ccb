#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Json.hpp"
#include "tessavin/headband/MuseDevice.hpp"
#include "tessavin/headband/MuseStreamDescriptor.hpp"

namespace tessavin {

// One event line of the bridge, and the payload of a journal's event entries.
struct RuriRirideEvent {
    std::int64_t schemaVersion = 1;
    std::string type;
    std::optional<std::string> receivedAt;
    std::optional<double> receivedUptime;
    std::optional<std::string> state;
    std::optional<std::vector<MuseDevice>> devices;
    std::optional<std::string> model;
    std::optional<std::string> firmware;
    std::optional<std::string> sdkVersion;
    std::optional<std::string> bridgeVersion;
    std::optional<std::string> backend;
    std::optional<std::string> preset;
    std::optional<std::vector<MuseStreamDescriptor>> streams;
    std::optional<std::string> stream;
    std::optional<std::vector<std::string>> channels;
    std::optional<std::string> unit;
    std::optional<double> sampleRate;
    std::optional<std::vector<std::optional<double>>> values;
    std::optional<std::uint64_t> sequence;
    std::optional<double> sdkTimestamp;
    std::optional<std::string> sampleRateSource;
    std::optional<std::string> source;
    std::optional<std::string> kind;
    std::optional<bool> headbandOn;
    std::optional<bool> blink;
    std::optional<bool> jawClench;
    std::optional<double> percent;
    std::optional<std::string> code;
    std::optional<std::string> message;

    RuriRirideEvent() = default;
    explicit RuriRirideEvent(std::string type) : type(std::move(type)) {}

    // Strict reading of one line (without its line feed). Nothing when the text is not one JSON object,
    // lacks `schemaVersion` or `type`, has a known key of the wrong JSON type or a non-finite number, or
    // speaks a protocol version other than 1. Never throws.
    static std::optional<RuriRirideEvent> decode(std::string_view line);
    // One compact JSON object without a line feed; absent fields are left out, never written as null.
    // Throws kit::JsonEncodingError when a number is not finite or a text is not UTF-8.
    std::string encode() const;
    // The same object as a JSON value, for records that embed an event (journal lines).
    kit::Json json() const;
    // Strict reading of an already parsed object, with the rules of `decode`. Never throws.
    static std::optional<RuriRirideEvent> fromJsonObject(const kit::Json& object);

    // The copy a journal keeps: samples, quality, device info and battery, without the free texts.
    std::optional<RuriRirideEvent> recordable() const;
    // Whether a "sample" carries everything the pipeline needs to check and time it.
    bool isValidSample() const;

    bool operator==(const RuriRirideEvent&) const = default;
};

} // namespace tessavin

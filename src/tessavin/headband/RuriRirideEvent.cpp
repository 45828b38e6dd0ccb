/*
 * Moves bridge events between JSON and `RuriRirideEvent`, and judges events that are already
 * filled in. A line passes through `decode` to `fromJsonObject`, which reads the fields with
 * `decodeObject`, then checks the protocol version and has `allFinite` inspect the numbers; an
 * exception on the way becomes an empty result. The way back is `json`, whose value `encode` turns
 * into text. The specialisations at the top give the JSON layer the element types of the event's
 * lists.
 */
#include "tessavin/headband/RuriRirideEvent.hpp"

#include <cmath>

#include "kit/foundation/Json.hpp"
#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"
#include "kit/foundation/Numeric.hpp"

namespace kit {

// Stands ahead of `decodeObject` and `json` because an explicit specialisation must be declared
// before the first use that would instantiate the general template.
template <> struct JsonCoding<tessavin::MuseDevice> {
    static Json encode(const tessavin::MuseDevice& device)
    {
        JsonWriter writer;
        writer.set("id", device.id).set("name", device.name);
        writer.setOptional("rssi", device.rssi).setOptional("lowEnergy", device.lowEnergy);
        return std::move(writer).json();
    }
    static tessavin::MuseDevice decode(const Json& value, const std::string& path)
    {
        JsonReader reader(value, path);
        tessavin::MuseDevice device;
        // `id` and `name` are mandatory, so one device without them makes the read throw and costs
        // the whole event, not just that list entry.
        device.id = reader.required<std::string>("id");
        device.name = reader.required<std::string>("name");
        device.rssi = reader.optional<double>("rssi");
        device.lowEnergy = reader.optional<bool>("lowEnergy");
        return device;
    }
};

// As with the device coding, the key names appear once in `encode` and once in `decode`; a key
// changed in one place only would break reading back what was written.
template <> struct JsonCoding<tessavin::MuseStreamDescriptor> {
    static Json encode(const tessavin::MuseStreamDescriptor& descriptor)
    {
        JsonWriter writer;
        writer.set("stream", descriptor.stream);
        writer.setOptional("channels", descriptor.channels).setOptional("unit", descriptor.unit);
        writer.setOptional("sampleRate", descriptor.sampleRate);
        writer.setOptional("sampleRateSource", descriptor.sampleRateSource);
        writer.setOptional("availability", descriptor.availability);
        return std::move(writer).json();
    }
    static tessavin::MuseStreamDescriptor decode(const Json& value, const std::string& path)
    {
        JsonReader reader(value, path);
        tessavin::MuseStreamDescriptor descriptor;
        descriptor.stream = reader.required<std::string>("stream");
        descriptor.channels = reader.optional<std::vector<std::string>>("channels");
        descriptor.unit = reader.optional<std::string>("unit");
        descriptor.sampleRate = reader.optional<double>("sampleRate");
        descriptor.sampleRateSource = reader.optional<std::string>("sampleRateSource");
        descriptor.availability = reader.optional<std::string>("availability");
        return descriptor;
    }
};

// A reading in a sample's value list: a number, or null for a missing reading.
template <> struct JsonCoding<std::optional<double>> {
    // A missing reading keeps its place as null. With three channels, 1.5, nothing and 2 become
    // [1.5,null,2]; leaving the gap out would move 2 to the second channel and make the list too
    // short for `isValidSample`.
    static Json encode(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }
    static std::optional<double> decode(const Json& value, const std::string& path)
    {
        // Null is settled here, so the plain number decoder sees only values that should be
        // numbers.
        if (value.is_null())
            return std::nullopt;
        return JsonCoding<double>::decode(value, path);
    }
};

} // namespace kit

namespace tessavin {
namespace {

// Reads the fields without judging them and lets the reader's exceptions through to
// `fromJsonObject`. A new field needs its line here and in `json`, and if it is a floating-point
// number also a check in `allFinite`.
RuriRirideEvent decodeObject(const kit::Json& json)
{
    kit::JsonReader reader(json);
    RuriRirideEvent event;
    event.schemaVersion = reader.required<std::int64_t>("schemaVersion");
    event.type = reader.required<std::string>("type");
    event.receivedAt = reader.optional<std::string>("receivedAt");
    event.receivedUptime = reader.optional<double>("receivedUptime");
    event.state = reader.optional<std::string>("state");
    event.devices = reader.optional<std::vector<MuseDevice>>("devices");
    event.model = reader.optional<std::string>("model");
    event.firmware = reader.optional<std::string>("firmware");
    event.sdkVersion = reader.optional<std::string>("sdkVersion");
    event.bridgeVersion = reader.optional<std::string>("bridgeVersion");
    event.backend = reader.optional<std::string>("backend");
    event.preset = reader.optional<std::string>("preset");
    event.streams = reader.optional<std::vector<MuseStreamDescriptor>>("streams");
    event.stream = reader.optional<std::string>("stream");
    event.channels = reader.optional<std::vector<std::string>>("channels");
    event.unit = reader.optional<std::string>("unit");
    event.sampleRate = reader.optional<double>("sampleRate");
    event.values = reader.optional<std::vector<std::optional<double>>>("values");
    // Exact: an integer literal from 0 to 2^64 − 1, never a fraction, an exponent or a negative number.
    event.sequence = reader.optional<std::uint64_t>("sequence");
    event.sdkTimestamp = reader.optional<double>("sdkTimestamp");
    event.sampleRateSource = reader.optional<std::string>("sampleRateSource");
    event.source = reader.optional<std::string>("source");
    event.kind = reader.optional<std::string>("kind");
    event.headbandOn = reader.optional<bool>("headbandOn");
    event.blink = reader.optional<bool>("blink");
    event.jawClench = reader.optional<bool>("jawClench");
    event.percent = reader.optional<double>("percent");
    event.code = reader.optional<std::string>("code");
    event.message = reader.optional<std::string>("message");
    return event;
}

// Numbers the parser accepted but that are not finite (an overflowing literal) spoil the line too.
bool allFinite(const RuriRirideEvent& event)
{
    // An absent number passes, so an event is not refused for fields it does not carry.
    if (!kit::absentOrFinite(event.receivedUptime) || !kit::absentOrFinite(event.sampleRate) ||
        !kit::absentOrFinite(event.sdkTimestamp) || !kit::absentOrFinite(event.percent)) {
        return false;
    }
    // The numbers inside lists need their own loops. A null reading counts as absent and passes
    // here as well.
    if (event.values) {
        for (const auto& value : *event.values) {
            if (!kit::absentOrFinite(value))
                return false;
        }
    }
    if (event.devices) {
        for (const auto& device : *event.devices) {
            if (!kit::absentOrFinite(device.rssi))
                return false;
        }
    }
    if (event.streams) {
        for (const auto& descriptor : *event.streams) {
            if (!kit::absentOrFinite(descriptor.sampleRate))
                return false;
        }
    }
    return true;
}

} // namespace

std::optional<RuriRirideEvent> RuriRirideEvent::decode(std::string_view line)
{
    // This catch serves the parser; `fromJsonObject` deals with its own exceptions and reports
    // them as an empty result.
    try {
        return fromJsonObject(kit::parseJson(line));
    } catch (const std::exception&) {
        return std::nullopt; // not JSON
    }
}

std::optional<RuriRirideEvent> RuriRirideEvent::fromJsonObject(const kit::Json& object)
{
    try {
        RuriRirideEvent event = decodeObject(object);
        // The version is checked after the fields are read, so an event of version 2 is dropped
        // even if it reads without error.
        if (event.schemaVersion != 1 || !allFinite(event))
            return std::nullopt;
        return event;
    } catch (const std::exception&) {
        // Not an object, a missing required key or a wrong type: the whole line is dropped.
        return std::nullopt;
    }
}

std::string RuriRirideEvent::encode() const
{
    return kit::encodeJson(json());
}

kit::Json RuriRirideEvent::json() const
{
    // Only `schemaVersion` and `type` are written unconditionally, matching the two keys
    // `decodeObject` requires. The key spellings here must stay the same as there, or the field is
    // lost on reading back.
    kit::JsonWriter writer;
    writer.set("schemaVersion", schemaVersion).set("type", type);
    writer.setOptional("receivedAt", receivedAt).setOptional("receivedUptime", receivedUptime);
    writer.setOptional("state", state).setOptional("devices", devices);
    writer.setOptional("model", model)
        .setOptional("firmware", firmware)
        .setOptional("sdkVersion", sdkVersion);
    writer.setOptional("bridgeVersion", bridgeVersion)
        .setOptional("backend", backend)
        .setOptional("preset", preset);
    writer.setOptional("streams", streams).setOptional("stream", stream).setOptional("channels", channels);
    writer.setOptional("unit", unit).setOptional("sampleRate", sampleRate).setOptional("values", values);
    writer.setOptional("sequence", sequence).setOptional("sdkTimestamp", sdkTimestamp);
    writer.setOptional("sampleRateSource", sampleRateSource).setOptional("source", source);
    writer.setOptional("kind", kind).setOptional("headbandOn", headbandOn).setOptional("blink", blink);
    writer.setOptional("jawClench", jawClench).setOptional("percent", percent);
    writer.setOptional("code", code).setOptional("message", message);
    return writer.json();
}
std::optional<RuriRirideEvent> RuriRirideEvent::recordable() const
{
    // A list of what to keep: an event type not named here, including one added later, gives
    // nothing and stays out of the journal.
    if (type != "sample" && type != "quality" && type != "deviceInfo" && type != "battery")
        return std::nullopt;
    // Works on a copy, so the live event keeps its device list and texts. `receivedUptime` is kept
    // although `receivedAt` is cleared, because `isValidSample` demands it and a recorded sample
    // must still pass.
    RuriRirideEvent copy = *this;
    copy.receivedAt.reset();
    copy.devices.reset();
    copy.code.reset();
    copy.message.reset();
    return copy;
}

// Goes further than `decode`, which accepts a "sample" lacking channels, values or sequence since
// those fields are optional there. It repeats the version and finiteness checks because an event
// can also be built in code without passing through `decode`.
bool RuriRirideEvent::isValidSample() const
{
    if (schemaVersion != 1 || type != "sample")
        return false;
    if (!stream || !unit)
        return false;
    if (!channels || channels->empty())
        return false;
    // Readings belong to channels by position, so the counts must agree: four channels with three
    // values fail.
    if (!values || values->size() != channels->size())
        return false;
    for (const auto& value : *values) {
        // A null reading is allowed, even for every channel; only a number that is present has to
        // be finite.
        if (value && !std::isfinite(*value))
            return false;
    }
    if (!receivedUptime || !std::isfinite(*receivedUptime))
        return false;
    if (!sequence)
        return false;
    // The rate must lie above 0 and at most at 2000: 0 fails, 256 and 2000 pass, 2000.5 fails.
    if (!sampleRate || !std::isfinite(*sampleRate) || !(*sampleRate > 0) || *sampleRate > 2000)
        return false;
    return true;
}

} // namespace tessavin

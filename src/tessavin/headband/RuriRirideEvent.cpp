#include "tessavin/headband/RuriRirideEvent.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace tessavin {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// A field read: absent (missing or null), present, or of the wrong JSON type, which spoils the whole line.
class Reader {
public:
    explicit Reader(const Json& object) : object_(object) {}

    bool failed() const { return failed_; }

    // The value under `key`, or nothing for a missing key and for null.
    const Json* find(const char* key) const {
        auto found = object_.find(key);
        if (found == object_.end() || found->is_null()) return nullptr;
        return &*found;
    }

    void text(const char* key, std::optional<std::string>& out) {
        if (const Json* value = find(key)) out = readText(*value);
    }
    void number(const char* key, std::optional<double>& out) {
        if (const Json* value = find(key)) out = readNumber(*value);
    }
    void flag(const char* key, std::optional<bool>& out) {
        if (const Json* value = find(key)) {
            if (value->is_boolean()) out = value->get<bool>();
            else fail();
        }
    }
    void unsignedInteger(const char* key, std::optional<std::uint64_t>& out) {
        if (const Json* value = find(key)) {
            // Only an integer literal holds an exact 64-bit counter; fractions, exponents, negative
            // numbers and anything beyond 2^64 − 1 (which the parser turns into a float) are refused.
            if (value->is_number_unsigned()) out = value->get<std::uint64_t>();
            else fail();
        }
    }
    void texts(const char* key, std::optional<std::vector<std::string>>& out) {
        if (const Json* value = find(key)) out = readTexts(*value);
    }

    std::string readText(const Json& value) {
        if (!value.is_string()) {
            fail();
            return {};
        }
        return value.get<std::string>();
    }
    double readNumber(const Json& value) {
        if (!value.is_number()) {
            fail();
            return 0;
        }
        double number = value.get<double>();
        if (!std::isfinite(number)) fail();
        return number;
    }
    std::vector<std::string> readTexts(const Json& value) {
        std::vector<std::string> out;
        if (!value.is_array()) {
            fail();
            return out;
        }
        out.reserve(value.size());
        for (const Json& element : value) {
            out.push_back(readText(element));
            if (failed_) break;
        }
        return out;
    }

    void fail() { failed_ = true; }

private:
    const Json& object_;
    bool failed_ = false;
};

std::optional<MuseDevice> decodeDevice(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    Reader reader(json);
    MuseDevice device;
    const Json* id = reader.find("id");
    const Json* name = reader.find("name");
    if (!id || !name) return std::nullopt;
    device.id = reader.readText(*id);
    device.name = reader.readText(*name);
    reader.number("rssi", device.rssi);
    reader.flag("lowEnergy", device.lowEnergy);
    if (reader.failed()) return std::nullopt;
    return device;
}

std::optional<MuseStreamDescriptor> decodeDescriptor(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    Reader reader(json);
    MuseStreamDescriptor descriptor;
    const Json* stream = reader.find("stream");
    if (!stream) return std::nullopt;
    descriptor.stream = reader.readText(*stream);
    reader.texts("channels", descriptor.channels);
    reader.text("unit", descriptor.unit);
    reader.number("sampleRate", descriptor.sampleRate);
    reader.text("sampleRateSource", descriptor.sampleRateSource);
    reader.text("availability", descriptor.availability);
    if (reader.failed()) return std::nullopt;
    return descriptor;
}

template <class T>
void put(OrderedJson& json, const char* key, const std::optional<T>& value) {
    if (value) json[key] = *value;
}

OrderedJson encodeDevice(const MuseDevice& device) {
    OrderedJson json = OrderedJson::object();
    json["id"] = device.id;
    json["name"] = device.name;
    put(json, "rssi", device.rssi);
    put(json, "lowEnergy", device.lowEnergy);
    return json;
}

OrderedJson encodeDescriptor(const MuseStreamDescriptor& descriptor) {
    OrderedJson json = OrderedJson::object();
    json["stream"] = descriptor.stream;
    put(json, "channels", descriptor.channels);
    put(json, "unit", descriptor.unit);
    put(json, "sampleRate", descriptor.sampleRate);
    put(json, "sampleRateSource", descriptor.sampleRateSource);
    put(json, "availability", descriptor.availability);
    return json;
}

std::optional<RuriRirideEvent> decodeObject(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    Reader reader(json);
    RuriRirideEvent event;

    const Json* version = reader.find("schemaVersion");
    const Json* type = reader.find("type");
    if (!version || !type) return std::nullopt;
    if (!version->is_number_integer()) return std::nullopt;
    if (version->is_number_unsigned()) {
        auto raw = version->get<std::uint64_t>();
        if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        event.schemaVersion = static_cast<std::int64_t>(raw);
    } else {
        event.schemaVersion = version->get<std::int64_t>();
    }
    if (event.schemaVersion != 1) return std::nullopt;
    event.type = reader.readText(*type);

    reader.text("receivedAt", event.receivedAt);
    reader.number("receivedUptime", event.receivedUptime);
    reader.text("state", event.state);
    if (const Json* devices = reader.find("devices")) {
        if (!devices->is_array()) return std::nullopt;
        std::vector<MuseDevice> list;
        list.reserve(devices->size());
        for (const Json& element : *devices) {
            auto device = decodeDevice(element);
            if (!device) return std::nullopt;
            list.push_back(std::move(*device));
        }
        event.devices = std::move(list);
    }
    reader.text("model", event.model);
    reader.text("firmware", event.firmware);
    reader.text("sdkVersion", event.sdkVersion);
    reader.text("bridgeVersion", event.bridgeVersion);
    reader.text("backend", event.backend);
    reader.text("preset", event.preset);
    if (const Json* streams = reader.find("streams")) {
        if (!streams->is_array()) return std::nullopt;
        std::vector<MuseStreamDescriptor> list;
        list.reserve(streams->size());
        for (const Json& element : *streams) {
            auto descriptor = decodeDescriptor(element);
            if (!descriptor) return std::nullopt;
            list.push_back(std::move(*descriptor));
        }
        event.streams = std::move(list);
    }
    reader.text("stream", event.stream);
    reader.texts("channels", event.channels);
    reader.text("unit", event.unit);
    reader.number("sampleRate", event.sampleRate);
    if (const Json* values = reader.find("values")) {
        if (!values->is_array()) return std::nullopt;
        std::vector<std::optional<double>> list;
        list.reserve(values->size());
        for (const Json& element : *values) {
            if (element.is_null()) list.emplace_back(std::nullopt);
            else list.emplace_back(reader.readNumber(element));
        }
        event.values = std::move(list);
    }
    reader.unsignedInteger("sequence", event.sequence);
    reader.number("sdkTimestamp", event.sdkTimestamp);
    reader.text("sampleRateSource", event.sampleRateSource);
    reader.text("source", event.source);
    reader.text("kind", event.kind);
    reader.flag("headbandOn", event.headbandOn);
    reader.flag("blink", event.blink);
    reader.flag("jawClench", event.jawClench);
    reader.number("percent", event.percent);
    reader.text("code", event.code);
    reader.text("message", event.message);
    if (reader.failed()) return std::nullopt;
    return event;
}

}  // namespace

std::optional<RuriRirideEvent> RuriRirideEvent::decode(std::string_view line) {
    try {
        Json json = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
        if (json.is_discarded()) return std::nullopt;
        return decodeObject(json);
    } catch (const std::exception&) {
        // The parser is asked not to throw; anything it still raises (memory) only loses this line.
        return std::nullopt;
    }
}

std::string RuriRirideEvent::encode() const {
    OrderedJson json = OrderedJson::object();
    json["schemaVersion"] = schemaVersion;
    json["type"] = type;
    put(json, "receivedAt", receivedAt);
    put(json, "receivedUptime", receivedUptime);
    put(json, "state", state);
    if (devices) {
        OrderedJson list = OrderedJson::array();
        for (const auto& device : *devices) list.push_back(encodeDevice(device));
        json["devices"] = std::move(list);
    }
    put(json, "model", model);
    put(json, "firmware", firmware);
    put(json, "sdkVersion", sdkVersion);
    put(json, "bridgeVersion", bridgeVersion);
    put(json, "backend", backend);
    put(json, "preset", preset);
    if (streams) {
        OrderedJson list = OrderedJson::array();
        for (const auto& descriptor : *streams) list.push_back(encodeDescriptor(descriptor));
        json["streams"] = std::move(list);
    }
    put(json, "stream", stream);
    put(json, "channels", channels);
    put(json, "unit", unit);
    put(json, "sampleRate", sampleRate);
    if (values) {
        OrderedJson list = OrderedJson::array();
        for (const auto& value : *values) {
            if (value) list.push_back(*value);
            else list.push_back(nullptr);
        }
        json["values"] = std::move(list);
    }
    put(json, "sequence", sequence);
    put(json, "sdkTimestamp", sdkTimestamp);
    put(json, "sampleRateSource", sampleRateSource);
    put(json, "source", source);
    put(json, "kind", kind);
    put(json, "headbandOn", headbandOn);
    put(json, "blink", blink);
    put(json, "jawClench", jawClench);
    put(json, "percent", percent);
    put(json, "code", code);
    put(json, "message", message);
    // Texts that are not UTF-8 are written with replacement characters rather than failing the write.
    return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::optional<RuriRirideEvent> RuriRirideEvent::recordable() const {
    if (type != "sample" && type != "quality" && type != "deviceInfo" && type != "battery") return std::nullopt;
    RuriRirideEvent copy = *this;
    copy.receivedAt.reset();
    copy.devices.reset();
    copy.code.reset();
    copy.message.reset();
    return copy;
}

bool RuriRirideEvent::isValidSample() const {
    if (schemaVersion != 1 || type != "sample") return false;
    if (!stream || !unit) return false;
    if (!channels || channels->empty()) return false;
    if (!values || values->size() != channels->size()) return false;
    for (const auto& value : *values) {
        if (value && !std::isfinite(*value)) return false;
    }
    if (!receivedUptime || !std::isfinite(*receivedUptime)) return false;
    if (!sequence) return false;
    if (!sampleRate || !std::isfinite(*sampleRate) || !(*sampleRate > 0) || *sampleRate > 2000) return false;
    return true;
}

}  // namespace tessavin

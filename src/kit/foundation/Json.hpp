#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Uuid.hpp"

#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// JSON with the conventions every stored document follows:
/// - object keys are kept sorted (nlohmann's std::map ordering), so output is stable;
/// - a number that is NaN or infinite refuses to encode (an error naming where it is, never null);
/// - integers are read exactly (64-bit, never through a double); a number with a fraction or an
///   exponent, or one too large for 64 bits, is not an integer;
/// - dates are ISO 8601 texts in UTC with whole seconds ("2025-01-15T08:30:00Z");
/// - every reading error names the key path ("workSessions[2].startedAt").
namespace kit {

using Json = nlohmann::json;

enum class JsonStyle {
    compact, ///< no whitespace at all
    pretty,  ///< two-space indent, one member per line
};

/// A value cannot be written as JSON (a non-finite number, a text that is not UTF-8).
class JsonEncodingError : public std::runtime_error {
  public:
    JsonEncodingError(std::string keyPath, std::string reason);
    const std::string& keyPath() const { return keyPath_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string keyPath_;
    std::string reason_;
};

/// Bytes are not JSON, or a document does not have the shape its reader expects.
class JsonDecodingError : public std::runtime_error {
  public:
    /// `keyPath` is empty for the document itself.
    JsonDecodingError(std::string keyPath, std::string reason);
    const std::string& keyPath() const { return keyPath_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string keyPath_;
    std::string reason_;
};

/// Encodes `value`; throws JsonEncodingError when any number in it is not finite.
std::string encodeJson(const Json& value, JsonStyle style = JsonStyle::compact);
/// The largest document `parseJson` takes by default: 16 MiB. Every file the program reads as JSON is far
/// smaller; a parsed document takes many times its size in memory, so a larger one is refused before
/// any of it is parsed.
inline constexpr std::size_t maximumJsonBytes = std::size_t{16} << 20;

/// Parses bytes; throws JsonDecodingError on anything that is not one well-formed UTF-8 JSON value,
/// on nesting deeper than 512 levels and on more than `maximumBytes` bytes.
Json parseJson(std::string_view bytes, std::size_t maximumBytes = maximumJsonBytes);

/// "a" + "b" → "a.b"; "" + "b" → "b".
std::string jsonKeyPath(std::string_view path, std::string_view key);
/// "a" + 2 → "a[2]".
std::string jsonIndexPath(std::string_view path, std::size_t index);
/// A short name of a value's JSON type for messages ("string", "number", "null" …).
std::string jsonTypeName(const Json& value);

/// How a C++ type is written to and read from JSON. Specialise it for a record:
///
///     template <> struct kit::JsonCoding<WorkRound> {
///         static Json encode(const WorkRound& round);
///         static WorkRound decode(const Json& value, const std::string& path);
///     };
///
/// `decode` throws JsonDecodingError naming `path` (or a key below it).
template <class T, class Enable = void> struct JsonCoding;

template <class T> Json toJson(const T& value)
{
    return JsonCoding<T>::encode(value);
}
template <class T> T fromJson(const Json& value, const std::string& path = {})
{
    return JsonCoding<T>::decode(value, path);
}

namespace json_detail {
[[noreturn]] void throwWrongType(const Json& value, const std::string& path, std::string_view expected);
std::int64_t decodeInt64(const Json& value, const std::string& path);
std::uint64_t decodeUInt64(const Json& value, const std::string& path);
} // namespace json_detail

template <> struct JsonCoding<bool> {
    static Json encode(bool value) { return value; }
    static bool decode(const Json& value, const std::string& path);
};

/// Signed integers of any width; out-of-range values are errors.
template <class T> struct JsonCoding<T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>>> {
    static Json encode(T value) { return static_cast<std::int64_t>(value); }
    static T decode(const Json& value, const std::string& path)
    {
        const std::int64_t n = json_detail::decodeInt64(value, path);
        if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            n > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
            throw JsonDecodingError(path, "integer " + std::to_string(n) + " out of range");
        }
        return static_cast<T>(n);
    }
};

/// Unsigned integers of any width: negatives, fractions and values above the type's maximum are errors.
template <class T>
struct JsonCoding<
    T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>>> {
    static Json encode(T value) { return static_cast<std::uint64_t>(value); }
    static T decode(const Json& value, const std::string& path)
    {
        const std::uint64_t n = json_detail::decodeUInt64(value, path);
        if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
            throw JsonDecodingError(path, "integer " + std::to_string(n) + " out of range");
        }
        return static_cast<T>(n);
    }
};

/// Any JSON number (integers too).
template <> struct JsonCoding<double> {
    static Json encode(double value) { return value; }
    static double decode(const Json& value, const std::string& path);
};

template <> struct JsonCoding<std::string> {
    static Json encode(const std::string& value) { return value; }
    static std::string decode(const Json& value, const std::string& path);
};

/// ISO 8601 text, whole seconds (see iso8601::formatDateTime).
template <> struct JsonCoding<Date> {
    static Json encode(Date value);
    static Date decode(const Json& value, const std::string& path);
};

/// The upper-case 36-character text.
template <> struct JsonCoding<UUID> {
    static Json encode(const UUID& value) { return value.uuidString(); }
    static UUID decode(const Json& value, const std::string& path);
};

/// Any JSON value, taken as it is.
template <> struct JsonCoding<Json> {
    static Json encode(const Json& value) { return value; }
    static Json decode(const Json& value, const std::string&) { return value; }
};

template <class T> struct JsonCoding<std::vector<T>> {
    static Json encode(const std::vector<T>& values)
    {
        Json array = Json::array();
        for (const T& value : values) {
            array.push_back(JsonCoding<T>::encode(value));
        }
        return array;
    }
    static std::vector<T> decode(const Json& value, const std::string& path)
    {
        if (!value.is_array()) {
            json_detail::throwWrongType(value, path, "array");
        }
        std::vector<T> result;
        result.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            result.push_back(JsonCoding<T>::decode(value[i], jsonIndexPath(path, i)));
        }
        return result;
    }
};

/// A map keyed by text is a JSON object.
template <class V> struct JsonCoding<std::map<std::string, V>> {
    static Json encode(const std::map<std::string, V>& map)
    {
        Json object = Json::object();
        for (const auto& [key, value] : map) {
            object[key] = JsonCoding<V>::encode(value);
        }
        return object;
    }
    static std::map<std::string, V> decode(const Json& value, const std::string& path)
    {
        if (!value.is_object()) {
            json_detail::throwWrongType(value, path, "object");
        }
        std::map<std::string, V> result;
        for (const auto& [key, element] : value.items()) {
            result.emplace(key, JsonCoding<V>::decode(element, jsonKeyPath(path, key)));
        }
        return result;
    }
};

/// A map keyed by anything else (an enumeration, a UUID) is an array of alternating keys and values:
/// [key1, value1, key2, value2, …], keys in the map's order. On reading, an odd length is an error
/// and a repeated key keeps its last value.
template <class K, class V> struct JsonCoding<std::map<K, V>> {
    static Json encode(const std::map<K, V>& map)
    {
        Json array = Json::array();
        for (const auto& [key, value] : map) {
            array.push_back(JsonCoding<K>::encode(key));
            array.push_back(JsonCoding<V>::encode(value));
        }
        return array;
    }
    static std::map<K, V> decode(const Json& value, const std::string& path)
    {
        if (!value.is_array()) {
            json_detail::throwWrongType(value, path, "array of alternating keys and values");
        }
        if (value.size() % 2 != 0) {
            throw JsonDecodingError(path, "alternating keys and values of odd length");
        }
        std::map<K, V> result;
        for (std::size_t i = 0; i < value.size(); i += 2) {
            K key = JsonCoding<K>::decode(value[i], jsonIndexPath(path, i));
            result.insert_or_assign(std::move(key),
                                    JsonCoding<V>::decode(value[i + 1], jsonIndexPath(path, i + 1)));
        }
        return result;
    }
};

/// Coding of an enumeration stored by its text, from its `parse` (unknown text → std::nullopt) and
/// `toString` functions:
///
///     template <> struct kit::JsonCoding<SessionPhase>
///         : kit::JsonEnumCoding<SessionPhase, &parseSessionPhase, &toString> {};
template <class E, auto parse, auto toString> struct JsonEnumCoding {
    static Json encode(E value) { return std::string(toString(value)); }
    static E decode(const Json& value, const std::string& path)
    {
        if (!value.is_string()) {
            json_detail::throwWrongType(value, path, "string");
        }
        const auto& text = value.get_ref<const std::string&>();
        std::optional<E> parsed = parse(std::string_view(text));
        if (!parsed) {
            throw JsonDecodingError(path, "unknown value \"" + text + "\"");
        }
        return *parsed;
    }
};

} // namespace kit

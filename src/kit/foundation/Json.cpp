/*
 * Turns JSON values into text and back and holds the decoders for the basic types. encodeJson
 * walks the whole value for non-finite numbers before dumping it; parseJson runs its size, NUL and
 * nesting checks before the parser sees a byte. The decoders test the stored type first and throw
 * with the path they were given, which callers extend through jsonKeyPath and jsonIndexPath on the
 * way down. Library exceptions from dumping and parsing are rethrown as the two error types
 * defined here.
 */
#include "kit/foundation/Json.hpp"

#include "kit/foundation/Iso8601.hpp"

#include <cmath>
#include <limits>

namespace kit {

namespace {

std::string describe(const std::string& keyPath, const std::string& reason)
{
    return keyPath.empty() ? reason : keyPath + ": " + reason;
}

// Deeper nesting than this is refused on reading, so no later recursive walk can exhaust the stack.
constexpr int maximumDepth = 512;

/// Throws JsonEncodingError at the first number that is not finite, naming its path.
void checkFinite(const Json& value, const std::string& path)
{
    switch (value.type()) {
    case Json::value_t::number_float:
        // The library's dump would write such a number as null without complaint, so it is caught
        // here; for {"a":[1,NaN]} the error names a[1].
        if (!std::isfinite(value.get<double>())) {
            throw JsonEncodingError(path.empty() ? "(document)" : path,
                                    std::string("number is not finite (") +
                                        (std::isnan(value.get<double>()) ? "NaN" : "infinity") + ")");
        }
        break;
    case Json::value_t::object:
        for (const auto& [key, member] : value.items()) {
            checkFinite(member, jsonKeyPath(path, key));
        }
        break;
    case Json::value_t::array:
        for (std::size_t i = 0; i < value.size(); ++i) {
            checkFinite(value[i], jsonIndexPath(path, i));
        }
        break;
    default:
        break;
    }
}

/// Nesting depth of the bytes, counted outside strings; stops early once over the limit.
bool nestingWithinLimit(std::string_view bytes)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            // The character after a backslash is skipped, so the inner quote in "a\"[" does not
            // end the string and the bracket is not counted.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 512 open levels pass and the 513th returns false.
            if (++depth > maximumDepth) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            // A stray closer can take this below zero; the parser refuses such text at that
            // character, so the count after it does not matter.
            --depth;
        }
    }
    return true;
}

} // namespace

// The base is built first, so describe reads both strings before the members move them away.
JsonEncodingError::JsonEncodingError(std::string keyPath, std::string reason)
    : std::runtime_error("cannot encode JSON: " + describe(keyPath, reason)), keyPath_(std::move(keyPath)),
      reason_(std::move(reason))
{
}

JsonDecodingError::JsonDecodingError(std::string keyPath, std::string reason)
    : std::runtime_error("cannot decode JSON: " + describe(keyPath, reason)), keyPath_(std::move(keyPath)),
      reason_(std::move(reason))
{
}

std::string encodeJson(const Json& value, JsonStyle style)
{
    checkFinite(value, "");
    try {
        // An indent of -1 means a single line without whitespace; false leaves non-ASCII
        // characters as UTF-8 instead of escapes, and strict makes invalid UTF-8 throw rather than
        // be replaced.
        return value.dump(style == JsonStyle::pretty ? 2 : -1, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception& error) {
        // Only a text that is not valid UTF-8 gets here.
        throw JsonEncodingError("", error.what());
    }
}

Json parseJson(std::string_view bytes, std::size_t maximumBytes)
{
    if (bytes.size() > maximumBytes) {
        throw JsonDecodingError("", "document of " + std::to_string(bytes.size()) +
                                        " bytes is larger than the " + std::to_string(maximumBytes) +
                                        "-byte limit");
    }
    // The parser would stop quietly at a NUL byte; JSON never holds one raw, so it is an error.
    if (bytes.find('\0') != std::string_view::npos) {
        throw JsonDecodingError("", "NUL byte in JSON text");
    }
    // Done ahead of parsing by a flat scan that uses no recursion and builds nothing.
    if (!nestingWithinLimit(bytes)) {
        throw JsonDecodingError("", "nesting deeper than " + std::to_string(maximumDepth) + " levels");
    }
    try {
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception& error) {
        throw JsonDecodingError("", error.what());
    }
}

// A dot inside a key is not escaped, so key "b.c" under "a" reads the same as three nested keys.
std::string jsonKeyPath(std::string_view path, std::string_view key)
{
    if (path.empty()) {
        return std::string(key);
    }
    std::string result;
    result.reserve(path.size() + 1 + key.size());
    result.append(path).append(".").append(key);
    return result;
}

std::string jsonIndexPath(std::string_view path, std::size_t index)
{
    return std::string(path) + "[" + std::to_string(index) + "]";
}

std::string jsonTypeName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "boolean";
    case Json::value_t::string:
        return "string";
    case Json::value_t::object:
        return "object";
    case Json::value_t::array:
        return "array";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "integer";
    case Json::value_t::number_float:
        return "number";
    default:
        return "binary";
    }
}

namespace json_detail {

void throwWrongType(const Json& value, const std::string& path, std::string_view expected)
{
    throw JsonDecodingError(path, "expected " + std::string(expected) + ", found " + jsonTypeName(value));
}

std::int64_t decodeInt64(const Json& value, const std::string& path)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    // The parser stores non-negative integers as unsigned, so this is the usual case for parsed
    // text; 9223372036854775807 passes and one more is refused before the cast could wrap it.
    case Json::value_t::number_unsigned: {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw JsonDecodingError(path, "integer " + std::to_string(n) + " out of range");
        }
        return static_cast<std::int64_t>(n);
    }
    // 3.0 and 1e3 arrive here too and are refused, even though their values are whole.
    case Json::value_t::number_float:
        // The parser makes a float of anything with a fraction, an exponent or too many digits.
        throw JsonDecodingError(path, "expected integer, found a number that is not a 64-bit integer");
    default:
        throwWrongType(value, path, "integer");
    }
}

std::uint64_t decodeUInt64(const Json& value, const std::string& path)
{
    switch (value.type()) {
    case Json::value_t::number_unsigned:
        return value.get<std::uint64_t>();
    // Parsed negatives are stored this way, and so are positive values built in code from a signed
    // type, which are accepted.
    case Json::value_t::number_integer: {
        const auto n = value.get<std::int64_t>();
        if (n < 0) {
            throw JsonDecodingError(path, "expected unsigned integer, found " + std::to_string(n));
        }
        return static_cast<std::uint64_t>(n);
    }
    case Json::value_t::number_float:
        throw JsonDecodingError(path,
                                "expected unsigned integer, found a number that is not a 64-bit integer");
    default:
        throwWrongType(value, path, "unsigned integer");
    }
}

} // namespace json_detail

bool JsonCoding<bool>::decode(const Json& value, const std::string& path)
{
    if (!value.is_boolean()) {
        json_detail::throwWrongType(value, path, "boolean");
    }
    return value.get<bool>();
}

double JsonCoding<double>::decode(const Json& value, const std::string& path)
{
    if (!value.is_number()) {
        json_detail::throwWrongType(value, path, "number");
    }
    // An integer beyond 2^53 in magnitude may lose its low digits in this conversion.
    return value.get<double>();
}

std::string JsonCoding<std::string>::decode(const Json& value, const std::string& path)
{
    if (!value.is_string()) {
        json_detail::throwWrongType(value, path, "string");
    }
    return value.get<std::string>();
}

Json JsonCoding<Date>::encode(Date value)
{
    // formatDateTime would write not-a-number as the reference date and clamp an infinity, so both
    // are refused first. The path is empty because encode is given none.
    if (!std::isfinite(value.seconds)) {
        throw JsonEncodingError("", "date is not finite");
    }
    // The fraction is lost here: a date 0.5 seconds after the reference date reads back as 0.
    return iso8601::formatDateTime(value);
}

Date JsonCoding<Date>::decode(const Json& value, const std::string& path)
{
    if (!value.is_string()) {
        json_detail::throwWrongType(value, path, "ISO 8601 date text");
    }
    const auto& text = value.get_ref<const std::string&>();
    // Takes more than encode writes, since offsets and fractions of a second are read as well.
    if (auto date = iso8601::parseDateTime(text)) {
        return *date;
    }
    throw JsonDecodingError(path, "not an ISO 8601 date: \"" + text + "\"");
}

UUID JsonCoding<UUID>::decode(const Json& value, const std::string& path)
{
    if (!value.is_string()) {
        json_detail::throwWrongType(value, path, "UUID text");
    }
    // Borrowed from value rather than copied; text that parse does not take becomes an error
    // quoting it.
    const auto& text = value.get_ref<const std::string&>();
    if (auto id = UUID::parse(text)) {
        return *id;
    }
    throw JsonDecodingError(path, "not a UUID: \"" + text + "\"");
}

} // namespace kit

#pragma once

#include "kit/foundation/Json.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace kit {

/// Reads the members of one JSON object strictly, naming the failing key in every error.
///
///     JsonReader r(json, path);
///     round.id = r.required<UUID>("id");
///     round.endedAt = r.optional<Date>("endedAt");          // absent or null → none
///     round.isImportant = r.optionalOr<bool>("isImportant", false);
///     round.phase = r.requiredEnum("phase", parseSessionPhase);
///
/// Keys the reader is not asked about are ignored. The reader refers to `object`, which must outlive it.
class JsonReader {
public:
    /// Throws JsonDecodingError naming `path` when `object` is not a JSON object.
    explicit JsonReader(const Json& object, std::string path = {});

    const Json& json() const { return *object_; }
    const std::string& path() const { return path_; }
    /// "path.key"
    std::string keyPath(std::string_view key) const { return jsonKeyPath(path_, key); }

    /// Present with a value other than null.
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    /// The member's JSON, or nullptr when absent or null.
    const Json* find(std::string_view key) const;

    /// Missing or null → error "missing"; wrong type → error naming the key.
    template <class T> T required(std::string_view key) const
    {
        const Json* value = find(key);
        if (value == nullptr)
            throw JsonDecodingError(keyPath(key), "missing");
        return JsonCoding<T>::decode(*value, keyPath(key));
    }

    /// Missing or null → none; present with the wrong type → error.
    template <class T> std::optional<T> optional(std::string_view key) const
    {
        const Json* value = find(key);
        if (value == nullptr)
            return std::nullopt;
        return JsonCoding<T>::decode(*value, keyPath(key));
    }

    /// Missing or null → `fallback`; present with the wrong type → error.
    template <class T> T optionalOr(std::string_view key, T fallback) const
    {
        std::optional<T> value = optional<T>(key);
        return value ? std::move(*value) : std::move(fallback);
    }

    /// Never fails: missing, null, or present but unreadable → `fallback`.
    template <class T> T lenient(std::string_view key, T fallback) const
    {
        try {
            return optionalOr<T>(key, std::move(fallback));
        } catch (const JsonDecodingError&) {
            return fallback;
        }
    }

    /// An enumeration stored by its text; `parse(std::string_view)` returns std::optional<E>.
    /// A text it does not know is an error naming the key and the text.
    template <class Parse> auto requiredEnum(std::string_view key, Parse parse) const
    {
        return parseEnum(required<std::string>(key), key, parse);
    }
    template <class Parse> auto optionalEnum(std::string_view key, Parse parse) const
        -> std::optional<std::remove_cvref_t<decltype(*parse(std::string_view{}))>>
    {
        std::optional<std::string> text = optional<std::string>(key);
        if (!text)
            return std::nullopt;
        return parseEnum(*text, key, parse);
    }

    /// The nested object at `key` (required).
    JsonReader object(std::string_view key) const;

    /// Throws a JsonDecodingError naming `key` below this object.
    [[noreturn]] void fail(std::string_view key, const std::string& reason) const;

private:
    template <class Parse> auto parseEnum(const std::string& text, std::string_view key, Parse parse) const
    {
        auto parsed = parse(std::string_view(text));
        if (!parsed)
            fail(key, "unknown value \"" + text + "\"");
        return *parsed;
    }

    const Json* object_;
    std::string path_;
};

} // namespace kit

#pragma once

#include "kit/foundation/Json.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace kit {

/// Builds one JSON object member by member:
///
///     JsonWriter w;
///     w.set("id", round.id).set("startedAt", round.startedAt).setOptional("endedAt", round.endedAt);
///     w.setEnum("phase", phase, toString);
///     Json json = std::move(w).json();
///
/// Setting a key again replaces its value. Keys come out sorted whatever the order of the calls.
class JsonWriter {
public:
    JsonWriter() : object_(Json::object()) {}

    template <class T> JsonWriter& set(std::string_view key, const T& value)
    {
        object_[std::string(key)] = JsonCoding<T>::encode(value);
        return *this;
    }
    JsonWriter& set(std::string_view key, const char* text)
    {
        object_[std::string(key)] = std::string(text);
        return *this;
    }

    /// An empty optional leaves the key out (never null).
    template <class T> JsonWriter& setOptional(std::string_view key, const std::optional<T>& value)
    {
        if (value)
            set(key, *value);
        else
            object_.erase(std::string(key));
        return *this;
    }

    /// An enumeration stored by its text; `toString(value)` gives the text.
    template <class E, class ToString> JsonWriter& setEnum(std::string_view key, E value, ToString toString)
    {
        object_[std::string(key)] = std::string(toString(value));
        return *this;
    }
    template <class E, class ToString>
    JsonWriter& setOptionalEnum(std::string_view key, const std::optional<E>& value, ToString toString)
    {
        if (value)
            return setEnum(key, *value, toString);
        object_.erase(std::string(key));
        return *this;
    }

    const Json& json() const& { return object_; }
    Json json() && { return std::move(object_); }

private:
    Json object_;
};

} // namespace kit

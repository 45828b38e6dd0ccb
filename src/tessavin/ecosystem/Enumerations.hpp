/*
 * Pairs enum cases with their stored texts and looks them up in either direction by a linear scan.
 * The JSON coding builds on the same two lookups, turning a failed parse into a decoding error
 * that carries the path.
 */
#pragma once

#include "kit/foundation/Json.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Tables behind the enumerations stored by their raw strings.
namespace tessavin::enumerations {

// cases[i] belongs to texts[i], so both arrays must be in the same order.
template <class E, std::size_t N> struct Table {
    std::array<E, N> cases;
    std::array<std::string_view, N> texts;

    std::string_view text(E value) const
    {
        for (std::size_t i = 0; i < N; ++i)
            if (cases[i] == value)
                return texts[i];
        return {};
    }
    std::optional<E> parse(std::string_view text) const
    {
        for (std::size_t i = 0; i < N; ++i)
            if (texts[i] == text)
                return cases[i];
        return std::nullopt;
    }
    // A value outside the table is written as an empty string, not refused.
    kit::Json encode(E value) const { return std::string(this->text(value)); }
    E decode(const kit::Json& value, const std::string& path) const
    {
        if (!value.is_string())
            kit::json_detail::throwWrongType(value, path, "string");
        const auto& raw = value.get_ref<const std::string&>();
        std::optional<E> parsed = parse(raw);
        if (!parsed)
            throw kit::JsonDecodingError(path, "unknown value \"" + raw + "\"");
        return *parsed;
    }
};

} // namespace tessavin::enumerations

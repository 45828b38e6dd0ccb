#pragma once

#include "kit/foundation/Json.hpp"
#include "kit/foundation/JsonReader.hpp"
#include "kit/simd/Simd.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace velmora {

// Layout files store their points and rows as JSON number lists; the renderer keeps them as floats.

// The number list at `key`, which must be there.
inline std::vector<float> layoutFloats(const kit::JsonReader& reader, std::string_view key)
{
    const auto numbers = reader.required<std::vector<double>>(key);
    return {numbers.begin(), numbers.end()};
}

// The list of number lists at `key`, which must be there.
inline std::vector<std::vector<float>> layoutRows(const kit::JsonReader& reader, std::string_view key)
{
    std::vector<std::vector<float>> rows;
    for (const auto& numbers : reader.required<std::vector<std::vector<double>>>(key)) {
        rows.emplace_back(numbers.begin(), numbers.end());
    }
    return rows;
}

inline kit::Json layoutJson(const std::vector<float>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

inline kit::Json layoutJson(const std::vector<std::vector<float>>& rows)
{
    kit::Json list = kit::Json::array();
    for (const auto& row : rows) {
        list.push_back(layoutJson(row));
    }
    return list;
}

// Three finite numbers as a point; none for any other list.
inline std::optional<kit::Float3> layoutPoint(std::span<const float> values)
{
    if (values.size() != 3 || !std::isfinite(values[0]) || !std::isfinite(values[1]) ||
        !std::isfinite(values[2])) {
        return std::nullopt;
    }
    return kit::Float3{values[0], values[1], values[2]};
}

// One key of a stored layout table and the member of `Table` it fills: an integer, a number, a number list
// or a list of number lists. A table's keys, listed once, serve both its reading and its writing.
template <class Table> struct LayoutKey {
    std::string_view key;
    std::variant<std::int64_t Table::*, float Table::*, std::vector<float> Table::*,
                 std::vector<std::vector<float>> Table::*>
        member;
};

// The table in the JSON bytes, every key required, read in the order given; throws kit::JsonDecodingError
// naming the first key that is missing or of the wrong kind.
template <class Table, std::size_t N>
Table decodeLayoutTable(std::span<const std::uint8_t> bytes, const std::array<LayoutKey<Table>, N>& keys)
{
    const kit::Json json =
        kit::parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const kit::JsonReader reader(json);
    Table table;
    for (const LayoutKey<Table>& entry : keys) {
        std::visit(
            [&](auto member) {
                auto& value = table.*member;
                using Value = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, std::int64_t>) {
                    value = reader.required<std::int64_t>(entry.key);
                } else if constexpr (std::is_same_v<Value, float>) {
                    value = static_cast<float>(reader.required<double>(entry.key));
                } else if constexpr (std::is_same_v<Value, std::vector<float>>) {
                    value = layoutFloats(reader, entry.key);
                } else {
                    value = layoutRows(reader, entry.key);
                }
            },
            entry.member);
    }
    return table;
}

// The table as the pretty JSON text decodeLayoutTable reads.
template <class Table, std::size_t N>
std::string encodeLayoutTable(const Table& table, const std::array<LayoutKey<Table>, N>& keys)
{
    kit::Json json = kit::Json::object();
    for (const LayoutKey<Table>& entry : keys) {
        std::visit(
            [&](auto member) {
                const auto& value = table.*member;
                using Value = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, std::int64_t> || std::is_same_v<Value, float>) {
                    json[std::string(entry.key)] = value;
                } else {
                    json[std::string(entry.key)] = layoutJson(value);
                }
            },
            entry.member);
    }
    return kit::encodeJson(json, kit::JsonStyle::pretty);
}

} // namespace velmora

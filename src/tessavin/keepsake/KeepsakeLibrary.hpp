#pragma once

#include "kit/foundation/Json.hpp"
#include "kit/foundation/Outcome.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessavin {

/// The ready-made keepsake models that ship with the application, and the choice of the one that fits
/// a sentence best. The same library and sentence always give the same item.
struct KeepsakeLibrary {
    struct Localized {
        std::string zh;
        std::string en;
        friend bool operator==(const Localized&, const Localized&) = default;
    };

    struct Keywords {
        std::vector<std::string> zh;
        std::vector<std::string> en;
        friend bool operator==(const Keywords&, const Keywords&) = default;
    };

    struct Item {
        std::string id;
        std::optional<Localized> label;
        /// Provenance of a model made by an outside service; kept, never acted on.
        std::optional<std::string> prompt;
        Keywords keywords;
        std::string file;
        std::optional<std::string> tripoTaskID;
        std::optional<std::string> model;
        std::optional<std::int64_t> credits;

        Item() = default;
        Item(std::string id, Keywords keywords, std::string file)
            : id(std::move(id)), keywords(std::move(keywords)), file(std::move(file))
        {
        }
        friend bool operator==(const Item&, const Item&) = default;
    };

    std::int64_t schemaVersion = 1;
    std::vector<Item> items;

    KeepsakeLibrary() = default;
    explicit KeepsakeLibrary(std::vector<Item> items) : items(std::move(items)) {}

    /// The library, or why not: the bytes are not JSON of this shape, of another version, or without items.
    static kit::Outcome<KeepsakeLibrary> decode(std::string_view data);
    /// The best-matching item (ties: the earlier one); without any match, the item at the sentence's
    /// stable hash modulo the count. None only for an empty library.
    std::optional<Item> select(std::string_view sentence) const;
    /// 64-bit FNV-1a over the UTF-8 bytes.
    static std::uint64_t stableHash(std::string_view text);

    friend bool operator==(const KeepsakeLibrary&, const KeepsakeLibrary&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::KeepsakeLibrary::Localized> {
    static Json encode(const tessavin::KeepsakeLibrary::Localized& value);
    static tessavin::KeepsakeLibrary::Localized decode(const Json& value, const std::string& path);
};
template <> struct kit::JsonCoding<tessavin::KeepsakeLibrary::Keywords> {
    static Json encode(const tessavin::KeepsakeLibrary::Keywords& value);
    static tessavin::KeepsakeLibrary::Keywords decode(const Json& value, const std::string& path);
};
template <> struct kit::JsonCoding<tessavin::KeepsakeLibrary::Item> {
    static Json encode(const tessavin::KeepsakeLibrary::Item& value);
    static tessavin::KeepsakeLibrary::Item decode(const Json& value, const std::string& path);
};
template <> struct kit::JsonCoding<tessavin::KeepsakeLibrary> {
    static Json encode(const tessavin::KeepsakeLibrary& value);
    static tessavin::KeepsakeLibrary decode(const Json& value, const std::string& path);
};

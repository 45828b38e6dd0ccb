#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace kit {

/// A 128-bit identifier; its text is the 36-character upper-case form with hyphens
/// ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    /// The all-zero identifier.
    constexpr UUID() = default;
    constexpr explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

    /// A random version-4 identifier from the system's entropy source.
    static UUID random();
    /// A random version-4 identifier drawn from `generator` (any 64-bit uniform random bit
    /// generator, e.g. a seeded std::mt19937_64 in tests).
    template <class Generator> static UUID random(Generator& generator)
    {
        std::uniform_int_distribution<std::uint64_t> dist;
        return fromRandomWords(dist(generator), dist(generator));
    }
    /// Two 64-bit random words turned into a version-4 identifier (version and variant bits set).
    static UUID fromRandomWords(std::uint64_t high, std::uint64_t low);

    /// Strict reading: exactly 36 characters, hyphens at positions 8, 13, 18 and 23, hexadecimal
    /// digits of either case elsewhere.
    static std::optional<UUID> parse(std::string_view text);

    /// Upper-case text form.
    std::string uuidString() const;
    const Bytes& bytes() const { return bytes_; }

    friend constexpr bool operator==(const UUID&, const UUID&) = default;
    friend constexpr std::strong_ordering operator<=>(const UUID&, const UUID&) = default;

private:
    Bytes bytes_{};
};

} // namespace kit

template <> struct std::hash<kit::UUID> {
    std::size_t operator()(const kit::UUID& id) const noexcept;
};

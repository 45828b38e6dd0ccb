#pragma once
// The world's enumerations are stored by name: each keeps its texts in one array in declaration order,
// and these two helpers turn that array into the list of cases and back from a stored text.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessavin {

/// Every case of `E` in declaration order (cases numbered 0 … N − 1).
template <class E, std::size_t N> constexpr std::array<E, N> enumCases()
{
    std::array<E, N> cases{};
    for (std::size_t i = 0; i < N; ++i)
        cases[i] = static_cast<E>(i);
    return cases;
}

/// The case whose stored text is exactly `text`; none for any other text.
template <class E, std::size_t N>
constexpr std::optional<E> enumCaseNamed(const std::array<std::string_view, N>& texts, std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (texts[i] == text)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

} // namespace tessavin

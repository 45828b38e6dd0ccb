#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Uuid.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessavin {

/// A life record of a day (exercise, meditation, an important moment); identified by `id`.
/// Appended once, never changed.
struct LifeEvent {
    enum class Kind { exercise, meditation, milestone };

    kit::UUID id;
    Kind kind = Kind::exercise;
    std::string title; ///< trimmed; the kind's label when the user wrote nothing
    kit::Date date;
    std::string dayKey;

    friend bool operator==(const LifeEvent&, const LifeEvent&) = default;
};

inline constexpr std::array<LifeEvent::Kind, 3> allLifeEventKinds{
    LifeEvent::Kind::exercise, LifeEvent::Kind::meditation, LifeEvent::Kind::milestone};

std::string_view toString(LifeEvent::Kind kind);
std::optional<LifeEvent::Kind> parseLifeEventKind(std::string_view text);
/// The Chinese label (also its translation key).
std::string_view label(LifeEvent::Kind kind);

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::LifeEvent> {
    static Json encode(const tessavin::LifeEvent& value);
    static tessavin::LifeEvent decode(const Json& value, const std::string& path);
};

#pragma once
#include "tessavin/ecosystem/EnumTexts.hpp"

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/WorldLifeTheme.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace tessavin {

struct WorldEcosystemState;

/// The sea's fixed vocabulary of species that can settle for good: where each belongs, what must already
/// live in the sea before it may come, and which life themes can call it. Built once on first use and
/// never changed afterwards; safe to reach from several threads (function-local statics).
namespace WorldSuccession {

/// The part of the world a species belongs to.
enum class Habitat {
    surface,
    underwater,
    land,
    sky,
    space,
};

inline constexpr std::array<std::string_view, 5> kHabitatTexts = {
    "surface", "underwater", "land", "sky", "space",
};

inline constexpr std::string_view toString(Habitat value)
{
    return kHabitatTexts[static_cast<std::size_t>(value)];
}

/// The habitat whose stored text is exactly `text`; none for any other text.
inline constexpr std::optional<Habitat> parseHabitat(std::string_view text)
{
    return enumCaseNamed<Habitat>(kHabitatTexts, text);
}

/// One row of the table. Never written to a document: documents name rows by asset number only.
struct Species {
    std::int64_t assetNumber = 0;
    Habitat habitat = Habitat::surface;
    /// The species may come only when at least one of these is already decided; empty: no such condition.
    std::set<std::int64_t> requiresAny;
    /// The species may come only when at least this many species are already decided.
    std::int64_t minimumSettled = 0;
    /// Themes whose requests prefer this species; empty: it comes only by founding or natural succession.
    std::set<WorldLifeTheme> themes;

    friend bool operator==(const Species&, const Species&) = default;
};

/// The 45 rows in table order; eligible lists follow this order, and draws index into them.
const std::vector<Species>& species();

/// The species every world starts with, in founding order.
const std::vector<std::int64_t>& founders();

/// Creatures that only visit in encounters and never settle.
const std::set<std::int64_t>& visitors();

/// Land species that, once settled, also appear in window-wind encounters.
const std::set<std::int64_t>& windowAccents();

/// The asset numbers of all rows.
const std::set<std::int64_t>& settleable();

/// Every row under its asset number.
const std::map<std::int64_t, Species>& byAsset();

/// How far the sea has filled: its settlements over the number of settleable species, unclamped.
double maturity(const WorldEcosystemState& state);

} // namespace WorldSuccession
} // namespace tessavin

namespace kit {
/// Written as its stored text; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldSuccession::Habitat>
    : JsonEnumCoding<tessavin::WorldSuccession::Habitat, &tessavin::WorldSuccession::parseHabitat,
                     static_cast<std::string_view (*)(tessavin::WorldSuccession::Habitat)>(
                         &tessavin::WorldSuccession::toString)> {
};
} // namespace kit

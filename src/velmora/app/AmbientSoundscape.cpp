/*
 * Converts a soundscape to and from its stored name through one table indexed by the enum value,
 * so the table must keep the enum's order.
 */
#include "velmora/app/AmbientSoundscape.hpp"

#include "tessavin/world/EnumTexts.hpp"

namespace velmora {
namespace {
constexpr std::array<std::string_view, 3> names{"dazir", "deepSpace", "dazirAndSpace"};
}

std::string_view toString(AmbientSoundscape soundscape)
{
    return names[static_cast<std::size_t>(soundscape)];
}

std::optional<AmbientSoundscape> parseAmbientSoundscape(std::string_view text)
{
    return tessavin::enumCaseNamed<AmbientSoundscape>(names, text);
}

} // namespace velmora

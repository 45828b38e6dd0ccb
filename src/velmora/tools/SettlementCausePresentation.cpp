/*
 * Maps a settlement cause to its glyph, hue and title through a single switch, from which the
 * three public functions each pick one field, so the parts of a look cannot drift apart.
 */
#include "velmora/tools/SettlementCausePresentation.hpp"

#include "velmora/l10n/L10n.hpp"

namespace velmora::SettlementCausePresentation {

using tessavin::WorldSettlementCause;

namespace {

// Both pointers refer to string literals, which live as long as the program; that is why glyph()
// may return one out of a temporary Look.
struct Look {
    const char* glyph;
    DazirHue hue;
    const char* title;
};

Look lookOf(WorldSettlementCause cause)
{
    // There is no default label, so a compiler can warn when a new cause has no case here.
    switch (cause) {
    case WorldSettlementCause::founding:
        return {"star.fill", DazirHue::footprints, "最早"};
    case WorldSettlementCause::natural:
        return {"leaf.fill", DazirHue::life, "自然到来"};
    case WorldSettlementCause::importantWork:
        return {"checkmark.seal.fill", DazirHue::sea, "做完一件事后"};
    case WorldSettlementCause::recovery:
        return {"cup.and.saucer.fill", DazirHue::sky, "休息之后"};
    case WorldSettlementCause::movement:
        return {"figure.walk", DazirHue::weather, "运动之后"};
    case WorldSettlementCause::meditation:
        return {"figure.mind.and.body", DazirHue::instrument, "冥想之后"};
    case WorldSettlementCause::dayClosed:
        return {"moon.stars.fill", DazirHue::review, "收工那天"};
    }
    // A value outside the listed causes looks like natural.
    return {"leaf.fill", DazirHue::life, "自然到来"};
}

} // namespace

const char* glyph(WorldSettlementCause cause)
{
    return lookOf(cause).glyph;
}

DazirHue glyphHue(WorldSettlementCause cause)
{
    return lookOf(cause).hue;
}

// The table holds localisation keys, looked up on each call.
std::string glyphTitle(WorldSettlementCause cause)
{
    return L10n::text(lookOf(cause).title);
}

} // namespace velmora::SettlementCausePresentation

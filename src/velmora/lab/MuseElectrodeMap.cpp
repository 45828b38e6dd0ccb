/*
 * Turns a list of electrode contacts into a fixed drawing of the head. The body lays the outline,
 * nose, captions, reference ring and four markers over each other in one coordinate space, and
 * asks for each marker by its place in the contact list. A marker looks its contact up once and
 * derives both the tone and the spoken word from that value, so what is seen and what is read out
 * agree. Nothing is kept between evaluations.
 */
#include "velmora/lab/MuseElectrodeMap.hpp"

#include "kit/ui/Path.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/StrokeStyle.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {
namespace {

using tessavin::PhysiologyContact;

// Takes the text key and looks it up here, so callers pass the untranslated key and never a text
// already resolved.
kit::View caption(const char* text, double size)
{
    return kit::Text(L10n::text(text)).font(kit::Font::system(size)).foregroundColor(DazirTheme::muted());
}

} // namespace

kit::Color MuseElectrodeMap::colour(PhysiologyContact contact)
{
    // There is no default label, so a compiler that checks switches can point out a contact added
    // later; until it has a case it falls through to the muted return below.
    switch (contact) {
    case PhysiologyContact::good:
        return DazirTheme::sea();
    case PhysiologyContact::fair:
        return DazirTheme::sand();
    case PhysiologyContact::poor:
        return kit::Color::rgb(0.9, 0.48, 0.35);
    case PhysiologyContact::unknown:
        break;
    }
    return DazirTheme::muted();
}

std::string MuseElectrodeMap::contactWord(PhysiologyContact contact)
{
    switch (contact) {
    case PhysiologyContact::good:
        return L10n::resolveStatus("接触良好", 0);
    case PhysiologyContact::fair:
        return L10n::resolveStatus("接触一般", 0);
    case PhysiologyContact::poor:
        return L10n::resolveStatus("接触差", 0);
    case PhysiologyContact::unknown:
        break;
    }
    return L10n::resolveStatus("接触未知", 0);
}

kit::View MuseElectrodeMap::electrode(int index, const std::string& name) const
{
    // An index outside the list reads as unknown instead of touching memory past its end: with two
    // contacts given, indices 2 and 3 are both unknown. The sign is tested before the cast to an
    // unsigned type.
    const PhysiologyContact contact = index >= 0 && static_cast<std::size_t>(index) < contacts.size()
                                          ? contacts[static_cast<std::size_t>(index)]
                                          : PhysiologyContact::unknown;
    const kit::Color tone = colour(contact);
    return kit::VStack(kit::HAlign::center, 4,
                       {kit::ZStack({kit::Shape::circle().fill(tone.opacity(0.12)).frame(25, 25),
                                     kit::Shape::circle().fill(tone).frame(10, 10)}),
                        kit::Text(name)
                            .font(kit::Font::system(9, kit::FontWeight::regular, kit::FontDesign::monospaced))
                            .foregroundColor(DazirTheme::paper())})
        .accessibilityElement()
        .accessibilityLabel(L10n::format("{0}，{1}", name, contactWord(contact)));
}

kit::View MuseElectrodeMap::body() const
{
    kit::StrokeStyle outline;
    outline.lineWidth = 1.5;
    // The feet at y = 29 meet the ellipse, whose top is at 99 − 72 = 27 and which has dropped to
    // about 28 at 11 points from the midline. The path stays open, so no line crosses the base.
    // Moving or resizing the ellipse means moving these points too.
    const auto nose = kit::Shape::custom([](const kit::Rect& r) {
        kit::Path path;
        path.moveTo({r.x + 99, r.y + 29});
        path.lineTo({r.x + 110, r.y + 15});
        path.lineTo({r.x + 121, r.y + 29});
        return path;
    });
    kit::StrokeStyle dashed;
    dashed.lineWidth = 1;
    dashed.dash = {2, 2};
    const kit::View reference = kit::VStack(
        kit::HAlign::center, 3,
        {kit::Shape::circle().stroke(DazirTheme::muted(), dashed).frame(10, 10), caption("中央参考", 8)});
    // Left and right mirror around x = 110: 59 and 161 lie 51 away, 37 and 183 lie 73 away. The
    // index given to each marker follows the order of the contact list, not the order of drawing,
    // so TP9 is 0 although it comes third here.
    return kit::ZStack(
               {kit::Shape::ellipse().stroke(DazirTheme::line(), outline).frame(122, 144).position(110, 99),
                // The nose is drawn in the map's own space, so it takes the whole of it.
                nose.stroke(DazirTheme::line(), outline), caption("前额", 8).position(110, 72),
                caption("头顶示意", 9).position(110, 104), reference.position(110, 42),
                electrode(1, "AF7").position(59, 52), electrode(2, "AF8").position(161, 52),
                electrode(0, "TP9").position(37, 128), electrode(3, "TP10").position(183, 128),
                caption("左", 8).position(17, 85), caption("右", 8).position(203, 85)},
               kit::Alignment::topLeading())
        .accessibilityElement(kit::AccessibilityChildren::combine)
        .accessibilityLabel(L10n::text(
            "头顶方向电极位置示意。AF7左前额，AF8右前额，TP9左耳后，TP10右耳后；中央参考不提供独立状态。"));
}

} // namespace velmora

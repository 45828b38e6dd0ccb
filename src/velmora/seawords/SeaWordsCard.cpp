#include "velmora/seawords/SeaWordsCard.hpp"

#include "kit/ui/Animation.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/Transition.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/seawords/SeaWordsCardSequence.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <limits>

namespace velmora {

SeaWordsCard::Type SeaWordsCard::type(const std::string& resolvedLanguage, bool compact)
{
    if (resolvedLanguage == "en") {
        return {compact ? 15.0 : 18.0, 4, 0.2};
    }
    return {compact ? 16.0 : 19.0, 7, 1.2};
}

std::string SeaWordsCard::label(const std::string& text, const std::string* source)
{
    return source ? text + " — " + *source : text;
}

namespace {

// The line as three layers that share one box: the whole line (with the caret's place) in the clear
// colour holds the size, so the card never grows while it types; the revealed part with the caret after it
// in sand; the revealed part again in paper over it, so only the caret keeps the sand.
kit::View line(const SeaWordsCardSequence& sequence, double caretOpacity)
{
    using namespace kit;
    std::string revealed;
    std::string rest;
    const auto& characters = sequence.characters();
    for (std::size_t i = 0; i < characters.size(); ++i) {
        (i < sequence.look().typed ? revealed : rest) += characters[i];
    }
    const auto wrapping = [](View text) { return text.fixedSize(false, true); };
    // The sizing and caret layers lie under the paper layer on purpose: they are no crowding.
    return ZStack({wrapping(Text(revealed + "|" + rest).foregroundColor(Color::clear())).overlayIntended(),
                   wrapping(Text(revealed + "|").foregroundColor(DazirTheme::sand().opacity(0.75)))
                       .opacity(caretOpacity)
                       .animation(Animation::easeInOut(0.3), caretOpacity)
                       .overlayIntended(),
                   wrapping(Text(revealed).foregroundColor(DazirTheme::paper()))},
                  Alignment::topLeading());
}

} // namespace

kit::View SeaWordsCard::body() const
{
    using namespace kit;
    if (!sequence) {
        return EmptyView();
    }
    const auto& look = sequence->look();
    const auto& pick = sequence->showing().pick;
    const bool motion = sequence->motionAllowed();
    const Type t = type(L10n::resolvedLanguage(), compact);
    const double caret = motion && (look.typing || look.caretOn) ? 1 : 0;
    std::vector<View> rows{line(*sequence, caret)
                               .font(DazirTheme::displayFont(t.size))
                               .lineSpacing(t.lineSpacing)
                               .tracking(t.tracking)};
    if (pick.source) {
        const double shown = look.typing && motion ? 0 : 1;
        rows.push_back(Text("— " + *pick.source)
                           .font(Font::system(11))
                           .foregroundColor(DazirTheme::secondaryOnScrim())
                           .fixedSize(false, true)
                           .opacity(shown)
                           .animation(motion ? std::optional(Animation::easeOut(0.8)) : std::nullopt, shown));
    }
    // The haze: a soft dark ground without edges, not a panel.
    const View haze = Shape::roundedRectangle(30, CornerStyle::continuous)
                          .fill(DazirTheme::ink().opacity(0.66))
                          .padding(4)
                          .blur(16);
    const bool shown = look.visible && !look.dissolving;
    // Dissolving, the line blurs as it fades and rises; without motion it only fades.
    const bool rising = look.dissolving && motion;
    const std::optional<Animation> fade =
        look.dissolving ? Animation::easeInOut(look.dissolve) : Animation::easeOut(look.fadeIn);
    const std::string spoken = label(pick.text, pick.source ? &*pick.source : nullptr);
    return VStack(HAlign::leading, 8, std::move(rows))
        .padding(EdgeInsets{16, 22, 16, 22})
        .background(haze)
        .fixedSize(false, true)
        .opacity(shown ? 1 : 0)
        .blur(rising ? 6 : 0)
        .offset(0, rising ? -6 : 0)
        .animation(fade, std::pair(look.visible, look.dissolving))
        .contentShape(Shape::rectangle())
        .onTapGesture(onDismiss)
        .accessibilityElement(AccessibilityChildren::ignore)
        .accessibilityLabel(spoken)
        .accessibilityAddTraits(AccessibilityTrait::staticText)
        .accessibilityAction(L10n::text("收起这句话"), onDismiss)
        .accessibilityIdentifier("seaWordsLine")
        .accessibilityAnnouncement(spoken)
        .frame(FrameBounds{.maxWidth = maxWidth});
}

kit::View SeaWordsCard::column(SeaWordsCardSequence* card, double maxWidth, bool compact, double topPadding,
                               double width)
{
    using namespace kit;
    std::vector<View> content;
    std::string identity;
    if (card) {
        identity = card->showing().id.uuidString();
        content.push_back(View(SeaWordsCard{card, maxWidth, compact, [card] { card->dismiss(); }})
                              .id(identity)
                              .transition(Transition::opacityFade()));
    }
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    return VStack(HAlign::center, 0, std::move(content))
        .animation(Animation::easeOut(0.5), identity)
        .padding(EdgeInsets{topPadding, 0, 0, 0})
        .frame(FrameBounds{
            .minWidth = width, .maxWidth = width, .maxHeight = unbounded, .alignment = Alignment::top()});
}

} // namespace velmora

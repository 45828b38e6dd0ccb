// The model cards of lives, visitors and keepsakes, and the journey section with its cards.
#include "kit/ui/Button.hpp"
#include "kit/ui/Paint.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/collection/CollectionCopy.hpp"
#include "velmora/collection/CollectionModelThumbnail.hpp"
#include "velmora/collection/CollectionSheet+Context.hpp"
#include "velmora/collection/CollectionSheet.hpp"
#include "velmora/keepsakes/KeepsakeGoSeeButton.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

// The sheet goes first; the camera flies once it has gone, so the world is seen without the sheet.
std::function<void()> CollectionSheet::goSee(const kit::UUID& keepsake) const
{
    // The callbacks are copied into the returned function, so it does not refer to the sheet,
    // which its own first step closes.
    const auto close = dismiss;
    const auto later = after;
    const auto show = showKeepsake;
    return [close, later, show, keepsake] {
        if (close) {
            close();
        }
        // The flight needs both the timer and the target; with either missing, the button just
        // closes the sheet.
        if (later && show) {
            // The delayed function takes its own copies, because it runs after the outer one has
            // returned.
            later(goSeeDelay, [show, keepsake] { show(keepsake); });
        }
    };
}

// Builds the part of a card that opens the preview: picture, date caption, title and line.
// modelCard() wraps it in a button and sets the provenance and the go-see button below, outside
// that button. `pending` and an absent source go straight on to the thumbnail, which is there in
// either case.
kit::View CollectionSheet::modelCardContent(Context& c, const std::optional<CollectionPreviewSource>& source,
                                            bool pending, const std::string& title, const std::string& line,
                                            const std::optional<tessavin::CollectionDay>& day,
                                            bool ownWords) const
{
    using namespace kit;
    View thumbnail = CollectionModelThumbnail{source, pending, cache};
    // The expand badge depends on the same condition that makes modelCard() turn the content into
    // a button, so it shows only on cards that open something.
    if (source) {
        // The order of these modifiers matters: the first padding lies between the symbol and its
        // round background, the second between that circle and the corner of the picture.
        thumbnail = thumbnail.overlay(SymbolImage("arrow.up.left.and.arrow.down.right")
                                          .font(Font::system(10, FontWeight::medium))
                                          .foregroundColor(DazirTheme::paper().opacity(0.8))
                                          .padding(7)
                                          .background(Shape::circle().fill(DazirTheme::scrim()))
                                          .padding(7)
                                          .accessibilityIdentifier("collectionExpandBadge"),
                                      Alignment::bottomTrailing());
    }
    // The huge maximum width lets title and line fill whatever width the card gets, with their
    // text kept at the leading edge. The rectangular content shape makes the gaps between the
    // texts part of the pressable area too.
    return VStack(HAlign::leading, 9,
                  {thumbnail,
                   Text(cardCaption(day, c.today))
                       .font(Font::system(10))
                       .monospacedDigit()
                       .foregroundColor(DazirTheme::muted()),
                   Text(title)
                       .font(Font::system(13, FontWeight::medium))
                       .foregroundColor(DazirTheme::paper())
                       .lineLimit(2)
                       // A keepsake's title is the user's own sentence, as long as they wrote it: the card
                       // keeps two lines of it, and its preview shows it whole.
                       .elisionAllowed(ownWords)
                       .frame(FrameBounds{.maxWidth = 1e9, .alignment = Alignment::leading()}),
                   Text(line)
                       .font(Font::system(11))
                       .lineSpacing(2)
                       .foregroundColor(DazirTheme::muted())
                       .lineLimit(3)
                       .frame(FrameBounds{.maxWidth = 1e9, .alignment = Alignment::leading()})})
        .contentShape(Shape::rectangle());
}

// Puts a whole card together. Without a source the content stays plain and cannot be pressed, but
// the provenance row, the background and any go-see button are the same.
kit::View CollectionSheet::modelCard(Context& c, const tessavin::CollectionEntry& entry,
                                     const std::optional<CollectionPreviewSource>& source,
                                     const kit::Color& tint, const std::string& title,
                                     const std::string& line, const std::string& provenance, bool pending,
                                     std::function<void()> goSee) const
{
    using namespace kit;
    // Only a keepsake's title may be cut short with an ellipsis, which is what the last argument
    // allows.
    View content = modelCardContent(c, source, pending, title, line, entry.day,
                                    entry.kind == tessavin::CollectionEntry::Kind::keepsake);
    if (source) {
        // The button's action keeps copies of the selection target and of everything the preview
        // shows, so it needs neither the context nor the entry when it is pressed later.
        const auto selected = c.selectedPreview;
        const PreviewSelection selection{entry.id, *source, title, line, previewDate(entry.day), provenance};
        // One text serves as the tooltip and as the second half of the spoken label: a title of 海龟
        // is read as “海龟，打开三维预览”.
        const std::string open = L10n::text("打开三维预览");
        content = Button(content, [selected, selection] { selected.set(selection); })
                      .buttonStyle(PlainButtonStyle())
                      .help(open)
                      .accessibilityLabel(L10n::format("{0}，{1}", title, open))
                      .accessibilityIdentifier("collectionPreview-" + entry.id);
    }
    // The spacer takes up the rest of the row, which keeps the provenance at the leading edge and
    // pushes a go-see button to the trailing one.
    std::vector<View> actions{Text(provenance).font(Font::system(10)).foregroundColor(tint.opacity(0.9)),
                              Spacer(0)};
    // An empty function means no button. The function that CollectionSheet::goSee() returns is
    // never empty, even when its callbacks are, so a card without the button has to be passed an
    // empty one.
    if (goSee) {
        actions.push_back(KeepsakeGoSeeButton{std::move(goSee)});
    }
    // The card contains its elements for accessibility instead of merging them, so the preview and
    // go-see buttons can each be reached.
    return VStack(HAlign::leading, 10, {content, HStack(VAlign::firstTextBaseline, 8, std::move(actions))})
        .padding(12)
        .frame(FrameBounds{.maxWidth = 1e9, .alignment = Alignment::topLeading()})
        .background(cardBackground(tint))
        .accessibilityElement(AccessibilityChildren::contain);
}

namespace {

// Draws the round emblem of a milestone. In the 72-point frame the insets of 4 and 10 give rings
// 64 and 52 across. It is hidden from accessibility because the card's texts already say what it
// stands for.
kit::View medal(tessavin::JourneyMilestone milestone)
{
    using namespace kit;
    const Color sand = DazirTheme::sand();
    return ZStack({Shape::circle().fill(RadialGradient{
                       {{sand.opacity(0.18), 0}, {sand.opacity(0.035), 1}}, UnitPoint::topLeading(), 0, 58}),
                   Shape::circle().inset(4).strokeBorder(sand.opacity(0.35), 1),
                   Shape::circle().inset(10).strokeBorder(sand.opacity(0.13), 1),
                   SymbolImage(CollectionCopy::symbol(milestone))
                       .font(Font::system(24, FontWeight::light))
                       .foregroundColor(sand)})
        .frame(72, 72)
        .accessibilityHidden();
}

// One milestone's card, with the medal beside its title, line and day. Nothing in it can be
// pressed, so its texts are combined into a single accessibility element, unlike a model card.
kit::View journeyCard(const tessavin::CollectionEntry& entry, tessavin::JourneyMilestone milestone)
{
    using namespace kit;
    const Color sand = DazirTheme::sand();
    const Shape shape = Shape::roundedRectangle(17, CornerStyle::continuous);
    // The middle text is fixed in height only: it still wraps to the card's width but takes all
    // the lines it needs instead of being cut.
    const View texts = VStack(HAlign::leading, 7,
                              {Text(CollectionCopy::title(milestone))
                                   .font(DazirTheme::displayFont(18))
                                   .foregroundColor(DazirTheme::paper()),
                               Text(CollectionCopy::line(milestone))
                                   .font(Font::system(12))
                                   .lineSpacing(3)
                                   .foregroundColor(DazirTheme::secondaryOnScrim())
                                   .fixedSize(false, true),
                               Text(CollectionSheet::journeyDayLine(entry.day))
                                   .font(Font::system(10))
                                   .monospacedDigit()
                                   .foregroundColor(sand.opacity(0.85))});
    // The empty spacer absorbs the spare width, so medal and texts stay together at the leading
    // edge on a wide sheet.
    return HStack(VAlign::center, 18, {medal(milestone), texts, Spacer(0)})
        .padding(18)
        .frame(FrameBounds{.maxWidth = 1e9, .alignment = Alignment::leading()})
        .background(shape.fill(Paint::linear({sand.opacity(0.075), DazirTheme::sea().opacity(0.025)},
                                             UnitPoint::topLeading(), UnitPoint::bottomTrailing())))
        .overlay(shape.strokeBorder(sand.opacity(0.16), 1))
        .accessibilityElement(AccessibilityChildren::combine)
        .accessibilityIdentifier("journeyCard-" + entry.id);
}

} // namespace

kit::View CollectionSheet::journeySection(Context& c) const
{
    using namespace kit;
    const auto& journey = c.model.journey;
    // The count, such as “3 件”, is left out for an empty journey, so the heading never shows a
    // zero.
    std::vector<View> parts{DazirSectionTitle{L10n::text("旅程纪念"),
                                              journey.empty() ? "" : L10n::format("{0} 件", journey.size())}};
    if (journey.empty()) {
        parts.push_back(
            invitation(L10n::text("旅程纪念会从你真实走过的路里自己出现。没有清单，也不用去追。"), "seal"));
        // Both returns give the section the same id, so whatever addresses it by “journey” finds
        // it with or without cards.
        return VStack(HAlign::leading, 14, std::move(parts)).id("journey");
    }
    parts.push_back(Text(L10n::text("旅程里的一些时刻。到了就留下，一直都在。"))
                        .font(Font::system(11))
                        .foregroundColor(DazirTheme::muted()));
    std::vector<View> cards;
    for (const auto& entry : journey) {
        // Entries without a milestone get no card, as the medal and the texts are all chosen by
        // it; the check also makes the dereference valid.
        if (entry.milestone) {
            // Each card's identity comes from its entry rather than its place in the list, so it
            // stays the same when another card appears before it.
            cards.push_back(journeyCard(entry, *entry.milestone).id(entry.id));
        }
    }
    parts.push_back(VStack(HAlign::center, 12, std::move(cards)));
    return VStack(HAlign::leading, 14, std::move(parts)).id("journey");
}

} // namespace velmora

// The lives, keepsakes and floats sections, and the section bar that scrolls to each.
#include "kit/foundation/Text.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/LazyGrid.hpp"
#include "kit/ui/Paint.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/world/WorldEcho.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/collection/CollectionCopy.hpp"
#include "velmora/collection/CollectionSheet+Context.hpp"
#include "velmora/collection/CollectionSheet.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/Eyebrow.hpp"

#include <algorithm>
#include <iterator>
#include <memory>

namespace velmora {

// Takes the first title it can find: the trimmed sentence, then the library label, then a generic
// word for a keepsake. The emptiness test runs after trimming, so a sentence that trims to nothing
// falls through to the label.
std::string CollectionSheet::keepsakeTitle(const tessavin::CollectionKeepsake& keepsake,
                                           const std::optional<std::string>& label)
{
    const std::string sentence = kit::trimmed(keepsake.sentence);
    if (!sentence.empty()) {
        // The user's own sentence, in the quotation marks of the interface's language.
        return L10n::format("「{0}」", sentence);
    }
    if (label) {
        return *label;
    }
    return L10n::text("一件信物");
}

// Turns each item of sectionBarItems into a capsule button. The item's id is both the scroll
// target and part of the accessibility identifier, so it has to equal the id its section sets on
// itself, or the press has nowhere to scroll to.
kit::View CollectionSheet::sectionBar(Context& c) const
{
    using namespace kit;
    std::vector<View> buttons;
    for (const CollectionSectionBarItem& item : sectionBarItems(c.model)) {
        std::vector<View> parts{Text(L10n::text(item.label))};
        // A count of zero is left out, so an empty section shows its name alone and not a 0.
        if (item.count > 0) {
            parts.push_back(
                Text(std::to_string(item.count)).monospacedDigit().foregroundColor(DazirTheme::muted()));
        }
        const Shape capsule = Shape::capsule();
        const View label = HStack(VAlign::center, 5, std::move(parts))
                               .font(Font::system(11))
                               .foregroundColor(DazirTheme::paper().opacity(0.85))
                               .padding(EdgeInsets{6, 11, 6, 11})
                               .background(capsule.fill(Color::white(0.04)))
                               .overlay(capsule.strokeBorder(Color::white(0.07), 1))
                               // A section's name is never cut: the capsule takes the size of its words.
                               .fixedSize();
        // The press happens after this build has returned and c is gone, so the button's closure
        // holds its own copies of the state handle, the proxy and the id.
        const auto position = c.position;
        const auto proxy = c.proxy;
        const std::string id = item.id;
        // With less motion asked for (here or by the desktop) the section is there at once; otherwise the
        // sheet glides to it.
        const bool reduced = systemReduceMotion || (model && model->reducedMotion.get());
        // Settled while the bar is built, not at the press. No animation is passed when either
        // source asks for less motion; a missing model counts as not asking.
        const std::optional<Animation> glide =
            reduced ? std::nullopt : std::optional(Animation::easeInOut(sectionGlide));
        buttons.push_back(Button(label,
                                 [position, proxy, id, glide] {
                                     position.set(id);
                                     proxy.scrollTo(id, UnitPoint::top(), glide);
                                 })
                              .buttonStyle(PlainButtonStyle())
                              .accessibilityIdentifier("collectionSection-" + id));
    }
    return HStack(VAlign::center, 8, std::move(buttons));
}

// Lays out count cards in columns fitted to the room inside the sheet's margins. The card function
// gets the copied context and not c, so it must take its view state from that argument.
kit::View CollectionSheet::grid(Context& c, std::size_t count,
                                std::function<kit::View(Context&, std::size_t)> card) const
{
    const CollectionGridColumns columns = CollectionGridColumns::forWidth(c.layout.contentWidth());
    // Cards are made while the grid is built and again as rows come into sight, after this build has
    // returned: they keep their own copy of what they read (the view state, the day, the sample flag).
    auto context = std::make_shared<Context>(c);
    // The index is handed on unchecked, so count must not exceed the length of the list that card
    // reads from. The callers keep to this by taking both from the same shared vector.
    return kit::LazyVGrid(count,
                          [context, card = std::move(card)](std::size_t i) { return card(*context, i); },
                          {.columns = static_cast<std::size_t>(columns.count),
                           .columnWidth = columns.width,
                           .columnSpacing = CollectionGridColumns::spacing,
                           .rowSpacing = 12,
                           .rowAlignment = kit::VAlign::top,
                           .estimatedRowHeight = estimatedCardHeight});
}

kit::View CollectionSheet::lifeCard(Context& c, const tessavin::CollectionEntry& entry) const
{
    // An entry without an asset number goes on as 0, and the same number feeds the preview source,
    // the name and the line, so the three cannot disagree.
    const std::int64_t n = entry.assetNumber.value_or(0);
    // Visitors get one fixed phrase; the entry's cause is read for other kinds only.
    const std::string provenance = entry.kind == tessavin::CollectionEntry::Kind::visitor
                                       ? L10n::text("偶尔来访")
                                       : CollectionCopy::cause(entry.cause);
    // The last two arguments say that a life is never pending and has no action for going to see
    // it.
    return modelCard(c, entry, CollectionPreviewSource::catalog(n), DazirTheme::sea(),
                     CollectionCopy::speciesName(n), CollectionCopy::speciesLine(n), provenance, false, {});
}

// Takes the keepsake beside its entry so that the caller does the unwrapping: livesSection's
// entries never come here, and keepsakesSection passes only entries that carry one.
kit::View CollectionSheet::keepsakeCard(Context& c, const tessavin::CollectionEntry& entry,
                                        const tessavin::CollectionKeepsake& keepsake) const
{
    // Looked up once and used for both the title and the line, so both rest on the same label.
    const auto label = collection->libraryLabel(keepsake.libraryID);
    // Left empty for sample data, so a sample card is handed no way to fly the camera to a
    // keepsake.
    std::function<void()> action;
    if (!c.showsSample) {
        action = goSee(keepsake.id);
    }
    return modelCard(
        c, entry, collection->previewSource(keepsake), DazirTheme::sand(), keepsakeTitle(keepsake, label),
        CollectionCopy::keepsakeLine(keepsake, label), CollectionCopy::source(keepsake.source),
        keepsake.state.kind == tessavin::CollectionKeepsake::State::Case::pending, std::move(action));
}

// Shows settled lives first, folded to the latest few by a toggle, then the visitors. Both ways
// out set the id "lives", so the section bar can scroll here even when only the invitation is
// shown.
kit::View CollectionSheet::livesSection(Context& c) const
{
    using namespace kit;
    const auto& lives = c.model.lives;
    const auto& visitors = c.model.visitors;
    // Visitors alone are enough to replace the invitation; the grid of settled lives is then built
    // with no cards.
    const bool any = !lives.empty() || !visitors.empty();
    // The subtitle counts the whole lists, not the cards in view: with 9 lives and 2 visitors it
    // says 9 and 2 while the folded grid shows 6.
    std::vector<View> parts{
        DazirSectionTitle{L10n::text("新生命"),
                          any ? L10n::format("{0} 种定居 · {1} 位来客", lives.size(), visitors.size()) : ""}};
    if (!any) {
        parts.push_back(
            invitation(L10n::text("做完一件事、好好休息之后，常会有新的生命慢慢来到这里。"), "leaf"));
        return VStack(HAlign::leading, 14, std::move(parts)).id("lives");
    }
    const bool showAll = c.showAllLives.get();
    // The card closures run after this call has ended, so they hold a copy of the sheet instead of
    // this.
    const CollectionSheet self = *this;
    // Moves the entries into one shared, unchanging list and returns its size with the function
    // that makes a card from it. Copies of that function share the list, which lives as long as
    // one of them does. The entry's own id marks the card, so it stays the same card when the
    // toggle changes how many are shown.
    const auto lifeCards = [self](std::vector<tessavin::CollectionEntry> entries) {
        auto shown = std::make_shared<const std::vector<tessavin::CollectionEntry>>(std::move(entries));
        return std::pair{shown->size(), [self, shown](Context& cc, std::size_t i) {
                             return self.lifeCard(cc, (*shown)[i]).id((*shown)[i].id);
                         }};
    };
    // Copies the front of the list. The end stays in range because shownLives never returns more
    // than it is given: 4 lives give 4, and 9 give 6 until all are asked for.
    const auto [settled, settledCard] = lifeCards(
        {lives.begin(), lives.begin() + static_cast<std::ptrdiff_t>(shownLives(lives.size(), showAll))});
    parts.push_back(grid(c, settled, settledCard).accessibilityIdentifier("collectionLives"));
    // Tests the full count, not the shown one, so the button remains after unfolding and can fold
    // the list again. With exactly 6 lives nothing is hidden and there is no button.
    if (lives.size() > livesBeforeToggle) {
        // The handle is copied into the action, which reads the value at the press and flips it.
        const auto state = c.showAllLives;
        parts.push_back(
            Button(showAll ? L10n::text("只看最近的") : L10n::format("看全部 {0} 种", lives.size()),
                   [state] { state.set(!state.get()); })
                .buttonStyle(PlainButtonStyle())
                .font(Font::system(12))
                .foregroundColor(DazirTheme::sea())
                .accessibilityIdentifier("collectionAllLives"));
    }
    // Visitors are not folded: the toggle and its limit apply to settled lives only.
    if (!visitors.empty()) {
        const auto [visiting, visitorCard] = lifeCards(visitors);
        parts.push_back(eyebrow(Text(L10n::text("来访过的"))).padding(EdgeInsets{4, 0, 0, 0}));
        parts.push_back(grid(c, visiting, visitorCard).accessibilityIdentifier("collectionVisitors"));
    }
    return VStack(HAlign::leading, 14, std::move(parts)).id("lives");
}

// Follows the same pattern as livesSection, without the toggle. The id "keepsakes" is set on the
// empty form too, so the bar's button works in both.
kit::View CollectionSheet::keepsakesSection(Context& c) const
{
    using namespace kit;
    const auto& keepsakes = c.model.keepsakes;
    std::vector<View> parts{DazirSectionTitle{
        L10n::text("心海信物"), keepsakes.empty() ? "" : L10n::format("{0} 件", keepsakes.size())}};
    if (keepsakes.empty()) {
        parts.push_back(
            invitation(L10n::text("做完一轮之后，漂流瓶会带回一件小小的信物，放在家岛上。"), "gift"));
        return VStack(HAlign::leading, 14, std::move(parts)).id("keepsakes");
    }
    // An entry without its keepsake takes no place in the grid.
    std::vector<tessavin::CollectionEntry> carried;
    // This filter is what allows the card closure below to dereference the keepsake without a
    // test. Removing it would make an entry without one undefined behaviour.
    std::copy_if(keepsakes.begin(), keepsakes.end(), std::back_inserter(carried),
                 [](const tessavin::CollectionEntry& entry) { return entry.keepsake.has_value(); });
    // Sized and indexed from the filtered list, so the grid's indices do not match positions in
    // the model's list.
    auto shown = std::make_shared<const std::vector<tessavin::CollectionEntry>>(std::move(carried));
    const CollectionSheet self = *this;
    parts.push_back(grid(c, shown->size(), [self, shown](Context& cc, std::size_t i) {
                        const auto& entry = (*shown)[i];
                        return self.keepsakeCard(cc, entry, *entry.keepsake).id(entry.id);
                    }).accessibilityIdentifier("collectionKeepsakes"));
    return VStack(HAlign::leading, 14, std::move(parts)).id("keepsakes");
}

namespace {

// Layers from back to front: a disc shaded from its top left corner, a thin rim, and a 7-point
// highlight moved up and left by 9. It is decoration, so accessibility skips it.
kit::View floatMark()
{
    using namespace kit;
    const Shape circle = Shape::circle();
    return ZStack({circle.fill(RadialGradient{
                       {{DazirTheme::sea().opacity(0.55), 0}, {DazirTheme::sea().opacity(0.08), 1}},
                       UnitPoint::topLeading(),
                       2,
                       40}),
                   circle.strokeBorder(DazirTheme::paper().opacity(0.25), 1),
                   circle.fill(Color::white(0.55)).frame(7, 7).offset(-9, -9)})
        .frame(52, 52)
        .accessibilityHidden();
}

} // namespace

// The floats and the flower clusters are separate optionals: the clusters line can appear under
// the float card or under the invitation.
kit::View CollectionSheet::floatsSection(Context& c) const
{
    using namespace kit;
    std::vector<View> parts{DazirSectionTitle{L10n::text("浮子"), ""}};
    if (const auto& floats = c.model.floats) {
        const View texts =
            VStack(HAlign::leading, 5,
                   {Text(L10n::format("海湾里有 {0} 枚浮子", floats->count))
                        .font(DazirTheme::displayFont(19))
                        .foregroundColor(DazirTheme::paper()),
                    Text(L10n::format("最早 {0} · 最近 {1}",
                                      tessavin::WorldEcho::shortDay(floats->firstDayKey, c.today),
                                      tessavin::WorldEcho::shortDay(floats->latestDayKey, c.today)))
                        .font(Font::system(11))
                        .foregroundColor(DazirTheme::muted()),
                    Text(L10n::text("每做完一轮，绳上就多一枚。不记分，只是记得。"))
                        .font(Font::system(11))
                        .foregroundColor(DazirTheme::muted())});
        // The huge maximum width lets the card fill the row, with its content held at the leading
        // edge. Its texts are combined into one accessibility element, so they are met together
        // and not line by line.
        parts.push_back(HStack(VAlign::center, 18, {floatMark(), texts, Spacer()})
                            .padding(16)
                            .frame(FrameBounds{.maxWidth = 1e9, .alignment = Alignment::leading()})
                            .background(cardBackground(DazirTheme::sea()))
                            .accessibilityElement(AccessibilityChildren::combine)
                            .accessibilityIdentifier("collectionFloats"));
    } else {
        parts.push_back(invitation(L10n::text("做完第一轮，海湾里会亮起第一枚浮子。"), "circle.circle"));
    }
    if (const auto& clusters = c.model.floraClusters) {
        parts.push_back(Label(L10n::format("岛上长出的花丛：{0} 处", *clusters), "camera.macro")
                            .font(Font::system(12))
                            .foregroundColor(DazirTheme::muted()));
    }
    return VStack(HAlign::leading, 14, std::move(parts)).id("floats");
}

// Keeps the order of sectionBarItems, so the buttons run as the sections do. A section added here
// needs an item there, with the same id, to be reachable from the bar.
kit::View CollectionSheet::sections(Context& c) const
{
    using namespace kit;
    return VStack(HAlign::leading, 30,
                  {livesSection(c), keepsakesSection(c), floatsSection(c), journeySection(c)})
        .padding(EdgeInsets{0, 0, 6, 0});
}

} // namespace velmora

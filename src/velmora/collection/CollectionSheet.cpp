/*
 * Builds the collection sheet around its sections and holds the rules for its size, columns,
 * counts and dates. The body gathers view state, the controller's data and the scroll proxy into
 * one Context, and frame stacks the header, section bar, scroll view and footer from it. The
 * result passes through previewSheet, which lays the large preview over it while a selection is
 * set and clears that selection on closing. Scroll requests come in through the controller's
 * scrollTarget, are carried out a turn later and then cleared, so the controller must outlive the
 * sheet's callbacks.
 */
#include "velmora/collection/CollectionSheet.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Paint.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "tessavin/world/WorldEcho.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/collection/CollectionPreviewCache.hpp"
#include "velmora/collection/CollectionPreviewDetail.hpp"
#include "velmora/collection/CollectionSheet+Context.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/viewkit/FitsShellWindow.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirSheetHeader.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

// One short side is enough to make the layout compact; otherwise the struct's defaults stand. A
// window of 700 by 900 is compact by its width alone and gets a sheet of 676 by 700.
CollectionSheetLayout CollectionSheetLayout::forWindow(kit::Size window)
{
    CollectionSheetLayout layout;
    layout.compact = window.width < 744 || window.height < 748;
    if (!layout.compact) {
        return layout;
    }
    layout.spacing = 12;
    layout.margin = 20;
    // The outer bound wins: the width stays between 440 and 680 whatever the window, so a
    // 420-point window still gives 440.
    layout.width = std::max(440.0, std::min(window.width - 24, 680.0));
    // The sheet fitting around it gives a sheet the window's height less 28 points: a sheet 24 short of
    // it would scroll those last 4 points, cutting the footer's line and showing a scroll bar.
    layout.height = std::max(320.0, std::min(window.height - 28, 700.0));
    return layout;
}

// Settles the count first and then shares out the width, so the columns and the gaps between them
// never exceed a width of at least one minimum column.
CollectionGridColumns CollectionGridColumns::forWidth(double width)
{
    CollectionGridColumns columns;
    // Adding one gap to the width lets each column be counted with a gap of its own, 198 points in
    // all. For 616 points, 628 / 198 is 3.17, so 3 columns. The floor of 1 also keeps the next
    // line from dividing by zero.
    columns.count = std::max(1, static_cast<int>(std::floor((width + spacing) / (minimum + spacing))));
    // For 616 points and 3 columns the two gaps take 24, leaving 197.33 each.
    const double share = (width - spacing * (columns.count - 1)) / columns.count;
    // The cap matters just below a step: 380 points fit one column only, whose share of 380 is cut
    // to 260. A negative share becomes 0.
    columns.width = std::min(maximum, std::max(share, 0.0));
    return columns;
}

// The ids must match those the sections set on themselves. Labels stay source text here, and
// sectionBar translates them when it draws.
std::vector<CollectionSectionBarItem> CollectionSheet::sectionBarItems(const tessavin::CollectionModel& model)
{
    const auto size = [](const auto& list) { return static_cast<std::int64_t>(list.size()); };
    // Lives and visitors share a section and so a count: 4 and 2 give 6. No floats gives 0, which
    // the bar shows as no number.
    return {{"lives", "新生命", size(model.lives) + size(model.visitors)},
            {"keepsakes", "心海信物", size(model.keepsakes)},
            {"floats", "浮子", model.floats ? model.floats->count : 0},
            {"journey", "旅程纪念", size(model.journey)}};
}

// Never returns more than lives, which livesSection relies on when it copies that many from the
// front. 6 gives 6, and 7 gives 6 unless all are shown.
std::size_t CollectionSheet::shownLives(std::size_t lives, bool showAll)
{
    if (showAll || lives <= livesBeforeToggle) {
        return lives;
    }
    return livesBeforeToggle;
}

// Without a day the caption is empty. The current day is passed in, so the result depends on the
// arguments and not on a clock read here.
std::string CollectionSheet::cardCaption(const std::optional<tessavin::CollectionDay>& day,
                                         const std::string& today)
{
    if (!day) {
        return {};
    }
    const std::string text = tessavin::WorldEcho::shortDay(day->key, today);
    return day->onOrBefore ? L10n::format("早于 {0}", text) : text;
}

// Works on the key's text alone, with no need of today: 2031-04-09 becomes 2031/04/09, with the
// "earlier than" wording around it when the day is only a bound.
std::string CollectionSheet::previewDate(const std::optional<tessavin::CollectionDay>& day)
{
    if (!day) {
        return {};
    }
    std::string text = day->key;
    std::replace(text.begin(), text.end(), '-', '/');
    return day->onOrBefore ? L10n::format("早于 {0}", text) : text;
}

// Goes through previewDate, so a milestone known only by a bound keeps that wording inside this
// line.
std::string CollectionSheet::journeyDayLine(const std::optional<tessavin::CollectionDay>& day)
{
    return L10n::format("留在 {0}", previewDate(day));
}

// Stands in for a section's content while it is empty. The icon has a fixed width so that texts
// start at the same place whatever the symbol, and the text may wrap and grow in height instead of
// being cut.
kit::View CollectionSheet::invitation(const std::string& text, const std::string& icon)
{
    using namespace kit;
    return HStack(VAlign::center, 12,
                  {SymbolImage(icon)
                       .font(Font::system(14))
                       .foregroundColor(DazirTheme::sea().opacity(0.8))
                       .frame(22, std::nullopt)
                       .accessibilityHidden(),
                   Text(text)
                       .font(Font::system(12))
                       .lineSpacing(3)
                       .foregroundColor(DazirTheme::muted())
                       .fixedSize(false, true),
                   Spacer()})
        .padding(16)
        .background(Shape::roundedRectangle(15, CornerStyle::continuous)
                        .strokeBorder(Color::white(0.07), StrokeStyle{.lineWidth = 1, .dash = {4, 4}}));
}

// The tint is kept faint and fades towards the bottom corner, so cards of different tints still
// look like one set.
kit::View CollectionSheet::cardBackground(const kit::Color& tint)
{
    using namespace kit;
    const Shape shape = Shape::roundedRectangle(15, CornerStyle::continuous);
    return ZStack({shape.fill(Paint::linear({tint.opacity(0.07), Color::white(0.02)}, UnitPoint::topLeading(),
                                            UnitPoint::bottomTrailing())),
                   shape.strokeBorder(Color::white(0.07), 1)});
}

// The compact form drops the explanatory line and keeps the title and close button in one row,
// leaving more height for the sections.
kit::View CollectionSheet::header(const CollectionSheetLayout& layout) const
{
    using namespace kit;
    const auto close = dismiss;
    if (!layout.compact) {
        return DazirSheetHeader{
            L10n::text("心海藏品"),
            L10n::text("这片海收到的一切：来定居的生命、信物、浮子，和一路走来的纪念。只会变多，不用去追。"),
            close};
    }
    return HStack(
        VAlign::center, std::nullopt,
        {Text(L10n::text("心海藏品")).font(DazirTheme::displayFont(22)).foregroundColor(DazirTheme::paper()),
         Spacer(), DazirSheetHeader::closeButton(close)});
}

// Esc leaves the sheet through its close button in the header, unless the preview over it takes the key
// first.
kit::View CollectionSheet::footer() const
{
    using namespace kit;
    // Uses the same dismiss function as the header's close button, so both ways out do the same
    // thing.
    View back = Button(L10n::text("回到海边"), dismiss).buttonStyle(DazirButtonStyle{true});
    return HStack(VAlign::center, std::nullopt,
                  {Text(L10n::text("藏品不会被收回，离开一阵子也一样。"))
                       .font(Font::system(12))
                       .foregroundColor(DazirTheme::muted()),
                   Spacer(), back.accessibilityIdentifier("collectionDone")});
}

// The preview is a second sheet over the collection's, so the collection below keeps its scroll and takes no
// input until the preview closes, by its own close button or Esc.
kit::View CollectionSheet::previewSheet(Context& c, kit::View collectionView) const
{
    using namespace kit;
    const auto state = c.selectedPreview;
    // Whether the preview is open follows from the selection itself, so there is no second flag to
    // keep in step. Writing false clears the selection; writing true does nothing, since a bare
    // flag cannot say what to show.
    const Binding<bool> shown{[state] { return state.get().has_value(); },
                              [state](bool value) {
                                  if (!value) {
                                      state.set(std::nullopt);
                                  }
                              }};
    const auto selected = state.get();
    // The sheet is attached here too, with empty content, so the collection is wrapped the same
    // way whether or not a preview is open.
    if (!selected) {
        return collectionView.sheet(shown, EmptyView());
    }
    // The selection's values are copied into the detail. Its close action clears the same state as
    // the binding, and the shared cache is used when the sheet was given none.
    const CollectionPreviewDetail detail{selected->source,
                                         selected->title,
                                         selected->detail,
                                         selected->date,
                                         selected->provenance,
                                         [state] { state.set(std::nullopt); },
                                         model && model->reducedMotion.get(),
                                         cache ? cache : CollectionPreviewCache::shared(),
                                         previewServices};
    // The id includes the selection's, so a preview of another card is a different view and does
    // not take over the state of the last one.
    return collectionView.sheet(
        shown, fitsShellWindow(View(detail), 32, {560, 520})
                   .background(Shape::roundedRectangle(14, CornerStyle::continuous).fill(DazirTheme::ink()))
                   .accessibilityIdentifier("collectionPreviewDetail")
                   .id("preview." + selected->id));
}

// Adds the rows from top to bottom, so the order of the calls is the order on screen. The sample
// note takes a row only when sample data is shown.
kit::View CollectionSheet::frame(Context& c) const
{
    using namespace kit;
    const CollectionSheetLayout& layout = c.layout;
    std::vector<View> rows{header(layout)};
    if (c.showsSample) {
        rows.push_back(Label(L10n::text("合成示例 · 只用于检查画面，不是你的记录"), "testtube.2")
                           .font(Font::system(11))
                           .foregroundColor(DazirTheme::sand())
                           .accessibilityIdentifier("collectionSampleNote"));
    }
    // The bar sits beside the scroll view, not in it, so it stays in sight while the sections
    // move.
    rows.push_back(VStack(HAlign::leading, 16,
                          {sectionBar(c), ScrollView(sections(c))
                                              .scrollIndicators(ScrollIndicatorVisibility::hidden)
                                              .accessibilityIdentifier("collectionScroll")}));
    rows.push_back(footer());
    // Takes no hits, as it is only light behind the content, and is pinned to the top by the
    // background stack's alignment.
    const View glow =
        Shape::rectangle()
            .fill(RadialGradient{
                {{DazirTheme::sea().opacity(0.10), 0}, {Color::clear(), 1}}, UnitPoint::top(), 10, 420})
            .frame(std::nullopt, 360)
            .frame(FrameBounds{.maxWidth = 1e9})
            .allowsHitTesting(false);
    // Padding comes before the fixed frame, so the margins lie inside the sheet's width.
    // contentWidth counts on this: 680 less twice 32 leaves the 616 the grids are fitted to.
    const View sheet =
        VStack(HAlign::leading, layout.spacing, std::move(rows))
            .padding(layout.margin)
            .frame(layout.width, layout.height, Alignment::topLeading())
            .background(ZStack({Shape::rectangle().fill(DazirTheme::ink()), glow}, Alignment::top()))
            .preferredColorScheme(ColorScheme::dark)
            .accessibilityIdentifier("collectionSheet");
    return previewSheet(c, sheet);
}

// Needs collection to be set, as it is dereferenced without a test; model may be null. The
// closures hold a copy of the sheet because they run after this call returns.
kit::View CollectionSheet::body() const
{
    using namespace kit;
    const CollectionSheet self = *this;
    return Component("CollectionSheet", [self](ViewContext& ctx) {
        // View state is requested outside the scroll reader and passed in as handles, so the
        // sections and the preview work on the same values.
        const auto showAll = ctx.state<bool>("showAllLives", false);
        const auto selected = ctx.state<std::optional<PreviewSelection>>("selectedPreview", std::nullopt);
        const auto position = ctx.state<std::optional<std::string>>("position", std::nullopt);
        return ScrollViewReader([self, showAll, selected, position](ScrollViewProxy proxy) {
            CollectionController& controller = *self.collection;
            // Filled in the order of the struct's fields. The day comes from the app's snapshot
            // and is empty without a model.
            Context c{CollectionSheetLayout::forWindow(self.window),
                      controller.collection.get(),
                      controller.showsSample.get(),
                      self.model ? self.model->snapshot.get().dayKey : std::string(),
                      showAll,
                      selected,
                      position,
                      proxy};
            // A scroll request from the controller is taken on the next turn, once the scroll view is
            // placed, and consumed so the same request made again scrolls again.
            const auto target = controller.scrollTarget.get();
            // Reads the request again when the turn comes instead of using the one seen at build
            // time. If two turns were queued for one request, the first clears it and the second
            // finds nothing and returns.
            const auto take = [self, position, proxy] {
                self.nextTurn([self, position, proxy] {
                    const auto request = self.collection->scrollTarget.get();
                    if (!request) {
                        return;
                    }
                    position.set(*request);
                    proxy.scrollTo(*request, UnitPoint::top());
                    self.collection->scrollTarget = std::nullopt;
                });
            };
            // Covers a request made before the sheet was on screen, which onChange would not
            // report as a change.
            View framed = self.frame(c).onAppear([take, target] {
                if (target) {
                    take();
                }
            });
            // Covers requests made while the sheet is open. Clearing scrollTarget is a change as
            // well, and the test for a value keeps it from queuing another turn.
            return framed.onChange<std::optional<std::string>>(
                target, [take](const std::optional<std::string>&, const std::optional<std::string>& now) {
                    if (now) {
                        take();
                    }
                });
        });
    });
}

} // namespace velmora

/*
 * Draws the large preview sheet and keeps its state between builds. Each build takes the model
 * from the context's state, sizes the sheet from the window and fills the stage with the live
 * model, a retry after a remembered failure, or a spinner. Buttons change the model's counters or
 * its motion switch and invalidate the host, so the next build passes the new values on. Loads and
 * bakes come back through the cache's signals, which the model heeds only while the sheet is on
 * screen.
 */
#include "velmora/collection/CollectionPreviewDetail.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/collection/CollectionInteractiveModel.hpp"
#include "velmora/collection/CollectionPreviewAsset.hpp"
#include "velmora/collection/CollectionPreviewCache.hpp"
#include "velmora/collection/CollectionPreviewHold.hpp"
#include "velmora/collection/CollectionPreviewStudio.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/viewkit/ShellWindowSizeKey.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/QuietIconButton.hpp"

#include <algorithm>
#include <limits>

namespace velmora {

// Derives the sizes from the window alone. A 1000 by 700 window is not compact (652 is not below
// 400) and gets a 560 by 520 sheet with a preview of 520 - 224 = 296. A 400 by 420 window is
// compact (372) and gets 360 by 392 with a preview of 392 - 160 = 232.
CollectionPreviewDetailLayout CollectionPreviewDetailLayout::forWindow(kit::Size window)
{
    CollectionPreviewDetailLayout layout;
    // Compact starts below a window height of 448.
    layout.compact = window.height - 48 < 400;
    // The width stops changing below a window width of 408 and above 608.
    layout.width = std::clamp(window.width - 48, 360.0, 560.0);
    // As tall as the sheet fitting lets a sheet be (the window less 28 points): 20 points shorter, it left
    // an empty band below itself while its description scrolled in a box a line high.
    layout.height = std::clamp(window.height - 28, 320.0, 520.0);
    // The floor fits the clamp above: the least height, 320, occurs only in compact windows, where
    // 320 - 160 gives exactly 160.
    layout.previewHeight = std::max(layout.height - (layout.compact ? 160 : 224), 160.0);
    layout.margin = layout.compact ? 12 : 24;
    layout.spacing = layout.compact ? 8 : 12;
    layout.titleSize = layout.compact ? 18 : 22;
    layout.titleLines = layout.compact ? 1 : 2;
    layout.titleGap = layout.compact ? 3 : 5;
    return layout;
}

namespace {

// The detail asks for the held asset's motion, and keeps the pose counters and the motion switch.
struct DetailModel final : CollectionPreviewHold {
    // These count presses and go to the live model on each build; `zoom` rises and falls and may
    // be negative. Both return to zero when `synchronize` finds no asset held for the source.
    int reset = 0;
    int zoom = 0;
    // The user's own choice. Reduced motion overrides it in `body` without changing it, so the
    // choice is back once that setting is off.
    bool playing = true;

    // Reached from a finished load and from a cache hit in `synchronize`. Unlike the base version
    // it also asks for the motion, which a freshly loaded asset may still lack.
    void hold(const CollectionPreviewSource& shown, std::shared_ptr<CollectionPreviewAsset> held) override
    {
        heldSource = shown;
        heldAsset = std::move(held);
        // `held` has been moved from by now, so the member is what gets passed.
        cache->requestMotion(shown, heldAsset);
        host->invalidate();
    }
    // Tries the cheapest answer first: the asset already held, then the cache's memory, then a
    // load. It runs when the sheet appears, on each new revision while visible, and when the
    // source changes while visible.
    void synchronize() override
    {
        if (!source) {
            return;
        }
        // `asset()` is also null when something is held for a different source. Dropping it here
        // frees the old model and starts the next one unturned and at its first zoom.
        if (!asset()) {
            heldSource.reset();
            heldAsset.reset();
            reset = 0;
            zoom = 0;
        }
        // No redraw is asked for here: the revision subscriber invalidates the host itself after
        // this returns.
        if (auto held = asset()) {
            cache->requestMotion(*source, held);
            return;
        }
        // The look-up counts as a use, so it also moves the entry away from eviction.
        if (auto cached = cache->cache.object(source->key())) {
            hold(*source, cached);
            return;
        }
        // The answer comes later: a loaded asset through `finished`, a failure through `revision`.
        cache->request(*source);
        host->invalidate();
    }
};

// The least height the turnable model keeps when the notes below it ask for more room.
constexpr double minimumStageHeight = 120;

kit::View caption(const std::string& text, double size, const kit::Color& color)
{
    return kit::Text(text).font(kit::Font::system(size)).foregroundColor(color);
}

} // namespace

kit::View CollectionPreviewDetail::body() const
{
    // The component's closure gets its own copy, so it does not depend on this value outliving the
    // call.
    const CollectionPreviewDetail self = *this;
    return kit::Component("CollectionPreviewDetail", [self](kit::ViewContext& ctx) {
        // Must come before `asset()` is read: with a changed source this call may already drop the
        // old asset and take up a cached one.
        const auto model = CollectionPreviewHold::of<DetailModel>(ctx, self.cache, self.source);
        const auto layout = CollectionPreviewDetailLayout::forWindow(shellWindowSize(ctx.environment()));
        const bool reduced = ctx.environment().reduceMotion || self.appReducedMotion;
        const auto asset = model->asset();
        const bool canMove = asset && asset->mesh().canMove();
        // Taken from the model, as `self.cache` may be null when the process's cache is used.
        const auto cache = model->cache;
        // Button closures hold the model weakly, so a press that arrives after its state is gone
        // does nothing.
        std::weak_ptr<DetailModel> weak = model;
        // Wraps a change to the model as a button action and redraws afterwards; without the
        // redraw the live model would not receive the new counters.
        const auto change = [weak](const std::function<void(DetailModel&)>& step) {
            return [weak, step] {
                if (auto m = weak.lock()) {
                    step(*m);
                    m->host->invalidate();
                }
            };
        };

        // An empty provenance leaves the date alone, with no trailing separator.
        const std::string dateLine =
            self.provenance.empty() ? self.date : self.date + " · " + self.provenance;
        kit::View header =
            kit::HStack(kit::VAlign::top, 0,
                        {kit::VStack(kit::HAlign::leading, layout.titleGap,
                                     {kit::Text(self.title)
                                          .font(DazirTheme::displayFont(layout.titleSize))
                                          .lineLimit(layout.titleLines)
                                          .foregroundColor(DazirTheme::paper()),
                                      caption(dateLine, 11, DazirTheme::muted()).lineLimit(1)}),
                         kit::Spacer(), QuietIconButton{"xmark", L10n::text("关闭"), false, self.dismiss}})
                .fixedSize(false, true);

        kit::View content;
        // A held asset wins over a remembered failure, so a model already on show stays. The
        // view's id is the source's key and therefore changes with the source.
        if (asset) {
            content = kit::View(CollectionInteractiveModel{asset, model->reset, model->zoom,
                                                           model->playing && !reduced, self.services})
                          .id(self.source.key());
        } else if (cache->failures.count(self.source) != 0) {
            const auto source = self.source;
            content = kit::VStack({caption(L10n::text("模型暂不可用"), 13, DazirTheme::muted()),
                                   kit::Button(L10n::text("重试"), [cache, source] { cache->retry(source); })
                                       .buttonStyle(DazirButtonStyle{false})},
                                  12);
        } else {
            // The first build also ends here, even for a preview in memory, unless a failure is
            // remembered: `start` looks nothing up, and `synchronize` waits until the sheet
            // appears.
            content = kit::ProgressView();
        }
        // The stage gives up height, down to a floor, for the notes below to show whole.
        kit::View stage =
            kit::ZStack({kit::Shape::rectangle().fill(CollectionPreviewStudio::background), content})
                .frame(kit::FrameBounds{.minHeight = std::min(layout.previewHeight, minimumStageHeight),
                                        .maxHeight = layout.previewHeight})
                .frame(kit::FrameBounds{.maxWidth = std::numeric_limits<double>::infinity()})
                .clipShape(kit::Shape::roundedRectangle(16, kit::CornerStyle::continuous));

        std::vector<kit::View> controls;
        // `canMove` implies an asset, which makes the dereferences in this block and in the status
        // below valid.
        if (canMove) {
            // With reduced motion the button shows the play icon whatever the switch says, and is
            // disabled. It is also disabled until there are baked frames to play.
            const bool on = model->playing && !reduced;
            controls.push_back(QuietIconButton{on ? "pause.fill" : "play.fill",
                                               L10n::text(on ? "暂停" : "播放动作"), on,
                                               change([](DetailModel& m) { m.playing = !m.playing; })}
                                   .body()
                                   .disabled(reduced || asset->motionFrames.empty())
                                   .accessibilityIdentifier("collectionPreviewMotion"));
        }
        controls.push_back(kit::Spacer());
        controls.push_back(QuietIconButton{"minus.magnifyingglass", L10n::text("缩小"), false,
                                           change([](DetailModel& m) { m.zoom -= 1; })});
        controls.push_back(QuietIconButton{"plus.magnifyingglass", L10n::text("放大"), false,
                                           change([](DetailModel& m) { m.zoom += 1; })});
        controls.push_back(
            kit::Button(kit::Text(L10n::text("复位"))
                            .font(kit::Font::system(12, kit::FontWeight::medium))
                            .foregroundColor(DazirTheme::paper())
                            .frame(64, 38)
                            .background(kit::Shape::roundedRectangle(11, kit::CornerStyle::continuous),
                                        kit::Color::white(0.045)),
                        change([](DetailModel& m) { m.reset += 1; }))
                .buttonStyle(kit::PlainButtonStyle()));
        kit::View controlRow = kit::HStack(kit::VAlign::center, 12, controls).frame(std::nullopt, 38);

        std::vector<kit::View> notes{
            caption(L10n::text("拖动旋转 · 捏合或滚轮缩放"), 10, DazirTheme::muted())};
        if (canMove) {
            // The order matters: reduced motion hides every other state, then existing frames mean
            // the motion is ready. `motionLoaded` without frames means the bake ended with nothing
            // to play, and only what remains is still being prepared.
            const char* status = reduced                        ? "减少动态已开启"
                                 : !asset->motionFrames.empty() ? "模型自身的动作"
                                 : asset->motionLoaded          ? "动作暂不可用"
                                                                : "正在准备动作";
            notes.push_back(caption(L10n::text(status), 10, DazirTheme::muted()));
        }
        notes.push_back(
            caption(self.detail, 12, DazirTheme::secondaryOnScrim()).lineSpacing(3).fixedSize(false, true));
        // The notes are served first and take the height they need; only notes taller than the room left
        // beside the stage's floor scroll.
        const kit::View noteColumn =
            kit::VStack(kit::HAlign::leading, 6, notes)
                .frame(kit::FrameBounds{.maxWidth = std::numeric_limits<double>::infinity(),
                                        .alignment = kit::Alignment::leading()});
        kit::View noteView = kit::ViewThatFits(kit::Axis::vertical, {noteColumn, kit::ScrollView(noteColumn)})
                                 .frame(kit::FrameBounds{.minHeight = 20})
                                 .layoutPriority(1)
                                 .accessibilityIdentifier("collectionPreviewNotes");

        const auto dismiss = self.dismiss;
        // The inner frame fixes the column's size; the outer one stretches, so the background also
        // covers the space around the column.
        const kit::View sheet =
            kit::VStack(kit::HAlign::leading, layout.spacing, {header, stage, controlRow, noteView})
                .padding(layout.margin)
                .frame(layout.width, layout.height, kit::Alignment::topLeading())
                .frame(kit::FrameBounds{.maxWidth = std::numeric_limits<double>::infinity(),
                                        .maxHeight = std::numeric_limits<double>::infinity()})
                .background(kit::Shape::rectangle(), DazirTheme::ink())
                .preferredColorScheme(kit::ColorScheme::dark)
                .accessibilityIdentifier("collectionModelDetail")
                .onKeyPress([dismiss](const kit::KeyEvent& event) {
                    // Without a `dismiss` the key is reported as unhandled rather than swallowed.
                    if (event.key == kit::Key::escape && dismiss) {
                        dismiss();
                        return true;
                    }
                    return false;
                });
        // Needed for anything to load: only this wrapper sets `isVisible` and makes the first
        // `synchronize` call.
        return CollectionPreviewHold::following(model, sheet);
    });
}

} // namespace velmora

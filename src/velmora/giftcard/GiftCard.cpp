/*
 * Builds the welcome card as a tree of views from five sections and ties its buttons to the
 * presenter, the keepsake controller and the app model. body() puts the sections into two layouts
 * and lets the height on offer pick one. The card keeps no changing state of its own: whether it
 * is shown and whether keepsakes are on live in the presenter, so a button writes there and the
 * next build reads the result. The presenter and the model are dereferenced unchecked and must be
 * set, while the keepsake controller may be null.
 */
#include "velmora/giftcard/GiftCard.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/giftcard/AppGiftCardPresenter.hpp"
#include "velmora/giftcard/GlassFloatMark.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/Eyebrow.hpp"
#include "velmora/ui/QuietIconButton.hpp"

#include <limits>

namespace velmora {

using namespace kit;

// Static, with all it needs passed in, so that button actions can call it from the pointers they
// captured, without a card. A null controller means the choice is stored in the presenter and
// nobody else is told.
void GiftCard::setKeepsakes(AppGiftCardPresenter& presenter, AppKeepsakeController* keepsakes, bool on)
{
    presenter.setKeepsakes(on);
    if (keepsakes) {
        keepsakes->setEnabled(on);
    }
}

// Const because it changes the shared presenter and not the card. Clearing the flag is all it
// does; GiftCardOverlay reads the flag and leaves the card out of its next build.
void GiftCard::dismiss() const
{
    presenter->isShown = false;
}

View GiftCard::header() const
{
    // The close action is run long after this call, when the card that built it may be gone, so it
    // holds a copy of the card, and with it the shared presenter, instead of a `this` that could
    // dangle.
    const auto self = *this;
    std::vector<View> side{QuietIconButton{"xmark", L10n::text("关闭"), false, [self] { self.dismiss(); }}};
    // The drawing takes 64 × 56 plus its padding, so the compact card does without it and the side
    // column holds the close button alone.
    if (!compact) {
        side.push_back(View(GlassFloatMark{}).padding(EdgeInsets{8, 0, 0, 0}));
    }
    // The paragraph is flexible in width but fixed in height, so it wraps to the column it is
    // given and keeps all its lines. The spacer pushes the side column to the far edge.
    return HStack(
        VAlign::top, 16,
        {VStack(HAlign::leading, compact ? 8 : 12,
                {Text(L10n::text("一份礼物 · Sorelle"))
                     .font(Font::system(11, FontWeight::medium))
                     .foregroundColor(DazirTheme::sand())
                     .tracking(1.3),
                 Text(L10n::text("这片海，送给你。"))
                     .font(DazirTheme::displayFont(compact ? 24 : 30))
                     .foregroundColor(DazirTheme::paper()),
                 Text(L10n::text("送给 ADHD 的朋友，也送给每一个想在心里建一片海、向内看、慢慢改变生活的人。"
                                 "这里不打分，不催促；做过的事都会留下，什么都不会被收回。"))
                     .font(Font::system(13))
                     .foregroundColor(DazirTheme::secondaryOnScrim())
                     .lineSpacing(5)
                     .fixedSize(false, true)}),
         Spacer(), VStack(HAlign::center, 12, std::move(side))});
}

// Builds one row of the day's list. The number is not drawn: it goes into the accessibility label
// alone, so the row for 2 shows an icon and a sentence but is read out as "2. " followed by that
// sentence.
View GiftCard::line(int number, const std::string& symbol, const std::string& text)
{
    const Color& sea = DazirTheme::sea();
    // The icon is hidden from accessibility and the rest combined into one element, so that the
    // row is read once, by its label, and not piece by piece.
    return HStack(VAlign::center, 12,
                  {ZStack({Shape::circle().strokeBorder(sea.opacity(0.35), 1),
                           SymbolImage(symbol).font(Font::system(11)).foregroundColor(sea)})
                       .frame(26, 26)
                       .accessibilityHidden(true),
                   Text(text).font(Font::system(13)).foregroundColor(DazirTheme::paper())})
        .accessibilityElement(AccessibilityChildren::combine)
        .accessibilityLabel(std::to_string(number) + ". " + text);
}

// The numbers are written by hand and are what a screen reader speaks, so they must be kept in
// step with the order of the rows when a line is added or moved.
View GiftCard::dayLines() const
{
    return VStack(HAlign::leading, compact ? 8 : 10,
                  {eyebrow(Text(L10n::text("一天这样过"))),
                   line(1, "pencil.line", L10n::text("写下一件事，开始一轮。")),
                   line(2, "water.waves", L10n::text("只做这一件；需要时随时暂停。")),
                   line(3, "moon.stars", L10n::text("时间到了就停下，好好休息。")),
                   line(4, "arrow.uturn.backward", L10n::text("回来时，从留给自己的那一步继续。"))});
}

// Shows one of two controls, by the stored choice: a status row with a button that turns keepsakes
// off, or a single capsule that turns them on. Each passes the opposite of the present value to
// setKeepsakes().
View GiftCard::choice() const
{
    // Local copies of the shared pointers let the actions capture them by value and keep both
    // objects alive. Naming the members in the lambdas would capture `this` instead.
    const auto presenter = this->presenter;
    const auto keepsakes = this->keepsakes;
    const Color& sand = DazirTheme::sand();
    if (presenter->keepsakesEnabled.get()) {
        return HStack(VAlign::center, 12,
                      {Label(L10n::text("已开启 Tripo 纪念物"), "checkmark.circle.fill")
                           .font(Font::system(12, FontWeight::medium))
                           .foregroundColor(DazirTheme::sea()),
                       Spacer(),
                       Button(L10n::text("关闭"),
                              [presenter, keepsakes] { setKeepsakes(*presenter, keepsakes.get(), false); })
                           .buttonStyle(PlainButtonStyle())
                           .font(Font::system(12))
                           .foregroundColor(DazirTheme::muted())
                           .underline()
                           .accessibilityIdentifier("giftKeepsakesOff")});
    }
    const Shape capsule = Shape::capsule();
    return Button(Label(L10n::text("用 Tripo 生成我的纪念物"), "sparkles")
                      .font(Font::system(12, FontWeight::medium))
                      .foregroundColor(sand)
                      .padding(12, 8)
                      .background(capsule, sand.opacity(0.12))
                      .overlay(capsule.strokeBorder(sand.opacity(0.4), 1)),
                  [presenter, keepsakes] { setKeepsakes(*presenter, keepsakes.get(), true); })
        .buttonStyle(PlainButtonStyle())
        .accessibilityIdentifier("giftKeepsakesOn");
}

// Only the row from choice() changes with the setting. The explanation above it and the note on
// what is sent below it stay the same, so both can be read before and after turning keepsakes on.
View GiftCard::keepsake() const
{
    const Color& sand = DazirTheme::sand();
    const Shape box = Shape::roundedRectangle(16, CornerStyle::continuous);
    // The unlimited maximum width stretches the box across the column even when its text is short.
    // Background and border come after the padding and the frame so that they cover the stretched
    // box and not just the text.
    return VStack(HAlign::leading, 10,
                  {HStack(VAlign::center, 8,
                          {SymbolImage("shippingbox").foregroundColor(sand).accessibilityHidden(true),
                           Text(L10n::text("海会记得你做完的事"))
                               .font(Font::system(15, FontWeight::medium))
                               .foregroundColor(DazirTheme::paper())}),
                   Text(L10n::text("每做完一轮，海湾里多一枚玻璃浮子。你写下的那句话，还可以由 Tripo "
                                   "变成一件小小的 3D 纪念物，漂流瓶把它带回岛上。"))
                       .font(Font::system(12))
                       .lineSpacing(4)
                       .foregroundColor(DazirTheme::secondaryOnScrim())
                       .fixedSize(false, true),
                   choice(),
                   Text(L10n::text(
                            "只会把做完的那一句话，经由我们的中转服务发给 Tripo；别的都不发送。"
                            "不开启、离线或出错时，会从随 App 附带的纪念物里挑一件。随时可以在设置里关闭。"))
                       .font(Font::system(11))
                       .lineSpacing(3)
                       .foregroundColor(DazirTheme::muted())
                       .fixedSize(false, true)})
        .padding(compact ? 14 : 18)
        .frame(FrameBounds{.maxWidth = std::numeric_limits<double>::infinity(),
                           .alignment = Alignment::leading()})
        .background(box, sand.opacity(0.045))
        .overlay(box.strokeBorder(sand.opacity(0.16), 1));
}

// The sea stacks are made by our own content tool (tools/dazir_content), not taken from a generated world,
// so the credit names the tool that really made them.
View GiftCard::worldCredit()
{
    return Label(L10n::text("东边外海的三根海蚀柱，由 Sorelle 自己的生成程序做成（离线烘焙进 App）。"),
                 "mountain.2")
        .font(Font::system(11))
        .foregroundColor(DazirTheme::muted())
        .fixedSize(false, true)
        .accessibilityIdentifier("giftZaravOdedCredit");
}

// The dismiss button is there in either case; the second button joins only while a round can
// start. Without it the row ends in the spacer, which keeps the dismiss button at the leading
// side.
View GiftCard::footer() const
{
    const auto self = *this;
    std::vector<View> row{Button(L10n::text("先看看海"), [self] { self.dismiss(); })
                              .buttonStyle(DazirButtonStyle{false})
                              .keyboardShortcut(KeyboardShortcut::cancelAction())
                              .accessibilityIdentifier("giftDismiss"),
                          Spacer()};
    // Asked while the card is being built, not when the button is pressed.
    if (model->canStart()) {
        const auto model = this->model;
        const auto presenter = this->presenter;
        row.push_back(Button(L10n::text("试一轮 1 分钟  →"),
                             [model, presenter] {
                                 // The card is withdrawn first, so it is no longer asked for when
                                 // the intention opens. The 1.0 is the one minute named on the
                                 // button; the other two values are left unset.
                                 presenter->isShown = false;
                                 model->openIntention(std::nullopt, 1.0, std::nullopt);
                             })
                          .buttonStyle(DazirButtonStyle{true})
                          .keyboardShortcut(KeyboardShortcut::defaultAction())
                          .accessibilityIdentifier("giftTryRound"));
    }
    return HStack(VAlign::center, 12, std::move(row));
}

// Both layouts are built on each call, so the section methods run twice, once for each. They must
// therefore only describe views and change nothing.
View GiftCard::body() const
{
    const double spacing = compact ? 16 : 22;
    const double inset = compact ? 22 : 36;
    const View full =
        VStack(HAlign::leading, spacing, {header(), dayLines(), keepsake(), worldCredit(), footer()})
            .padding(inset);
    // The footer stays outside the scroll view so that its buttons remain in reach however small
    // the window is. The third inset is 8 less than the others, 28 against 36 or 14 against 22
    // when compact. The height limit covers the whole column, footer included.
    const View scrolling =
        VStack(HAlign::leading, 0,
               {ScrollView(VStack(HAlign::leading, spacing, {header(), dayLines(), keepsake(), worldCredit()})
                               .padding(EdgeInsets{inset, inset, inset - 8, inset}))
                    .scrollIndicators(ScrollIndicatorVisibility::hidden),
                Divider().foregroundColor(DazirTheme::line()), footer().padding(inset, 12)})
            .frame(FrameBounds{.maxHeight = maxHeight});
    // One shape serves both fills, the clip and the border, so their corners agree; a new radius
    // needs changing here only.
    const Shape card = Shape::roundedRectangle(22, CornerStyle::continuous);
    // The desktop offers no blur behind a window's content: a dark translucent fill stands in for the thin
    // material under the card's own gradient.
    const View material = card.fill(DazirTheme::ink().opacity(0.55));
    // These colours are translucent as well, so the material drawn under them still tells in the
    // result.
    const View gradient =
        card.fill(Paint::linear({DazirTheme::panel().opacity(0.8), DazirTheme::ink().opacity(0.88)},
                                UnitPoint::topLeading(), UnitPoint::bottomTrailing()));
    // The order is a preference: the first layout that fits the height is taken, so the full one
    // must come before its scrolling fallback. Width is fixed at 520 or 600 and height is left to
    // the chosen layout. The shadow is applied after the clip, which would otherwise cut it away.
    return ViewThatFits(Axis::vertical, {full, scrolling})
        .frame(compact ? 520 : 600, std::nullopt)
        .background(ZStack({material, gradient}))
        .clipShape(card)
        .overlay(card.strokeBorder(Paint::linear({DazirTheme::sand().opacity(0.35), Color::white(0.05)},
                                                 UnitPoint::topLeading(), UnitPoint::bottomTrailing()),
                                   1))
        .shadow(Color::black(0.35), 40, 0, 18)
        .preferredColorScheme(ColorScheme::dark)
        .accessibilityElement(AccessibilityChildren::contain)
        .accessibilityIdentifier("giftCard");
}

} // namespace velmora

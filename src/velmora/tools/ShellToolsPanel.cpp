/*
 * Lays out the tools panel as a header strip over a clipped area, where the current page and,
 * while a text is set, the information page are stacked. body creates the panel's state and passes
 * it down as Local; content builds the frame, and pageContent picks the launcher or a detail page.
 * Buttons, the keyboard guard and the acceptance notifications mostly just write page or infoText,
 * and the next build reads those two values to decide what is visible. The information page covers
 * the current page without changing which one is selected, so closing it returns to the same
 * place.
 */
#include "velmora/tools/ShellToolsPanel.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "kit/foundation/InProcessNotifications.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/acceptance/ShellAcceptance.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/viewkit/ModalKeyboardGuard.hpp"
#include "velmora/tools/AuroraTuningControls.hpp"
#include "velmora/tools/ShellPageFade.hpp"
#include "velmora/tools/ShellToolsNavBar.hpp"
#include "velmora/tools/ShellToolsPages.hpp"
#include "velmora/ui/DazirInfoButton.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>

namespace velmora {

namespace {

// A finite number far beyond any panel size, used as a maximum so that a frame grows to whatever
// room its parent offers.
constexpr double unbounded = 1e9;

struct PageLook {
    const char* title;
    const char* symbol;
    DazirHue hue;
};

// Titles here are untranslated keys; detail passes them through L10n::text. The list has no look
// of its own and leaves the switch for the blank one, which pageContent keeps off the screen by
// sending the list to the launcher.
PageLook lookOf(ShellToolsPage page)
{
    switch (page) {
    case ShellToolsPage::atmosphere:
        return {"天气与演奏", "cloud.sun.fill", DazirHue::weather};
    case ShellToolsPage::life:
        return {"这片海的生命", "leaf.fill", DazirHue::life};
    case ShellToolsPage::catalog:
        return {"世界陈列 · 50 项资产", "cube.transparent", DazirHue::collection};
    case ShellToolsPage::aurora:
        return {"极光调色台", "sparkles", DazirHue::lab};
    case ShellToolsPage::list:
        break;
    }
    return {"", "", DazirHue::sea};
}

} // namespace

// The two paragraphs are translated separately and joined by a blank line. Being static, this
// needs no panel, so the notification listener can call it as well as detail.
std::string ShellToolsPanel::lifeInformation(bool volcanoExists)
{
    std::string text =
        L10n::text("七座岛的地形不会改变。做完一轮、完整休息一次、收工、运动或冥想之后不久，常会有一位新"
                   "居民到来，每天最多两位；没有这些的日子，生命也会隔几天自然来一位。离开一阵子，也不"
                   "会失去什么。");
    if (volcanoExists) {
        text += "\n\n" + L10n::text("远处那座高岛，偶尔会有火山苏醒。它不改变地形，也不带走任何东西。");
    }
    return text;
}

kit::View ShellToolsPanel::body() const
{
    // The component's closure holds a copy, because this panel is usually a temporary that
    // converts itself to a view. The copy still carries the raw model pointer, so the model must
    // outlive the view.
    const ShellToolsPanel panel = *this;
    return kit::Component("ShellToolsPanel", [panel](kit::ViewContext& context) {
        // Asked on each build, but it only seeds the page state: once that exists, the page the
        // user moved to wins over this value.
        const ShellToolsPage initial =
            panel.services.initialPage ? panel.services.initialPage() : ShellToolsPage::list;
        Local local{context.state<ShellToolsPage>("page", initial),
                    context.state<std::optional<std::string>>("infoText", std::nullopt),
                    context.state<bool>("developerOpen", false), context.state<bool>("closeFocused", false),
                    context.environment().reduceMotion};
        panel.followAcceptance(context, local);
        return panel.content(local);
    });
}

// The harness's two requests, heard while this panel lives: its listeners are kept as the panel's own
// state, so they end when the panel closes.
void ShellToolsPanel::followAcceptance(kit::ViewContext& context, const Local& local) const
{
    using Listeners = std::shared_ptr<std::vector<kit::Subscription>>;
    // Mixing the component's own key with a name gives the listeners a slot apart from the four
    // states declared in body.
    const std::uint64_t key = kit::hashCombine(context.key(), kit::hashString("acceptanceListeners"));
    const auto page = local.page;
    const auto infoText = local.infoText;
    const auto volcano = services.islandVolcanoExists;
    // The listeners are made inside the slot's factory so that rebuilding the panel does not
    // subscribe again. They capture the state handles and the volcano function by value, not the
    // panel, which may be gone when a notification arrives.
    context.host().stateSlot<Listeners>(key, [page, infoText, volcano] {
        auto listeners = std::make_shared<std::vector<kit::Subscription>>();
        auto& centre = kit::InProcessNotifications::shared();
        listeners->push_back(centre.observe(ShellAcceptance::openToolsNotification, [page, infoText] {
            // A page name that does not parse falls back to the launcher. The information text is
            // cleared too, since it would otherwise go on covering the page just requested.
            page.set(parseShellToolsPage(ShellAcceptance::toolsPage()).value_or(ShellToolsPage::list));
            infoText.set(std::nullopt);
        }));
        listeners->push_back(centre.observe(ShellAcceptance::openToolsInfoNotification, [infoText, volcano] {
            // The volcano is looked up when the notification arrives, not when the listener is
            // made; an empty function counts as no volcano. The page underneath stays as it was.
            infoText.set(lifeInformation(volcano && volcano()));
        }));
        return listeners;
    });
    context.host().claimState(key, context.key());
}

kit::View ShellToolsPanel::content(const Local& local) const
{
    const auto closeFocused = local.closeFocused;
    // The rectangular content shape makes the whole 28 by 28 square clickable, not just the thin
    // strokes of the 12 point cross.
    kit::View closeLabel = kit::SymbolImage("xmark")
                               .font(kit::Font::system(12, kit::FontWeight::medium))
                               .foregroundColor(DazirTheme::paper())
                               .frame(28, 28)
                               .contentShape(kit::Shape::rectangle());
    kit::View header = kit::HStack(kit::VAlign::center, std::nullopt,
                                   {kit::Text(L10n::text("更多工具"))
                                        .font(kit::Font::system(11))
                                        .foregroundColor(DazirTheme::muted()),
                                    kit::Spacer(),
                                    kit::Button(closeLabel, close)
                                        .buttonStyle(kit::PlainButtonStyle())
                                        .accessibilityLabel(L10n::text("关闭"))
                                        .accessibilityIdentifier("closeToolsPanel")
                                        .focused(closeFocused.binding())})
                           .padding(kit::EdgeInsets{0, 12, 0, 12})
                           .frame(std::nullopt, headerHeight);
    // What remains below the header, never negative: a height of 400 leaves 364, while a height of
    // 20 gives 0 instead of -16.
    const double pageHeight = std::max(size.height - headerHeight, 0.0);
    const bool informing = local.infoText.get().has_value();
    // The page stays in the stack while information is shown, so it is not torn down and rebuilt
    // on return. Opacity alone would leave it clickable and readable by assistive technology,
    // hence the other two modifiers.
    std::vector<kit::View> layers{pageContent(local)
                                      .opacity(informing ? 0 : 1)
                                      .allowsHitTesting(!informing)
                                      .accessibilityHidden(informing)};
    if (informing) {
        layers.push_back(informationPage(local));
    }
    kit::View area = kit::ZStack(std::move(layers), kit::Alignment::top())
                         .frame(size.width, pageHeight, kit::Alignment::top())
                         .clipped();
    const auto infoText = local.infoText;
    const std::function<void()> closeAction = close;
    // Handed down through the environment, this lets a view deep inside a page open the
    // information page without knowing the panel.
    const DazirInfoPresenter presenter = [infoText](const std::string& text) { infoText.set(text); };
    return kit::VStack({header, area}, 0)
        .frame(size.width, size.height, kit::Alignment::top())
        .background(kit::Shape::rectangle(), DazirTheme::ink())
        .preferredColorScheme(kit::ColorScheme::dark)
        .background(ModalKeyboardGuard::guard(
            [infoText, closeAction] {
                // The guard steps back one level at a time: with information open, the first press
                // only closes that, and the next one closes the panel. The test is whether a text
                // is present, not whether it has characters.
                if (infoText.get()) {
                    infoText.set(std::nullopt);
                } else if (closeAction) {
                    closeAction();
                }
            },
            services.windowNumber))
        .environment(dazirInfoPresenter, presenter)
        .onAppear([closeFocused] { closeFocused.set(true); })
        .accessibilityElement(kit::AccessibilityChildren::contain)
        .accessibilityIdentifier("toolsPanel");
}

kit::View ShellToolsPanel::pageContent(const Local& local) const
{
    // The list is answered here, so detail and pageView are entered only for the four pages that
    // have a look and a body.
    const ShellToolsPage page = local.page.get();
    if (page == ShellToolsPage::list) {
        return launcher(local);
    }
    return detail(local, page);
}

kit::View ShellToolsPanel::detail(const Local& local, ShellToolsPage page) const
{
    const PageLook look = lookOf(page);
    const bool volcano = services.islandVolcanoExists && services.islandVolcanoExists();
    // Only the life page hands an explanation to its navigation bar. It is composed afresh on each
    // build, so it follows the current answer about the volcano.
    const std::string info = page == ShellToolsPage::life ? lifeInformation(volcano) : std::string();
    const auto pageState = local.page;
    // The page fills the remaining space and is aligned to the top, so short content does not
    // float in the middle. The fade is laid over the bottom edge of that full frame.
    kit::View view =
        pageView(page)
            .frame(kit::FrameBounds{
                .maxWidth = unbounded, .maxHeight = unbounded, .alignment = kit::Alignment::top()})
            .overlay(ShellPageFade{}, kit::Alignment::bottom());
    // The id taken from the page gives each page its own identity, so switching pages starts with
    // new view state instead of reusing the previous page's.
    return kit::VStack(kit::HAlign::leading, 0,
                       {ShellToolsNavBar{L10n::text(look.title), look.symbol, look.hue, info,
                                         [pageState] { pageState.set(ShellToolsPage::list); }},
                        view})
        .background(kit::Shape::rectangle(), DazirTheme::ink())
        .id(toString(page));
}

// Three pages dereference the model, so it must be set before they are shown. The aurora controls
// take the pointer itself and get their scroll view and padding here.
kit::View ShellToolsPanel::pageView(ShellToolsPage page) const
{
    switch (page) {
    case ShellToolsPage::atmosphere:
        return ShellToolsPages::atmosphere(*model);
    case ShellToolsPage::life:
        return ShellToolsPages::life(*model, services);
    case ShellToolsPage::catalog:
        return ShellToolsPages::catalog(*model, services);
    case ShellToolsPage::aurora:
        return kit::ScrollView(AuroraTuningControls{model}.body())
            .scrollIndicators(kit::ScrollIndicatorVisibility::visible)
            .padding(22);
    case ShellToolsPage::list:
        break;
    }
    return kit::EmptyView();
}

kit::View ShellToolsPanel::informationPage(const Local& local) const
{
    const auto infoText = local.infoText;
    // Fixing the vertical size but not the horizontal lets the text wrap to the panel's width and
    // keep its full height, so a long explanation scrolls instead of being cut off.
    kit::View text =
        kit::Text(infoText.get().value_or(""))
            .font(kit::Font::system(12))
            .lineSpacing(4)
            .foregroundColor(DazirTheme::paper())
            .fixedSize(false, true)
            .frame(kit::FrameBounds{.maxWidth = unbounded, .alignment = kit::Alignment::leading()})
            .padding(20);
    // Its back button only clears the text. That removes this layer and makes the page below
    // visible and clickable again on the next build.
    return kit::VStack(kit::HAlign::leading, 0,
                       {ShellToolsNavBar{L10n::text("说明"), "info.circle", DazirHue::sea, "",
                                         [infoText] { infoText.set(std::nullopt); }},
                        kit::ScrollView(text).scrollIndicators(kit::ScrollIndicatorVisibility::visible)})
        .frame(kit::FrameBounds{
            .maxWidth = unbounded, .maxHeight = unbounded, .alignment = kit::Alignment::top()})
        .background(kit::Shape::rectangle(), DazirTheme::ink())
        .accessibilityIdentifier("toolsInfoPage");
}

} // namespace velmora

#include "velmora/lab/MuseLabSheet.hpp"
#include "velmora/lab/MuseLabSheet+Shared.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Input.hpp"
#include "kit/ui/Presentation.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/viewkit/ShellMetrics.hpp"
#include "velmora/viewkit/ShellWindowSizeKey.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/Eyebrow.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace velmora {
namespace {

enum Page { overview = 0, motion = 1, training = 2, records = 3, eyes = 4 };

} // namespace

MuseLabSheet::MuseLabSheet(std::shared_ptr<AppModel> model, std::shared_ptr<HeadbandLiveModel> muse)
    : model_(std::move(model)), muse_(std::move(muse))
{
}

bool MuseLabSheet::realEEGArriving(const HeadbandLiveModel& muse)
{
    return muse.hasLiveEEG();
}

kit::View MuseLabSheet::note(const std::string& text, double size, const kit::Color& colour, double spacing)
{
    kit::View line =
        kit::Text(text).font(kit::Font::system(size)).foregroundColor(colour).fixedSize(false, true);
    return spacing > 0 ? line.lineSpacing(spacing) : line;
}

kit::View MuseLabSheet::rule()
{
    return kit::Divider().overlay(kit::Shape::rectangle().fill(DazirTheme::line()));
}

// The view state lives with one presentation: a new presentation starts on the overview, or on training
// while the headband is not in use, with the four-channel average and nothing waiting for deletion.
kit::View MuseLabSheet::body() const
{
    const MuseLabSheet self = *this;
    return kit::Component("MuseLabSheet", [self](kit::ViewContext& ctx) {
        const bool inUse = self.model_->useMuse.get();
        ViewState state{
            .tab = ctx.state<int>("tab", inUse ? Page::overview : Page::training).binding(),
            .spectrumChannel = ctx.state<int>("spectrumChannel", -1).binding(),
            .pendingDelete = ctx.state<std::optional<kit::UUID>>("pendingDelete", std::nullopt).binding(),
            .detailsOpen = ctx.state<bool>("detailsOpen", false).binding(),
            .dismiss = kit::dismissAction(ctx.environment()),
        };
        // In a window smaller than the sheet it takes the room the window leaves it: its header, close
        // button and page picker stay in sight, and only the page below them scrolls, never sideways.
        const kit::Size room = ShellMetrics::sheetRoom(shellWindowSize(ctx.environment()), sheetPadding);
        const kit::Size size{std::min(sheetWidth, room.width), std::min(sheetHeight, room.height)};
        return self.attachDeleteConfirmation(self.frame(state, size), state);
    });
}

kit::View MuseLabSheet::frame(const ViewState& state, kit::Size size) const
{
    const bool stacked = size.width < sheetWidth || size.height < sheetHeight;
    const kit::View main =
        stacked ? rightColumn(state, true)
                : kit::HStack(kit::VAlign::top, 24,
                              {wideLeftColumn().frame(222, std::nullopt, kit::Alignment::topLeading()),
                               kit::Shape::rectangle().fill(DazirTheme::line()).frame(1, std::nullopt),
                               rightColumn(state, false)});
    return kit::VStack(kit::HAlign::leading, stacked ? 16 : 20, {header(state), main})
        .padding(sheetPadding)
        .frame(size.width, size.height)
        .foregroundColor(DazirTheme::paper())
        .tint(DazirTheme::sea())
        .preferredColorScheme(kit::ColorScheme::dark)
        .background(kit::Shape::rectangle().fill(DazirTheme::ink()))
        .accessibilityIdentifier("museLabSheet");
}

// The badge's text and colour are each decided from the same condition at the moment of drawing.
kit::View MuseLabSheet::header(const ViewState& state) const
{
    const bool live = realEEGArriving(*muse_);
    const kit::View badge =
        kit::Text(L10n::text(live ? "LIVE · 真实采集" : "尚无实时脑电"))
            .font(kit::Font::system(11, kit::FontWeight::regular, kit::FontDesign::monospaced))
            .foregroundColor(live ? DazirTheme::sea() : DazirTheme::sand())
            .accessibilityIdentifier("museLabBadge");
    const kit::View close = kit::Button(kit::SymbolImage("xmark"), state.dismiss)
                                .buttonStyle(kit::PlainButtonStyle())
                                .keyboardShortcut(kit::KeyboardShortcut::cancelAction())
                                .accessibilityLabel(L10n::text("关闭"))
                                .accessibilityIdentifier("closeMuseLab");
    const kit::View titles =
        kit::VStack(kit::HAlign::leading, 8,
                    {kit::Text(L10n::text("MUSE / 真实传感器与练习"))
                         .modifier(eyebrow)
                         .accessibilityAddTraits(kit::AccessibilityTrait::header), // names the sheet
                     kit::Text(L10n::text("先看见，再理解。")).font(DazirTheme::displayFont(27))});
    return kit::HStack(kit::VAlign::top, std::nullopt, {titles, kit::Spacer(), badge, close});
}

// Beside the pages the column keeps the device's line at its foot; taller than the sheet (a connected
// headband's readings and log), it scrolls instead of squeezing its notes into fewer lines.
kit::View MuseLabSheet::wideLeftColumn() const
{
    return kit::ViewThatFits(
        kit::Axis::vertical,
        {leftColumn(false),
         kit::ScrollView(leftColumn(true)).scrollIndicators(kit::ScrollIndicatorVisibility::hidden)});
}

kit::View MuseLabSheet::leftColumn(bool stacked) const
{
    std::vector<kit::View> items;
    if (model_->useMuse.get()) {
        // At its own height: the spacer below would otherwise take the room the card's log could use.
        if (connectionCard) {
            items.push_back(connectionCard().fixedSize(false, true));
        }
    } else {
        items.push_back(note(L10n::text("无设备也可以呼吸、静坐或计时。"), 12, DazirTheme::muted()));
        // The setting goes first, so the card replaces the offer at once whatever the scan then does.
        items.push_back(kit::Button(L10n::text("启用真实 Muse"), [model = model_, muse = muse_] {
                            model->useMuse = true;
                            muse->scan();
                        }).buttonStyle(DazirButtonStyle{true}));
    }
    items.push_back(rule());
    const HeadbandLiveModel& muse = *muse_;
    items.push_back(kit::VStack(
        kit::HAlign::leading, 8,
        {kit::Text(L10n::text(muse.recordingURL() ? "本机处理 / 原始记录开启" : "本机处理 / 原始记录关闭"))
             .font(kit::Font::system(11)),
         note(L10n::text("训练摘要可以导出、删除。专注相关趋势为本项目实验估计，不是 Muse 官方分数。"), 11,
              DazirTheme::muted(), 5)}));
    if (!stacked) {
        items.push_back(kit::Spacer());
    }
    // The model keeps what the headband reported, with Chinese placeholders ("未知") where it said nothing.
    items.push_back(kit::SelectableText(L10n::format("{0}\n{1} · 预设 {2}\n固件 {3}",
                                                     L10n::resolveStatus(muse.sdkVersion(), 0),
                                                     L10n::resolveStatus(muse.deviceModel(), 0),
                                                     muse.preset(), L10n::resolveStatus(muse.firmware(), 0)))
                        .font(kit::Font::system(9, kit::FontWeight::regular, kit::FontDesign::monospaced))
                        .lineSpacing(5)
                        .foregroundColor(DazirTheme::muted())
                        .fixedSize(false, true)
                        .accessibilityIdentifier("museDeviceLine"));
    return kit::VStack(kit::HAlign::leading, 20, std::move(items));
}

// The picker is rebuilt with the interface language, so its segment titles follow a switch at once.
kit::View MuseLabSheet::pagePicker(const ViewState& state, bool stacked) const
{
    const std::vector<std::string> pages{L10n::text("状态总览"), L10n::text("运动与光学"),
                                         L10n::text("训练"),     L10n::text("记录"),
                                         L10n::text("闭眼与光"), L10n::text("信号链路")};
    const auto picker = [&](kit::PickerStyle style) {
        return kit::PickerByIndex(L10n::text("实验室页面"), state.tab, pages, style)
            .accessibilityIdentifier("museLabPages");
    };
    // Six segments squeezed into a narrow sheet would break their titles inside words: there the pages
    // are offered in a pop-up menu instead.
    const kit::View chosen =
        stacked ? kit::ViewThatFits(kit::Axis::horizontal,
                                    {picker(kit::PickerStyle::segmented), picker(kit::PickerStyle::menu)})
                : picker(kit::PickerStyle::segmented);
    return chosen.id(L10n::resolvedLanguage());
}

kit::View MuseLabSheet::rightColumn(const ViewState& state, bool stacked) const
{
    kit::View scrolled =
        page(state).frame(kit::FrameBounds{.maxWidth = unbounded, .alignment = kit::Alignment::topLeading()});
    if (stacked) {
        scrolled = kit::VStack(kit::HAlign::leading, 20, {scrolled, rule(), leftColumn(true)});
    }
    const kit::View scroller = kit::ScrollView(scrolled.padding(kit::EdgeInsets{0, 0, 0, 5}))
                                   .scrollIndicators(kit::ScrollIndicatorVisibility::visible);
    return kit::VStack(kit::HAlign::leading, 16, {pagePicker(state, stacked), scroller});
}

kit::View MuseLabSheet::page(const ViewState& state) const
{
    switch (state.tab.get()) {
    case Page::overview:
        return eegContent(state);
    case Page::motion:
        return bodyContent();
    case Page::training:
        return trainingContent(state);
    case Page::records:
        return historyContent(state);
    case Page::eyes:
        return eyeContent();
    default:
        return signalChainContent();
    }
}

kit::View MuseLabSheet::signalChainContent() const
{
    return signalChain ? signalChain() : kit::View(kit::EmptyView());
}

} // namespace velmora

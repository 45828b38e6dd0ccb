/*
 * Builds the weather and play page as one scrolling column from bindings and plain flags handed in
 * by the owner. `body` puts the rows in order and decides which optional ones appear; the private
 * builders each make one row. Values the user changes go straight back through the bindings, while
 * `soundOn`, `instrumentReady` and `lightningPaused` are only read here and select what is shown.
 * One-off actions run through the owner's callbacks.
 */
#include "velmora/tools/AtmospherePage.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/tools/KeycapRows.hpp"
#include "velmora/tools/WeatherPresetGrid.hpp"
#include "velmora/ui/DazirGlyph.hpp"
#include "velmora/ui/DazirInfoButton.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <cstdio>

namespace velmora {

namespace {

using tessavin::WorldWeatherPreset;

// The content shape makes the whole 22 by 22 square take the click, not just the drawn strokes of
// an 11-point symbol.
kit::View smallSymbolButton(const char* symbol, kit::Color color, std::function<void()> action)
{
    return kit::Button(kit::SymbolImage(symbol)
                           .font(kit::Font::system(11))
                           .foregroundColor(color)
                           .frame(22, 22)
                           .contentShape(kit::Shape::rectangle()),
                       std::move(action))
        .buttonStyle(kit::PlainButtonStyle());
}

// The row draws its own text beside the switch, so the toggle gets an empty label and the words go
// to accessibility alone; without them the switch would have no name there.
kit::View hiddenLabelToggle(const std::string& label, kit::Binding<bool> isOn, kit::Color tint)
{
    return kit::Toggle(kit::EmptyView(), std::move(isOn)).tint(tint).fixedSize().accessibilityLabel(label);
}

} // namespace

// Rounds to a whole number, which loses nothing for values the slider sets, since it moves in
// steps of 1 from 1 to 12.
std::string AtmospherePage::paceText(double pace)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f×", pace);
    return text;
}

kit::View AtmospherePage::paceBlock() const
{
    // Read once, so both preset checks below see the same value; the storm and living buttons
    // therefore never appear together, and other presets get neither.
    const WorldWeatherPreset current = preset.get();
    std::vector<kit::View> row{
        kit::SymbolImage("clock").foregroundColor(kit::Color::rgb(0.6, 0.8, 0.97)),
        kit::Text(L10n::text("时间流速")).foregroundColor(DazirTheme::paper()),
        DazirInfoButton{L10n::text("云、光线与反射一起缓慢变化。预览不写入生活记录。")},
        kit::Spacer(),
    };
    if (current == WorldWeatherPreset::storm) {
        const std::string label = L10n::text("试看雷光");
        // While lightning is paused the button stays in its place but is disabled and faded, and
        // its help text changes from the action's name to the reason it cannot be used.
        row.push_back(smallSymbolButton("bolt.fill", kit::Color::rgb(0.97, 0.84, 0.5), previewLightning)
                          .disabled(lightningPaused)
                          .opacity(lightningPaused ? 0.45 : 1)
                          .help(lightningPaused ? L10n::text("低动态模式下暂停雷光。") : label)
                          .accessibilityLabel(label));
    }
    if (current == WorldWeatherPreset::living) {
        const std::string label = L10n::text("跳到下一段时光");
        row.push_back(smallSymbolButton("forward.end.fill", DazirTheme::sea(), nextMoment)
                          .help(label)
                          .accessibilityLabel(label));
    }
    row.push_back(kit::Text(paceText(pace.get())).monospacedDigit().foregroundColor(DazirTheme::sea()));
    // The fixed 24-point height holds the 22-point buttons, so the slider below does not shift
    // when a preset change adds or removes one.
    return kit::VStack(kit::HAlign::leading, 6,
                       {kit::HStack(kit::VAlign::center, 8, std::move(row))
                            .font(kit::Font::system(12))
                            .frame(std::nullopt, 24),
                        kit::Slider(pace, {.minimum = 1, .maximum = 12, .step = 1, .onEditingChanged = {}})
                            .tint(DazirTheme::sea())
                            .accessibilityLabel(L10n::text("天气时间流速"))});
}

kit::View AtmospherePage::wanderRow() const
{
    return kit::HStack(kit::VAlign::center, 8,
                       {kit::SymbolImage("globe.asia.australia.fill").foregroundColor(DazirTheme::sea()),
                        kit::Text(L10n::text("星球自行漫游")).foregroundColor(DazirTheme::paper()),
                        DazirInfoButton{
                            L10n::text("远景会时而停留、时而缓慢旋转。操作后让你停留片刻；近景保持稳定。")},
                        kit::Spacer(),
                        hiddenLabelToggle(L10n::text("星球自行漫游"), wander, DazirTheme::sea())})
        .font(kit::Font::system(12));
}

// The glyph is lit from the same binding the switch writes, so the two cannot disagree once the
// page is rebuilt.
kit::View AtmospherePage::instrumentRow() const
{
    return kit::HStack(
        kit::VAlign::center, 8,
        {DazirGlyph{.symbol = "pianokeys",
                    .hue = DazirHue::instrument,
                    .size = 26,
                    .lit = instrument.get(),
                    .animates = false},
         kit::Text(L10n::text("键盘演奏"))
             .font(kit::Font::system(13, kit::FontWeight::medium))
             .foregroundColor(DazirTheme::paper()),
         DazirInfoButton{
             L10n::text("关闭此面板，点一下海洋，再弹奏两排琴键。近处清亮，远处悠长。演奏时用方向键移"
                        "动；输入文字时不发声。")},
         kit::Spacer(),
         hiddenLabelToggle(L10n::text("键盘演奏"), instrument, kit::Color::rgb(0.45, 0.36, 0.8))});
}

kit::View AtmospherePage::volumeRow() const
{
    // The symbol follows the sound switch, not the volume.
    kit::View speaker =
        soundOn ? kit::SymbolImage("speaker.wave.2.fill").foregroundColor(kit::Color::rgb(0.52, 0.9, 0.82))
                : kit::SymbolImage("speaker.slash.fill").foregroundColor(DazirTheme::muted());
    // The slider's right end is 0.5, not 1, and it stays usable while sound is off, so a volume
    // can be set beforehand.
    return kit::HStack(
        kit::VAlign::center, 8,
        {speaker.frame(20, std::nullopt),
         kit::Slider(volume, {.minimum = 0, .maximum = 0.5, .step = std::nullopt, .onEditingChanged = {}})
             .tint(kit::Color::rgb(0.18, 0.6, 0.63))
             .accessibilityLabel(L10n::text("世界音量"))});
}

kit::View AtmospherePage::body() const
{
    std::vector<kit::View> items{WeatherPresetGrid{preset, motion}, paceBlock(), wanderRow()};
    // The owner's optional view goes between the wander row and the dividing line; when there is
    // none, nothing takes its place.
    if (developer) {
        items.push_back(*developer);
    }
    items.push_back(kit::Shape::rectangle().fill(DazirTheme::line()).frame(std::nullopt, 1));
    items.push_back(instrumentRow());
    // The keycaps get the current value rather than the binding, as they only display it.
    items.push_back(KeycapRows{instrument.get()});
    // With the instrument on, sound off gives the button that enables it; sound on but not ready
    // gives the waiting text further down; sound on and ready gives neither. The two conditions
    // exclude each other through `soundOn`.
    if (instrument.get() && !soundOn) {
        items.push_back(kit::Button(L10n::text("开启声音"), enableSound)
                            .buttonStyle(kit::BorderedProminentButtonStyle())
                            .font(kit::Font::system(11))
                            .tint(DazirTheme::sea()));
    }
    if (instrument.get() && soundOn && !instrumentReady) {
        items.push_back(kit::Text(L10n::text("正在准备琴音…"))
                            .font(kit::Font::system(11))
                            .foregroundColor(DazirTheme::muted()));
    }
    items.push_back(volumeRow());
    return kit::ScrollView(
               kit::VStack(kit::HAlign::leading, 14, std::move(items))
                   .padding(kit::EdgeInsets{14, 16, 14, 16})
                   .frame(kit::FrameBounds{.maxWidth = 1e9, .alignment = kit::Alignment::leading()}))
        .scrollIndicators(kit::ScrollIndicatorVisibility::hidden);
}

} // namespace velmora

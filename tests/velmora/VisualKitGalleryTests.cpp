// Renders every element of the visual kit in each of its states to PNG files in
// "gallery" under the build folder, for a person to look at. Each image is also
// checked for being drawn at all.
#include "KitHarness.hpp"

#include "helpers/ImageRegions.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Symbols.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/ui/DazirButtonStyle.hpp"
#include "velmora/ui/DazirGlyph.hpp"
#include "velmora/ui/DazirGlyphImage.hpp"
#include "velmora/ui/DazirGlyphTile.hpp"
#include "velmora/ui/DazirGlyphWideTile.hpp"
#include "velmora/ui/DazirInfoButton.hpp"
#include "velmora/ui/DazirPanel.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"
#include "velmora/ui/DazirSheetHeader.hpp"
#include "velmora/ui/DazirTextField.hpp"
#include "velmora/ui/GlyphPageBadge.hpp"
#include "velmora/ui/GlyphSwitch.hpp"
#include "velmora/ui/QuietIconButton.hpp"
#include "velmora/ui/StatusQuickTileRow.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include "TestPaths.hpp"

using namespace kit;
using namespace velmora;
using kit_harness::Stage;

namespace {

// What is done to the element before its picture is taken. press puts the pointer down and leaves
// it there, so the pressed look is caught; tapFirstButton goes through the host's own press call
// and is used where the result of the tap is wanted.
enum class Act { none, hover, press, tapFirstButton };

// Gives the tests one way to take a picture: shoot stages a view, applies an act, writes the PNG
// under a name and returns the image. The name is the file name, so two shots with the same name
// in one run would leave only the later file.
class Gallery : public ::testing::Test {
  protected:
    std::filesystem::path folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "gallery";
    // An existing folder is no error, so this can run before each test and pictures of earlier
    // runs are overwritten by name.
    void SetUp() override { std::filesystem::create_directories(folder); }

    // Returns the picture, for comparing an element's states.
    std::shared_ptr<Image> shoot(const std::string& name, std::function<View()> view, Size size,
                                 Act act = Act::none, bool reduce = false)
    {
        // The view is tagged from outside, so hover can find any element without the element
        // knowing about the test. The function is copied into the stage's closure, and the view is
        // built from it there, not by the caller.
        Stage s([view] { return view().accessibilityIdentifier("subject"); }, size, reduce);
        s.clock += 5;
        // Both lookups come before the act and either may find nothing.
        const auto subject = s.host->find(ViewQuery::byIdentifier("subject"));
        const auto button = s.host->find(ViewQuery::byRole(Role::button));
        switch (act) {
        case Act::none:
            break;
        // Aims at the whole subject, while the two acts below aim at the first button inside it.
        case Act::hover:
            if (subject)
                s.host->hover(*subject);
            break;
        case Act::press:
            // With no button the picture is simply the one at rest. The check for being drawn
            // would not notice; a comparison of two states does.
            if (button)
                s.host->pointerPressed(button->frame.center());
            s.host->update();
            break;
        case Act::tapFirstButton:
            if (button)
                s.host->press(*button);
            break;
        }
        // The clock moves on again after the act, so the picture shows the element some time after
        // the input and not at its first instant.
        s.clock += 5;
        auto img = s.render(2);
        const auto path = folder / (name + ".png");
        EXPECT_TRUE(Graphics::writePNG(*img, path.string())) << path;
        // Counts pixels that differ from the ink colour by more than a small tolerance, looking at
        // every second pixel in both directions, a quarter of the image. At least five must
        // differ, so an element painted in ink alone would fail.
        int drawn = 0;
        for (int y = 0; y < img->pixelHeight(); y += 2)
            for (int x = 0; x < img->pixelWidth(); x += 2)
                drawn += !kit_harness::near(img->pixel(x, y), DazirTheme::ink(), 0.01);
        EXPECT_GT(drawn, 4) << name << " drew nothing";
        // Returned even when a check above failed, since EXPECT does not stop the test.
        return img;
    }
};

// The names become parts of file names such as glyph-sea, so each must be unique. The hue strip
// and the strip of menu images have fixed widths that fit these 19 entries; a longer list needs
// wider canvases there.
const std::vector<std::pair<std::string, DazirHue>> hues = {{"sea", DazirHue::sea},
                                                            {"dusk", DazirHue::dusk},
                                                            {"settings", DazirHue::settings},
                                                            {"collection", DazirHue::collection},
                                                            {"footprints", DazirHue::footprints},
                                                            {"review", DazirHue::review},
                                                            {"lab", DazirHue::lab},
                                                            {"sound", DazirHue::sound},
                                                            {"camera", DazirHue::camera},
                                                            {"gift", DazirHue::gift},
                                                            {"sky", DazirHue::sky},
                                                            {"instrument", DazirHue::instrument},
                                                            {"weather", DazirHue::weather},
                                                            {"sand", DazirHue::sand},
                                                            {"life", DazirHue::life},
                                                            {"snow", DazirHue::snow},
                                                            {"storm", DazirHue::storm},
                                                            {"mist", DazirHue::mist},
                                                            {"clear", DazirHue::clear}};

// isOn has three states: no value for a tile that is not a switch, false for off and true for on.
// The other fields are fixed, so tiles built here differ only in switch state and in opening a
// page.
GlyphTileItem tileItem(std::optional<bool> isOn, bool opensPage)
{
    return GlyphTileItem{"sound",         "海的声音", "speaker.wave.2.fill",
                         DazirHue::sound, isOn,       GlyphMotion::variableColor,
                         opensPage,       "",         nullptr};
}

} // namespace

TEST_F(Gallery, ThemeAndHues)
{
    // The ink swatch equals the colour that the drawn check ignores, so that check passes on the
    // strength of the other swatches.
    shoot("theme-palette",
          [] {
              std::vector<View> swatches;
              for (Color c : {DazirTheme::ink(), DazirTheme::panel(), DazirTheme::paper(),
                              DazirTheme::muted(), DazirTheme::sea(), DazirTheme::sand(), DazirTheme::line(),
                              DazirTheme::scrim(), DazirTheme::secondaryOnScrim()})
                  swatches.push_back(Shape::roundedRectangle(6).fill(c).frame(40, 40));
              return HStack(swatches, 6).padding(12);
          },
          {420, 70});
    // 19 swatches of 30, 18 gaps of 4 and twice 10 of padding come to 662 of the 680 available.
    // One more hue adds 34 and no longer fits.
    shoot("theme-hues",
          [] {
              std::vector<View> glyphs;
              for (const auto& [name, hue] : hues)
                  glyphs.push_back(
                      Shape::roundedRectangle(8, CornerStyle::continuous).fill(hue.gradient()).frame(30, 30));
              return HStack(glyphs, 4).padding(10);
          },
          {680, 60});
}

TEST_F(Gallery, Buttons)
{
    // A pressed and a disabled button each look unlike the button at rest.
    for (bool prominent : {true, false}) {
        // Holds the three looks of one style, keyed by state, until they can be compared; a new
        // map for each style keeps prominent and quiet from mixing.
        std::map<std::string, std::shared_ptr<Image>> looks;
        for (auto [state, act, isDisabled] :
             {std::tuple{"normal", Act::none, false}, std::tuple{"pressed", Act::press, false},
              std::tuple{"disabled", Act::none, true}}) {
            const bool disabled = isDisabled; // a structured binding cannot be captured by clang 14
            looks[state] = shoot(
                std::string("button-") + (prominent ? "prominent-" : "quiet-") + state,
                [prominent, disabled] {
                    return Button(Text("开始这一轮"), [] {})
                        .buttonStyle(DazirButtonStyle{prominent})
                        .disabled(disabled);
                },
                {200, 80}, act);
        }
        // Each state is compared with the button at rest in the same style and size, so the
        // changed pixels come from the state alone. A press that found no button would give two
        // equal pictures and fail here.
        EXPECT_GT(picture_test::changedPixels(*looks["normal"], *looks["pressed"]), 40) << prominent;
        EXPECT_GT(picture_test::changedPixels(*looks["normal"], *looks["disabled"]), 40) << prominent;
    }
    for (bool active : {false, true})
        shoot(std::string("quiet-icon-button-") + (active ? "active" : "inactive"),
              [active] {
                  return View(QuietIconButton{"pause.fill", "暂停", active, [] {}});
              },
              {60, 60});
    // One builder serves three shots, so the pictures differ by the act or by the disabled flag
    // and not by symbol, title or size.
    const auto icon = [] { return View(QuietIconButton{"xmark", "关闭", false, [] {}}); };
    const auto atRest = shoot("quiet-icon-button-close", icon, {60, 60});
    const auto pressed = shoot("quiet-icon-button-pressed", icon, {60, 60}, Act::press);
    const auto disabled =
        shoot("quiet-icon-button-disabled", [icon] { return icon().disabled(true); }, {60, 60});
    // The threshold is half that of the text buttons, for a picture of 60 by 60 instead of 200 by
    // 80.
    EXPECT_GT(picture_test::changedPixels(*atRest, *pressed), 20) << "an icon button shows its press";
    EXPECT_GT(picture_test::changedPixels(*atRest, *disabled), 20) << "a disabled icon button looks disabled";
}

TEST_F(Gallery, TitlesFieldsAndPanel)
{
    shoot("section-title",
          [] {
              return View(DazirSectionTitle{"今天的足迹", "3 项"}).frame(300, std::nullopt).padding(16);
          },
          {340, 60});
    // An empty detail must still give a usable title row in the same space as the one above.
    shoot("section-title-no-detail",
          [] {
              return View(DazirSectionTitle{"今天的足迹", ""}).frame(300, std::nullopt).padding(16);
          },
          {340, 60});
    shoot("sheet-header-zh",
          [] {
              return View(DazirSheetHeader{"开始一轮专注", "写下这一轮为了什么。", [] {}})
                  .frame(420, std::nullopt)
                  .padding(20);
          },
          {460, 140});
    {
        // Has to stay alive across the whole shoot call, because the view is built and drawn
        // inside it. The inner block ends it before the Chinese text fields below.
        kit_harness::Language english("en_US.UTF-8");
        shoot("sheet-header-en",
              [] {
                  return View(DazirSheetHeader{"Start a focus round", "Write what this round is for.", [] {}})
                      .frame(420, std::nullopt)
                      .padding(20);
              },
              {460, 140});
    }
    // The fields bind to shared strings. The closures copy the pointer and not the text, so the
    // string lives as long as a view that uses it, and both kinds of field show the same content.
    auto empty = std::make_shared<std::string>();
    auto filled = std::make_shared<std::string>(
        "把第一章的提纲写完，再读一遍昨天的笔记，挑出三个要改的地方。然后把改好的段落发给编辑。");
    for (bool multiline : {false, true}) {
        const std::string kind = multiline ? "multiline" : "single";
        shoot("text-field-" + kind + "-empty",
              [=] {
                  return View(DazirTextField{"意图", "这一轮为了什么？", Binding<std::string>::box(empty),
                                             multiline})
                      .frame(320, std::nullopt)
                      .padding(16);
              },
              {352, 160});
        // The text is long enough to need several lines at a width of 320, which is where the
        // single-line and multiline fields part; the canvas is 40 taller than for the empty field.
        shoot("text-field-" + kind + "-filled",
              [=] {
                  return View(DazirTextField{"意图", "这一轮为了什么？", Binding<std::string>::box(filled),
                                             multiline})
                      .frame(320, std::nullopt)
                      .padding(16);
              },
              {352, 200});
    }
    // Puts a title row, a large text and a prominent button into one panel, to show how the
    // surface carries its content.
    shoot("panel-surface",
          [] {
              return dazirPanel(VStack(HAlign::leading, 12,
                                       {View(DazirSectionTitle{"此刻，只做这一件", "25:00"}),
                                        Text("写完第一章的提纲")
                                            .font(Font::system(25, FontWeight::light))
                                            .foregroundColor(DazirTheme::paper()),
                                        Button(Text("完成"), [] {}).buttonStyle(DazirButtonStyle{true})})
                                    .frame(300, std::nullopt));
          },
          {440, 260});
    // With no content, the panel's own surface has to supply the pixels that the drawn check
    // counts.
    shoot("panel-surface-empty", [] { return dazirPanel(EmptyView()); }, {120, 120});
}

TEST_F(Gallery, Glyphs)
{
    for (const auto& [name, hue] : hues) {
        // A plain copy for the closure, for the reason given at the buttons.
        const DazirHue h = hue;
        shoot("glyph-" + name,
              [h] {
                  // Five glyphs of 44, four gaps of 18 and twice 16 of padding make 324 by 76,
                  // just inside the canvas. The first two differ in one flag alone, as a pair to
                  // compare by eye.
                  return HStack({View(DazirGlyph{"sparkles", h, 44, true}),
                                 View(DazirGlyph{"sparkles", h, 44, false}),
                                 View(DazirGlyph{"sun.max", h, 44, true, true}),
                                 View(DazirGlyph{"sun.max", h, 44, false, false}),
                                 View(DazirGlyph{"gearshape.fill", h, 44, true, std::nullopt,
                                                 GlyphMotion::rotate, 0, false, true, true})},
                                18)
                      .padding(16);
              },
              {330, 80});
    }
    for (bool on : {true, false})
        shoot(std::string("glyph-switch-") + (on ? "on" : "off"),
              [on] {
                  return View(GlyphSwitch{on, DazirHue::sea}).scaleEffect(3).frame(80, 40);
              },
              {80, 40});
    shoot("glyph-page-badge",
          [] { return View(GlyphPageBadge{DazirHue::gift}).scaleEffect(3).frame(60, 60); }, {60, 60});
    // Takes its symbols from the registered names, so a new symbol appears without a change here.
    // The height follows the count: 20 names need (20 + 7) / 8 = 3 rows, and 32 + 48 * 3 = 176.
    // Each row counts 36 for the glyph and 12 for the gap. Eight glyphs across take 404 of the 460
    // width.
    shoot("glyph-symbols",
          [] {
              std::vector<View> row;
              for (const auto& name : Symbols::names())
                  row.push_back(View(DazirGlyph{name, DazirHue::sky, 36, true}));
              std::vector<std::vector<View>> grid;
              // The end is capped at the row's size, so the last line may be shorter: 20 names
              // split into 8, 8 and 4.
              for (std::size_t i = 0; i < row.size(); i += 8)
                  grid.emplace_back(row.begin() + long(i), row.begin() + long(std::min(row.size(), i + 8)));
              std::vector<View> lines;
              for (auto& g : grid)
                  lines.push_back(HStack(g, 12));
              return VStack(HAlign::leading, 12, lines).padding(16);
          },
          {460, 32 + 48 * double((Symbols::names().size() + 7) / 8)});
}

TEST_F(Gallery, Tiles)
{
    // "none" and "page" both have no switch value; they differ in whether the tile opens a page.
    for (auto [name, isOn, page] : {std::tuple{"none", std::optional<bool>{}, false},
                                    std::tuple{"off", std::optional<bool>{false}, false},
                                    std::tuple{"on", std::optional<bool>{true}, false},
                                    std::tuple{"page", std::optional<bool>{}, true}}) {
        // Built once and copied into both closures, so the small and the wide tile show the same
        // state.
        const auto item = tileItem(isOn, page);
        shoot(std::string("glyph-tile-") + name,
              [item] {
                  return View(DazirGlyphTile{item, 0, true, 76, 44}).padding(10);
              },
              {100, 110});
        shoot(std::string("glyph-wide-tile-") + name,
              [item] {
                  return View(DazirGlyphWideTile{item, "风声、雨声和远处的雷", 0, true})
                      .frame(300, std::nullopt)
                      .padding(10);
              },
              {320, 80});
    }
    const auto item = tileItem(true, false);
    // The hovered and pressed tiles use the switched-on item, so "glyph-tile-on" is the picture at
    // rest to hold them against.
    shoot(
        "glyph-tile-hover",
        [item] {
            return View(DazirGlyphTile{item, 0, true, 76, 44}).padding(10);
        },
        {100, 110}, Act::hover);
    // Depends on the tile exposing a button role; the pointer goes down at that button's centre.
    shoot(
        "glyph-tile-pressed",
        [item] {
            return View(DazirGlyphTile{item, 0, true, 76, 44}).padding(10);
        },
        {100, 110}, Act::press);
    // Has the item, subtitle and size of "glyph-wide-tile-on", so the two pictures differ by the
    // hover alone.
    shoot(
        "glyph-wide-tile-hover",
        [item] {
            return View(DazirGlyphWideTile{item, "风声、雨声和远处的雷", 0, true})
                .frame(300, std::nullopt)
                .padding(10);
        },
        {320, 80}, Act::hover);
}

TEST_F(Gallery, InformationMenuImagesAndQuickTiles)
{
    shoot("info-button-closed",
          [] { return View(DazirInfoButton{"专注保护会在工作时隐藏你选中的应用和网站。"}); }, {40, 40});
    // The padding leaves 30 by 30 of the 330 by 180 canvas for the button itself; the rest is room
    // for what the tap opens. The closed picture needs no such space.
    shoot(
        "info-button-open",
        [] {
            return View(DazirInfoButton{"专注保护会在工作时隐藏你选中的应用和网站。休息时它们会回来。"})
                .padding(EdgeInsets{140, 150, 10, 150});
        },
        {330, 180}, Act::tapFirstButton);
    {
        // The images are made before the shot and captured ready-made, so the view only places
        // them. Shared pointers keep them alive in the copied row.
        std::vector<std::shared_ptr<const Image>> images;
        for (const auto& [name, hue] : hues)
            images.push_back(DazirGlyphImage::menu("sparkles", hue, 16));
        std::vector<View> row;
        for (const auto& img : images)
            row.push_back(ImageView(img));
        // 19 images of 16, 18 gaps of 6 and twice 8 of padding make 428 of the 440 width; another
        // hue would need 22 more.
        shoot("menu-images-16", [row] { return HStack(row, 6).padding(8); }, {440, 32});
        // At 64 with 8 of padding on each side, the image fills the 80 by 80 canvas exactly.
        auto big = DazirGlyphImage::menu("speaker.wave.2.fill", DazirHue::sound, 64);
        shoot("menu-image-64", [big] { return ImageView(big).padding(8); }, {80, 80});
    }
    // Gives the first n quick tiles. n must lie between 0 and 5, because it is added to the begin
    // iterator without a check.
    auto tiles = [](int n) {
        const std::vector<StatusQuickTile> all = {{"pause", "暂停", "pause.fill", DazirHue::sea},
                                                  {"rest", "休息", "moon.fill", DazirHue::dusk},
                                                  {"sound", "声音", "speaker.wave.2.fill", DazirHue::sound},
                                                  {"camera", "视角", "camera", DazirHue::camera},
                                                  {"gift", "礼物", "gift", DazirHue::gift}};
        return std::vector<StatusQuickTile>(all.begin(), all.begin() + n);
    };
    shoot("quick-tiles-4",
          [=] {
              return View(StatusQuickTileRow{tiles(4), true, true, nullptr});
          },
          {344, 92});
    // Kept as the reference for the disabled row below, which has the same five tiles and the same
    // size and differs in one flag.
    const auto enabledTiles = shoot("quick-tiles-5-zh",
                                    [=] {
                                        return View(StatusQuickTileRow{tiles(5), true, true, nullptr});
                                    },
                                    {344, 92});
    const auto disabledTiles = shoot("quick-tiles-disabled",
                                     [=] {
                                         return View(StatusQuickTileRow{tiles(5), false, true, nullptr});
                                     },
                                     {344, 92});
    EXPECT_GT(picture_test::changedPixels(*enabledTiles, *disabledTiles), 40)
        << "disabled tiles look disabled";
    // The hover goes to the row as a whole, since the identifier sits on the row and not on a
    // single tile.
    shoot(
        "quick-tiles-hover",
        [=] {
            return View(StatusQuickTileRow{tiles(4), true, true, nullptr});
        },
        {344, 92}, Act::hover);
    {
        kit_harness::Language english("en_US.UTF-8");
        // A copy of the five tiles with only the titles replaced; identifiers, symbols and hues
        // stay the same. The loop's 5 has to match both the tiles asked for and the length of the
        // title list.
        auto english5 = tiles(5);
        const char* titles[] = {"Pause", "Take a rest", "Sounds of the sea", "Camera", "Gift card"};
        for (int i = 0; i < 5; ++i)
            english5[std::size_t(i)].title = titles[i];
        // Uses the same canvas as the Chinese row, so the longer English titles have to fit the
        // same space.
        shoot("quick-tiles-5-en",
              [=] {
                  return View(StatusQuickTileRow{english5, true, true, nullptr});
              },
              {344, 92});
    }
}

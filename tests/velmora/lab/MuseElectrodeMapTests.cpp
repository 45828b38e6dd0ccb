// The electrode map as drawn: each marker's colour at its core, the word it is read with, and the
// central reference that has no state.
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/TextEngine.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/lab/MuseElectrodeMap.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <gtest/gtest.h>

namespace {

using tessavin::PhysiologyContact;
using velmora::DazirTheme;
using velmora::MuseElectrodeMap;

// The map framed as the lab's EEG page frames it.
kit_harness::Stage mapStage(std::vector<PhysiologyContact> contacts)
{
    // The stage has the same size as the frame and the map is aligned to its top left corner, so
    // places in the map's own coordinates serve as probe points without an offset. The builder
    // captures its list by copy, because the stage is returned and this function's parameter is
    // gone by then.
    return kit_harness::Stage(
        [contacts] {
            return kit::View(MuseElectrodeMap{contacts}).frame(220, 186, kit::Alignment::topLeading());
        },
        {220, 186});
}

// Asks the text engine for the height instead of fixing a number, so the positions worked out from
// it follow the font that is really in use.
double textHeight(const std::string& text, const kit::Font& font)
{
    kit::TextStyle style;
    style.font = font;
    return kit::Graphics::textEngine()->layout(text, style, std::nullopt, std::nullopt)->size.height;
}

// The middle of a marker's core: its column (disc, 4 points, name) is centred on the marker's place.
kit::Point coreCentre(kit::Point place, const std::string& name)
{
    // The disc takes 25, the gap 4 and the name the rest. With a name 11 high the column is 40, so
    // its top lies 20 above the place and the disc's middle 12.5 below that top: 7.5 above the
    // place.
    const double column =
        25 + 4 +
        textHeight(name, kit::Font::system(9, kit::FontWeight::regular, kit::FontDesign::monospaced));
    return {place.x, place.y - column / 2 + 12.5};
}

struct Marker {
    const char* name;
    kit::Point place;
};
// The order matters: entry i here is checked against colour i of a case, which in turn follows
// from contact i of the list. Reordering one without the others breaks the colour test.
const Marker markers[] = {{"TP9", {37, 128}}, {"AF7", {59, 52}}, {"AF8", {161, 52}}, {"TP10", {183, 128}}};

// Each case probes two points per marker, one in the core and one in the ring. The lists with no
// entry and with two entries show that a marker without a contact of its own gets the same muted
// colour as an unknown one.
TEST(MuseElectrodeMap, EachMarkerIsColouredByItsOwnContactAndAShortListLeavesTheRestUnknown)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    // Poor is spelled out as numbers here, while the other three states take their colours from
    // the theme.
    const kit::Color poor = kit::Color::rgb(0.9, 0.48, 0.35);
    struct Case {
        const char* name;
        std::vector<PhysiologyContact> contacts;
        std::array<kit::Color, 4> colours; // TP9, AF7, AF8, TP10
    } cases[] = {
        {"empty", {}, {DazirTheme::muted(), DazirTheme::muted(), DazirTheme::muted(), DazirTheme::muted()}},
        {"one of each",
         {PhysiologyContact::good, PhysiologyContact::fair, PhysiologyContact::poor,
          PhysiologyContact::unknown},
         {DazirTheme::sea(), DazirTheme::sand(), poor, DazirTheme::muted()}},
        {"two given",
         {PhysiologyContact::poor, PhysiologyContact::good},
         {poor, DazirTheme::sea(), DazirTheme::muted(), DazirTheme::muted()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = mapStage(c.contacts);
        const auto image = stage.render(3);
        for (std::size_t i = 0; i < 4; ++i) {
            // Probe points stay in layout points; they are not multiplied by the 3 given to
            // render.
            const kit::Point core = coreCentre(markers[i].place, markers[i].name);
            const kit::Color seen = image->pixelAt(core.x, core.y);
            EXPECT_TRUE(kit_harness::near(seen, c.colours[i], 0.03))
                << markers[i].name << " shows " << kit_harness::describe(seen);
            // The pale ring around the core: the same colour at 0.12 over the ground.
            const kit::Color ring = image->pixelAt(core.x + 9, core.y);
            // Nine points out is still inside the 25-point disc, whose radius is 12.5, but beyond
            // the solid core. The image holds the blended result, so the expected colour has to be
            // blended over the ink ground too.
            EXPECT_TRUE(kit_harness::near(
                ring, kit_harness::over(c.colours[i].opacity(0.12), DazirTheme::ink()), 0.03))
                << markers[i].name << " ring " << kit_harness::describe(ring);
        }
    }
}

TEST(MuseElectrodeMap, EachMarkerIsReadAsItsNameAndContactWordInTheInterfaceLanguage)
{
    struct Case {
        PhysiologyContact contact;
        const char* chinese;
        const char* english;
    } cases[] = {{PhysiologyContact::good, "接触良好", "Good contact"},
                 {PhysiologyContact::fair, "接触一般", "Fair contact"},
                 {PhysiologyContact::poor, "接触差", "Poor contact"},
                 {PhysiologyContact::unknown, "接触未知", "Contact unknown"}};
    for (const bool english : {false, true}) {
        kit_harness::Language language(english ? "en_US.UTF-8" : "zh_CN.UTF-8", velmora::L10n::catalog());
        for (const Case& c : cases) {
            // The contact under test stands at index 1 behind an unknown one, so reading the wrong
            // entry gives the wrong word for the three known states. With two entries in the list,
            // index 7 is past its end.
            const MuseElectrodeMap map{{PhysiologyContact::unknown, c.contact}};
            kit_harness::Stage stage(
                [map] {
                    return kit::VStack({map.electrode(1, "AF7"), map.electrode(7, "X")});
                },
                {80, 120});
            const std::string word = english ? c.english : c.chinese;
            // The two parts are joined by the comma of the interface's language.
            const std::string comma = english ? ", " : "，";
            EXPECT_TRUE(stage.host->find(kit::ViewQuery::byText("AF7" + comma + word))) << word;
            EXPECT_TRUE(stage.host->find(
                kit::ViewQuery::byText("X" + comma + (english ? "Contact unknown" : "接触未知"))))
                << "an index past the list is unknown";
        }
    }
}

TEST(MuseElectrodeMap, TheCentralReferenceIsAlwaysAGreyDashedRingAndTheMapIsOneElement)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    auto stage = mapStage(
        {PhysiologyContact::good, PhysiologyContact::good, PhysiologyContact::good, PhysiologyContact::good});
    const auto image = stage.render(4);
    // The ring sits above its caption, 3 points apart, the column centred at (110, 42).
    const double column = 10 + 3 + textHeight("中央参考", kit::Font::system(8));
    // With a caption 10 high the column is 23, its top is at 30.5 and the ring's middle, 5 further
    // down, at 35.5.
    const kit::Point centre{110, 42 - column / 2 + 5};
    int drawn = 0, gaps = 0;
    // Steps of 4 degrees give 90 samples on radius 5, half the ring's 10 points. A sample close to
    // the ink ground is a gap and any other counts as drawn, so a solid ring fails one count and a
    // missing ring the other.
    for (int a = 0; a < 360; a += 4) {
        const double rad = a * 3.14159265358979 / 180;
        const kit::Color c = image->pixelAt(centre.x + 5 * std::cos(rad), centre.y + 5 * std::sin(rad));
        (kit_harness::near(c, DazirTheme::ink(), 0.08) ? gaps : drawn)++;
    }
    EXPECT_GT(drawn, 10) << "the ring is drawn";
    EXPECT_GT(gaps, 10) << "with gaps: it is dashed";
    EXPECT_TRUE(kit_harness::near(image->pixelAt(centre.x, centre.y), DazirTheme::ink(), 0.02)) << "hollow";

    const auto whole = stage.get(kit::ViewQuery::byText(
        "头顶方向电极位置示意。AF7左前额，AF8右前额，TP9左耳后，TP10右耳后；中央参考不提供独立状态。"));
    EXPECT_NEAR(whole.frame.width, 220, 0.5);
    // The words 头顶示意 do not occur in the sentence searched for above, so they can only be found if
    // the element's text also takes in what is drawn inside the map.
    for (const char* text : {"前额", "头顶示意", "左", "右", "AF7", "TP10"}) {
        EXPECT_NE(whole.text.find(text), std::string::npos) << text;
    }
}

} // namespace

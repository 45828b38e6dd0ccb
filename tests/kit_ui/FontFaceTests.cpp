#include "kit/ui/Graphics.hpp"
#include "kit/ui/TextEngine.hpp"
#include "kit/ui/qt/QtTextEngine.hpp"

#include <gtest/gtest.h>

using namespace kit;

namespace {

struct FaceCase {
    FontWeight weight;
    FontDesign design;
    const char* face;
};

// Every weight finds a face of its own in the installed CJK families, so light
// and medium text is drawn light and medium, not as a fallback's regular.
TEST(FontFaces, EachWeightDrawsWithItsOwnCjkFace)
{
    const FaceCase cases[] = {
        {FontWeight::ultraLight, FontDesign::standard, "Noto Sans CJK SC Thin"},
        {FontWeight::light, FontDesign::standard, "Noto Sans CJK SC Light"},
        {FontWeight::regular, FontDesign::standard, "Noto Sans CJK SC Regular"},
        {FontWeight::medium, FontDesign::standard, "Noto Sans CJK SC Medium"},
        {FontWeight::semibold, FontDesign::standard, "Noto Sans CJK SC Bold"},
        {FontWeight::bold, FontDesign::standard, "Noto Sans CJK SC Bold"},
        {FontWeight::black, FontDesign::standard, "Noto Sans CJK SC Black"},
        {FontWeight::light, FontDesign::serif, "Noto Serif CJK SC Light"},
        {FontWeight::medium, FontDesign::serif, "Noto Serif CJK SC Medium"},
        {FontWeight::semibold, FontDesign::serif, "Noto Serif CJK SC SemiBold"},
        {FontWeight::thin, FontDesign::serif, "Noto Serif CJK SC ExtraLight"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qt::resolvedFace(Font::system(15, c.weight, c.design)), c.face);
}

// Latin text takes the Latin faces, weight for weight; CJK stays behind them for what they lack.
TEST(FontFaces, LatinTextDrawsWithTheLatinFaceOfEachWeight)
{
    const FaceCase cases[] = {
        {FontWeight::light, FontDesign::standard, "Noto Sans Light"},
        {FontWeight::regular, FontDesign::standard, "Noto Sans Regular"},
        {FontWeight::semibold, FontDesign::standard, "Noto Sans SemiBold"},
        {FontWeight::bold, FontDesign::standard, "Noto Sans Bold"},
        {FontWeight::regular, FontDesign::serif, "Noto Serif Regular"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qt::resolvedFace(Font::system(15, c.weight, c.design), qt::Script::latin), c.face);
}

// An apostrophe or a quote in English is as narrow as the letters around it ("TODAY’S", not
// "TODAY’ S"); in Chinese text the same marks keep their full width beside the ideographs.
TEST(FontFaces, PunctuationTakesTheWidthOfTheTextItStandsIn)
{
    qt::ensureGuiApplication();
    const auto engine = Graphics::textEngine();
    TextStyle style;
    style.font = Font::system(20);
    const auto width = [&](const std::string& text) {
        return engine->layout(text, style, {}, {})->size.width;
    };
    struct Case {
        const char* with;
        const char* without;
        double most; // ems the marks may add
        double least;
    };
    const Case cases[] = {
        {"TODAY’S FACTS", "TODAYS FACTS", 0.45, 0},
        {"doesn’t", "doesnt", 0.45, 0},
        {"“Back” soon", "Back soon", 0.9, 0},
        {"“等待返回”", "等待返回", 2.2, 1.6},
    };
    for (const Case& c : cases) {
        const double added = (width(c.with) - width(c.without)) / 20;
        EXPECT_LE(added, c.most) << c.with;
        EXPECT_GE(added, c.least) << c.with;
    }
}

} // namespace

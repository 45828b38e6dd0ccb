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

} // namespace

#include "kit/desktop/services/SoundTheme.hpp"

#include <gtest/gtest.h>

namespace {

// Whatever the machine offers (a sound theme and a device, or neither), playing never fails or blocks;
// names without a theme sound are silence.
TEST(SoundTheme, PlayingIsSafeWithOrWithoutTheDesktopsTheme)
{
    auto theme = kit::SoundTheme::desktop();
    theme->play("Glass");
    theme->play("Glass");
    theme->play("NoSuchSound");
    kit::SoundTheme silence;
    silence.play("Glass");
    SUCCEED();
}

} // namespace

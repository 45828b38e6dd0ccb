// The acceptance harness's two flags on the main window's chrome: revealing the hover-only chrome, and
// pinning the camera only in a development instance asked to with the scenes present.
#include "velmora/shell/DashboardHarness.hpp"
#include "velmora/acceptance/EEGAcceptance.hpp"
#include "velmora/acceptance/ShellAcceptance.hpp"

#include <gtest/gtest.h>

namespace {

using shell_test::DashboardHarness;

struct RevealedChrome {
    RevealedChrome() { velmora::ShellAcceptance::setRevealsHoverChrome(true); }
    ~RevealedChrome() { velmora::ShellAcceptance::setRevealsHoverChrome(false); }
};

TEST(ShellAcceptanceFlags, RevealedHoverChromeKeepsTheHeaderUpWithoutAPointer)
{
    DashboardHarness h;
    EXPECT_FALSE(h.find("shellHeader")) << "no pointer, no header";
    {
        RevealedChrome revealed;
        h.window().host().invalidate();
        EXPECT_TRUE(h.dashboard().chrome().topBar);
        EXPECT_TRUE(h.find("shellHeader"));
        h.advance(3.0); // the idle poll does not take it away
        EXPECT_TRUE(h.find("shellHeader"));
    }
    h.window().host().invalidate();
    EXPECT_FALSE(h.find("shellHeader")) << "a later scene without the flag hides it again";
}

TEST(ShellAcceptanceFlags, TheCameraIsPinnedOnlyInADevelopmentRunAskingForIt)
{
    using Variables = kit::Environment::Variables;
    struct Row {
        bool formal;
        Variables variables;
        bool pinned;
    };
    const std::vector<Row> rows{
        {false, {{"VELMORA_ACCEPTANCE_SCENES", "eeg"}, {"VELMORA_ACCEPTANCE_CAMERA", "1"}}, true},
        {false, {{"VELMORA_ACCEPTANCE_SCENES", ""}, {"VELMORA_ACCEPTANCE_CAMERA", "1"}}, true},
        {false, {{"VELMORA_ACCEPTANCE_SCENES", "eeg"}, {"VELMORA_ACCEPTANCE_CAMERA", "true"}}, false},
        {false, {{"VELMORA_ACCEPTANCE_SCENES", "eeg"}, {"VELMORA_ACCEPTANCE_CAMERA", "1 "}}, false},
        {false, {{"VELMORA_ACCEPTANCE_CAMERA", "1"}}, false},
        {true, {{"VELMORA_ACCEPTANCE_SCENES", "eeg"}, {"VELMORA_ACCEPTANCE_CAMERA", "1"}}, false},
        {false, {}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(velmora::EEGAcceptance::pinsCamera(row.formal, kit::Environment(row.variables)), row.pinned)
            << "formal " << row.formal << ", " << row.variables.size() << " variables";
    }
    // The test program runs without the harness's variables: the window's camera is not pinned.
    DashboardHarness h;
    EXPECT_FALSE(h.dashboard().chrome().cameraControls);
}

} // namespace

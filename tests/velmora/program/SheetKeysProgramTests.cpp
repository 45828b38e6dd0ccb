// Esc on the keyboard closes each sheet and modal card of the main window through its close action, and
// the view that had the keyboard before it opened has it again: the program on the real Qt backend, real Qt
// key events sent to the main window, one row per sheet.
#include "QtProgram.hpp"
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/collection/CollectionController.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using program_test::QtProgram;

constexpr std::uint16_t keyEscape = 53;

struct Sheet {
    const char* name;
    // What comes first (a round begun), before the user types in the window.
    std::function<void(QtProgram&)> before;
    std::function<void(QtProgram&)> open;
    std::function<bool(QtProgram&)> shown;
    // What follows the Esc that closed it, before the keyboard is looked at.
    std::function<void(QtProgram&)> then = {};
};

bool shows(QtProgram& p, const char* id)
{
    p.update();
    return p.host().find(kit::ViewQuery::byIdentifier(id)).has_value();
}

void press(QtProgram& p, const char* id)
{
    p.update();
    const auto view = p.host().find(kit::ViewQuery::byIdentifier(id));
    ASSERT_TRUE(view) << id;
    p.input->move(view->frame.center());
    p.input->click(view->frame.center());
    p.update();
}

const std::vector<Sheet>& sheets()
{
    const auto nothing = [](QtProgram&) {};
    static const std::vector<Sheet> table{
        {"settings", nothing, [](QtProgram& p) { p.model().showSettings = true; },
         [](QtProgram& p) { return p.model().showSettings.get(); }},
        {"daily footprints", nothing, [](QtProgram& p) { p.model().showFootprints = true; },
         [](QtProgram& p) { return p.model().showFootprints.get(); }},
        {"saved evening review", nothing,
         [](QtProgram& p) {
             p.model().openReview();
             p.model().saveReview();
             ASSERT_TRUE(app_test::settle([&p] { return p.model().reviewSaved.get(); }));
         },
         [](QtProgram& p) { return p.model().showReview.get(); }},
        {"intent", nothing,
         [](QtProgram& p) { p.model().openIntention(std::nullopt, std::nullopt, std::nullopt); },
         [](QtProgram& p) { return shows(p, "intentSheet"); }},
        {"wrap-up",
         [](QtProgram& p) {
             p.model().start("写完方案的第一部分", "", "打开昨天的文档", 25, std::nullopt);
             p.update();
         },
         [](QtProgram& p) { p.model().showWrapUp = true; },
         [](QtProgram& p) { return shows(p, "confirmWrapUp"); }},
        {"rest start", nothing, [](QtProgram& p) { p.model().showRecovery = true; },
         [](QtProgram& p) { return shows(p, "confirmRecovery"); }},
        // The list of backups opens over the settings from their foot; Esc closes the list and leaves the
        // settings open, and the next Esc closes them.
        {"restore list", nothing,
         [](QtProgram& p) {
             p.model().showSettings = true;
             press(p, "restoreDailySnapshot");
         },
         [](QtProgram& p) {
             p.update();
             return !p.host().popoverPresentations().empty();
         },
         [](QtProgram& p) {
             EXPECT_TRUE(shows(p, "settingsSheet")) << "the settings stay";
             p.input->key(keyEscape);
             p.update();
             EXPECT_FALSE(p.model().showSettings.get());
         }},
        {"collection", nothing, [](QtProgram& p) { p.program->collection().isOpen = true; },
         [](QtProgram& p) { return shows(p, "collectionSheet"); }},
        {"lab", nothing, [](QtProgram& p) { p.model().setShowConsole(true); },
         [](QtProgram& p) { return shows(p, "museLabSheet"); }},
    };
    return table;
}

TEST(SheetKeysProgram, EscClosesEachSheetAndTheKeyboardIsWhereItWasBefore)
{
    for (const Sheet& sheet : sheets()) {
        SCOPED_TRACE(sheet.name);
        QtProgram p;
        sheet.before(p);
        // The idle window's task field has the keyboard; a round's window has no field to type in.
        const bool idle = shows(p, "shellStatusLine");
        if (idle) {
            p.typeIntoTaskField("abc");
        }
        const std::uint64_t field = p.host().focusedKey();
        ASSERT_TRUE(!idle || field != 0) << "the task field has the keyboard";
        sheet.open(p);
        p.update();
        ASSERT_TRUE(sheet.shown(p)) << "opens";

        p.input->key(keyEscape);
        p.update();
        EXPECT_FALSE(sheet.shown(p)) << "Esc closed it";
        if (sheet.then) {
            sheet.then(p);
        }
        EXPECT_EQ(p.host().focusedKey(), field) << "the keyboard went back to the task field";
        if (idle) {
            p.input->type("d");
            EXPECT_EQ(p.taskField(), "abcd") << "typing goes on in the task field";
        }
    }
}

// The settings close on Esc as their close button closes them: what was changed in the sheet is kept.
TEST(SheetKeysProgram, EscClosesTheSettingsSavingWhatWasChanged)
{
    QtProgram p;
    const double before = p.model().snapshot.get().settings.workMinutes();
    p.model().showSettings = true;
    p.update();
    ASSERT_TRUE(shows(p, "settingsSheet"));
    const auto stepper = p.host().find(kit::ViewQuery::byIdentifier("workMinutes"));
    ASSERT_TRUE(stepper) << "the settings show the length of a round";
    ASSERT_TRUE(p.host().perform(stepper->key, kit::AccessibilityAction::increment));
    p.update();

    p.input->key(keyEscape);
    p.update();
    EXPECT_FALSE(p.model().showSettings.get());
    EXPECT_GT(p.model().snapshot.get().settings.workMinutes(), before) << "the longer round was kept";
}

} // namespace

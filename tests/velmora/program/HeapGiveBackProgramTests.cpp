// Which closes in the running program lead to a give-back of freed memory: the window's large sheets as well
// as the collection, each only when it had been shown.
#include "ProgramHarness.hpp"

#include "velmora/app/AppModel.hpp"
#include "velmora/program/HeapGiveBack.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using velmora::AppModel;
using velmora::HeapGiveBack;

struct GiveBackProgram : program_test::ProgramHarness {
    int finished() const { return program->heapGiveBack().finished(); }
    // Lets the quiet wait pass, then the worker's give-back come back to the main thread.
    bool givesBackOnceQuiet(int before)
    {
        advance(HeapGiveBack::quietSeconds + 1);
        const auto givingUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (finished() == before) {
            if (std::chrono::steady_clock::now() > givingUp) {
                return false;
            }
            update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

TEST(HeapGiveBackProgram, EachLargeSheetThatClosesGivesItsMemoryBackAndOneNeverShownDoesNot)
{
    const struct {
        const char* name;
        velmora::ModelValue<bool> AppModel::*shown;
    } sheets[] = {{"settings", &AppModel::showSettings},
                  {"footprints", &AppModel::showFootprints},
                  {"review", &AppModel::showReview},
                  {"lab", &AppModel::showLab}};
    GiveBackProgram h;
    h.advance(HeapGiveBack::quietSeconds + 1);
    h.update();
    const int atStart = h.finished();
    for (const auto& sheet : sheets) {
        // Set to what it already is: nothing closed.
        h.model().*sheet.shown = false;
        h.advance(HeapGiveBack::quietSeconds + 1);
        EXPECT_EQ(h.finished(), atStart) << sheet.name << ": a give-back for a sheet that never showed";
    }
    for (const auto& sheet : sheets) {
        const int before = h.finished();
        h.model().*sheet.shown = true;
        h.advance(1);
        h.model().*sheet.shown = false;
        EXPECT_TRUE(h.givesBackOnceQuiet(before)) << sheet.name << ": no give-back after it closed";
    }
}

} // namespace

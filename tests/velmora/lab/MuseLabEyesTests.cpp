// The sensor lab's eyes-closed page over a live headband model: the interval list from the model's own
// file (newest eight, end times only, dates in the interface language whatever the system's region), the
// reference contrast, the reference buttons as the estimator moves on under synthetic EEG, the two
// toggles, and an export that fails.
#include "MuseLabStage.hpp"

#include <limits>

#include "tessavin/headband/EyeClosureEstimator.hpp"
#include "tessavin/headband/EyeObservationStore.hpp"
#include "velmora/l10n/AppLanguage.hpp"

using kit::Role;
using lab_test::MuseLabStage;
using velmora::DazirTheme;
using velmora::MuseLabSheet;

namespace {

// Intervals in the stage's Berlin calendar from 1 March 2025 at 23:58:00 local (22:58 UTC) on: the n-th
// starts n minutes later and lasts 30 s, the first lasts 3.5 minutes and so ends on the next day.
std::vector<tessavin::EyeClosureInterval> storedIntervals(int count)
{
    const kit::Date start = kit::Date::fromUnixTime(1740869880); // 2025-03-01T22:58:00Z
    std::vector<tessavin::EyeClosureInterval> intervals;
    for (int n = 0; n < count; ++n) {
        const kit::Date from = start.addingTimeInterval(60.0 * n);
        // The identifier is built from n + 1, so each interval has its own and it is the same on
        // every run. Even n are on TP9 and odd n on AF7, which lets a test tell from the channel
        // alone which rows it sees.
        intervals.push_back({kit::UUID::fromRandomWords(7, static_cast<std::uint64_t>(n + 1)), from,
                             from.addingTimeInterval(n == 0 ? 210 : 30), n % 2 ? "AF7" : "TP9",
                             std::string(tessavin::EyeClosureEstimator::algorithmVersion)});
    }
    return intervals;
}

MuseLabStage withIntervals(int count)
{
    // The callback puts the file into the stage's folder under the name the model itself uses, so
    // the model comes up with these intervals already loaded. Both the folder and the name have to
    // match, or the list would start out empty.
    return MuseLabStage(true, [count](const std::filesystem::path& folder) {
        kit::FaultyFileSystem files;
        tessavin::EyeObservationStore(folder / velmora::HeadbandLiveModel::eyeFileName, files)
            .save(storedIntervals(count));
    });
}

TEST(MuseLabEyes, TheListShowsTheNewestEightNewestFirst)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        int stored;
        std::vector<std::string> channels; // of the rows, top to bottom
    };
    // Ten stored intervals have n from 0 to 9. The eight newest are 9 down to 2, so the rows begin
    // with AF7 and end with TP9, and the two oldest are dropped. With three stored, 2, 1 and 0
    // give TP9, AF7, TP9.
    const std::vector<Case> cases{
        {10, {"AF7", "TP9", "AF7", "TP9", "AF7", "TP9", "AF7", "TP9"}},
        {3, {"TP9", "AF7", "TP9"}},
        {0, {}},
    };
    for (const auto& c : cases) {
        auto s = withIntervals(c.stored);
        ASSERT_EQ(s.muse->eyeIntervals().size(), static_cast<std::size_t>(c.stored));
        s.open();
        s.page("闭眼与光");
        std::vector<std::string> channels;
        // Walks on until a row is missing instead of stopping at eight, so a ninth row would make
        // the list too long and fail the comparison.
        for (int row = 0; s.find("eyeInterval." + std::to_string(row)); ++row) {
            const std::string text = s.text("eyeInterval." + std::to_string(row));
            // The channel is the last word of the row, after the final space.
            channels.push_back(text.substr(text.rfind(' ') + 1));
        }
        EXPECT_EQ(channels, c.channels) << c.stored;
        EXPECT_EQ(s.shows("尚无可辨认的闭眼时间段"), c.stored == 0);
    }
}

// The system language and the chosen one are set against each other in both cases, so a date
// formatted by the system's region would show up at once.
TEST(MuseLabEyes, DatesFollowTheInterfaceLanguageAndAnEndAfterMidnightShowsItsTimeOnly)
{
    // The narrow no-break space that English time formatting puts before AM and PM. It looks like
    // a plain space but does not compare equal to one.
    const std::string nnbsp = "\u202F";
    struct Case {
        const char* system;
        velmora::AppLanguage chosen;
        std::string newest; // the eighth stored interval: 00:05 to 00:05:30 local
        std::string oldest; // the first: 23:58 to 00:01:30 the next day
    };
    const std::vector<Case> cases{
        {"zh", velmora::AppLanguage::english, "Mar 2, 2025, 12:05" + nnbsp + "AM → 12:05" + nnbsp + "AM AF7",
         "Mar 1, 2025, 11:58" + nnbsp + "PM → 12:01" + nnbsp + "AM TP9"},
        {"en", velmora::AppLanguage::chinese, "2025年3月2日 00:05 → 00:05 AF7",
         "2025年3月1日 23:58 → 00:01 TP9"},
    };
    for (const auto& c : cases) {
        const auto system = lab_test::language(c.system);
        // The choice has to be made before the page is opened by name, because the title passed to
        // page is looked up in the chosen language.
        velmora::AppLocalization::shared().setLanguage(c.chosen);
        auto s = withIntervals(8);
        s.open();
        s.page(velmora::L10n::text("闭眼与光"));
        EXPECT_EQ(s.text("eyeInterval.0"), c.newest) << c.system;
        EXPECT_EQ(s.text("eyeInterval.7"), c.oldest) << c.system;
        // The choice is held in a shared object that outlives this stage, so it is put back before
        // the next case and the next test.
        velmora::AppLocalization::shared().setLanguage(velmora::AppLanguage::system);
    }
}

TEST(MuseLabEyes, TheContrastShowsWithTwoDecimals)
{
    const auto zh = lab_test::language("zh");
    // The value is rounded, not cut: 0.456 becomes 0.46. Whole numbers keep both decimals, and a
    // value that is not finite turns into a dash.
    EXPECT_EQ(MuseLabSheet::contrastLine(0.456), "参考差异 0.46");
    EXPECT_EQ(MuseLabSheet::contrastLine(2), "参考差异 2.00");
    EXPECT_EQ(MuseLabSheet::contrastLine(std::numeric_limits<double>::infinity()), "参考差异 —");
    MuseLabStage s;
    s.open();
    s.page("闭眼与光");
    EXPECT_FALSE(s.find("eyeContrast")) << "no references compared yet";
    EXPECT_EQ(s.text("eyeEstimate"), "当前 · 未知");
    EXPECT_TRUE(s.drawnIn("eyeEstimate", DazirTheme::muted()));
}

TEST(MuseLabEyes, TheClosedReferenceWaitsForTheOpenOneAndLiveEEG)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    s.page("闭眼与光");
    // A button that cannot be found counts as not enabled, so the lambda can be called at any
    // stage without dereferencing an empty result.
    const auto enabled = [&s](const char* title) {
        const auto button = s.control(Role::button, title);
        return button && button->enabled;
    };
    EXPECT_FALSE(enabled("采集睁眼参考")) << "no live EEG";
    EXPECT_FALSE(enabled("采集闭眼参考"));
    s.connect();
    s.stream(6);
    EXPECT_TRUE(enabled("采集睁眼参考"));
    EXPECT_FALSE(enabled("采集闭眼参考")) << "stage none";
    s.clickButton("采集睁眼参考");
    EXPECT_EQ(s.muse->eyeEstimator().stage(), tessavin::EyeReferenceStage::collectingOpen);
    EXPECT_FALSE(enabled("采集闭眼参考")) << "collecting the open reference";
    // How much EEG the open reference needs is left to the estimator. The loop feeds it in
    // portions and gives up after 40, so an estimator that gets stuck fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 40 && s.muse->eyeEstimator().stage() == tessavin::EyeReferenceStage::collectingOpen;
         ++i) {
        s.stream(5);
    }
    ASSERT_EQ(s.muse->eyeEstimator().stage(), tessavin::EyeReferenceStage::needsClosed);
    EXPECT_TRUE(s.shows("睁眼参考已采集；准备好后开始闭眼参考"));
    EXPECT_TRUE(enabled("采集闭眼参考"));
    // Half a second without EEG: both wait again.
    s.fixture.clock->advance(0.5);
    // Moving the clock changes nothing in the model, so the view must be told to draw again before
    // it can notice that the EEG has gone stale.
    s.host().invalidate();
    EXPECT_FALSE(enabled("采集闭眼参考"));
    EXPECT_FALSE(enabled("采集睁眼参考"));
    // Brings the EEG back to life, since the click needs an enabled button. The revision is read
    // after this, so that the new samples do not account for its increase.
    s.stream(1);
    const auto revision = s.muse->revision();
    s.clickButton("采集闭眼参考");
    EXPECT_EQ(s.muse->eyeEstimator().stage(), tessavin::EyeReferenceStage::collectingClosed);
    EXPECT_GT(s.muse->revision(), revision);
    EXPECT_FALSE(enabled("采集闭眼参考"));
}

TEST(MuseLabEyes, TheTogglesSetThePreviewAndTheIntervalLog)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    s.page("闭眼与光");
    ASSERT_FALSE(s.model->eyeDimPreview.get());
    ASSERT_TRUE(s.muse->recordEyeIntervals());
    // A failed ASSERT leaves only the lambda, not the test around it; the checks after each call
    // then report that the state did not change.
    const auto flip = [&s](const char* title) {
        const auto toggle = s.inSight([&s, title] { return s.control(Role::toggle, title); });
        ASSERT_TRUE(toggle) << title;
        s.click(*toggle);
    };
    flip("仅预览闭眼变暗（模拟，不记录）");
    EXPECT_TRUE(s.model->eyeDimPreview.get());
    flip("记录可辨认的闭眼时间段到本机");
    EXPECT_FALSE(s.muse->recordEyeIntervals());
    // The saved value has to be an explicit false. An empty optional would mean that nothing was
    // stored, and the choice would be lost.
    EXPECT_EQ(s.fixture.defaults->boolValue("recordEyeIntervals"), std::optional<bool>(false));
}

TEST(MuseLabEyes, AFailedExportShowsItsReasonInSandBelowTheList)
{
    const auto zh = lab_test::language("zh");
    auto s = withIntervals(2);
    s.open();
    s.page("闭眼与光");
    // The answer must be in place before the click that asks for it. The parent folder was not
    // created, so writing the file there fails.
    s.fixture.panels->answerSave(s.fixture.folder.path() / "no-such-folder" / "eyes.json");
    s.clickButton("导出闭眼记录…");
    ASSERT_EQ(s.fixture.panels->saveRequests().size(), 1u);
    const auto error = s.inSight([&s] { return s.find("eyeHistoryError"); });
    ASSERT_TRUE(error);
    // Only the beginning of the text is fixed, because the reason that follows comes from the
    // failure itself.
    EXPECT_EQ(error->text.rfind("闭眼时间段导出失败：", 0), 0u) << error->text;
    EXPECT_TRUE(s.drawnIn(*error, DazirTheme::sand()));
    EXPECT_TRUE(s.find("eyeInterval.1")) << "the list keeps what it holds";
}

} // namespace

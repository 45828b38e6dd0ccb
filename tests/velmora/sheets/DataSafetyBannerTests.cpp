// The data-safety banner over real models sharing one record folder: the second model finds the
// writer lock held and opens the record read-only; the first one quitting frees it.
#include "velmora/sheets/RoundSheetFixture.hpp"

#include "velmora/sheets/DataSafetyBanner.hpp"

using namespace kit;
using namespace velmora;
using app_test::ModelFixture;
using kit_stage::QtStage;

namespace {

// Stages the banner over a model that may come second to another on the same folder. `owner` stays
// null unless the test asks for read-only, so ownerQuits has a meaning only in that case. The
// builder captures `this`, so the object must not move.
struct BannerStage {
    ModelFixture fixture;
    std::shared_ptr<AppModel> owner;
    std::shared_ptr<AppModel> model;
    bool overridden = false;
    std::unique_ptr<QtStage> stage;

    BannerStage(std::optional<std::string> badge, bool readOnly, bool dataPathOverridden)
        : overridden(dataPathOverridden)
    {
        // The owner has to launch first: whichever model opens the folder first gets the writer
        // lock.
        if (readOnly)
            owner = fixture.launch();
        auto environment = fixture.environment();
        // The badge goes in through the environment, so it must be set before the model is made.
        environment.instanceBadge = std::move(badge);
        model = AppModel::make(environment);
        stage = std::make_unique<QtStage>(
            [this] {
                return View(DataSafetyBanner{model, overridden}).frame(520, 200, Alignment::top());
            },
            Size{520, 200}, DazirTheme::ink());
        stage->host().invalidateOn(model->willChange);
    }
    std::optional<ViewInfo> find(const std::string& id)
    {
        stage->settle();
        return stage->host().find(ViewQuery::byIdentifier(id));
    }
    // The owner quits and this window tries to save: the lock probe finds the directory free.
    void ownerQuits()
    {
        // The order matters: the owner has to be gone before `changed()` makes this model try to
        // save, because that attempt is what notices the free lock.
        owner.reset();
        fixture.clock->advance(40);
        model->changed();
        stage->settle();
    }
};

TEST(DataSafetyBanner, StateTable)
{
    const auto zh = sheets_test::language("zh");
    struct Case {
        std::string name;
        std::optional<std::string> badge;
        bool readOnly;
        bool overridden;
        bool ownerQuits;
        // For these three texts nullopt is a demand, not a gap: the element must be missing from
        // the banner.
        std::optional<std::string> pill;
        std::optional<std::string> help;
        std::optional<std::string> detail;
        bool reloadEnabled;
        double noticeTop; // the read-only notice's distance below the banner's top
    };
    const std::string waiting = "这里的改动不会保存。另一个Sorelle退出后，可以重新载入。";
    const std::string ready = "另一个Sorelle已退出。重新载入最新记录后，即可正常保存。";
    const std::vector<Case> cases = {
        {"released-writable", std::nullopt, false, false, false, std::nullopt, std::nullopt, std::nullopt,
         false, 0},
        {"dev-separate", "DEV", false, false, false, "DEV · 独立数据",
         "这是开发版本，使用独立的数据目录和偏好，不读写正式记录。", std::nullopt, false, 0},
        {"dev-data-path", "DEV", false, true, false, "DEV · 指定数据目录",
         "这是开发版本，数据目录由 VELMORA_DATA_PATH 指定。", std::nullopt, false, 0},
        {"read-only-waiting", std::nullopt, true, false, false, std::nullopt, std::nullopt, waiting, false,
         34},
        {"read-only-owner-gone", std::nullopt, true, false, true, std::nullopt, std::nullopt, ready, true,
         34},
        {"dev-read-only", "DEV", true, false, false, "DEV · 独立数据",
         "这是开发版本，使用独立的数据目录和偏好，不读写正式记录。", waiting, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own fixture and models, so an owner that quit in one case cannot
        // affect the next.
        BannerStage s(c.badge, c.readOnly, c.overridden);
        // Confirms that the launch order produced the intended state; a mismatch ends the whole
        // table, not just this row.
        ASSERT_EQ(s.model->recordReadOnly.get(), c.readOnly);
        if (c.ownerQuits)
            s.ownerQuits();
        const auto pill = s.find("developmentNotice");
        // A missing view becomes nullopt, so one comparison covers both whether the pill is there
        // and what it says.
        EXPECT_EQ(pill ? std::optional(pill->text) : std::nullopt, c.pill);
        EXPECT_EQ(pill ? std::optional(pill->help) : std::nullopt, c.help);
        const auto detail = s.find("readOnlyDetail");
        EXPECT_EQ(detail ? std::optional(detail->text) : std::nullopt, c.detail);
        const auto notice = s.find("readOnlyNotice");
        const auto reload = s.find("reopenRecord");
        // The reload button comes and goes with the detail text; whether it can be pressed is a
        // separate question, answered only after the owner has quit.
        EXPECT_EQ(reload.has_value(), c.detail.has_value());
        if (reload) {
            EXPECT_EQ(reload->enabled, c.reloadEnabled);
        }
        // The row with both a pill and a notice has -1 here, as its notice is placed relative to
        // the pill and is measured by the next check.
        if (notice && c.noticeTop >= 0) {
            EXPECT_NEAR(notice->frame.y, c.noticeTop, 1) << "read-only alone sits 34 points below the top";
        }
        if (notice && pill) {
            EXPECT_NEAR(notice->frame.y, pill->frame.y + pill->frame.height + 8, 1) << "8 below the pill";
        }
        // The last argument is false only for released-writable, the one row that expects neither
        // a pill nor a detail text.
        sheets_test::picture(s.stage->host(), "banner-" + c.name + "-zh", c.pill || c.detail);
    }
}

TEST(DataSafetyBanner, ReloadAfterTheOwnerQuitRemovesTheNotice)
{
    const auto zh = sheets_test::language("zh");
    BannerStage s(std::nullopt, true, false);
    // Pressed too early on purpose: while the owner runs, the click must leave the model
    // read-only.
    s.stage->click("reopenRecord");
    EXPECT_TRUE(s.model->recordReadOnly) << "disabled while the other instance runs";

    s.ownerQuits();
    ASSERT_TRUE(s.model->recordOwnerExited);
    s.stage->click("reopenRecord");
    // Polled, because the model need not be writable by the time the click returns.
    EXPECT_TRUE(app_test::settle([&] { return !s.model->recordReadOnly.get(); }));
    EXPECT_FALSE(s.find("readOnlyNotice")) << "the notice is gone after a successful reload";
}

TEST(DataSafetyBanner, EnglishPictures)
{
    const auto en = sheets_test::language("en");
    // A badge together with read-only puts the pill and the notice in one picture. The same stage
    // then serves for the second state, after the owner has quit.
    BannerStage s("DEV", true, false);
    EXPECT_EQ(s.find("developmentNotice")->text, "DEV · Separate data");
    sheets_test::picture(s.stage->host(), "banner-dev-read-only-en");
    s.ownerQuits();
    EXPECT_EQ(s.find("readOnlyDetail")->text,
              L10n::catalog().at("另一个Sorelle已退出。重新载入最新记录后，即可正常保存。"));
    sheets_test::picture(s.stage->host(), "banner-read-only-owner-gone-en");
}

} // namespace

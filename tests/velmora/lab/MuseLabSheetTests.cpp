// The sensor lab's frame over a live headband model fed by a fake bridge: the page it opens on, the live
// badge at the moments its three conditions change, the left column's lines and enable offer, and the page
// picker following a switch of the interface language.
#include "MuseLabStage.hpp"

#include "velmora/l10n/AppLanguage.hpp"

using kit::Role;
using lab_test::MuseLabStage;
using velmora::DazirTheme;

namespace {

TEST(MuseLabSheet, OpensOnTrainingWithoutTheHeadbandAndOnTheOverviewWithIt)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        bool useMuse;
        const char* selected;
        bool overviewShown;
    };
    for (const Case c : {Case{false, "训练", false}, Case{true, "状态总览", true}}) {
        MuseLabStage s(c.useMuse);
        s.open();
        const auto picker = s.control(Role::picker, "实验室页面");
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->value, c.selected) << c.useMuse;
        EXPECT_EQ(s.shows("电极与信号"), c.overviewShown) << c.useMuse;
        EXPECT_EQ(s.shows("启用真实 Muse"), !c.useMuse);
    }
}

TEST(MuseLabSheet, TheBadgeReadsLiveOnlyWhileConnectedWithAnEEGSampleUnderHalfASecondOld)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    const auto expectBadge = [&s](const char* text, const kit::Color& colour, const char* moment) {
        s.host().invalidate(); // the header is judged when it is drawn
        EXPECT_EQ(s.text("museLabBadge"), text) << moment;
        EXPECT_TRUE(s.drawnIn("museLabBadge", colour)) << moment;
    };
    expectBadge("尚无实时脑电", DazirTheme::sand(), "nothing connected");
    s.connect();
    expectBadge("尚无实时脑电", DazirTheme::sand(), "connected, no EEG yet");
    s.stream(2);
    expectBadge("LIVE · 真实采集", DazirTheme::sea(), "samples flowing");
    // The last sample arrived 1/256 s before the stream's end: 0.49 s later it is still fresh...
    s.fixture.clock->advance(0.49 - 1.0 / 256);
    expectBadge("LIVE · 真实采集", DazirTheme::sea(), "last sample 0.49 s old");
    // ...and at 0.5 s it is not.
    s.fixture.clock->advance(0.01);
    expectBadge("尚无实时脑电", DazirTheme::sand(), "last sample 0.5 s old");
}

TEST(MuseLabSheet, TheLeftColumnShowsTheDeviceLineAndTheRecordingState)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    EXPECT_EQ(s.text("museDeviceLine"), "—\n未连接 · 预设 —\n固件 —") << "the model's placeholders";
    EXPECT_TRUE(s.shows("本机处理 / 原始记录关闭"));
    s.connect();
    EXPECT_EQ(s.text("museDeviceLine"), "8.0\nMuse S · 预设 51\n固件 1.0");
    s.muse->startRawRecording();
    ASSERT_TRUE(s.muse->recordingURL());
    EXPECT_TRUE(s.shows("本机处理 / 原始记录开启"));
    EXPECT_FALSE(s.shows("本机处理 / 原始记录关闭"));
    s.muse->stopRawRecording();
    EXPECT_TRUE(s.shows("本机处理 / 原始记录关闭"));
}

// Where the headband reported no firmware or interface version the model keeps its "unknown", which the
// device line shows in the interface language like the rest of the line.
TEST(MuseLabSheet, TheDeviceLinesUnknownsSpeakTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        const char* line;
    };
    for (const Case c : {Case{"zh", "未知\nMuse S · 预设 51\n固件 未知"},
                         Case{"en", "Unknown\nMuse S · preset 51\nFirmware Unknown"}}) {
        SCOPED_TRACE(c.language);
        const auto language = lab_test::language(c.language);
        MuseLabStage s;
        s.open();
        s.connect();
        tessavin::RuriRirideEvent silent("deviceInfo");
        silent.model = "Muse S";
        silent.preset = "51";
        s.deliver({silent});
        EXPECT_EQ(s.text("museDeviceLine"), c.line);
    }
}

// The device line and the headband's last quality message are the bridge's own words, read back when
// something goes wrong: a click and Shift+Right select from the start, Ctrl+A all of it, Ctrl+C copies,
// and typing, deleting, cutting or pasting change nothing.
TEST(MuseLabSheet, TheDeviceLineAndTheQualityMessageCanBeSelectedAndCopiedButNotChanged)
{
    const auto zh = lab_test::language("zh");
    struct Case {
        const char* identifier;
        bool inDetails;
        const char* whole;
        const char* firstThree;
    };
    for (const Case c : {Case{"museDeviceLine", false, "8.0\nMuse S · 预设 51\n固件 1.0", "8.0"},
                         Case{"museLastQuality", true, "SDK 接触：1.0 / 2.0 / 1.0 / 4.0", "SDK"}}) {
        SCOPED_TRACE(c.identifier);
        MuseLabStage s;
        s.contact = {1, 2, 1, 4};
        s.open();
        if (c.inDetails) {
            s.clickButton("波形、频段与处理细节");
        }
        s.connect();
        s.stream(1);
        const auto view = s.inSight([&s, &c] { return s.find(c.identifier); });
        ASSERT_TRUE(view);
        EXPECT_EQ(view->role, Role::text) << "listed as text, not as a field";
        EXPECT_EQ(view->text, c.whole);
        auto& input = *s.stage->input;
        s.host().pasteboard().setText("before");

        input.click({view->frame.x + 0.5, view->frame.y + 2});
        for (int i = 0; i < 3; ++i) {
            input.key(124, {}, kit::Modifiers{.shift = true});
        }
        input.key(8, "c", kit::Modifiers{.command = true});
        EXPECT_EQ(s.host().pasteboard().text(), c.firstThree);

        input.key(0, "a", kit::Modifiers{.command = true});
        input.key(8, "c", kit::Modifiers{.command = true});
        EXPECT_EQ(s.host().pasteboard().text(), c.whole);

        input.type("x");
        input.key(51);
        input.key(7, "x", kit::Modifiers{.command = true});
        input.key(9, "v", kit::Modifiers{.command = true});
        EXPECT_EQ(s.text(c.identifier), c.whole);
    }
}

TEST(MuseLabSheet, EnablingTheHeadbandSwapsTheOfferAtOnceAndStartsTheBridge)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s(false);
    s.open();
    EXPECT_TRUE(s.shows("无设备也可以呼吸、静坐或计时。"));
    EXPECT_FALSE(s.find("museStatus")) << "no connection card while the headband is not in use";
    EXPECT_EQ(s.transport->launches, 0);
    s.clickButton("启用真实 Muse");
    EXPECT_TRUE(s.model->useMuse.get());
    EXPECT_TRUE(s.fixture.defaults->boolValue("useMuse").value_or(false)) << "the choice is kept";
    EXPECT_EQ(s.transport->launches, 1) << "the scan launched the bridge";
    EXPECT_TRUE(s.transport->sentCommand("discover"));
    EXPECT_FALSE(s.shows("启用真实 Muse"));
    EXPECT_FALSE(s.shows("无设备也可以呼吸、静坐或计时。"));
    const auto card = s.find("museStatus");
    ASSERT_TRUE(card) << "the connection card takes the offer's place at once";
    EXPECT_GT(card->frame.height, 0);
}

TEST(MuseLabSheet, ASwitchOfTheInterfaceLanguageRelabelsEveryPageSegment)
{
    const auto zh = lab_test::language("zh");
    MuseLabStage s;
    s.open();
    const std::vector<std::string> chinese{"状态总览", "运动与光学", "训练", "记录", "闭眼与光", "信号链路"};
    const std::vector<std::string> english{"Overview", "Motion and optics", "Training",
                                           "Records",  "Eyes and light",    "Signal chain"};
    const auto segments = [&s] {
        std::vector<std::string> titles;
        const auto picker = s.control(Role::picker, velmora::L10n::text("实验室页面"));
        for (const auto& button : s.host().findAll(kit::ViewQuery::byRole(Role::button))) {
            if (picker && picker->frame.contains(button.frame.center())) {
                titles.push_back(button.text);
            }
        }
        return titles;
    };
    EXPECT_EQ(segments(), chinese);
    velmora::AppLocalization::shared().setLanguage(velmora::AppLanguage::english);
    EXPECT_EQ(segments(), english);
    s.page("Motion and optics");
    EXPECT_TRUE(s.shows("Head movement")) << "a relabelled segment still chooses its page";
    velmora::AppLocalization::shared().setLanguage(velmora::AppLanguage::chinese);
    EXPECT_EQ(segments(), chinese);
}

} // namespace

namespace {

// Pictures of the sheet with live synthetic data, in Chinese and in English, under test-output/lab: the
// overview with its details open, motion and optics, and the eyes page.
TEST(MuseLabSheet, LeavesPicturesOfItsPagesWithLiveData)
{
    for (const char* code : {"zh", "en"}) {
        const auto language = lab_test::language(code);
        MuseLabStage s;
        s.open();
        s.connect();
        s.stream(6);
        s.clickButton(velmora::L10n::text("波形、频段与处理细节"));
        const std::vector<std::pair<const char*, const char*>> pages{
            {"状态总览", "overview"}, {"运动与光学", "motion"}, {"闭眼与光", "eyes"}};
        for (const auto& [title, name] : pages) {
            s.page(velmora::L10n::text(title));
            const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "lab";
            std::filesystem::create_directories(folder);
            const auto image = kit::Graphics::render(s.host(), 2, DazirTheme::ink());
            ASSERT_TRUE(image);
            const auto path = folder / (std::string("muse-lab-") + name + "-" + code + ".png");
            ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
            int drawn = 0;
            for (int y = 0; y < image->pixelHeight(); y += 3) {
                for (int x = 0; x < image->pixelWidth(); x += 3) {
                    drawn += !kit_harness::near(image->pixel(x, y), DazirTheme::ink(), 0.01);
                }
            }
            EXPECT_GT(drawn, 2000) << name << " " << code;
        }
    }
}

} // namespace

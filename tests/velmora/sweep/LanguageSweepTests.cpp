// The places whose words the sweep's windows do not reach on their own, held to the interface's language
// the way the sweep holds every surface: a record that cannot be read, met at launch and again at quit.
#include "velmora/tools/ToolsHarness.hpp"

#include "SweepLanguage.hpp"
#include "TestPaths.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/menubar/StatusBarController.hpp"
#include "velmora/program/SorelleProgram.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace velmora;

// Named, not anonymous: the tests of this folder are built as one unit, beside the sweep's own helpers.
namespace language_sweep {

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) {
        text += "\n  " + line;
    }
    return text;
}

// Every text the shown windows hold, one after another.
std::string shownTexts(tools_test::ToolsHarness& h)
{
    h.update();
    std::string text;
    for (kit::Window* window : h.app->registry().visible()) {
        for (const auto& view : window->host().inspect()) {
            text += view.text + "\n" + view.label + "\n";
        }
    }
    return text;
}

// The reason the store gave, quoted after the alert's own words: the system's diagnostic, in whatever
// language the system writes it.
std::string quotedReason(const std::string& shown, const std::string& before)
{
    const std::size_t at = shown.find(before);
    if (at == std::string::npos) {
        return std::string();
    }
    const std::size_t from = at + before.size();
    return shown.substr(from, shown.find('\n', from) - from);
}

// The window as the test saw it, for a person to compare with what the test read.
void keepPicture(tools_test::ToolsHarness& h, const std::string& name)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "text-fit";
    std::filesystem::create_directories(folder);
    if (const auto image = h.window().render(1)) {
        kit::Graphics::writePNG(*image, (folder / (name + ".png")).string());
    }
}

} // namespace language_sweep

// A record that is not a record: the program keeps the file and says so at launch, and says it again when
// the user quits and the last save cannot be made, in the language the interface speaks.
TEST(LanguageSweep, TheUnreadableRecordIsExplainedInTheInterfacesLanguageAtLaunchAndAtQuit)
{
    struct Case {
        const char* lang;
        const char* says;
        const char* reasonAfter;
    };
    for (const Case c : {Case{"zh_CN.UTF-8", "记录暂时无法读取，原文件已保留。", "原文件已保留："},
                         Case{"en_US.UTF-8", "The record cannot be read for now; the original file was kept.",
                              "was kept: "}}) {
        SCOPED_TRACE(c.lang);
        tools_test::ToolsHarness h(c.lang, [](SorelleServices& s) {
            std::filesystem::create_directories(s.recordURL.parent_path());
            std::ofstream(s.recordURL) << "{ this is not a record";
        });
        h.resize({1360, 860});
        h.update();
        const std::string atLaunch = language_sweep::shownTexts(h);
        EXPECT_NE(atLaunch.find(c.says), std::string::npos) << "the window at launch shows: " << atLaunch;
        EXPECT_NE(atLaunch.find("session.json"), std::string::npos) << atLaunch;
        const std::vector<std::string> reason{language_sweep::quotedReason(atLaunch, c.reasonAfter)};
        EXPECT_NE(reason.front().find("JSON"), std::string::npos) << "the store's reason: " << reason.front();
        const auto launchWords = sweep_test::wordsOutOfLanguage(h, reason);
        language_sweep::keepPicture(h, std::string(c.lang).substr(0, 2) +
                                           "-1360x860-unreadable-record-at-launch");
        EXPECT_TRUE(launchWords.empty()) << "at launch:" << language_sweep::joined(launchWords);

        h.escape();
        // The user quits from the tray's menu: only a quit the user asked for puts the question.
        h.backend->statusItemPeer()->click();
        h.update();
        ASSERT_TRUE(h.program->tray().menuIsOpen());
        const auto* quitRow = h.program->tray().menu()->find(L10n::text("退出Sorelle"));
        ASSERT_TRUE(quitRow);
        quitRow->perform();
        h.app->statusItem().closeMenu();
        h.update();
        const std::string atQuit = language_sweep::shownTexts(h);
        EXPECT_NE(atQuit.find(c.says), std::string::npos) << "the window at quit shows: " << atQuit;
        EXPECT_NE(atQuit.find(L10n::text("\n取消退出可以保留当前内存中的记录，并在设置中导出。")),
                  std::string::npos)
            << "no quit alert: " << atQuit;
        const auto quitWords = sweep_test::wordsOutOfLanguage(h, reason);
        language_sweep::keepPicture(h,
                                    std::string(c.lang).substr(0, 2) + "-1360x860-unreadable-record-at-quit");
        EXPECT_TRUE(quitWords.empty()) << "at quit:" << language_sweep::joined(quitWords);
    }
}

// The EEG button of a mode that is off names its state where the pointer rests on it and to assistive
// tools: "Off", the state, not "Close", the verb of a close button that "关闭" also is.
TEST(LanguageSweep, TheEEGButtonOfAModeThatIsOffSaysOff)
{
    struct Case {
        const char* lang;
        const char* value;
        const char* help;
    };
    for (const Case c : {Case{"zh_CN.UTF-8", "已关闭", "EEG 模式 · 实验 · 已关闭"},
                         Case{"en_US.UTF-8", "Off", "EEG mode · Experimental · Off"}}) {
        SCOPED_TRACE(c.lang);
        tools_test::ToolsHarness h(c.lang);
        h.resize({1360, 860});
        const kit::Size size = h.window().contentSize();
        h.host().pointerMoved({size.width / 2, size.height - 20});
        const auto button = h.find("eegModeButton");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->value, c.value);
        h.host().pointerMoved(button->frame.center());
        h.advance(1.5);
        EXPECT_EQ(h.host().tooltipAt(button->frame.center()).value_or(""), c.help);
        language_sweep::keepPicture(h, std::string(c.lang).substr(0, 2) + "-1360x860-eeg-button-off");
    }
}

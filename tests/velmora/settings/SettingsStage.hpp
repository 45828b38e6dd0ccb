#pragma once
// The settings sheet over a real model and a temporary preferences suite, presented while the model's
// flag is set and driven by real pointer and key events through the Qt backend; and the pictures the
// settings tests leave under test-output/settings.
#include "velmora/KitHarness.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit_desktop/QtStage.hpp"
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/settings/SettingsSheet.hpp"
#include "velmora/sheets/RoundSheetFixture.hpp"
#include "velmora/viewkit/ShellWindowSizeKey.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

namespace settings_test {

inline std::filesystem::path pictureFolder()
{
    auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "settings";
    std::filesystem::create_directories(folder);
    return folder;
}

// Renders what the host shows into settings/<name>.png and checks something was drawn.
inline void picture(kit::ViewHost& host, const std::string& name)
{
    sheets_test::pictureIn(pictureFolder(), host, name);
}

// The interface language of a test: Chinese as written, or English from the shipped table.
inline std::unique_ptr<kit_harness::Language> language(const std::string& code)
{
    return std::make_unique<kit_harness::Language>(code == "en" ? "en_US.UTF-8" : "zh_CN.UTF-8",
                                                   velmora::L10n::catalog());
}

constexpr std::uint16_t returnKey = 36;

struct SettingsStage {
    app_test::ModelFixture fixture;
    std::shared_ptr<velmora::AppModel> model;
    kit::Size window{1000, 700};
    velmora::SettingsSheet::Parts parts;
    std::unique_ptr<kit_stage::QtStage> stage;
    int dismissals = 0;
    int snapshotPublishes = 0;
    int durationWrites = 0; // changes of the record's default durations seen in its publications
    kit::Subscription snapshots;

    // `adjust` may hand the model real subsystems in place of the fixture's stand-ins.
    explicit SettingsStage(const std::function<void(velmora::AppModel::Environment&)>& adjust = {})
    {
        auto made = fixture.environment();
        if (adjust)
            adjust(made);
        model = velmora::AppModel::make(made);
        kit::MainQueue::shared().drain();
    }

    // Presents the sheet in a window of the sheet's own size for the main window `window`.
    void open()
    {
        model->showSettings = true;
        const kit::Size size = velmora::SettingsSheet::frame(window);
        stage = std::make_unique<kit_stage::QtStage>(
            [this] {
                if (!model->showSettings)
                    return kit::EmptyView();
                return kit::View(velmora::SettingsSheet{model,
                                                        [this] {
                                                            ++dismissals;
                                                            model->showSettings = false;
                                                        },
                                                        parts})
                    .environment(velmora::ShellWindowSizeKey::key(), window);
            },
            size, velmora::DazirTheme::ink());
        stage->host().invalidateOn(model->willChange);
        stage->host().invalidateOn(velmora::AppLocalization::shared().objectWillChange);
        stage->settle();
        snapshots = model->snapshot.subscribe(
            [this, last = model->snapshot.get().settings](const tessavin::SessionSnapshot& record) mutable {
                ++snapshotPublishes;
                if (record.settings.workMinutes() != last.workMinutes() ||
                    record.settings.restMinutes() != last.restMinutes())
                    ++durationWrites;
                last = record.settings;
            });
    }
    kit::ViewHost& host() { return stage->host(); }
    std::size_t rulesSaves() const { return fixture.protection->configured.size(); }
    bool has(const std::string& id)
    {
        stage->settle();
        return host().find(kit::ViewQuery::byIdentifier(id)).has_value();
    }

    // Scrolls the sheet with the wheel until the control's top lies inside the visible part of the scroll
    // view (its whole height when it fits); a control outside the scroll view is returned as it is.
    kit::ViewInfo reveal(const std::string& id)
    {
        for (int i = 0; i < 120; ++i) {
            const auto scroll = stage->byId("settingsScroll").frame;
            const auto target = stage->byId(id);
            const double shown = std::min(target.frame.height, scroll.height);
            if (target.frame.y >= scroll.y - 0.5 && target.frame.y + shown <= scroll.y + scroll.height + 0.5)
                return target;
            stage->input->wheel(scroll.center(), 0,
                                std::clamp(std::round(target.frame.y - scroll.y), -60.0, 60.0));
            stage->settle();
            if (stage->byId(id).frame.y == target.frame.y)
                return target; // not inside the scroll view, or the scroll view's end
        }
        throw std::runtime_error("cannot scroll to " + id);
    }
    void click(const std::string& id)
    {
        stage->input->click(reveal(id).frame.center());
        stage->settle();
    }
    // The increment ("+") or decrement ("−") arrow of a stepper.
    void step(const std::string& stepperId, const std::string& arrow)
    {
        const auto stepper = reveal(stepperId);
        for (const auto& button : host().findAll(kit::ViewQuery::byText(arrow))) {
            const auto c = button.frame.center();
            if (c.x >= stepper.frame.x && c.x <= stepper.frame.x + stepper.frame.width &&
                c.y >= stepper.frame.y && c.y <= stepper.frame.y + stepper.frame.height) {
                stage->input->click(c);
                stage->settle();
                return;
            }
        }
        throw std::runtime_error("no arrow " + arrow + " on " + stepperId);
    }
    std::string text(const std::string& id) { return stage->byId(id).text; }
    std::string value(const std::string& id) { return stage->byId(id).value; }
};

} // namespace settings_test

#pragma once
// The lab panel and the aurora tuner over a real model, in a window of the Qt backend driven by real
// pointer events; and the pictures they leave under test-output/lab.
#include "helpers/ImageRegions.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit_desktop/QtStage.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include "TestPaths.hpp"

namespace lab_test {

struct LabStage {
    app_test::ModelFixture fixture;
    std::shared_ptr<velmora::AppModel> model = fixture.launch();
    std::unique_ptr<kit_stage::QtStage> stage;

    /// Shows `content` at the top of a window of `size` on the ink ground.
    void open(std::function<kit::View()> content, kit::Size size)
    {
        stage = std::make_unique<kit_stage::QtStage>(
            [content, size] { return content().frame(size.width, size.height, kit::Alignment::top()); }, size,
            velmora::DazirTheme::ink());
        stage->host().invalidateOn(model->willChange);
        stage->host().invalidateOn(velmora::AppLocalization::shared().objectWillChange);
        stage->settle();
    }
    kit::ViewHost& host() { return stage->host(); }

    /// The control of `role` whose text or label is `text`.
    std::optional<kit::ViewInfo> control(kit::Role role, const std::string& text)
    {
        stage->settle();
        kit::ViewQuery query = kit::ViewQuery::byText(text);
        query.role = role;
        return host().find(query);
    }
    bool shows(const std::string& text)
    {
        stage->settle();
        return host().find(kit::ViewQuery::byText(text)).has_value();
    }
    kit::ViewInfo need(kit::Role role, const std::string& text)
    {
        auto found = control(role, text);
        if (!found) {
            throw std::runtime_error("no control " + text);
        }
        return *found;
    }
    void click(const kit::ViewInfo& view)
    {
        stage->input->click(view.frame.center());
        stage->settle();
    }
    void clickButton(const std::string& title) { click(need(kit::Role::button, title)); }
    void flip(const std::string& toggle) { click(need(kit::Role::toggle, toggle)); }
    /// Opens the pop-up picker titled `title` and chooses `option` from its list.
    void choose(const std::string& title, const std::string& option)
    {
        const kit::Rect picker = need(kit::Role::picker, title).frame;
        std::optional<kit::ViewInfo> opener;
        for (const auto& button : host().findAll(kit::ViewQuery::byRole(kit::Role::button))) {
            if (picker.contains(button.frame.center())) {
                opener = button;
            }
        }
        if (!opener) {
            throw std::runtime_error("no pop-up button in " + title);
        }
        std::vector<std::uint64_t> before;
        for (const auto& button : host().findAll(kit::ViewQuery::byRole(kit::Role::button))) {
            before.push_back(button.key);
        }
        click(*opener);
        // The list's rows are the buttons that came with the opening.
        for (const auto& row : host().findAll(kit::ViewQuery::byRole(kit::Role::button))) {
            if (row.text == option && std::find(before.begin(), before.end(), row.key) == before.end()) {
                click(row);
                return;
            }
        }
        throw std::runtime_error("no row " + option + " in " + title);
    }
    /// Clicks the segment `option` of the segmented picker titled `title`.
    void segment(const std::string& title, const std::string& option)
    {
        const kit::Rect picker = need(kit::Role::picker, title).frame;
        for (const auto& button : host().findAll(kit::ViewQuery::byText(option))) {
            if (button.role == kit::Role::button && picker.contains(button.frame.center())) {
                click(button);
                return;
            }
        }
        throw std::runtime_error("no segment " + option);
    }
    /// Drags the slider's knob past its leading or trailing end.
    void slideToEnd(const kit::ViewInfo& slider, bool trailing)
    {
        const kit::Rect f = slider.frame;
        stage->input->drag(f.center(), {trailing ? f.maxX() + 60 : f.x - 60, f.center().y});
        stage->settle();
    }
    /// The model's once-a-second work, `seconds` times.
    void tick(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            fixture.clock->advance(1);
            model->tick();
        }
        stage->settle();
    }
    /// Renders the stage into lab/<name>.png and checks something was drawn.
    void picture(const std::string& name)
    {
        const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "lab";
        std::filesystem::create_directories(folder);
        stage->settle();
        auto image = kit::Graphics::render(host(), 2, velmora::DazirTheme::ink());
        ASSERT_TRUE(image);
        const auto path = folder / (name + ".png");
        ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
        int drawn = 0;
        for (int y = 0; y < image->pixelHeight(); y += 3) {
            for (int x = 0; x < image->pixelWidth(); x += 3) {
                drawn += !kit_harness::near(image->pixel(x, y), velmora::DazirTheme::ink(), 0.01);
            }
        }
        EXPECT_GT(drawn, 200) << name << " drew nothing";
        // Every text the panel lists inside the picture leaves its strokes where the tree places it.
        EXPECT_EQ(picture_test::textsNotDrawn(*image, host()), std::vector<std::string>{}) << name;
    }
};

/// The interface language of a test: Chinese as written, or English from the shipped table.
inline std::unique_ptr<kit_harness::Language> language(const std::string& code)
{
    return std::make_unique<kit_harness::Language>(code == "en" ? "en_US.UTF-8" : "zh_CN.UTF-8",
                                                   velmora::L10n::catalog());
}

} // namespace lab_test

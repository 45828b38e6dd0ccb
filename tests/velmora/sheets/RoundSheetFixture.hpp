#pragma once
// A real model over a temporary record folder, shown in a sheet through the real Qt backend, and the
// pictures the sheet tests leave under test-output/round-sheets for a person to look at.
#include "velmora/KitHarness.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit_desktop/QtStage.hpp"
#include "velmora/app/AppModelFixture.hpp"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

namespace sheets_test {

// The Mac key codes of the keys the sheet tests press.
constexpr std::uint16_t returnKey = 36, endKey = 119, backspaceKey = 51, escapeKey = 53;

inline std::filesystem::path pictureFolder()
{
    auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "round-sheets";
    std::filesystem::create_directories(folder);
    return folder;
}

// Renders what the host shows into <folder>/<name>.png and checks something was drawn (or nothing).
inline void pictureIn(const std::filesystem::path& folder, kit::ViewHost& host, const std::string& name,
                      bool showsSomething = true)
{
    host.update();
    auto image = kit::Graphics::render(host, 2, velmora::DazirTheme::ink());
    ASSERT_TRUE(image);
    const auto path = folder / (name + ".png");
    ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
    int drawn = 0;
    for (int y = 0; y < image->pixelHeight(); y += 3)
        for (int x = 0; x < image->pixelWidth(); x += 3)
            drawn += !kit_harness::near(image->pixel(x, y), velmora::DazirTheme::ink(), 0.01);
    if (showsSomething) {
        EXPECT_GT(drawn, 20) << name << " drew nothing";
    } else {
        EXPECT_EQ(drawn, 0) << name << " should show nothing";
    }
}

// Renders what the stage shows into round-sheets/<name>.png.
inline void picture(kit::ViewHost& host, const std::string& name, bool showsSomething = true)
{
    pictureIn(pictureFolder(), host, name, showsSomething);
}

// The first view showing this text (of this role, when given), once the stage is up to date.
inline std::optional<kit::ViewInfo> shown(kit_stage::QtStage& stage, const std::string& text,
                                          std::optional<kit::Role> role = std::nullopt)
{
    stage.settle();
    kit::ViewQuery query = kit::ViewQuery::byText(text);
    query.role = role;
    return stage.host().find(query);
}

// The interface language of a test: Chinese as written, or English from the shipped table.
inline std::unique_ptr<kit_harness::Language> language(const std::string& code)
{
    return std::make_unique<kit_harness::Language>(code == "en" ? "en_US.UTF-8" : "zh_CN.UTF-8",
                                                   velmora::L10n::catalog());
}

// The text field inside the view `id` (a titled field carries the identifier around its title and its
// field); the view itself when it holds none.
inline kit::ViewInfo field(kit::ViewHost& host, const std::string& id)
{
    host.update();
    const auto outer = host.find(kit::ViewQuery::byIdentifier(id));
    if (!outer)
        throw std::runtime_error("no view " + id);
    for (const auto& inner : host.findAll(kit::ViewQuery::byRole(kit::Role::textField))) {
        const auto& f = inner.frame;
        const auto& o = outer->frame;
        if (f.x >= o.x - 0.5 && f.y >= o.y - 0.5 && f.x + f.width <= o.x + o.width + 0.5 &&
            f.y + f.height <= o.y + o.height + 0.5)
            return inner;
    }
    return *outer;
}

// The value of the view `id`: a picker's choice, or the text of the field inside it.
inline std::string fieldValue(kit::ViewHost& host, const std::string& id)
{
    return field(host, id).value;
}

} // namespace sheets_test

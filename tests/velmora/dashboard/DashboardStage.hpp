#pragma once
// A round panel over a real model on a temporary record folder with a manual clock, shown headless;
// clicks and keys go through the host's pointer and key entry points as a person's would.
#include "velmora/KitHarness.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/dashboard/DashboardContext.hpp"
#include "velmora/dashboard/DashboardInputs.hpp"

#include <fstream>
#include <functional>
#include <sstream>
#include "TestPaths.hpp"

namespace dashboard_test {

inline velmora::L10n::Catalog englishTable()
{
    std::ifstream in(std::filesystem::path(SORELLE_SOURCE_DIR) / "resources/Localizable.json",
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return velmora::L10n::parseCatalog(bytes.str());
}

/// The interface in Chinese ("zh") or English ("en") with the real translation table.
inline std::unique_ptr<kit_harness::Language> language(const std::string& code)
{
    return std::make_unique<kit_harness::Language>(code == "en" ? "en_US.UTF-8" : "zh_CN.UTF-8",
                                                   englishTable());
}

struct PanelStage {
    std::string language;
    std::unique_ptr<kit_harness::Language> lang;
    app_test::ModelFixture fixture;
    std::shared_ptr<velmora::AppModel> model;
    velmora::DashboardContext context;
    velmora::DashboardInputs inputs = velmora::DashboardInputs::boxed();
    std::unique_ptr<kit_harness::Stage> stage;

    explicit PanelStage(const std::string& code = "zh")
        : language(code), lang(dashboard_test::language(code)),
          model(fixture.launch()), context{model, fixture.clock, fixture.clock, app_test::testCalendar()}
    {
    }
    ~PanelStage()
    {
        stage.reset();
        if (model) {
            app_test::drainSaves(*model);
        }
    }

    /// Shows `build()` in a host of `size`, rebuilt whenever the model announces a change.
    void show(std::function<kit::View()> build, kit::Size size = {460, 900}, bool reduceMotion = false)
    {
        stage = std::make_unique<kit_harness::Stage>(std::move(build), size, reduceMotion);
        stage->host->invalidateOn(model->willChange);
    }
    kit::ViewHost& host() { return *stage->host; }
    void refresh()
    {
        host().invalidate();
        host().update();
    }
    std::optional<kit::ViewInfo> find(const kit::ViewQuery& query)
    {
        host().update();
        return host().find(query);
    }
    bool shows(const std::string& text) { return find(kit::ViewQuery::byText(text)).has_value(); }
    bool hasId(const std::string& id) { return find(kit::ViewQuery::byIdentifier(id)).has_value(); }
    /// A press and release at the centre of the view, through the pointer.
    void clickAt(const kit::ViewInfo& view)
    {
        const kit::Point centre = view.frame.center();
        host().pointerMoved(centre);
        host().pointerPressed(centre);
        host().pointerReleased(centre);
        host().update();
    }
    void click(const kit::ViewQuery& query)
    {
        const auto view = find(query);
        ASSERT_TRUE(view.has_value()) << (query.identifier ? *query.identifier : query.text.value_or("?"));
        clickAt(*view);
    }
    void clickText(const std::string& text) { click(kit::ViewQuery::byText(text)); }
    void clickId(const std::string& id) { click(kit::ViewQuery::byIdentifier(id)); }
    /// All texts on screen, in tree order.
    std::vector<std::string> texts()
    {
        host().update();
        std::vector<std::string> out;
        for (const auto& info : host().inspect()) {
            if (info.role == kit::Role::text) {
                out.push_back(info.text);
            }
        }
        return out;
    }
    const tessavin::SessionSnapshot& record() const { return model->engine().snapshot(); }
    /// Writes the stage's image under test-output/round-panels/ in the build folder.
    void savePNG(const std::string& name)
    {
        const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "round-panels";
        std::filesystem::create_directories(folder);
        const auto image = stage->render(2);
        ASSERT_TRUE(kit::Graphics::writePNG(*image, (folder / (name + ".png")).string())) << name;
        lastPicture = image;
    }
    /// The picture `savePNG` wrote last.
    std::shared_ptr<kit::Image> lastPicture;
    void startRound(const std::string& title = "写报告", const std::string& minimum = "写完第一段",
                    const std::string& firstAction = "打开文档", double minutes = 25)
    {
        model->start(title, minimum, firstAction, minutes, std::nullopt);
    }
};

// Runs an engine operation with the stage's clocks and lets the model republish and save.
inline void act(PanelStage& s, const std::function<void(tessavin::SessionEngine&, kit::Date, double)>& op)
{
    op(s.model->mutableEngine(), s.fixture.clock->now(), s.fixture.clock->uptime());
    s.model->changed();
}

} // namespace dashboard_test

// What the program holds while a full-screen rest cover shows, on a real (headless) GPU: the cover lies over
// every screen, so the main window's world beneath it neither draws nor keeps its frame memory, and has it
// all again once the cover goes.
#include "ProgramHarness.hpp"

#include "kit/desktop/UnderlayPresenter.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/gpu/RenderThread.hpp"
#include "support/doubles/ScriptedWorkspace.hpp"
#include "velmora/program/MainWindowOcean.hpp"
#include "velmora/app/FocusProtectionRules.hpp"
#include "velmora/shell/MainWindowWorld.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace {

// Shows nothing; counts the pictures a world hands it.
class CountingPresenter final : public kit::UnderlayPresenter {
  public:
    explicit CountingPresenter(std::shared_ptr<std::atomic<int>> presented) : presented_(std::move(presented))
    {
    }
    PixelSize framePixels() const override { return {1360, 860}; }
    void present(const void*, std::uint32_t, std::uint32_t, std::size_t) override { ++*presented_; }
    void showOverlay(const kit::UnderlayOverlay&) override {}
    void acknowledge(kit::Point) override {}
    void fadeIn(double, double) override {}
    void describe(const std::string&) override {}
    kit::Size measureCaption(const std::string& text) const override
    {
        return {8.0 * static_cast<double>(text.size()), 16};
    }

  private:
    std::shared_ptr<std::atomic<int>> presented_;
};

// Made before the program, which takes them in its services.
struct CoveredWorldParts {
    std::shared_ptr<kit::GpuShareGroup> group = kit::GpuShareGroup::headless();
    // Pictures shown beneath the main window, and beneath the cover.
    std::shared_ptr<std::atomic<int>> mainPictures = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> coverPictures = std::make_shared<std::atomic<int>>(0);
};

struct CoveredWorldHarness : CoveredWorldParts, program_test::ProgramHarness {
    CoveredWorldHarness()
        : ProgramHarness("zh_CN.UTF-8", [this](velmora::SorelleServices& s) {
              s.gpu = [group = group] { return group; };
              s.underlayPresenter = [this](kit::Window& window) -> std::shared_ptr<kit::UnderlayPresenter> {
                  const bool main = window.identifier().rfind("velmora.protection.", 0) != 0;
                  return std::make_shared<CountingPresenter>(main ? mainPictures : coverPictures);
              };
              s.workspace = std::make_shared<kit::ScriptedWorkspace>(1000);
              velmora::FocusProtectionRules rules;
              rules.automaticFullScreenRest = true;
              s.defaults->setData("protectionRules", rules.encode());
          })
    {
        resize({1360, 860});
    }
    ~CoveredWorldHarness()
    {
        program->stop();
        // The share group's worker may still be building what a world reads: the process must not end
        // under it.
        std::promise<void> idle;
        group->submit([](kit::Device&) {}, [&idle](std::exception_ptr) { idle.set_value(); });
        idle.get_future().wait();
    }

    velmora::MainWindowWorld& world() { return program->ocean().world(); }
    kit::Window* panel() { return app->registry().byIdentifier("velmora.protection.1"); }
    // Moves the clocks on in frame-sized steps, letting the render threads and the share group's worker
    // answer, until `done`; false when it never came (the bound only guards against a hang).
    bool passUntil(const std::function<bool()>& done)
    {
        const auto givingUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > givingUp) {
                return false;
            }
            advance(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    bool mainTargetsExist()
    {
        const auto renderer = world().view().renderer();
        return renderer && renderer->sceneTargets().exists();
    }
};

TEST(RestCoverMemory, TheMainWorldBeneathAFullScreenCoverStopsDrawingAndLetsGoOfItsFrameMemoryUntilItEnds)
{
    CoveredWorldHarness h;
    ASSERT_TRUE(h.program->ocean().hasGpu());
    ASSERT_TRUE(h.passUntil([&] { return *h.mainPictures > 0 && h.mainTargetsExist(); }))
        << "the main window's world never showed a picture";
    EXPECT_GT(h.world().outputTextures(), 0);
    EXPECT_GT(h.world().pictureBytes(), 0u);

    h.model().start("写作", "一段", "打开文档", 25, std::nullopt);
    h.model().rest();
    h.advance(1);
    ASSERT_NE(h.panel(), nullptr) << "the rest covers the screen";
    ASSERT_TRUE(h.passUntil([&] { return *h.coverPictures > 0; })) << "the cover's world never drew";
    // On the main world's render thread: a context of its own would compile every program again.
    const auto mainRenderer = h.world().view().renderer();
    ASSERT_NE(mainRenderer, nullptr);
    ASSERT_NE(mainRenderer->renderThread(), nullptr);
    EXPECT_EQ(h.program->ocean().restWorldRenderThread(), mainRenderer->renderThread())
        << "the cover's world runs a render thread and context of its own";
    const std::size_t renewalsBefore = mainRenderer->renderThread()->contextRenewals();
    const int mainBefore = *h.mainPictures;
    h.passUntil([&] { return *h.coverPictures >= 3; });
    EXPECT_FALSE(h.world().view().isRenderingActive()) << "the main world still draws beneath the cover";
    EXPECT_EQ(*h.mainPictures, mainBefore) << "pictures of the main world nobody sees";
    EXPECT_FALSE(h.mainTargetsExist()) << "the main world keeps its scene targets beneath the cover";
    EXPECT_EQ(h.world().outputTextures(), 0) << "output textures kept beneath the cover";
    EXPECT_EQ(h.world().pictureBytes(), 0u) << "read-back memory kept beneath the cover";

    // Esc until the cover goes (a first one may only put a line of the rest away).
    for (int press = 0; press < 3 && h.panel() != nullptr; ++press) {
        h.panel()->peerKeyChanged(true);
        kit::KeyEvent escape(kit::Key::escape);
        escape.keyCode = 53;
        h.panel()->keyDown(escape);
        h.update();
    }
    ASSERT_EQ(h.panel(), nullptr) << "Esc did not end the rest";
    EXPECT_EQ(h.program->ocean().restWorldRenderThread(), nullptr) << "the cover's world outlives the cover";
    EXPECT_TRUE(h.world().view().isRenderingActive()) << "the main world stays stopped after the cover";
    const int mainAfter = *h.mainPictures;
    EXPECT_TRUE(h.passUntil([&] { return *h.mainPictures > mainAfter && h.mainTargetsExist(); }))
        << "the main world did not draw again after the cover";
    EXPECT_GT(h.world().outputTextures(), 0);
    // What the driver compiled for the cover's world on the shared thread goes with the context it was
    // compiled in; the main world draws on in a new one.
    EXPECT_EQ(mainRenderer->renderThread()->contextRenewals(), renewalsBefore + 1)
        << "the main world's render thread kept the context the cover's programs were compiled in";
}

} // namespace

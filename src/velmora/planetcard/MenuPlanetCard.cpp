#include "velmora/planetcard/MenuPlanetCard.hpp"

#include "velmora/world/menuplanet/MenuPlanetCardActivity.hpp"
#include "velmora/world/menuplanet/MenuPlanetSceneCapture.hpp"

#include <cmath>
#include <thread>

namespace velmora {

namespace {

constexpr double clockPeriod = 168; // seven turns of 24 s, so the wrap never jumps
constexpr double secondsPerTurn = 24;

} // namespace

// One height-map build: its stop source, shared by the card and the worker's posted result.
struct MenuPlanetCard::Build {
    std::stop_source stop;
};

MenuPlanetCard::MenuPlanetCard(kit::DesktopBackend& backend, kit::MainQueue& mainQueue,
                               std::shared_ptr<MenuPlanetCardStore> store, Inputs inputs,
                               TerrainBuilder buildTerrain)
    : backend_(backend), mainQueue_(mainQueue), store_(std::move(store)), inputs_(std::move(inputs)),
      buildTerrain_(std::move(buildTerrain)), buffer_(MenuPlanetCardDrawing::bufferSize),
      self_(std::make_shared<MenuPlanetCard*>(this))
{
}

MenuPlanetCard::~MenuPlanetCard()
{
    if (presentationActive_) {
        stopAnimation();
    }
    cancelBuild();
    self_.reset();
}

void MenuPlanetCard::present()
{
    presentationActive_ = true;
    MenuPlanetCardActivity::isVisible = true;
    previousUptime_.reset();
    lastSourceCheck_ = -std::numeric_limits<double>::infinity();
    refresh();
    updateTimer();
}

void MenuPlanetCard::stopAnimation()
{
    presentationActive_ = false;
    MenuPlanetCardActivity::isVisible = false;
    if (timer_) {
        backend_.cancelTimer(*timer_);
        timer_.reset();
    }
    interval_ = 0;
    cancelBuild();
    previousUptime_.reset();
}

bool MenuPlanetCard::isLive() const
{
    return presentationActive_ && inputs_.isSystemAwake() && !inputs_.isPreparingToExit();
}

void MenuPlanetCard::updateTimer()
{
    double wanted = 0;
    if (isLive()) {
        wanted = inputs_.reducedMotion() ? 1.0 : (inputs_.lowPowerMode() ? 1.0 / 6 : 1.0 / 12);
    }
    if (wanted == interval_) {
        return;
    }
    if (timer_) {
        backend_.cancelTimer(*timer_);
        timer_.reset();
    }
    interval_ = wanted;
    previousUptime_.reset();
    if (wanted > 0) {
        std::weak_ptr<MenuPlanetCard*> self = self_;
        timer_ = backend_.scheduleTimer(wanted, true, [self] {
            if (const auto card = self.lock()) {
                (*card)->refresh();
            }
        });
    }
}

void MenuPlanetCard::refresh()
{
    if (!isLive()) {
        updateTimer();
        return;
    }
    const double now = backend_.uptime();
    if (previousUptime_ && !inputs_.reducedMotion()) {
        const double gap = now - *previousUptime_;
        if (gap >= 0 && gap < 1) {
            elapsed_ = std::fmod(elapsed_ + gap, clockPeriod);
        }
    }
    previousUptime_ = now;
    updateTimer();
    if (now - lastSourceCheck_ >= 1) {
        lastSourceCheck_ = now;
        refreshTerrain();
    }
    render();
}

void MenuPlanetCard::refreshTerrain()
{
    if (state_ || build_) {
        return;
    }
    failure_ = false;
    if (store_->map) {
        adopt(*store_->map);
        return;
    }
    changed(); // the placeholder now tells that the planet is being drawn
    startBuild();
}

void MenuPlanetCard::startBuild()
{
    auto build = std::make_shared<Build>();
    build_ = build;
    std::weak_ptr<MenuPlanetCard*> self = self_;
    std::weak_ptr<Build> weakBuild = build;
    kit::MainQueue* queue = &mainQueue_;
    // The worker owns copies of everything it uses; only the main queue reaches back to the card, and only
    // while the card and this very build are still alive.
    std::thread([builder = buildTerrain_, stop = build->stop.get_token(), self, weakBuild, queue] {
        std::optional<MenuPlanetTerrain::HeightMap> map;
        bool cancelled = false;
        try {
            map = builder(stop);
        } catch (const MenuPlanetTerrain::Error& error) {
            cancelled = error.kind() == MenuPlanetTerrain::Error::Kind::cancelled;
        } catch (const std::exception&) {
        }
        if (cancelled || stop.stop_requested()) {
            return;
        }
        queue->post([self, weakBuild, map = std::move(map)]() mutable {
            const auto card = self.lock();
            const auto build = weakBuild.lock();
            if (!card || !build || (*card)->build_ != build || build->stop.stop_requested()) {
                return;
            }
            if (map) {
                (*card)->applyBuild(std::move(*map));
            } else {
                (*card)->applyFailure();
            }
        });
    }).detach();
}

void MenuPlanetCard::applyBuild(MenuPlanetTerrain::HeightMap map)
{
    build_.reset();
    if (!presentationActive_) {
        return;
    }
    store_->map = std::move(map);
    adopt(*store_->map);
}

void MenuPlanetCard::applyFailure()
{
    build_.reset();
    failure_ = true;
    changed();
}

void MenuPlanetCard::cancelBuild()
{
    if (build_) {
        build_->stop.request_stop();
        build_.reset();
    }
}

void MenuPlanetCard::adopt(const MenuPlanetTerrain::HeightMap& map)
{
    MenuPlanetCardState state;
    state.heightField = map.heights;
    state.mapWidth = map.width;
    state.mapHeight = map.height;
    state.seed = seed;
    state.seaLevel = 0;
    state.elevationScale = 0.12f;
    state_ = std::move(state);
    render();
}

void MenuPlanetCard::render()
{
    if (!isLive() || !state_) {
        return;
    }
    // The live values are written over the stored state, so a frame copies neither the height field nor
    // the scene's vectors; without a climate the card falls back to its own calm weather.
    MenuPlanetCardState& frame = *state_;
    const MenuPlanetCardState calm;
    frame.night = calm.night;
    frame.rain = calm.rain;
    frame.snow = calm.snow;
    frame.cloud = calm.cloud;
    if (const auto climate = inputs_.latestClimate()) {
        frame.night = MenuPlanetSceneCapture::nightOf(climate->sunHeight);
        frame.rain = climate->rain;
        frame.snow = climate->snow;
        frame.cloud = inputs_.worldCloudAmount() * climate->cloudCoverage;
    }
    frame.scene = inputs_.latestScene();
    frame.recovery = inputs_.isResting() ? 1 : 0;
    const bool still = inputs_.reducedMotion();
    MenuPlanetCardDrawing::render(frame, elapsed_ / secondsPerTurn, still ? 0 : elapsed_, !still, buffer_);
    picture_ = nextPicture();
    changed();
}

std::shared_ptr<const kit::Image> MenuPlanetCard::nextPicture()
{
    // Two images take turns: the one shown before last is refilled once nothing else holds it (the view
    // drops it when it rebuilds). A view still holding it gets a fresh image, since images are immutable
    // values to whoever shares them.
    std::shared_ptr<kit::Image> next = std::move(spare_);
    if (!next || next.use_count() != 1) {
        next = std::make_shared<kit::Image>(MenuPlanetCardDrawing::width, MenuPlanetCardDrawing::height, 1.0);
    }
    MenuPlanetCardDrawing::fillImage(buffer_, *next);
    spare_ = std::move(shown_);
    shown_ = next;
    return next;
}

void MenuPlanetCard::changed()
{
    ++revision_;
    if (onChange_) {
        onChange_();
    }
}

std::string MenuPlanetCard::placeholderText() const
{
    return failure_ ? "星球画面暂未就绪" : "正在描绘星球…";
}

} // namespace velmora

/*
 * Builds the model and holds small helpers used across it. make() fills the gaps in the
 * environment with the running system's clocks, preferences, record location and random source,
 * constructs the model from the result and then launches it. The constructor uses the calendar and
 * wall clock without checking them, so it depends on that filling. The helpers cover seeds,
 * toasts, weakly held callbacks and the cloud settings.
 */
#include "velmora/app/AppModel.hpp"

#include "kit/foundation/Environment.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "tessavin/ecosystem/WorldDirectorLimits.hpp"
#include "tessavin/world/VelmoraInstance.hpp"
#include "tessavin/world/WorldDirector.hpp"
#include "velmora/l10n/L10n.hpp"

#include <mutex>
#include <random>
#include <stdexcept>

namespace velmora {
namespace {

struct NoClock {
    // The empty owner makes these pointers that own nothing: they test as set, yet never delete
    // the shared system clock.
    std::shared_ptr<const kit::WallClock> wall{std::shared_ptr<const kit::WallClock>{},
                                               &kit::SystemWallClock::shared()};
    std::shared_ptr<const kit::UptimeClock> uptime{std::shared_ptr<const kit::UptimeClock>{},
                                                   &kit::SystemUptimeClock::shared()};
};

std::shared_ptr<kit::Defaults> instanceDefaults()
{
    const auto& instance = tessavin::VelmoraInstance::current();
    try {
        return std::make_shared<kit::Defaults>(instance.defaultsSuiteName, kit::Environment::process());
    } catch (const std::invalid_argument&) {
        // A suite that cannot be opened: the standard preferences of the application.
        return std::make_shared<kit::Defaults>("org.sorelle.velmora", kit::Environment::process());
    }
}

std::uint64_t systemRandomWord()
{
    // Every caller shares this one device, and the lock also keeps the two draws of a word
    // together.
    static std::mutex mutex;
    static std::random_device device;
    std::lock_guard lock(mutex);
    // Each draw gives 32 bits: the first fills the upper half and the second the empty lower half,
    // so 1 then 2 gives 0x100000002.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

AppModel::Environment completed(AppModel::Environment environment)
{
    NoClock system;
    if (!environment.wallClock) {
        environment.wallClock = system.wall;
    }
    if (!environment.uptimeClock) {
        environment.uptimeClock = system.uptime;
    }
    if (!environment.calendar) {
        environment.calendar.emplace(kit::TimeZone::current());
    }
    if (!environment.defaults) {
        environment.defaults = instanceDefaults();
    }
    // Only an empty path brings in the instance's badge; a caller that names its own record keeps
    // the badge it passed, or none.
    if (environment.recordURL.empty()) {
        environment.recordURL = tessavin::SessionStore::defaultURL();
        environment.instanceBadge = tessavin::VelmoraInstance::current().badge();
    }
    if (!environment.randomWord) {
        environment.randomWord = systemRandomWord;
    }
    if (!environment.systemEvents) {
        environment.systemEvents = std::make_shared<kit::SystemEventSource>();
    }
    // Comes after the calendar is filled above, so a writer without its own gets the model's.
    if (!environment.writer.calendar) {
        environment.writer.calendar = environment.calendar;
    }
    return environment;
}

} // namespace

tessavin::WorldDirectorLimits AppModel::launchLimits()
{
    return tessavin::WorldDirectorLimits(36, 3, 30, 240, 480);
}

// Members are built in the header's order, so wallClock_ and calendar_ must stay declared before
// engine_, which is made from them.
AppModel::AppModel(Environment environment)
    : wallClock_(environment.wallClock), uptimeClock_(environment.uptimeClock),
      calendar_(*environment.calendar), defaults_(environment.defaults),
      randomWord_(std::move(environment.randomWord)), writerEnvironment_(std::move(environment.writer)),
      systemEvents_(std::move(environment.systemEvents)), startTimer_(std::move(environment.startTimer)),
      desktopSettings_(std::move(environment.desktopSettings)),
      publishTelemetry_(std::move(environment.publishTelemetry)),
      sourceStatus_(std::move(environment.sourceStatus)), subsystems_(std::move(environment.subsystems)),
      engine_(tessavin::SessionSnapshot(wallClock_->now(), calendar_), calendar_),
      worldDirector_(0, launchLimits()), recordURL_(environment.recordURL),
      instanceBadge_(std::move(environment.instanceBadge)), ambientBreathingEpoch_(wallClock_->now())
{
    now.setWithoutReaction(wallNow());
    ecosystem.setWithoutReaction(tessavin::WorldDirector::founded(0, launchLimits()));
}

AppModel::~AppModel() = default;

std::shared_ptr<AppModel> AppModel::make(Environment environment)
{
    // Plain new, because make_shared cannot reach the private constructor. launch() waits until
    // the shared_ptr exists, since weakSelf() is still empty during construction.
    std::shared_ptr<AppModel> model(new AppModel(completed(std::move(environment))));
    model->launch();
    return model;
}

std::string AppModel::unreadableRecordText(const std::string& reason)
{
    // Kept in the words of the table's key, which the views resolve in the interface's language when they
    // show it (the reason too, where it is one of the store's own texts).
    return L10n::substitute("记录暂时无法读取，原文件已保留。\n{0}", {reason});
}

std::uint64_t AppModel::randomSeed()
{
    // r is drawn below 2^64 − 1, so the seed r + 1 is never 0 and never wraps.
    std::uint64_t r = randomWord_();
    while (r == UINT64_MAX) {
        r = randomWord_();
    }
    return r + 1;
}

void AppModel::showToast(std::string text)
{
    toast = std::move(text);
    toastUntil_ = wallNow().addingTimeInterval(5);
}

std::function<void()> AppModel::holdingWeakly(std::function<void(AppModel&)> job)
{
    return [weak = weakSelf(), job = std::move(job)] {
        // The locked pointer keeps the model alive until the job returns.
        if (auto model = weak.lock()) {
            job(*model);
        }
    };
}

// Puts these five back to the starting values in the header, so the two places must change
// together.
void AppModel::resetCloudDebug()
{
    worldCloudAmount = 1;
    worldCloudSize = 1;
    worldCloudAltitude = 0.5;
    worldCloudEvolution = 1;
    worldBackgroundGlow = 1;
}

} // namespace velmora

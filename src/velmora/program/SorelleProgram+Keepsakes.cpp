#include "velmora/program/SorelleProgram.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "tessavin/keepsake/KeepsakeKeeper.hpp"
#include "tessavin/keepsake/KeepsakeRelayEndpoint.hpp"
#include "tessavin/keepsake/SystemKeepsakeClock.hpp"
#include "tessavin/store/VelmoraInstance.hpp"
#include "tessavin/records/WrittenBy.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/shell/ShellAcceptance.hpp"

namespace velmora {
namespace {

const kit::Log& log()
{
    static const kit::Log instance("org.sorelle.velmora", "keepsakes");
    return instance;
}

const kit::Resources& resourcesOf(const SorelleServices& services)
{
    return services.resources ? *services.resources : kit::Resources::main();
}

// The folder the record lives in holds the keepsakes and the collection beside it.
std::filesystem::path dataFolder(const AppModel& model)
{
    if (const auto& record = model.recordURL()) {
        return record->parent_path();
    }
    return tessavin::VelmoraInstance::current().dataURL.parent_path();
}

} // namespace

// The keeper owns the keepsake index beside the record: live keepsakes through the relay when one is
// configured (the build setting, or the environment), otherwise from the built-in library.
void SorelleProgram::makeKeepsakeKeeper()
{
    const kit::Resources& resources = resourcesOf(services_);
    tessavin::KeepsakeKeeper::Configuration configuration;
    configuration.dataDirectory = dataFolder(*model_);
    const auto endpoint = tessavin::KeepsakeRelayEndpoint::resolve(
        tessavin::KeepsakeRelayEndpoint::infoValue(resources), kit::Environment::process());
    if (endpoint && !endpoint->empty() && services_.relayHttp) {
        configuration.relay = tessavin::KeepsakeRelayClient(
            *endpoint, services_.relayHttp,
            tessavin::KeepsakeRelayClient::clientTagFor(tessavin::WrittenBy::current().appVersion));
    }
    configuration.library = tessavin::KeepsakeLibrarySource::fromResources(resources);
    configuration.clock =
        services_.keepsakeClock ? services_.keepsakeClock : std::make_shared<tessavin::SystemKeepsakeClock>();
    configuration.writable = !model_->recordReadOnly.get();
    // A committed index may name new keepsakes: the collection looks again on the main thread.
    configuration.onChange = [this, alive = std::weak_ptr<bool>(alive_)](const tessavin::KeepsakeIndex&) {
        kit::MainQueue::shared().post([this, alive] {
            if (alive.lock()) {
                refreshCollection();
            }
        });
    };
    try {
        keeper_ = std::make_unique<tessavin::KeepsakeKeeper>(std::move(configuration));
    } catch (const std::exception& error) {
        log().error(std::string("keepsakes unavailable: ") + error.what());
    }
}

// The collection follows the record: once a second (its index check and quiet wait run on that beat) and
// at each change of the session record or its read-only state. The milestone toast is not asked for: it
// has no view yet, and a milestone must not count as announced before anyone has seen it.
void SorelleProgram::makeCollection()
{
    collection_ = std::make_unique<CollectionController>(CollectionController::Services{
        dataFolder(*model_), kit::LocalFileSystem::shared(), resourcesOf(services_),
        services_.calendar.value_or(kit::Calendar(kit::TimeZone::current())),
        [] { return L10n::resolvedLanguage(); }, [] { return ShellAcceptance::isActive(); }});
    refreshCollection();
    collectionTimer_ = services_.application->schedule(1.0, true, [this] { refreshCollection(); });
    subscriptions_.push_back(
        model_->snapshot.subscribe([this](const tessavin::SessionSnapshot&) { refreshCollection(); }));
    subscriptions_.push_back(model_->recordReadOnly.subscribe([this](const bool&) { refreshCollection(); }));
}

void SorelleProgram::refreshCollection()
{
    const AppModel& model = *model_;
    collection_->refresh(model.snapshot.get(), model.ecosystem.get(), model.recordReadOnly.get(),
                         services_.wallClock->now(), services_.uptimeClock->uptime());
}

} // namespace velmora

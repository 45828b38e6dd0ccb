#include "velmora/program/SorelleProgram.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "tessavin/world/VelmoraInstance.hpp"
#include "tessavin/records/WrittenBy.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/collection/CollectionHost.hpp"
#include "velmora/giftcard/AppGiftCardPresenter.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/world/view/DazirWorldStateFeed.hpp"

namespace velmora {
namespace {

const kit::Resources& resourcesOf(const SorelleServices& services)
{
    return services.resources ? *services.resources : kit::Resources::main();
}

// The folder the record lives in holds the keepsakes and the collection beside it.
std::filesystem::path dataFolder(const AppModel& model, const tessavin::VelmoraInstance& instance)
{
    if (const auto& record = model.recordURL()) {
        return record->parent_path();
    }
    return instance.dataDirectory();
}

} // namespace

// The keepsake controller opens the keeper beside the record once the model has it, and hands it every
// finished round: live keepsakes through the relay when one is configured (the build setting, or the
// environment), otherwise from the built-in library. Its scenes go to the ocean's renderers by the same
// feed the model's world state takes, which every ocean view joins when it makes its renderer.
void SorelleProgram::makeKeepsakes()
{
    worldFeed_ = DazirWorldStateFeed::make();
    AppKeepsakeController::Services keepsakes;
    keepsakes.feed = worldFeed_;
    keepsakes.defaults = services_.defaults;
    keepsakes.resources = &resourcesOf(services_);
    keepsakes.environment = services_.environment;
    keepsakes.relayHttp = services_.relayHttp;
    keepsakes.appVersion = tessavin::WrittenBy::current().appVersion;
    keepsakes.clock = services_.keepsakeClock;
    keepsakes_ = AppKeepsakeController::make(std::move(keepsakes));

    AppGiftCardPresenter::Services card;
    card.store = services_.defaults;
    card.environment = services_.acceptanceEnvironment.value_or(services_.environment);
    card.acceptanceActive = acceptanceGate();
    giftCard_ = std::make_shared<AppGiftCardPresenter>(std::move(card));
}

// The collection follows the record: once a second (its index check, quiet wait and toast run on that
// beat) and at each change of the session record or its read-only state.
void SorelleProgram::makeCollection()
{
    collection_ = std::make_unique<CollectionController>(CollectionController::Services{
        dataFolder(*model_, instance()), kit::LocalFileSystem::shared(), resourcesOf(services_),
        services_.calendar.value_or(kit::Calendar(kit::TimeZone::current())),
        [] { return L10n::resolvedLanguage(); }, acceptanceGate()});
    makeCollectionHost();
    refreshCollection();
    collectionTimer_ = services_.application->schedule(1.0, true, [this] { collectionHost_->tick(); });
    subscriptions_.push_back(
        model_->snapshot.subscribe([this](const tessavin::SessionSnapshot&) { refreshCollection(); }));
    subscriptions_.push_back(model_->recordReadOnly.subscribe([this](const bool&) { refreshCollection(); }));
    // A committed keepsake index may name new keepsakes.
    subscriptions_.push_back(keepsakes_->records.subscribe(
        [this](const std::vector<tessavin::KeepsakeRecord>&) { refreshCollection(); }));
}

void SorelleProgram::refreshCollection()
{
    const AppModel& model = *model_;
    collection_->refresh(model.snapshot.get(), model.ecosystem.get(), model.recordReadOnly.get(),
                         services_.wallClock->now(), services_.uptimeClock->uptime());
}

} // namespace velmora

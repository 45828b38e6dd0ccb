/*
 * Opens the keeper off the main thread, applies the indexes it reports and turns their records
 * into the world's scene. start and reopenWritable lead to open, whose background job builds a
 * keeper and posts its installation to the main thread; there apply takes the first index and
 * observe replays the latest snapshot. Later calls run on keeperQueue_, and changes come back
 * through changeHandler to apply. launchCount_ discards openings that were overtaken, and the
 * shared generation stamps discard older indexes. Jobs hold the controller weakly, so it may go
 * away while they run.
 */
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/keepsakes/AppKeepsakeController+Shared.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "tessavin/keepsake/KeepsakeConsent.hpp"
#include "tessavin/keepsake/KeepsakeModel.hpp"
#include "tessavin/keepsake/KeepsakeRelayEndpoint.hpp"
#include "tessavin/keepsake/SystemKeepsakeClock.hpp"
#include "velmora/keepsakes/KeepsakeBundleLibrary.hpp"

#include <algorithm>

namespace velmora {
namespace {

// Adapts KeepsakeKeeper to the Keeper interface by plain forwarding. It owns the keeper by value,
// so the keeper lives until the last shared pointer to this object, queued jobs included, is gone.
class RealKeeper final : public AppKeepsakeController::Keeper {
  public:
    explicit RealKeeper(tessavin::KeepsakeKeeper::Configuration configuration)
        : keeper_(std::move(configuration))
    {
    }
    tessavin::KeepsakeIndex current() override { return keeper_.current(); }
    bool indexSaved() override { return keeper_.indexSaved(); }
    void sync(const std::vector<tessavin::KeepsakeRound>& rounds, const tessavin::KeepsakeMode& mode) override
    {
        keeper_.sync(rounds, mode);
    }
    void markPresented(const kit::UUID& id) override { keeper_.markPresented(id); }

  private:
    tessavin::KeepsakeKeeper keeper_;
};

} // namespace

std::shared_ptr<AppKeepsakeController::Keeper>
AppKeepsakeController::makeRealKeeper(tessavin::KeepsakeKeeper::Configuration configuration)
{
    return std::make_shared<RealKeeper>(std::move(configuration));
}

void AppKeepsakeController::waitForKeeperCalls()
{
    // The opening queue exists only when no background runner was supplied, so an opening given to
    // such a runner is not waited for here.
    if (openingQueue_) {
        openingQueue_->flush().wait();
    }
    keeperQueue_->flush().wait();
}

std::int64_t AppKeepsakeController::Generation::next()
{
    // Called from the opening job as well as from the keeper's change reports, hence the lock. The
    // first stamp is 1, which leaves 0 in appliedStamp_ to mean that no index was applied yet.
    std::lock_guard guard(lock);
    return ++value;
}

std::shared_ptr<AppKeepsakeController> AppKeepsakeController::make(Services services)
{
    // The constructor is private, so std::make_shared cannot reach it; the shared pointer is
    // required because weak_from_this yields an empty owner without one.
    return std::shared_ptr<AppKeepsakeController>(new AppKeepsakeController(std::move(services)));
}

AppKeepsakeController::AppKeepsakeController(Services services) : services_(std::move(services))
{
    if (!services_.defaults) {
        throw std::invalid_argument("the keepsake controller needs a preferences suite");
    }
    const std::optional<std::string> info =
        services_.resources ? tessavin::KeepsakeRelayEndpoint::infoValue(*services_.resources) : std::nullopt;
    // Without an endpoint configured() is false, and then neither offersChoice nor awaitsOffer can
    // be true.
    endpoint_ = tessavin::KeepsakeRelayEndpoint::resolve(info, services_.environment);
    keeperQueue_ = std::make_shared<kit::SerialQueue>("keepsake keeper calls");
    if (!services_.background) {
        openingQueue_ = std::make_shared<kit::SerialQueue>("keepsake opening");
    }
    refreshConsent();
}

AppKeepsakeController::~AppKeepsakeController()
{
    // What is queued still runs (an opening, a sync): it holds what it needs and reports to no one.
    if (openingQueue_) {
        openingQueue_->shutdown();
    }
    keeperQueue_->shutdown();
}

void AppKeepsakeController::start(const std::filesystem::path& dataDirectory, bool writable,
                                  const tessavin::SessionSnapshot& snapshot)
{
    // open sets launch_, so a second start does nothing. A start refused for an empty folder
    // leaves it unset, and a later call can still open.
    if (launch_) {
        return;
    }
    if (dataDirectory.empty()) {
        // Without the record's folder the keepsakes would land wherever the process happens to run.
        log().error("keepsakes not opened: the record has no folder");
        return;
    }
    feed_ = services_.feed;
    latest_ = snapshot;
    keepsakeDirectory_ = dataDirectory / "keepsakes";
    if (const auto feed = feed_.lock()) {
        // The feed holds this callback, which refers to the controller weakly so that the feed
        // does not keep it alive. While no keeper is installed the report goes no further.
        feed->setKeepsakePresented([owner = weak_from_this()](const kit::UUID& id) {
            const auto self = owner.lock();
            if (!self || !self->keeper_) {
                return;
            }
            // Counted with the other keeper calls: its commit sends the world the keepsake as placed.
            ++self->syncsInFlight_;
            // The job takes its own copies of the keeper and of toMain: a reopening may reset
            // keeper_, and the controller may be gone before the job runs.
            self->keeperQueue_->async([keeper = self->keeper_, id, owner, main = self->services_.toMain] {
                keeper->markPresented(id);
                auto done = [owner] {
                    if (const auto self = owner.lock()) {
                        --self->syncsInFlight_;
                    }
                };
                main ? main(std::move(done)) : kit::MainQueue::shared().post(std::move(done));
            });
        });
    }
    open(Launch{dataDirectory, writable});
}

void AppKeepsakeController::reopenWritable()
{
    // Acts only after a read-only start and keeps its folder. open then records writable as true,
    // so a repeated call does nothing.
    if (launch_ && !launch_->writable) {
        open(Launch{launch_->dataDirectory, true});
    }
}

void AppKeepsakeController::open(const Launch& launch)
{
    launch_ = launch;
    // Numbers this opening. If a reopening raises the count to 2 before the first keeper arrives,
    // the install carrying 1 no longer matches and is dropped.
    const std::int64_t opening = ++launchCount_;
    // State tied to the old keeper goes: known_ is refilled from the new index, and an empty
    // lastMode_ makes the mode count as changed. appliedStamp_ stays, because the stamps keep
    // rising across keepers.
    keeper_.reset();
    known_.clear();
    lastMode_.reset();

    tessavin::KeepsakeKeeper::Configuration configuration;
    configuration.dataDirectory = launch.dataDirectory;
    // The relay needs both an address and a transport; with either one absent the configuration
    // keeps its default relay value.
    if (endpoint_ && services_.relayHttp) {
        configuration.relay =
            tessavin::KeepsakeRelayClient(*endpoint_, services_.relayHttp,
                                          tessavin::KeepsakeRelayClient::clientTagFor(services_.appVersion));
    }
    configuration.clock =
        services_.clock ? services_.clock : std::make_shared<tessavin::SystemKeepsakeClock>();
    configuration.writable = launch.writable;
    configuration.fileSystem = services_.fileSystem;
    configuration.onChange = changeHandler();

    // Runs away from the main thread, so it captures copies and a weak owner instead of this.
    // resources is a raw pointer and must stay valid until the job has run.
    auto job = [owner = weak_from_this(), configuration = std::move(configuration),
                resources = services_.resources, factory = services_.makeKeeper, generation = generation_,
                main = services_.toMain, opening]() mutable {
        if (resources) {
            configuration.library = KeepsakeBundleLibrary::load(*resources).value();
        }
        std::shared_ptr<Keeper> keeper;
        try {
            keeper = factory ? factory(std::move(configuration)) : makeRealKeeper(std::move(configuration));
        } catch (const std::exception& error) {
            // keeper_ stays empty after a failure, so observe goes no further than keeping the
            // snapshot and refreshing the consent.
            log().error(std::string("keepsakes unavailable: ") + error.what());
            return;
        }
        if (!keeper) {
            return;
        }
        const tessavin::KeepsakeIndex index = keeper->current();
        const bool saved = keeper->indexSaved();
        const std::int64_t stamp = generation->next();
        auto install = [owner, keeper, index, stamp, saved, opening] {
            const auto self = owner.lock();
            if (!self || self->launchCount_ != opening) {
                return; // a newer opening has begun: this keeper is let go
            }
            self->keeper_ = keeper;
            // apply comes first because observe filters by the startedAt_ and known_ it fills in.
            // The forced observe looks through the whole history, not just the recent window.
            self->apply(index, stamp, saved);
            if (self->latest_) {
                self->observe(*self->latest_, true);
            }
        };
        main ? main(std::move(install)) : kit::MainQueue::shared().post(std::move(install));
    };
    runInBackground(std::move(job));
}

tessavin::KeepsakeKeeper::OnChange AppKeepsakeController::changeHandler()
{
    // The keeper is given this callback and the controller owns the keeper, so a strong owner here
    // would close a cycle and neither would be freed.
    return [owner = weak_from_this(), generation = generation_,
            main = services_.toMain](const tessavin::KeepsakeIndex& index, bool saved) {
        // The stamp is taken here, in the order the keeper commits; the main thread keeps only the newest.
        const std::int64_t stamp = generation->next();
        auto applyOnMain = [owner, index, stamp, saved] {
            if (const auto self = owner.lock()) {
                self->apply(index, stamp, saved);
            }
        };
        main ? main(std::move(applyOnMain)) : kit::MainQueue::shared().post(std::move(applyOnMain));
    };
}

void AppKeepsakeController::apply(const tessavin::KeepsakeIndex& index, std::int64_t stamp, bool saved)
{
    // Reports may land out of order: once stamp 5 is applied, a late 4 is ignored and neither the
    // records nor the scene go back.
    if (appliedStamp_ >= stamp) {
        return;
    }
    appliedStamp_ = stamp;
    appliedUnsaved_ = !saved;
    startedAt_ = index.startedAt;
    // Adds to known_ without clearing it, so rounds handed over but not yet in an index stay
    // marked.
    for (const tessavin::KeepsakeRecord& record : index.records) {
        known_.insert(record.id);
    }
    if (records.get() != index.records) {
        records = index.records;
    }
    if (const auto feed = feed_.lock()) {
        feed->sendKeepsakes(scene(index.records, keepsakeDirectory_));
    }
}

void AppKeepsakeController::hand(std::vector<tessavin::KeepsakeRound> rounds,
                                 const tessavin::KeepsakeMode& mode)
{
    // Raised before queueing and lowered in a job posted to the main thread, so the plain int
    // needs no lock. A change reported from within sync is posted ahead of done; where toMain
    // keeps order, its index is applied before the count falls.
    ++syncsInFlight_;
    keeperQueue_->async([keeper = keeper_, rounds = std::move(rounds), mode, owner = weak_from_this(),
                         main = services_.toMain] {
        keeper->sync(rounds, mode);
        auto done = [owner] {
            if (const auto self = owner.lock()) {
                --self->syncsInFlight_;
            }
        };
        main ? main(std::move(done)) : kit::MainQueue::shared().post(std::move(done));
    });
}

bool AppKeepsakeController::settled() const
{
    if (appliedStamp_ == 0 || syncsInFlight_ > 0) {
        return false;
    }
    const auto items = scene(records.get(), keepsakeDirectory_).items;
    // An empty scene counts as settled, and so does one with only drifting or placed items.
    return std::none_of(items.begin(), items.end(), [](const tessavin::KeepsakeSceneItem& item) {
        return item.phase.kind == tessavin::KeepsakeSceneItem::Phase::Kind::arriving;
    });
}

void AppKeepsakeController::runInBackground(std::function<void()> job)
{
    // The constructor makes openingQueue_ exactly when background is empty, so the other branch
    // has a queue to use.
    if (services_.background) {
        services_.background(std::move(job));
    } else {
        openingQueue_->async(std::move(job));
    }
}

void AppKeepsakeController::showKeepsake(const kit::UUID& id)
{
    if (const auto feed = feed_.lock()) {
        feed->showKeepsake(id);
    }
}

std::optional<tessavin::KeepsakeRecord>
AppKeepsakeController::record(const std::optional<kit::UUID>& id) const
{
    if (!id) {
        return std::nullopt;
    }
    const auto& all = records.get();
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const tessavin::KeepsakeRecord& r) { return r.id == *id; });
    // Returns a copy, which a later apply cannot change under the caller.
    return found == all.end() ? std::nullopt : std::optional<tessavin::KeepsakeRecord>(*found);
}

std::vector<tessavin::KeepsakeRecord> AppKeepsakeController::visibleRecords() const
{
    std::vector<tessavin::KeepsakeRecord> shown;
    // Walks backwards, so the result is in the reverse of the index's order.
    for (auto it = records.get().rbegin(); it != records.get().rend(); ++it) {
        if (it->isShown()) {
            shown.push_back(*it);
        }
    }
    return shown;
}

// Pure function of its arguments: a pending record drifts, a ready one arrives until presentedAt
// is set and is placed from then on. A ready record without a folder or a usable file name gets no
// phase and is left out, as is a shown record in another state.
tessavin::KeepsakeScene AppKeepsakeController::scene(const std::vector<tessavin::KeepsakeRecord>& records,
                                                     const std::optional<std::filesystem::path>& directory)
{
    using Phase = tessavin::KeepsakeSceneItem::Phase;
    tessavin::KeepsakeScene result;
    for (const tessavin::KeepsakeRecord& record : records) {
        if (!record.isShown()) {
            continue;
        }
        std::optional<Phase> phase;
        if (record.state == tessavin::KeepsakeState::pending) {
            phase = Phase::drifting();
        } else if (record.state == tessavin::KeepsakeState::ready && directory && record.modelFile &&
                   tessavin::KeepsakeModel::isPlainFileName(*record.modelFile)) {
            // Only a plain name: an edited index must not make the world load a file from elsewhere.
            const std::filesystem::path url = *directory / *record.modelFile;
            phase = record.presentedAt ? Phase::placed(url) : Phase::arriving(url);
        }
        if (phase) {
            result.items.push_back(tessavin::KeepsakeSceneItem{record.id, record.ordinal, *phase,
                                                               record.dayKey, record.sentence});
        }
    }
    return result;
}

} // namespace velmora

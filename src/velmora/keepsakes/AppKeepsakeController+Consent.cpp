/*
 * Takes in session snapshots and decides what the keeper is told about them. observe keeps the
 * snapshot, refreshes the consent, picks the finished rounds not handed over yet, derives the mode
 * and passes both to hand. setEnabled stores the user's answer, republishes it and runs observe
 * again with force once a snapshot is there. The question is tied to a single round through
 * offeredRoundKey, while startedAt_ and known_ decide which rounds count as new.
 */
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/keepsakes/AppKeepsakeController+Shared.hpp"

#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/Log.hpp"
#include "tessavin/keepsake/KeepsakeConsent.hpp"
#include "tessavin/keepsake/KeepsakeTrigger.hpp"
#include "velmora/keepsakes/StoredPreference.hpp"

#include <span>

namespace velmora {
namespace {

constexpr std::size_t observedWindow = 24;

} // namespace

// Every published snapshot passes here: without force only the last rounds are looked at, and a snapshot
// that brings nothing new costs no keeper call.
void AppKeepsakeController::observe(const tessavin::SessionSnapshot& snapshot, bool force)
{
    // Kept even while no keeper is installed: the opening replays latest_ with force once its
    // keeper is in place.
    latest_ = snapshot;
    refreshConsent();
    if (!keeper_) {
        return;
    }
    const auto& sessions = snapshot.workSessions;
    std::span<const tessavin::WorkSessionRecord> window(sessions);
    // With 30 records the span starts at index 6 and covers the last 24; with fewer than 24 it
    // stays whole.
    if (!force && sessions.size() >= observedWindow) {
        window = window.subspan(sessions.size() - observedWindow);
    }
    std::vector<tessavin::KeepsakeRound> fresh;
    for (tessavin::KeepsakeRound& round : tessavin::KeepsakeTrigger::finishedRounds(window)) {
        // Rounds completed before the index's startedAt_ are left out; known_ holds both the
        // recorded rounds and those already handed over.
        if (round.completedAt >= startedAt_ && !known_.contains(round.id)) {
            fresh.push_back(std::move(round));
        }
    }
    const bool offers = offersChoice(snapshot);
    // The first offer stores its round's id. From then on offersChoice can be true for that round
    // alone, so the question does not return with the next one.
    if (offers && !services_.defaults->contains(offeredRoundKey)) {
        if (const tessavin::WorkSessionRecord* active = snapshot.activeWorkSession()) {
            services_.defaults->setString(offeredRoundKey, active->id.uuidString());
        }
    }
    const tessavin::KeepsakeMode mode = tessavin::KeepsakeConsent::mode(
        enabled.get(), decided.get(), configured(), offers || awaitsOffer(snapshot));
    if (!force && fresh.empty() && lastMode_ && *lastMode_ == mode) {
        // An index the disk has not taken is handed back to the keeper, which saves it again; one try at
        // a time.
        if (!appliedUnsaved_ || syncsInFlight_ > 0) {
            return;
        }
    }
    lastMode_ = mode;
    // Marked at hand-over rather than when the index comes back, or the next snapshot could hand
    // the same round over again.
    for (const tessavin::KeepsakeRound& round : fresh) {
        known_.insert(round.id);
    }
    hand(std::move(fresh), mode);
}

// startedAt_ begins at distantFuture, so no round is fresh until an index has been applied.
bool AppKeepsakeController::activeRoundIsFresh(const tessavin::SessionSnapshot& snapshot) const
{
    const tessavin::WorkSessionRecord* active = snapshot.activeWorkSession();
    return active && active->completedAt && *active->completedAt >= startedAt_;
}

bool AppKeepsakeController::offersChoice(const tessavin::SessionSnapshot& snapshot) const
{
    if (!configured() || decided.get() || snapshot.phase != tessavin::SessionPhase::returning ||
        !activeRoundIsFresh(snapshot)) {
        return false;
    }
    if (!services_.defaults->contains(offeredRoundKey)) {
        return true;
    }
    // activeRoundIsFresh has already ruled out a missing active round, so the dereference holds.
    return services_.defaults->stringValue(offeredRoundKey) == snapshot.activeWorkSession()->id.uuidString();
}

// True during the rest before a first offer, also while that rest is paused; a decision or a
// stored offeredRoundKey ends it.
bool AppKeepsakeController::awaitsOffer(const tessavin::SessionSnapshot& snapshot) const
{
    const bool resting = snapshot.phase == tessavin::SessionPhase::resting ||
                         (snapshot.phase == tessavin::SessionPhase::paused &&
                          snapshot.previousPhase == tessavin::SessionPhase::resting);
    return configured() && !decided.get() && !services_.defaults->contains(offeredRoundKey) && resting &&
           activeRoundIsFresh(snapshot);
}

void AppKeepsakeController::setEnabled(bool on)
{
    storeConsent(on);
    refreshConsent();
    if (latest_) {
        observe(*latest_, true);
    }
}

bool AppKeepsakeController::writeConsent(bool on)
{
    services_.defaults->setBool(tessavin::KeepsakeConsent::enabledKey, on);
    const kit::FileSystem& fileSystem =
        services_.defaultsFileSystem ? *services_.defaultsFileSystem : *kit::LocalFileSystem::shared();
    // Success is judged by what the file holds, not by the setBool call having returned.
    return StoredPreference::holds(*services_.defaults, fileSystem, tessavin::KeepsakeConsent::enabledKey,
                                   on);
}

void AppKeepsakeController::storeConsent(bool on)
{
    consentUnsaved_ = !writeConsent(on);
    if (consentUnsaved_) {
        log().error(std::string("keepsake consent (") + (on ? "on" : "off") +
                    ") not saved: it holds for this run and is written again at the next chance");
    }
}

void AppKeepsakeController::refreshConsent()
{
    const kit::Defaults& defaults = *services_.defaults;
    if (consentUnsaved_ && defaults.contains(tessavin::KeepsakeConsent::enabledKey)) {
        // A withdrawn consent that never reached the file would be back at the next launch: write the
        // value this run holds until the file takes it.
        if (writeConsent(tessavin::KeepsakeConsent::enabled(defaults))) {
            consentUnsaved_ = false;
            log().info("keepsake consent saved after an earlier failure");
        }
    }
    const bool nowEnabled = tessavin::KeepsakeConsent::enabled(defaults);
    const bool nowDecided = tessavin::KeepsakeConsent::decided(defaults);
    // Assigned only on a difference, so the refresh that comes with each snapshot leaves unchanged
    // published values alone.
    if (enabled.get() != nowEnabled) {
        enabled = nowEnabled;
    }
    if (decided.get() != nowDecided) {
        decided = nowDecided;
    }
}

} // namespace velmora

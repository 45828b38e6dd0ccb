/*
 * Advances the sea-word state by one tick and decides whether a line surfaces. A new moment is
 * stored as pending, stale ones are dropped, quiet time is counted and the gap enforced; then the
 * pending event is served or, without one, the ambient countdown. Both ways end in choose, which
 * draws from candidates and updates the shared state: recent ids, time of the last line and next
 * threshold. Each draw moves the generator on, so adding, removing or reordering draws changes
 * later choices for the same seed.
 */
#include "tessavin/seawords/SeaWordScheduler.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tessavin::SeaWordScheduler {

namespace {

bool isRestingSea(SessionPhase phase)
{
    return phase == SessionPhase::idle || phase == SessionPhase::ended;
}

bool userCanSee(const SeaWordContext& context)
{
    return context.worldVisible && !context.sheetOpen &&
           (!context.interfaceHidden || context.settings.showWhenInterfaceHidden);
}

bool isQuietSea(const SeaWordContext& context)
{
    return userCanSee(context) && isRestingSea(context.phase);
}

void clearPending(SeaWordSchedulerState& state)
{
    state.pending.reset();
    state.pendingAt.reset();
}

// With u in [0, 1) the threshold falls in [lower, 2 * lower), which matches the interval of
// ambientInterval: for rare and u = 0.5 it is 2700 + 1350 = 4050 quiet seconds.
void drawAmbientThreshold(SeaWordSchedulerState& state, SeaWordFrequency frequency)
{
    const double lower = ambientInterval(frequency).lower;
    state.ambientThreshold = lower + lower * state.draw();
}

// A moment that has waited exactly its window still counts; only a longer wait drops it. A clock
// set back before pendingAt drops it too, since the wait can no longer be measured.
void expirePending(SeaWordSchedulerState& state, const SeaWordContext& context, kit::Date now)
{
    if (!state.pending || !state.pendingAt)
        return;
    const double waited = now.timeIntervalSince(*state.pendingAt);
    if (waited > pendingWindow(*state.pending, context.phase) || now < *state.pendingAt)
        clearPending(state);
}

bool withinMinimumGap(const SeaWordSchedulerState& state, const SeaWordContext& context, kit::Date now)
{
    // A clock set back before the last line counts as a passed gap.
    return state.lastShownAt && !(now < *state.lastShownAt) &&
           now.timeIntervalSince(*state.lastShownAt) < minimumGap(context.settings.frequency);
}

// Erasing the id first keeps it in the list once, at its newest place. The limit of 32 exceeds the
// 24 ids that candidates can exclude.
void remember(SeaWordSchedulerState& state, const std::string& id)
{
    auto& recent = state.recentIDs;
    recent.erase(std::remove(recent.begin(), recent.end(), id), recent.end());
    recent.insert(recent.begin(), id);
    if (recent.size() > SeaWordSchedulerState::recentLimit)
        recent.resize(SeaWordSchedulerState::recentLimit);
}

std::optional<SeaWordPick> choose(SeaWordSchedulerState& state, SeaWordMoment moment,
                                  const SeaWordContext& context, kit::Date now, const SeaWordCorpus& corpus)
{
    const std::vector<SeaWord> pool = candidates(moment, state.recentIDs, corpus);
    if (pool.empty())
        return std::nullopt;
    const double u = state.draw();
    // With 10 lines and u = 0.37 the index is floor(3.7) = 3; the min keeps it within the pool
    // whatever the rounding.
    const auto index =
        std::min(static_cast<std::size_t>(std::floor(u * static_cast<double>(pool.size()))), pool.size() - 1);
    const SeaWord& word = pool[index];
    remember(state, word.id);
    state.lastShownAt = now;
    state.ambientSeconds = 0;
    drawAmbientThreshold(state, context.settings.frequency);
    return SeaWordPick::of(word, moment, context.language);
}

std::optional<SeaWordPick> serveEvent(SeaWordSchedulerState& state, const SeaWordContext& context,
                                      kit::Date now, const SeaWordCorpus& corpus)
{
    const SeaWordMoment pending = *state.pending;
    // A moment that is not allowed yet stays pending, so a later tick within its window can still
    // serve it.
    if (!allows(pending, context))
        return std::nullopt;
    // Cleared before the chance is drawn, so each moment gets one roll: a lost roll is not
    // repeated on the next tick.
    clearPending(state);
    if (!(state.draw() < chance(context.settings.frequency, pending)))
        return std::nullopt;
    return choose(state, pending, context, now, corpus);
}

std::optional<SeaWordPick> serveAmbient(SeaWordSchedulerState& state, const SeaWordContext& context,
                                        kit::Date now, const SeaWordCorpus& corpus)
{
    if (!isQuietSea(context))
        return std::nullopt;
    if (!state.ambientThreshold)
        drawAmbientThreshold(state, context.settings.frequency);
    if (state.ambientSeconds < *state.ambientThreshold)
        return std::nullopt;
    const bool evening = context.hour < 4 || context.hour > 18;
    return choose(state, evening ? SeaWordMoment::evening : SeaWordMoment::ambient, context, now, corpus);
}

} // namespace

double pendingWindow(SeaWordMoment moment, SessionPhase phase)
{
    const bool atWork = phase == SessionPhase::working || phase == SessionPhase::wrapUp;
    // The phase is the current one, so a moment that arrived during a rest gets the short window
    // once work begins.
    return atWork || moment == SeaWordMoment::roundStart ? roundStartGrace : longPendingWindow;
}

std::size_t recentMemory(std::size_t lineCount)
{
    // The test for 2 or fewer also guards the unsigned subtraction, which would otherwise wrap to
    // a huge value for 0 or 1. 10 lines give 8, 40 lines give 24.
    return lineCount <= 2 ? 0 : std::min(lineCount - 2, maximumRecentMemory);
}

bool allows(SeaWordMoment moment, const SeaWordContext& context)
{
    if (!userCanSee(context) || !context.settings.enabled)
        return false;
    const SessionPhase phase = context.phase;
    switch (moment) {
    case SeaWordMoment::ambient:
    case SeaWordMoment::evening:
        return isRestingSea(phase);
    case SeaWordMoment::roundStart:
        return phase == SessionPhase::working;
    case SeaWordMoment::afterRound:
        return isRestingSea(phase) || phase == SessionPhase::resting;
    case SeaWordMoment::rest:
        return phase == SessionPhase::resting;
    case SeaWordMoment::returning:
        return phase == SessionPhase::returning || phase == SessionPhase::working;
    }
    return false;
}

std::optional<SeaWordPick> advance(SeaWordSchedulerState& state, const SeaWordContext& context,
                                   double elapsed, kit::Date now, std::optional<SeaWordMoment> moment,
                                   bool showing, const SeaWordCorpus& corpus)
{
    if (moment) {
        state.pending = moment;
        state.pendingAt = now;
    }
    expirePending(state, context, now);
    if (!context.settings.enabled || showing)
        return std::nullopt;
    // The cap keeps a long break between ticks from counting as quiet time: an elapsed 60 adds 5.
    // No time counts while a moment is pending, but time within the minimum gap does.
    if (isQuietSea(context) && !state.pending && elapsed > 0)
        state.ambientSeconds += std::min(elapsed, maximumTick);
    if (withinMinimumGap(state, context, now)) {
        // A moment that falls within the gap is dropped, not postponed until the gap has passed.
        if (state.pending && state.pendingAt && !(now < *state.pendingAt))
            clearPending(state);
        return std::nullopt;
    }
    if (state.pending)
        return serveEvent(state, context, now, corpus);
    return serveAmbient(state, context, now, corpus);
}

void noteDismissed(SeaWordSchedulerState& state)
{
    clearPending(state);
}

std::vector<SeaWord> candidates(SeaWordMoment moment, const std::vector<std::string>& recent,
                                const SeaWordCorpus& corpus)
{
    const std::vector<SeaWord> pool = corpus.wordsFor(moment);
    if (pool.empty())
        return {};
    // The recent list holds lines of every moment, so lines of other moments use up places in this
    // memory too.
    const std::size_t memory = std::min(recentMemory(pool.size()), recent.size());
    const std::unordered_set<std::string> excluded(recent.begin(),
                                                   recent.begin() + static_cast<long>(memory));
    std::vector<SeaWord> result;
    std::copy_if(pool.begin(), pool.end(), std::back_inserter(result),
                 [&](const SeaWord& word) { return !excluded.count(word.id); });
    if (!result.empty())
        return result;
    // Only repeated ids can exclude the whole pool: offer the line chosen longest ago.
    auto position = [&](const SeaWord& word) {
        const auto at = std::find(recent.begin(), recent.end(), word.id);
        return at == recent.end() ? recent.size() : static_cast<std::size_t>(at - recent.begin());
    };
    // A larger position means chosen longer ago; on a tie the line earlier in the corpus stays.
    const SeaWord* oldest = &pool.front();
    for (const SeaWord& word : pool) {
        if (position(word) > position(*oldest))
            oldest = &word;
    }
    return {*oldest};
}

} // namespace tessavin::SeaWordScheduler

/*
 * Decides tick by tick whether a line is on screen and keeps the scheduler's state across
 * launches. The constructor restores that state or seeds a new one; a tick first withdraws a line
 * that no longer fits, then lets the scheduler advance, and a pick is published through showing_
 * before the state is stored. A line leaves through dismiss(), which the scheduler is told of, or
 * through finished(), which it is not. Acceptance runs put up a pinned line directly, without
 * asking the scheduler.
 */
#include "velmora/seawords/SeaWordsStage.hpp"

#include "kit/foundation/Json.hpp"
#include "kit/foundation/Log.hpp"
#include "tessavin/seawords/SeaWordScheduler.hpp"
#include "velmora/AppIdentity.hpp"
#include "velmora/l10n/L10n.hpp"

#include <algorithm>
#include <cstring>
#include <random>
#include <sys/random.h>

namespace velmora {

using tessavin::SeaWordCorpus;
using tessavin::SeaWordMoment;
using tessavin::SeaWordSchedulerState;

// state_ is built from the services_ member because the parameter has already been moved from;
// this relies on services_ being declared before state_.
SeaWordsStage::SeaWordsStage(SeaWordCorpus corpus, Services services)
    : corpus_(std::move(corpus)), services_(std::move(services)),
      state_(restoredState(services_.suite.get(), services_.randomSeed))
{
}

SeaWordCorpus SeaWordsStage::loadCorpus(const kit::Resources& resources)
{
    const auto withoutLines = [](const std::string& reason) {
        kit::Log(std::string(AppIdentity::bundleIdentifier()), "seaWords")
            .error("sea-words corpus unavailable (" + reason + "); no line surfaces this run");
        return SeaWordCorpus{};
    };
    // The nested path wins; the top-level name is tried only when the first read gives nothing.
    std::optional<std::string> bytes = resources.readText("Words/sea-words.json");
    if (!bytes)
        bytes = resources.readText("sea-words.json");
    if (!bytes)
        return withoutLines("sea-words.json not found or unreadable");
    try {
        return SeaWordCorpus::decode(*bytes);
    } catch (const kit::JsonDecodingError& error) {
        return withoutLines(std::string("sea-words.json: ") + error.what());
    }
}

std::uint64_t SeaWordsStage::systemRandomSeed()
{
    std::uint64_t seed = 0;
    unsigned char bytes[sizeof seed];
    // Only a full eight-byte read counts; a short or failed one goes on to the fallback.
    if (getrandom(bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes)) {
        std::memcpy(&seed, bytes, sizeof seed);
        return seed;
    }
    // getrandom only fails before the kernel's pool is ready or when interrupted; the library's source then.
    std::random_device device;
    // Joins two 32-bit draws: 1 and then 2 would give 0x0000000100000002, though the order in
    // which the two calls run is unspecified.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// Without a suite, a stored value or readable JSON, control reaches the last line and a new seed
// is drawn, so randomSeed must be callable.
SeaWordSchedulerState SeaWordsStage::restoredState(const kit::Defaults* suite,
                                                   const std::function<std::uint64_t()>& randomSeed)
{
    if (suite) {
        if (const auto data = suite->dataValue(scheduleKey)) {
            try {
                auto state = kit::fromJson<SeaWordSchedulerState>(kit::parseJson(*data));
                // Quiet time and pending moments belong to the run that counted them.
                state.ambientSeconds = 0;
                state.ambientThreshold.reset();
                state.pending.reset();
                state.pendingAt.reset();
                return state;
            } catch (const kit::JsonDecodingError&) {
                // An unreadable schedule starts afresh, as on a first launch.
            }
        }
    }
    return SeaWordSchedulerState(randomSeed());
}

void SeaWordsStage::tick(const tessavin::SeaWordContext& context, double elapsed,
                         std::optional<SeaWordMoment> moment, kit::Date now)
{
    const auto& current = showing_.get();
    if (current && !current->pinned && !tessavin::SeaWordScheduler::allows(current->pick.moment, context))
        dismiss();
    // Read again after the possible dismissal, so a line withdrawn in this tick no longer counts
    // as showing.
    const bool showingNow = showing_.get().has_value();
    auto pick =
        tessavin::SeaWordScheduler::advance(state_, context, elapsed, now, moment, showingNow, corpus_);
    // The scheduler's state may have advanced even without a pick, but it is written out only when
    // a line appears.
    if (!pick)
        return;
    showing_.set(SeaWordsShowing{kit::UUID::random(), std::move(*pick), false});
    save();
}

void SeaWordsStage::dismiss()
{
    if (!showing_.get())
        return;
    showing_.set(std::nullopt);
    tessavin::SeaWordScheduler::noteDismissed(state_);
}

void SeaWordsStage::finished(const kit::UUID& id)
{
    // The id check keeps a late report from an earlier showing from clearing the line that has
    // since replaced it.
    if (showing_.get() && showing_.get()->id == id)
        showing_.set(std::nullopt);
}

void SeaWordsStage::presentForAcceptance(std::string_view id, SeaWordMoment moment)
{
    if (!services_.acceptanceActive || !services_.acceptanceActive() || corpus_.words.empty())
        return;
    const auto& words = corpus_.words;
    // An unknown id falls back to the first word, which exists because an empty corpus has already
    // returned.
    auto found = std::find_if(words.begin(), words.end(), [id](const auto& word) { return word.id == id; });
    const auto& word = found != words.end() ? *found : words.front();
    const std::string language = services_.language ? services_.language() : L10n::resolvedLanguage();
    // Pinned, so tick() does not withdraw it when the context stops allowing its moment.
    showing_.set(
        SeaWordsShowing{kit::UUID::random(), tessavin::SeaWordPick::of(word, moment, language), true});
}

void SeaWordsStage::save() const
{
    if (!services_.suite)
        return;
    try {
        // Encoding finishes before setData is called, so an encoding error leaves the stored value
        // untouched.
        services_.suite->setData(scheduleKey, kit::encodeJson(kit::toJson(state_)));
    } catch (const kit::JsonEncodingError&) {
        // A number that JSON cannot hold: the schedule stored before stays.
    }
}

} // namespace velmora

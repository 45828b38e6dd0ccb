/*
 * Derives life cues from a record in three passes that append to one list: recent world events,
 * recent work rounds, and the ended phase. No state is kept between calls, and cue ids are built
 * from the record's own ids and day key. The same record therefore gives the same ids again, by
 * which a receiver can recognise cues it already has.
 */
#include "velmora/app/WorldLifeCues.hpp"

#include <algorithm>
#include <optional>

namespace velmora::WorldLifeCues {
namespace {

using tessavin::SessionSnapshot;
using tessavin::WorldEvent;
using tessavin::WorldLifeTheme;

/// The last `count` elements (all when fewer), in stored order.
template <class T> auto lastOf(const std::vector<T>& list, std::size_t count)
{
    // The sizes are unsigned, so the min keeps the subtraction from wrapping: 200 elements with a
    // count of 128 start at index 72, and 5 elements start at 0. The iterator points into the
    // caller's list, which must stay unchanged while it is used.
    return list.begin() + static_cast<std::ptrdiff_t>(list.size() - std::min(list.size(), count));
}

bool namesImportantTask(const SessionSnapshot& snapshot, const std::optional<kit::UUID>& taskID)
{
    if (!taskID) {
        return false;
    }
    // Importance is read from the task as it stands in this snapshot; an id with no matching task
    // counts as not important.
    const auto task = std::find_if(snapshot.tasks.begin(), snapshot.tasks.end(),
                                   [&](const auto& candidate) { return candidate.id == *taskID; });
    return task != snapshot.tasks.end() && task->isImportant;
}

std::optional<WorldLifeTheme> themeOf(const SessionSnapshot& snapshot, const WorldEvent& event)
{
    switch (event.kind) {
    case WorldEvent::Kind::taskCompleted:
        if (namesImportantTask(snapshot, event.taskID)) {
            return WorldLifeTheme::importantWork;
        }
        return std::nullopt;
    case WorldEvent::Kind::restCompleted:
        return WorldLifeTheme::recovery;
    case WorldEvent::Kind::minimumAchieved:
        return WorldLifeTheme::importantWork;
    case WorldEvent::Kind::exercise:
        return WorldLifeTheme::movement;
    case WorldEvent::Kind::meditation:
        return WorldLifeTheme::meditation;
    case WorldEvent::Kind::milestone:
        return std::nullopt;
    }
    // Reached only by a value outside the kinds listed above, which then gives no cue.
    return std::nullopt;
}

void addEventCues(const SessionSnapshot& snapshot, const kit::Calendar& calendar,
                  std::vector<tessavin::WorldLifeCue>& cues)
{
    const auto& events = snapshot.worldEvents;
    for (auto event = lastOf(events, scannedEvents); event != events.end(); ++event) {
        // Skips rather than stops, so the scan does not depend on events being sorted by day.
        // Events of other days still use up places among the 128 scanned.
        if (snapshot.dayKeyOf(*event, calendar) != snapshot.dayKey) {
            continue;
        }
        if (const auto theme = themeOf(snapshot, *event)) {
            cues.push_back({event->id, *theme, snapshot.dayKey});
        }
    }
}

void addRoundCues(const SessionSnapshot& snapshot, std::vector<tessavin::WorldLifeCue>& cues)
{
    const auto& rounds = snapshot.workSessions;
    for (auto round = lastOf(rounds, scannedRounds); round != rounds.end(); ++round) {
        if (round->dayKey == snapshot.dayKey && round->isCompletedRound()) {
            cues.push_back(
                {"round:" + round->id.uuidString(), WorldLifeTheme::importantWork, snapshot.dayKey});
        }
    }
}

} // namespace

std::vector<tessavin::WorldLifeCue> collect(const SessionSnapshot& snapshot, const kit::Calendar& calendar)
{
    std::vector<tessavin::WorldLifeCue> cues;
    addEventCues(snapshot, calendar, cues);
    addRoundCues(snapshot, cues);
    if (snapshot.phase == tessavin::SessionPhase::ended) {
        // The id depends only on the day key, so every call during the same ended day repeats one
        // id.
        cues.push_back({"day-closed-" + snapshot.dayKey, WorldLifeTheme::dayClosed, snapshot.dayKey});
    }
    return cues;
}

} // namespace velmora::WorldLifeCues

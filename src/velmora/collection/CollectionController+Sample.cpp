// The fixed collection the acceptance harness shows, so that its window images compare run to run.
#include "velmora/collection/CollectionController.hpp"

#include "tessavin/collection/SeaCollection.hpp"
#include "velmora/l10n/L10n.hpp"

#include <algorithm>
#include <charconv>

namespace velmora {

using tessavin::CollectionDay;
using tessavin::CollectionEntry;
using tessavin::CollectionKeepsake;
using tessavin::JourneyMilestone;
using tessavin::WorldSettlementCause;

namespace {

// Succeeds only when the number uses up the whole text: "07" gives 7, while "", "7x" and " 7" give
// nothing.
std::optional<int> decimal(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? std::optional<int>(value)
                                                                    : std::nullopt;
}

/// Noon of the day "%04d-%02d-%02d" names; `now` when it names none.
kit::Date referenceDate(const std::string& today, const kit::Calendar& calendar, kit::Date now)
{
    // The exact length keeps the fixed substr offsets below in range.
    if (today.size() != 10)
        return now;
    const auto year = decimal(std::string_view(today).substr(0, 4));
    const auto month = decimal(std::string_view(today).substr(5, 2));
    const auto day = decimal(std::string_view(today).substr(8, 2));
    if (!year || !month || !day)
        return now;
    kit::DateComponents noon;
    noon.year = *year;
    noon.month = *month;
    noon.day = *day;
    // Noon lies twelve hours from midnight on either side, so a clock change of an hour cannot
    // carry a day count from here into the wrong day.
    noon.hour = 12;
    return calendar.date(noon);
}

// Turns "so many days back" into day keys, all counted from one reference date, so the parts of
// the sample agree with each other. It holds the calendar by reference, so the calendar must
// outlive it.
class SampleDays {
  public:
    SampleDays(kit::Date reference, const kit::Calendar& calendar)
        : reference_(reference), calendar_(calendar)
    {
    }

    std::string key(int daysBack) const
    {
        // The count is negated here: callers pass 0 for the reference day and 12 for twelve days
        // earlier.
        return tessavin::SessionSnapshot::key(calendar_.addingDays(-daysBack, reference_), calendar_);
    }
    CollectionDay day(int daysBack, bool onOrBefore = false) const
    {
        return CollectionDay(key(daysBack), onOrBefore);
    }
    kit::Date reference() const { return reference_; }

  private:
    kit::Date reference_;
    const kit::Calendar& calendar_;
};

// Builds one entry per row of the table, in table order. Rows with the founding cause pass
// onOrBefore as true, the others as false.
std::vector<CollectionEntry> sampleLives(const SampleDays& days)
{
    const std::pair<std::int64_t, WorldSettlementCause> lives[] = {
        {23, WorldSettlementCause::recovery},   {3, WorldSettlementCause::importantWork},
        {17, WorldSettlementCause::meditation}, {13, WorldSettlementCause::movement},
        {31, WorldSettlementCause::founding},   {25, WorldSettlementCause::founding},
        {24, WorldSettlementCause::founding},   {7, WorldSettlementCause::founding},
        {1, WorldSettlementCause::founding}};
    // Goes with the lives above by position: asset 17 is the third row, so it is 4 days back. The
    // loop takes its length from lives, so a row added there needs one here as well or the read
    // runs past the end.
    const int daysBack[] = {0, 2, 4, 6, 12, 12, 12, 12, 12};
    std::vector<CollectionEntry> entries;
    for (std::size_t i = 0; i < std::size(lives); ++i) {
        const auto [asset, cause] = lives[i];
        // The fields are filled by position; the two empty braces are the keepsake and the
        // milestone, which a life does not have.
        entries.push_back(CollectionEntry{tessavin::SeaCollection::lifeID(asset),
                                          CollectionEntry::Kind::life,
                                          asset,
                                          cause,
                                          {},
                                          {},
                                          days.day(daysBack[i], cause == WorldSettlementCause::founding)});
    }
    return entries;
}

// Makes three keepsakes that cover the different cases: ready without a library id, ready with
// one, and still pending. They are built as keepsakes first, because the sort needs createdAt, and
// wrapped into entries afterwards.
std::vector<CollectionEntry> sampleKeepsakes(const SampleDays& days)
{
    struct Row {
        const char* sentence;
        int daysBack;
        // Seconds from the reference date. It is set apart from daysBack, so the two have to be
        // kept in step: -86400 goes with 1 day back.
        double createdOffset;
        const char* source;
        const char* state;
        std::optional<std::string> libraryID;
    };
    const Row rows[] = {
        {"写完方案的第一部分", 0, 0, "tripoLive", "ready", std::nullopt},
        {"散步二十分钟", 1, -86400, "tripoLibrary", "ready", std::string("walk")},
        {"整理书桌", 0, 600, "tripoLive", "pending", std::nullopt},
    };
    std::vector<CollectionKeepsake> keepsakes;
    for (const Row& row : rows) {
        CollectionKeepsake keepsake;
        keepsake.id = kit::UUID::random();
        keepsake.dayKey = days.key(row.daysBack);
        keepsake.createdAt = days.reference().addingTimeInterval(row.createdOffset);
        keepsake.sentence = L10n::text(row.sentence);
        keepsake.source = CollectionKeepsake::Source::from(row.source);
        keepsake.state = CollectionKeepsake::State::from(row.state);
        keepsake.libraryID = row.libraryID;
        keepsakes.push_back(std::move(keepsake));
    }
    // Newest first: the offsets 600, 0 and -86400 put the third row ahead of the first, and the
    // second row last. Equal times would keep their table order.
    std::stable_sort(
        keepsakes.begin(), keepsakes.end(),
        [](const CollectionKeepsake& a, const CollectionKeepsake& b) { return a.createdAt > b.createdAt; });
    std::vector<CollectionEntry> entries;
    for (const CollectionKeepsake& keepsake : keepsakes) {
        // The keepsake id form every other entry uses (lower case), so previews and cards match it.
        entries.push_back(CollectionEntry{keepsake.entryID(),
                                          CollectionEntry::Kind::keepsake,
                                          {},
                                          {},
                                          keepsake,
                                          {},
                                          CollectionDay(keepsake.dayKey)});
    }
    return entries;
}

// Nothing sorts these entries afterwards, so the table itself has to run from the newest milestone
// to the oldest.
std::vector<CollectionEntry> sampleJourney(const SampleDays& days)
{
    const std::pair<JourneyMilestone, int> journey[] = {
        {JourneyMilestone::firstKeepsake, 0},   {JourneyMilestone::hundredMinutes, 1},
        {JourneyMilestone::backAfterAWhile, 2}, {JourneyMilestone::firstNewLife, 4},
        {JourneyMilestone::threeDays, 9},       {JourneyMilestone::firstTomorrowStep, 10},
        {JourneyMilestone::firstReturn, 12},    {JourneyMilestone::firstFullRest, 12},
        {JourneyMilestone::firstFloat, 12}};
    std::vector<CollectionEntry> entries;
    for (const auto& [milestone, back] : journey) {
        // The id is built from the milestone's name, so it is the same on each run and differs
        // between milestones as long as their names do.
        entries.push_back(CollectionEntry{"journey." + std::string(toString(milestone)),
                                          CollectionEntry::Kind::journey,
                                          {},
                                          {},
                                          {},
                                          milestone,
                                          days.day(back)});
    }
    return entries;
}

} // namespace

// Puts the whole sample together from one reference date. Only the text of today decides that date
// when it can be read; now is the fallback.
tessavin::CollectionModel CollectionController::sampleModel(const std::string& today,
                                                            const kit::Calendar& calendar, kit::Date now)
{
    const SampleDays days(referenceDate(today, calendar, now), calendar);
    tessavin::CollectionModel model;
    model.lives = sampleLives(days);
    // The first pair spells out its type so that the second can be plain braces; the numbers are
    // the asset and the days back, so asset 45 came 3 days ago.
    for (const auto& [asset, back] : {std::pair<std::int64_t, int>{45, 3}, {2, 9}}) {
        model.visitors.push_back(CollectionEntry{tessavin::SeaCollection::visitorID(asset),
                                                 CollectionEntry::Kind::visitor,
                                                 asset,
                                                 {},
                                                 {},
                                                 {},
                                                 days.day(back)});
    }
    model.keepsakes = sampleKeepsakes(days);
    // The first day is 12 days back, the same as the firstFloat milestone in sampleJourney; change
    // both together.
    model.floats = tessavin::CollectionFloats{9, days.key(12), days.key(0)};
    model.journey = sampleJourney(days);
    return model;
}

void CollectionController::showSyntheticSample(const std::string& today, const kit::Calendar& calendar,
                                               kit::Date now)
{
    // A hook that was never set counts as inactive, so the sample cannot replace the real
    // collection outside acceptance runs.
    if (!services_.acceptanceActive || !services_.acceptanceActive())
        return;
    tessavin::CollectionModel sample = sampleModel(today, calendar, now);
    // While this is set, refresh() returns at once and leaves the sample in place. It goes first
    // so that previewSource() already accepts library models when the collection changes.
    showsSample.set(true);
    collection.set(std::move(sample));
}

// Shows the milestones directly, without reading or marking the ledger. The normal tick takes them
// down: with an uptime of 100 and 6 seconds, the first tickAnnouncements() call at 106 or later
// dismisses them.
void CollectionController::showSampleAnnouncement(std::vector<JourneyMilestone> milestones, double seconds,
                                                  double uptime)
{
    if (!services_.acceptanceActive || !services_.acceptanceActive())
        return;
    announcement.set(std::move(milestones));
    announcementEnds_ = uptime + seconds;
}

} // namespace velmora

// The momentum card, this week's facts and the recent rounds of the footprints sheet. They compute
// nothing quadratic over the history: the fourteen days and the week each take one pass over the record
// at a build, and the rounds are the last five entries.
#include "velmora/sheets/DailyFootprintsSheet.hpp"

#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/keepsakes/EchoFootprintLine.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/sheets/LastEntries.hpp"
#include "velmora/sheets/SheetDates.hpp"
#include "velmora/sheets/WholeMinutes.hpp"
#include "velmora/ui/DazirSectionTitle.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// The tallest bar is 66 + 12 = 78 points, so a frame of 80 holds it at full activity; raising the
// factors in barHeight means raising this too.
constexpr double barFrameHeight = 80;
// Stands in for an unbounded width: given as maxWidth, it lets the day columns and the week's
// facts stretch across their row.
constexpr double infinity = 1e9;

double clampedActivity(double activity)
{
    return std::isfinite(activity) ? std::clamp(activity, 0.0, 1.0) : 0.0;
}

kit::View dayColumn(const tessavin::MomentumDay& day)
{
    using namespace kit;
    // On a day without activity the top opacity is 0.12, the same as the bottom, so the gradient
    // turns into an even, faint bar.
    const Paint fill =
        Paint::linear({DazirTheme::sea().opacity(DailyFootprintsSheet::barTopOpacity(day.activity)),
                       DazirTheme::sea().opacity(0.12)},
                      UnitPoint::top(), UnitPoint::bottom());
    // The order of the frames matters. The inner one gives the bar its own height; the outer one
    // is 80 points high for every day and aligns to the bottom, so that bars of different heights
    // stand on one line and the labels below them stay level.
    return VStack(HAlign::center, 10,
                  {Shape::roundedRectangle(5, CornerStyle::continuous)
                       .fill(fill)
                       .frame(std::nullopt, DailyFootprintsSheet::barHeight(day.activity))
                       .accessibilityIdentifier("momentumBar-" + day.dayKey)
                       .frame(FrameBounds{.maxWidth = infinity,
                                          .minHeight = barFrameHeight,
                                          .maxHeight = barFrameHeight,
                                          .alignment = Alignment::bottom()}),
                   Text(DailyFootprintsSheet::dayLabel(day.dayKey))
                       .font(Font::system(10, FontWeight::regular, FontDesign::rounded))
                       .foregroundColor(DazirTheme::muted())})
        .frame(FrameBounds{.maxWidth = infinity})
        .help(DailyFootprintsSheet::dayHelp(day))
        .id(day.dayKey);
}

// Keeps the days in the order they are given; it neither sorts nor fills gaps.
kit::View dayStrip(const std::vector<tessavin::MomentumDay>& days)
{
    using namespace kit;
    std::vector<View> columns;
    columns.reserve(days.size());
    for (const auto& day : days)
        columns.push_back(dayColumn(day));
    return HStack(VAlign::bottom, 9, columns);
}

kit::View roundRow(const tessavin::WorkSessionRecord& round, const kit::Calendar& calendar)
{
    using namespace kit;
    // The row is identified by the round's id, not its text, since two rounds may carry the same
    // intention on the same date.
    return HStack(VAlign::top, 12,
                  {SymbolImage(round.isCompletedRound() ? "checkmark.circle" : "circle.dotted")
                       .foregroundColor(DazirTheme::sea()),
                   VStack(HAlign::leading, 5,
                          {Text(round.intention).font(Font::system(13)).foregroundColor(DazirTheme::paper()),
                           Text(DailyFootprintsSheet::roundStatus(round))
                               .font(Font::system(11))
                               .foregroundColor(DazirTheme::muted())}),
                   Spacer(),
                   Text(SheetDates::abbreviatedDate(round.startedAt, calendar))
                       .font(Font::system(11))
                       .foregroundColor(DazirTheme::muted())})
        .padding(EdgeInsets{3, 0, 3, 0})
        .id(round.id.uuidString());
}

} // namespace

// An idle day still shows a 12 point stub: 0 gives 12, 0.5 gives 45 and 1 gives 78. Bad values are
// clamped first, so the result stays between 12 and 78.
double DailyFootprintsSheet::barHeight(double activity)
{
    return clampedActivity(activity) * 66 + 12;
}

// A switch, not a scale: an activity of 0.01 is as bright as 1, and the height alone tells them
// apart. Testing the clamped value makes NaN and negative input count as no activity.
double DailyFootprintsSheet::barTopOpacity(double activity)
{
    return clampedActivity(activity) > 0 ? 0.85 : 0.12;
}

// Walks back from the end of the key, one UTF-8 character per round: "2024-03-07" gives "07". A
// key of fewer than two characters comes back whole, and an empty one gives an empty label.
std::string DailyFootprintsSheet::dayLabel(const std::string& dayKey)
{
    // Two characters, not two bytes: a malformed key must not be cut inside a character.
    std::size_t start = dayKey.size();
    // The start > 0 test ends the walk early on short keys; without it the unsigned index would
    // wrap below zero.
    for (int characters = 0; characters < 2 && start > 0; ++characters) {
        --start;
        // Bytes of the form 10xxxxxx continue a character, so the index moves on to the lead byte.
        // For "é" (C3 A9) it first lands on A9, then steps to C3.
        while (start > 0 && (static_cast<unsigned char>(dayKey[start]) & 0xC0) == 0x80)
            --start;
    }
    return dayKey.substr(start);
}

std::string DailyFootprintsSheet::dayHelp(const tessavin::MomentumDay& day)
{
    // The arguments must stay in the order of the placeholder numbers: the key is {0}, the rounds
    // {1}, and so on to meditation at {7}.
    return L10n::format(
        "{0}：完成 {1} 轮（自评做到 {2}），重要成果 {3}，小事 {4}，休息 {5}，运动 {6}，冥想 {7}", day.dayKey,
        day.rounds, day.selfReportedDone, day.importantOutcomes, day.smallTasks, day.rests, day.exercise,
        day.meditation);
}

std::string DailyFootprintsSheet::roundStatus(const tessavin::WorkSessionRecord& round)
{
    // Outcome and self-assessment are judged separately, so an unfinished round can still read as
    // having reached its minimum.
    const char* outcome = round.isCompletedRound() ? "完成一轮" : "未走完";
    // Three states: not answered, yes and no. The empty case must be tested first, because the
    // next test dereferences the optional.
    const char* assessment = !round.minimumAchieved   ? "自评：未答"
                             : *round.minimumAchieved ? "自评：做到了"
                                                      : "自评：还差一点";
    return L10n::text(outcome) + " · " + L10n::text(assessment);
}

tessavin::MomentumSummary DailyFootprintsSheet::momentum(const AppModel& model)
{
    // The present moment and the calendar both come from the model, so the strip follows the
    // model's clock rather than reading the system's.
    return model.snapshot.get().momentum(model.now.get(), model.engine().calendar());
}

kit::View DailyFootprintsSheet::momentumCard(const AppModel& model,
                                             const std::function<kit::View()>& collectionLink)
{
    using namespace kit;
    // The qualified call is needed: the local variable has the same name as the method and already
    // hides it inside its own initializer.
    const tessavin::MomentumSummary momentum = DailyFootprintsSheet::momentum(model);
    // The collection link stands between the week and the strip.
    std::vector<View> rows{DazirSectionTitle{L10n::text("近14天的生活节奏"),
                                             L10n::format("{0} 天留下痕迹", momentum.activeDays)},
                           weekFactsRow(model.snapshot.get().weekFacts(model.engine().calendar()))};
    // The echo line is optional; when it has no content no row is added, so the stack leaves no
    // gap for it.
    if (const auto echo = EchoFootprintLine{model.snapshot.get()}.content()) {
        rows.push_back(*echo);
    }
    // Calling an empty std::function would throw, hence the test before the call.
    if (collectionLink) {
        rows.push_back(collectionLink());
    }
    // Drawn from the same summary as the heading's count of active days, so the two cannot
    // disagree within one build.
    rows.push_back(dayStrip(momentum.days));
    rows.push_back(Text(L10n::text("一点点积累，不需要连续打卡。海上的变化来自你真实留下的事。"))
                       .font(Font::system(12))
                       .lineSpacing(5)
                       .foregroundColor(DazirTheme::muted()));
    return VStack(HAlign::leading, 20, std::move(rows));
}

kit::View DailyFootprintsSheet::weekFactsRow(const tessavin::WeekFacts& facts)
{
    using namespace kit;
    // The row shows no title, and the card's heading speaks of fourteen days, so the accessibility
    // label is what names these five numbers as the week's. Spacing is 0 because each fact
    // stretches to its share of the width.
    return HStack(VAlign::center, 0,
                  {weekFact(L10n::text("有轮次的日子"), std::to_string(facts.daysWithRounds)),
                   weekFact(L10n::text("轮次"), std::to_string(facts.rounds)),
                   weekFact(L10n::text("投入分钟"), std::to_string(wholeMinutes(facts.focusedSeconds))),
                   weekFact(L10n::text("完整休息"), std::to_string(facts.fullRests)),
                   weekFact(L10n::text("晚间回顾"), std::to_string(facts.eveningReviews))})
        .accessibilityLabel(L10n::text("本周"));
}

kit::View DailyFootprintsSheet::weekFact(const std::string& title, const std::string& value)
{
    using namespace kit;
    // The value stands above its title, and digits of equal width keep the number from shifting
    // when it changes.
    return VStack(HAlign::leading, 4,
                  {Text(value)
                       .font(Font::system(17, FontWeight::light, FontDesign::rounded))
                       .monospacedDigit()
                       .foregroundColor(DazirTheme::paper()),
                   Text(title).font(Font::system(10)).foregroundColor(DazirTheme::muted())})
        .frame(FrameBounds{.maxWidth = infinity, .alignment = Alignment::leading()});
}

kit::View DailyFootprintsSheet::recentWork(const tessavin::SessionSnapshot& snapshot,
                                           const kit::Calendar& calendar)
{
    using namespace kit;
    // The heading is added even when there are no rounds; body() avoids a bare heading by leaving
    // this section out for an empty record.
    std::vector<View> rows{DazirSectionTitle{L10n::text("已经走过的几小步"), ""}};
    for (const auto& round : lastEntries(snapshot.workSessions, shownRounds))
        rows.push_back(roundRow(round, calendar));
    return VStack(HAlign::leading, 15, rows);
}

} // namespace velmora

#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/records/LifeEvent.hpp"
#include "tessavin/records/MomentumDay.hpp"
#include "tessavin/records/MomentumSummary.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/records/WeekFacts.hpp"
#include "tessavin/records/WorkSessionRecord.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Calendar;
}

namespace velmora {

class AppModel;

// What the days have left behind, without streaks: the last fourteen days and this week's facts, a
// small form that records a moment of life, the last moments and the last rounds. It writes the record
// only through the model's `addLifeEvent`; everything else is read from the published record.
struct DailyFootprintsSheet {
    std::shared_ptr<AppModel> model;
    std::function<void()> dismiss;
    /// The keepsakes of finished rounds, between the momentum card and the form; none: nothing there.
    std::function<kit::View()> keepsakes{};
    /// The link into the sea collection, after the line about the bay's floats; none: nothing there.
    std::function<kit::View()> collectionLink{};

    static constexpr double sheetWidth = 654;
    static constexpr double sheetHeight = 690;
    static constexpr double sheetPadding = 32;
    static constexpr std::size_t shownLifeEvents = 8;
    static constexpr std::size_t shownRounds = 5;

    // The form's state: the kind the next moment takes and the sentence being typed.
    struct Form {
        tessavin::LifeEvent::Kind kind = tessavin::LifeEvent::Kind::exercise;
        std::string title;
        friend bool operator==(const Form&, const Form&) = default;
    };
    // Records the trimmed title under the chosen kind and empties the field; a blank title does nothing.
    static void saveEvent(AppModel& model, Form& form);

    // The kind's text (interface language) and symbol.
    static std::string kindText(tessavin::LifeEvent::Kind kind);
    static std::string kindImage(tessavin::LifeEvent::Kind kind);

    // The fourteen days ending today, worked out from the published record in one pass over it.
    static tessavin::MomentumSummary momentum(const AppModel& model);
    // The momentum card's content, this week's row, one fact, and the recent rounds.
    static kit::View momentumCard(const AppModel& model,
                                  const std::function<kit::View()>& collectionLink = {});
    static kit::View weekFactsRow(const tessavin::WeekFacts& facts);
    static kit::View weekFact(const std::string& title, const std::string& value);
    static kit::View recentWork(const tessavin::SessionSnapshot& snapshot, const kit::Calendar& calendar);

    // A day bar: activity × 66 + 12 points high, its top bright on any activity.
    static double barHeight(double activity);
    static double barTopOpacity(double activity);
    // The day of the month under a bar: the key's last two characters, unchanged.
    static std::string dayLabel(const std::string& dayKey);
    // The bar's hover text with the day's counts.
    static std::string dayHelp(const tessavin::MomentumDay& day);
    // A round's status line: outcome " · " self-assessment.
    static std::string roundStatus(const tessavin::WorkSessionRecord& round);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora

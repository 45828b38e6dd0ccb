// Content an isolated instance lacks, made through the ordinary engine operations: three short finished
// rounds and an important task, so the intent sheet's suggestions rank from real history.
#include "velmora/shell/ShellAcceptance.hpp"

#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/shell/AcceptanceHarness.hpp"

namespace velmora::ShellAcceptance {

void seedSuggestionHistory(AcceptanceHarness& harness);

// Takes each entry through start, rest, end of rest and setting aside, so the next one begins from
// a session already put away. model.changed() follows the engine's steps because they bypass the
// model.
void seedSuggestionHistory(AcceptanceHarness& harness)
{
    AppModel& model = *harness.model;
    FocusProtectionRules rules = model.protectionRules;
    // The rounds below really enter a rest, so both screen-covering rules are turned off and saved
    // first.
    rules.automaticFullScreenRest = false;
    rules.coverAllScreensDuringRest = false;
    model.protectionRules = rules;
    model.saveProtectionRules();
    struct Entry {
        const char* title;
        const char* nextStep;
    };
    // The repeated title gives one task two rounds against the other's one, so the history is
    // uneven.
    const Entry entries[] = {
        {"回一封最短的邮件", nullptr},
        {"回一封最短的邮件", nullptr},
        {"写完方案的第一部分", "补上第二节的数据"},
    };
    tessavin::SessionEngine& engine = model.mutableEngine();
    for (const Entry& entry : entries) {
        model.start(L10n::text(entry.title), "", "", 15, std::nullopt);
        if (entry.nextStep) {
            engine.setNextStep(L10n::text(entry.nextStep));
            model.changed();
        }
        engine.beginRest(engine.snapshot().nextStep, harness.wallNow(), harness.uptime());
        model.changed();
        engine.emergencyEndRest(harness.wallNow(), harness.uptime());
        model.changed();
        engine.setAside(harness.wallNow(), harness.uptime());
        model.changed();
    }
    engine.addTask(L10n::text("整理报销单"), harness.wallNow());
    model.changed();
    // The last task in the snapshot becomes the important one; back() needs a list that is not
    // empty.
    if (!engine.snapshot().tasks.empty()) {
        engine.setImportantTask(engine.snapshot().tasks.back().id);
        model.changed();
    }
}

} // namespace velmora::ShellAcceptance

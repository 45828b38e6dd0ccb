// Content an isolated instance lacks: three short finished rounds and an important task made through the
// ordinary engine operations, so the intent sheet's suggestions rank from real history; and keepsakes of
// the built-in library shown in the world alone, with a look at the last of them.
#include "velmora/acceptance/ShellAcceptance.hpp"

#include "velmora/app/AppModel.hpp"
#include "velmora/keepsakes/KeepsakeBundleLibrary.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/acceptance/AcceptanceHarness.hpp"
#include "velmora/world/view/DazirWorldStateFeed.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace velmora::ShellAcceptance {

void seedSuggestionHistory(AcceptanceHarness& harness);

void seedSuggestionHistory(AcceptanceHarness& harness)
{
    AppModel& model = *harness.model;
    FocusProtectionRules rules = model.protectionRules;
    rules.automaticFullScreenRest = false;
    rules.coverAllScreensDuringRest = false;
    model.protectionRules = rules;
    model.saveProtectionRules();
    struct Entry {
        const char* title;
        const char* nextStep;
    };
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
    if (!engine.snapshot().tasks.empty()) {
        engine.setImportantTask(engine.snapshot().tasks.back().id);
        model.changed();
    }
}

} // namespace velmora::ShellAcceptance

namespace velmora::ShellAcceptance {

namespace {

std::string phaseText(const tessavin::KeepsakeSceneItem::Phase& phase)
{
    using Kind = tessavin::KeepsakeSceneItem::Phase::Kind;
    switch (phase.kind) {
    case Kind::arriving:
        return "arriving(" + phase.modelURL.string() + ")";
    case Kind::placed:
        return "placed(" + phase.modelURL.string() + ")";
    case Kind::drifting:
        break;
    }
    return "drifting";
}

} // namespace

void showKeepsakeGallery(AcceptanceHarness& harness,
                         std::function<void(double, std::function<void()>)> later);
void lookAtLastKeepsake(AcceptanceHarness& harness);

// Eight models of the built-in library shown in the world only: the store, its index and the collection
// never see them. A name the library lacks is skipped and the others keep their ordinals.
void showKeepsakeGallery(AcceptanceHarness& harness, std::function<void(double, std::function<void()>)> later)
{
    DazirWorldStateFeed* feed = harness.worldFeed ? harness.worldFeed() : nullptr;
    if (!feed || !harness.resources) {
        return;
    }
    static constexpr std::array<const char*, 8> names{"lantern", "breathe", "sprout", "music",
                                                      "cooking", "shell",   "study",  "plan"};
    tessavin::KeepsakeScene scene;
    for (std::size_t ordinal = 0; ordinal < names.size(); ++ordinal) {
        const auto model = KeepsakeBundleLibrary::url(*harness.resources, names[ordinal], "glb");
        if (!model) {
            continue;
        }
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-9000-%012zx", ordinal + 1);
        scene.items.push_back(
            {*kit::UUID::parse(id), std::int64_t(ordinal), tessavin::KeepsakeSceneItem::Phase::placed(*model),
             harness.model->snapshot.get().dayKey, "synthetic keepsake " + std::to_string(ordinal + 1)});
    }
    feed->sendKeepsakes(scene);
    later(1.5, [&harness] {
        DazirWorldStateFeed* now = harness.worldFeed ? harness.worldFeed() : nullptr;
        if (!now) {
            return;
        }
        for (const auto& item : now->keepsakes().items) {
            if (item.ordinal == 3) {
                now->showKeepsake(item.id);
                return;
            }
        }
    });
}

// The camera flies to the keepsake with the greatest ordinal the world shows; the earliest of equals.
void lookAtLastKeepsake(AcceptanceHarness& harness)
{
    DazirWorldStateFeed* feed = harness.worldFeed ? harness.worldFeed() : nullptr;
    const auto& items = feed ? feed->keepsakes().items : tessavin::KeepsakeScene::empty().items;
    if (items.empty()) {
        harness.print("ShellAcceptance: keepsake-look found no keepsake in the feed");
        return;
    }
    const auto chosen = std::max_element(items.begin(), items.end(),
                                         [](const auto& a, const auto& b) { return a.ordinal < b.ordinal; });
    const auto item = *chosen;
    const bool shown = feed->showKeepsake(item.id);
    harness.print("ShellAcceptance: keepsake-look ordinal=" + std::to_string(item.ordinal) +
                  " phase=" + phaseText(item.phase) + " shown=" + (shown ? "true" : "false"));
}

} // namespace velmora::ShellAcceptance

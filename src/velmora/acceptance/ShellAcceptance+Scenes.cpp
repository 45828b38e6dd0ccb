// The table of scene names: what each one sets on the live model, its engine, the window and the tools
// panel, through the same commands a user's clicks use, and how long it waits before its picture.
#include "velmora/acceptance/ShellAcceptance.hpp"

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/InProcessNotifications.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/seawords/SeaWordsStage.hpp"
#include "kit/desktop/Application.hpp"
#include "kit/ui/ViewHost.hpp"
#include "velmora/acceptance/AcceptanceHarness.hpp"

#include <map>

namespace velmora::ShellAcceptance {

void seedSuggestionHistory(AcceptanceHarness& harness);
void showKeepsakeGallery(AcceptanceHarness& harness,
                         std::function<void(double, std::function<void()>)> later);
void lookAtLastKeepsake(AcceptanceHarness& harness);

namespace {

// Content sizes handed to resize. The wide short one pairs the full width with the compact height,
// so a layout that answers to height can be pictured apart from one that answers to width.
constexpr kit::Size fullWindow{1360, 860};
constexpr kit::Size compactWindow{560, 380};
constexpr kit::Size wideShortWindow{1360, 380};

void resizeTo(kit::Size size, AcceptanceHarness& harness)
{
    resize(size.width, size.height, harness);
}

// Runs `job` after `seconds` on the main loop while the harness lives.
void later(AcceptanceHarness& harness, double seconds, std::function<void()> job)
{
    // The timer holds a weak pointer to the harness's alive flag and not the harness itself. Jobs
    // passed in often capture the harness by reference, so once the flag is gone the job is
    // dropped without running.
    harness.after(seconds, [alive = std::weak_ptr<bool>(harness.alive), job = std::move(job)] {
        if (alive.lock()) {
            job();
        }
    });
}

void endRestEarly(AcceptanceHarness& harness)
{
    // The engine is altered directly here, not through a command of the model, so changed() has to
    // follow. The engine is given both the wall clock and the uptime.
    AppModel& model = *harness.model;
    model.mutableEngine().emergencyEndRest(harness.wallNow(), harness.uptime());
    model.changed();
}

void sampleStart(AppModel& model)
{
    model.start(L10n::text("写完方案的第一部分"), "", L10n::text("打开昨天的文档"), 25, std::nullopt);
}

void storeProtection(AppModel& model, std::optional<bool> automatic, std::optional<bool> coverAll)
{
    // An empty optional leaves that flag as it is stored. For example (true, nullopt) turns the
    // automatic full-screen rest on and keeps whatever an earlier scene chose for covering all
    // screens. The edited copy goes back into the model before saving, because the save takes no
    // argument.
    FocusProtectionRules rules = model.protectionRules;
    if (automatic) {
        rules.automaticFullScreenRest = *automatic;
    }
    if (coverAll) {
        rules.coverAllScreensDuringRest = *coverAll;
    }
    model.protectionRules = rules;
    model.saveProtectionRules();
}

// A window shows one sheet at a time and the one in front keeps its place: a sheet asked for over another
// waits behind it. So a scene that presents a sheet first closes the ones earlier scenes left open, and its
// picture shows the sheet it names; a scene that closes the settings to show the window closes every sheet.
void presentOnly(ModelValue<bool> AppModel::*sheet, AcceptanceHarness& h)
{
    AppModel& model = *h.model;
    // These are the sheet flags that closeSheets can close. A sheet left out of this list would
    // stay open in front of the next one asked for.
    for (ModelValue<bool> AppModel::*other :
         {&AppModel::showIntent, &AppModel::showRecovery, &AppModel::showSettings, &AppModel::showReview,
          &AppModel::showFootprints, &AppModel::showWrapUp}) {
        // Flags that are already false are not written again, and the requested sheet is skipped,
        // so one that is already open is not closed and reopened.
        if (other != sheet && (model.*other).get()) {
            model.*other = false;
        }
    }
    if (sheet != nullptr) {
        model.*sheet = true;
    }
}

void closeSheets(AcceptanceHarness& h)
{
    // A null member pointer differs from each flag in the list, so all of them are closed and none
    // is opened.
    presentOnly(nullptr, h);
}

using Scene = std::function<double(AcceptanceHarness&)>;

const std::map<std::string, Scene, std::less<>>& windowScenes()
{
    // Built on the first call and kept for the process. The entries receive the harness as an
    // argument and so store none. In the short entries the comma operator runs the left side for
    // its effect and returns the right side, the seconds to wait.
    static const std::map<std::string, Scene, std::less<>> table{
        {"idle", [](AcceptanceHarness& h) { return resizeTo(fullWindow, h), 3.0; }},
        {"settings", [](AcceptanceHarness& h) { return presentOnly(&AppModel::showSettings, h), 2.5; }},
        {"compact-settings",
         [](AcceptanceHarness& h) { return presentOnly(&AppModel::showSettings, h), 2.5; }},
        {"compact", [](AcceptanceHarness& h) { return resizeTo(compactWindow, h), 3.0; }},
        {"compact-lab", [](AcceptanceHarness& h) { return resizeTo(compactWindow, h), 3.0; }},
        {"compact-collection", [](AcceptanceHarness& h) { return resizeTo(compactWindow, h), 3.0; }},
        {"hidden",
         [](AcceptanceHarness& h) {
             closeSheets(h);
             // Scenes do not undo what they set. The flag stays true after this picture until a
             // scene such as "compact-returning" or "surfaces-closed" clears it.
             h.model->hideInterface = true;
             return 2.5;
         }},
        {"lab",
         [](AcceptanceHarness& h) {
             closeSheets(h);
             resizeTo(fullWindow, h);
             // Also left set afterwards; "compact-intent" and "surfaces-closed" clear it.
             h.model->showLab = true;
             return 3.0;
         }},
        {"footprints",
         [](AcceptanceHarness& h) {
             presentOnly(&AppModel::showFootprints, h);
             return 2.5;
         }},
        {"intent",
         [](AcceptanceHarness& h) {
             resizeTo(fullWindow, h);
             // openIntention does not go through presentOnly, so open sheets are closed first;
             // otherwise the intention sheet could wait behind one of them.
             closeSheets(h);
             h.model->openIntention(std::nullopt, std::nullopt, std::nullopt);
             return 2.5;
         }},
        {"intent-history",
         [](AcceptanceHarness& h) {
             closeSheets(h);
             seedSuggestionHistory(h);
             // The history is seeded first and the sheet opens 1.2 s later, which leaves 2.8 s of
             // the 4.0 s wait for it to settle before the picture.
             later(h, 1.2, [&h] { h.model->openIntention(std::nullopt, 15.0, std::nullopt); });
             return 4.0;
         }},
    };
    return table;
}

const std::map<std::string, Scene, std::less<>>& sessionScenes()
{
    // Several entries build on the one before. "rest-window-dim" touches nothing and merely waits
    // 31 s over the rest that "rest-window" began, and "returning" then ends that rest. Reordering
    // a scene list can therefore change what its pictures show.
    static const std::map<std::string, Scene, std::less<>> table{
        {"working",
         [](AcceptanceHarness& h) {
             closeSheets(h);
             sampleStart(*h.model);
             return 3.0;
         }},
        {"rest-window",
         [](AcceptanceHarness& h) {
             storeProtection(*h.model, false, false);
             // The choice and the protection rules are in place before rest() is called, so the
             // rest begins with them.
             h.model->recoveryChoice = std::string("walk");
             h.model->rest();
             return 3.5;
         }},
        {"rest-window-dim", [](AcceptanceHarness&) { return 31.0; }},
        {"returning", [](AcceptanceHarness& h) { return endRestEarly(h), 3.0; }},
        {"rest-fullscreen",
         [](AcceptanceHarness& h) {
             AppModel& model = *h.model;
             model.syncFeedbackCondition();
             // This scene begins a rest of its own, so the engine is first sent back to work from
             // the return that an earlier scene left it in. changed() follows the direct engine
             // call, before the rules are stored and the new rest starts.
             model.mutableEngine().returnToWork(h.wallNow(), h.uptime());
             model.changed();
             storeProtection(model, true, std::nullopt);
             model.recoveryChoice = std::string("breathe");
             model.rest();
             return 4.5;
         }},
        {"rest-fullscreen-end", [](AcceptanceHarness& h) { return endRestEarly(h), 2.0; }},
        {"compact-returning",
         [](AcceptanceHarness& h) {
             closeSheets(h);
             h.model->hideInterface = false;
             // There is no resize in this scene: the window keeps the size an earlier scene such
             // as "compact" gave it. The same goes for "compact-intent", "compact-wrapup" and
             // "compact-settings".
             endRestEarly(h);
             return 2.5;
         }},
        {"compact-intent",
         [](AcceptanceHarness& h) {
             h.model->showLab = false;
             closeSheets(h);
             h.model->openIntention(std::nullopt, std::nullopt, std::nullopt);
             return 2.5;
         }},
        {"compact-wrapup",
         [](AcceptanceHarness& h) {
             closeSheets(h);
             sampleStart(*h.model);
             // The session is started first and the sheet presented last, so the wrap-up opens
             // over a running session.
             presentOnly(&AppModel::showWrapUp, h);
             return 2.5;
         }},
        {"hidden-returning",
         [](AcceptanceHarness& h) {
             closeSheets(h);
             resizeTo(fullWindow, h);
             h.model->hideInterface = true;
             storeProtection(*h.model, false, std::nullopt);
             // The rest is begun and ended within the same call, with no wait between, so the 3.0
             // s all fall after its end. The automatic full-screen rule was switched off just
             // before.
             h.model->rest();
             endRestEarly(h);
             return 3.0;
         }},
        {"hidden-reset", [](AcceptanceHarness& h) { return h.model->reset(), 2.5; }},
    };
    return table;
}

// The consent scenes answer as the offer's buttons do: the choice stored, then every finished round of the
// last observed record considered again.
double keepsakeConsent(AcceptanceHarness& h, bool on)
{
    // Both the provider and the controller it returns may be absent. In that case nothing is
    // stored, yet the scene still returns its wait: 14 s for accepting, 8 s for declining.
    if (AppKeepsakeController* keepsakes = h.keepsakes ? h.keepsakes() : nullptr) {
        keepsakes->setEnabled(on);
    }
    return on ? 14.0 : 8.0;
}

double keepsakeGallery(AcceptanceHarness& h, bool panel)
{
    closeSheets(h);
    // Written for both gallery scenes, true for the panel one and false for the other, so neither
    // depends on what the previous scene left.
    h.model->hideInterface = panel;
    resizeTo(fullWindow, h);
    // The gallery gets a scheduler already bound to this harness, so its delayed steps pass
    // through the same alive check. Steps that should be in the picture have to finish within the
    // 12 s returned below.
    showKeepsakeGallery(h, [&h](double seconds, std::function<void()> job) { later(h, seconds, job); });
    return 12.0;
}

// Runs `change` on the collection when the program has one.
double onCollection(AcceptanceHarness& h, double wait,
                    const std::function<void(CollectionController&)>& change)
{
    // `change` runs at once, before this function returns, so callers may capture the harness by
    // reference. Without a collection it is skipped and the wait stays the same.
    if (CollectionController* collection = h.collection ? h.collection() : nullptr) {
        change(*collection);
    }
    return wait;
}

// A public-domain line of the shipped corpus that may show over the sea and in a rest.
constexpr const char* defaultSeaWord = "wang-wei-clouds-rise";

double pinSeaWord(AcceptanceHarness& h, tessavin::SeaWordMoment moment)
{
    closeSheets(h);
    if (SeaWordsStage* stage = h.seaWords ? h.seaWords() : nullptr) {
        // The environment may name another line by its id; without the variable the default one is
        // pinned.
        stage->presentForAcceptance(h.environment.value("VELMORA_SEA_WORDS_ID").value_or(defaultSeaWord),
                                    moment);
    }
    // Short on purpose of catching the line early. "words-full" and "words-rest-full" do nothing
    // but wait 4.5 s more, so they need the matching pinning scene before them.
    return 0.3;
}

// Opens the 3D preview of the first card that offers one in any of the program's windows (the collection
// sheet's), through the card's own press as an assistive tool works it.
void openFirstPreview(AcceptanceHarness& h)
{
    for (kit::Window* window : h.application->registry().all()) {
        kit::ViewHost& host = window->host();
        for (const kit::ViewInfo& view : host.inspect()) {
            // The press is tried on matching identifiers alone. A card that refuses it lets the
            // search go on, and the first that accepts ends it, so one preview opens at most.
            if (view.identifier.starts_with("collectionPreview-") &&
                host.perform(view.key, kit::AccessibilityAction::press)) {
                return;
            }
        }
    }
}

// Every surface a day opens goes again: sheets, the lab, the tools panel, the collection with its preview.
void closeSurfaces(AcceptanceHarness& h)
{
    closeSheets(h);
    h.model->showLab = false;
    h.model->hideInterface = false;
    // The tools panel has no flag on the model here, so it is closed by a notification while the
    // other surfaces are closed through their flags.
    kit::InProcessNotifications::shared().post(closeToolsNotification);
    if (CollectionController* collection = h.collection ? h.collection() : nullptr) {
        collection->isOpen = false;
    }
}

const std::map<std::string, Scene, std::less<>>& featureScenes()
{
    static const std::map<std::string, Scene, std::less<>> table{
        {"keepsake-accept", [](AcceptanceHarness& h) { return keepsakeConsent(h, true); }},
        {"keepsake-decline", [](AcceptanceHarness& h) { return keepsakeConsent(h, false); }},
        {"keepsake-gallery", [](AcceptanceHarness& h) { return keepsakeGallery(h, false); }},
        {"keepsake-gallery-panel", [](AcceptanceHarness& h) { return keepsakeGallery(h, true); }},
        {"keepsake-look", [](AcceptanceHarness& h) { return lookAtLastKeepsake(h), 4.0; }},
        {"collection-flow",
         [](AcceptanceHarness& h) {
             resizeTo(fullWindow, h);
             closeSheets(h);
             h.model->hideInterface = false;
             storeProtection(*h.model, false, false);
             // Start, rest and early end run back to back, so a whole round passes in one call.
             // The 7.0 s wait comes after the round has ended.
             h.model->start(L10n::text("写完方案的第一部分"), "", "", 25, std::nullopt);
             h.model->rest();
             endRestEarly(h);
             return 7.0;
         }},
        {"collection",
         [](AcceptanceHarness& h) {
             return onCollection(h, 3.0, [](CollectionController& c) {
                 // A pending announcement is dismissed before the collection opens, so it does not
                 // share the picture.
                 c.dismissAnnouncement();
                 c.isOpen = true;
             });
         }},
        {"collection-sample",
         [](AcceptanceHarness& h) {
             return onCollection(h, 2.5, [&h](CollectionController& c) {
                 // The harness's calendar is used when it supplies one, otherwise one in the
                 // system's time zone. The day key comes from the model's current snapshot.
                 const kit::Calendar calendar =
                     h.calendar ? h.calendar() : kit::Calendar(kit::TimeZone::current());
                 c.showSyntheticSample(h.model->snapshot.get().dayKey, calendar, h.wallNow());
             });
         }},
        {"collection-preview", [](AcceptanceHarness& h) { return openFirstPreview(h), 3.0; }},
        {"surfaces-closed", [](AcceptanceHarness& h) { return closeSurfaces(h), 2.0; }},
        {"collection-keepsakes",
         [](AcceptanceHarness& h) {
             // Sets the scroll target and not isOpen, so "collection" or "collection-sample"
             // belongs before it. "collection-journey" works the same way.
             return onCollection(h, 2.0, [](CollectionController& c) { c.scrollTarget = "keepsakes"; });
         }},
        {"collection-journey",
         [](AcceptanceHarness& h) {
             return onCollection(h, 2.0, [](CollectionController& c) { c.scrollTarget = "journey"; });
         }},
        {"collection-announcement-sample",
         [](AcceptanceHarness& h) {
             return onCollection(h, 4.0, [&h](CollectionController& c) {
                 // The collection is closed and the window brought to full size before the sample
                 // announcement is shown.
                 c.isOpen = false;
                 resizeTo(fullWindow, h);
                 c.showSampleAnnouncement(
                     {tessavin::JourneyMilestone::firstKeepsake, tessavin::JourneyMilestone::hundredMinutes},
                     30, h.uptime());
             });
         }},
        {"words", [](AcceptanceHarness& h) { return pinSeaWord(h, tessavin::SeaWordMoment::ambient); }},
        {"words-rest", [](AcceptanceHarness& h) { return pinSeaWord(h, tessavin::SeaWordMoment::rest); }},
        {"words-full", [](AcceptanceHarness&) { return 4.5; }},
        {"words-rest-full", [](AcceptanceHarness&) { return 4.5; }},
    };
    return table;
}

bool endsWith(std::string_view text, std::string_view tail)
{
    // The length test must come first: the subtraction is unsigned, so for "lab" and "-hover" it
    // would wrap round and substr would throw. For "tools-life" and "-life" it compares from
    // position 5.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The ten tools scenes: the panel opened on a page by the harness's notification, in a window of the
// scene's size; "-info" shows the page's explanation, "tools-resize" shrinks the open panel's window.
double toolsScene(const std::string& name, AcceptanceHarness& h)
{
    closeSheets(h);
    h.model->hideInterface = false;
    // "compact-tools-life" gives 560 by 380, "wide-short-tools" 1360 by 380, and the rest,
    // "tools-resize" included, begin at 1360 by 860.
    const kit::Size size = name.starts_with("compact-") ? compactWindow
                           : name == "wide-short-tools" ? wideShortWindow
                                                        : fullWindow;
    setToolsRequestedSize(size);
    // Counting restarts with each tools scene, so one opening reads as 1 whatever ran before.
    setToolsOpenRequests(0);
    resizeTo(size, h);
    // Set before the notification below is posted, since the panel opens on the stored page. An
    // "-info" name selects "life", the page its explanation belongs to; "tools" and
    // "wide-short-tools" fall through to "list".
    setToolsPage(endsWith(name, "-weather")                           ? "atmosphere"
                 : endsWith(name, "-life") || endsWith(name, "-info") ? "life"
                                                                      : "list");
    later(h, 0.8, [] {
        // Counted before posting, so whoever handles the notification already sees this request
        // included.
        setToolsOpenRequests(toolsOpenRequests() + 1);
        kit::InProcessNotifications::shared().post(openToolsNotification);
    });
    if (endsWith(name, "-info")) {
        // Comes 0.8 s after the request to open, because the explanation is shown over an open
        // panel.
        later(h, 1.6, [] { kit::InProcessNotifications::shared().post(openToolsInfoNotification); });
    }
    if (name == "tools-resize") {
        later(h, 2.0, [&h] {
            const auto directory =
                std::filesystem::path(h.environment.value("VELMORA_ACCEPTANCE_DIR").value_or(""));
            const std::string before = "tools-resize-before";
            // The first picture is taken before the window shrinks. With the prefix "a" its file
            // is "a-tools-resize-before.png". The shrink at 2.0 s leaves 3 s of the returned 5.0 s
            // for the new layout.
            capture(before, directory / (outputPrefix(h.environment) + before + ".png"), h);
            setToolsRequestedSize(compactWindow);
            resizeTo(compactWindow, h);
        });
        return 5.0;
    }
    return 3.0;
}

bool isToolsName(const std::string& name)
{
    // "tools-resize-before" names the extra picture taken inside "tools-resize". It counts as a
    // tools scene for the geometry report but cannot be set up by itself.
    return isToolScene(name) && name != "tools-resize-before";
}

} // namespace

double apply(const std::string& scene, AcceptanceHarness& harness)
{
    // Read from the full name, before the suffix is removed below, and written for each scene so
    // that one hover scene does not affect the next. "settings-hover" sets it and then runs
    // "settings".
    setRevealsHoverChrome(endsWith(scene, "-hover"));
    harness.model->now = harness.wallNow();
    const std::string name = withoutHover(scene);
    // The first table holding the name wins. The pattern-based families are tried only after all
    // three tables have missed.
    for (const auto* table : {&windowScenes(), &sessionScenes(), &featureScenes()}) {
        if (const auto found = table->find(name); found != table->end()) {
            return found->second(harness);
        }
    }
    if (isToolsName(name)) {
        return toolsScene(name, harness);
    }
    if (name.starts_with("wait-")) {
        // Five characters are the length of "wait-": "wait-2.5" gives 2.5, "wait-soon" falls back
        // to 1.0, and "wait-99999" is held to 86400.
        return waitSeconds(std::string_view(name).substr(5)).value_or(1.0);
    }
    if (const auto eeg = applyEEGScene(name, harness)) {
        return *eeg;
    }
    // A name nothing recognises sets up no scene and is pictured after half a second.
    return 0.5;
}

} // namespace velmora::ShellAcceptance

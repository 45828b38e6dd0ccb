// What a scene's picture shows, said in words beside it for the checker: the surface in front (the
// window, a sheet, a popover or the rest cover) with the identifiers and texts inside it, what the
// windows do not show as written (the kit's layout facts), and whether the world beneath has drawn, with
// the planet's axes as the picture shows them.
#include "velmora/acceptance/ShellAcceptance.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/Json.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/acceptance/AcceptanceHarness.hpp"
#include "velmora/world/view/DazirWorldStateFeed.hpp"

#include <cmath>
#include <exception>
#include <set>

namespace velmora::ShellAcceptance {

void writeSceneFacts(const std::string& scene, kit::Window& target, bool cover, kit::Size pixels,
                     bool betweenLayouts, const std::filesystem::path& file, AcceptanceHarness& harness);

namespace {

const char* surfaceOf(kit::Role role)
{
    switch (role) {
    case kit::Role::sheet:
        return "sheet";
    case kit::Role::alert:
        return "alert";
    case kit::Role::popover:
        return "popover";
    default:
        return nullptr;
    }
}

// The views of `listed` inside the presented surface at `from` (it and everything listed under it), or,
// with none, the window's own views outside every presented surface. A view is listed after the one it
// sits in.
std::vector<const kit::ViewInfo*> viewsOf(const std::vector<kit::ViewInfo>& listed,
                                          std::optional<std::size_t> from)
{
    std::vector<const kit::ViewInfo*> views;
    std::set<std::uint64_t> inside;
    if (from) {
        inside.insert(listed[*from].key);
        views.push_back(&listed[*from]);
        for (std::size_t i = *from + 1; i < listed.size(); ++i) {
            if (inside.contains(listed[i].parent)) {
                inside.insert(listed[i].key);
                views.push_back(&listed[i]);
            }
        }
        return views;
    }
    for (const kit::ViewInfo& v : listed) {
        if (surfaceOf(v.role) != nullptr || inside.contains(v.parent)) {
            inside.insert(v.key);
        } else {
            views.push_back(&v);
        }
    }
    return views;
}

struct Front {
    std::string surface;
    std::vector<const kit::ViewInfo*> views;
};

// The surface in front: a popover over a sheet over the window; the last listed of a kind is the front one.
Front frontOf(const std::vector<kit::ViewInfo>& listed, bool cover)
{
    std::optional<std::size_t> front;
    for (const char* kind : {"popover", "alert", "sheet"}) {
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const char* surface = surfaceOf(listed[i].role);
            if (surface && std::string_view(surface) == kind) {
                front = i;
            }
        }
        if (front) {
            return {kind, viewsOf(listed, front)};
        }
    }
    return {cover ? "cover" : "window", viewsOf(listed, std::nullopt)};
}

kit::Json topFacts(kit::Window& target, kit::Application& application, bool cover)
{
    // A sheet the application put in a window of its own stands over the target's own sheets.
    kit::Window* shown = &target;
    for (kit::Window* child : application.registry().children(target.number())) {
        if (child->kind() == kit::WindowKind::sheet && child->isVisible()) {
            shown = child;
        }
    }
    const std::vector<kit::ViewInfo> listed = shown->host().inspect();
    Front front = frontOf(listed, cover);
    if (shown != &target && front.surface == "window") {
        front.surface = "sheet";
    }
    kit::Json identifiers = kit::Json::array();
    std::string text;
    for (const kit::ViewInfo* v : front.views) {
        if (v->opacity <= 0.01 || shown->host().isOffScreen(v->key)) {
            continue;
        }
        if (!v->identifier.empty()) {
            identifiers.push_back(v->identifier);
        }
        for (const std::string* words : {&v->label, &v->text}) {
            if (!words->empty() && text.find(*words) == std::string::npos) {
                text += (text.empty() ? "" : " ") + *words;
            }
        }
    }
    return {{"surface", front.surface}, {"identifiers", identifiers}, {"text", text}};
}

double hundredths(double value)
{
    return std::round(value * 100) / 100;
}

kit::Json axesFacts(const DrawnPlanet::Axes& axes)
{
    return {{"width", hundredths(axes.width)}, {"height", hundredths(axes.height)}, {"ratio", axes.ratio()}};
}

// The planet in the photographed window: the world's last picture as the window shows it (its middle cut to
// the window's shape and scaled to the window's `pixels`), so a checker holds the planet's proportions
// without measuring them among moons, ships and interface. Its axes are those of the planet moved to the
// middle of the view, round when the picture keeps the world's proportions; its outline where it lies
// (wider or taller by perspective when off the middle, none for a close-up) is what the picture shows.
kit::Json planetFacts(const DrawnPlanet& shown, kit::Size pixels)
{
    const DrawnPlanet planet = shown.filling(pixels.width, pixels.height);
    kit::Json facts = axesFacts(planet.centred);
    facts["outline"] = planet.outline ? axesFacts(*planet.outline) : kit::Json();
    facts["worldPicture"] = {{"width", shown.pictureWidth}, {"height", shown.pictureHeight}};
    facts["drawable"] = {{"width", shown.drawableWidth}, {"height", shown.drawableHeight}};
    return facts;
}

kit::Json worldFacts(bool cover, kit::Size pixels, AcceptanceHarness& harness)
{
    const std::optional<bool> drawn = harness.worldDrawn ? harness.worldDrawn(cover) : std::nullopt;
    kit::Json world{{"drawn", drawn ? kit::Json(*drawn) : kit::Json()}};
    if (DazirWorldStateFeed* feed = harness.worldFeed ? harness.worldFeed() : nullptr) {
        kit::Json ids = kit::Json::array();
        for (const auto& item : feed->keepsakes().items) {
            ids.push_back(item.id.uuidString());
        }
        world["keepsakes"] = ids;
    }
    const std::optional<DrawnPlanet> shown = harness.shownPlanet ? harness.shownPlanet(cover) : std::nullopt;
    world["planet"] = shown ? planetFacts(*shown, pixels) : kit::Json();
    return world;
}

// Every text the shown windows hold, once each, so a checker holds them to the interface's language: what
// they draw or show (texts, tooltips, prompts, values) under "texts", the names they give assistive tools
// (labels, hints) under "names".
void addTextsOf(const std::vector<kit::Window*>& shown, kit::Json& report)
{
    std::set<std::string> seenTexts;
    std::set<std::string> seenNames;
    kit::Json texts = kit::Json::array();
    kit::Json names = kit::Json::array();
    const auto add = [](const std::string& words, std::set<std::string>& seen, kit::Json& into) {
        if (!words.empty() && seen.insert(words).second) {
            into.push_back(words);
        }
    };
    for (kit::Window* window : shown) {
        for (const kit::ViewInfo& view : window->host().inspect()) {
            for (const std::string* words : {&view.text, &view.help, &view.placeholder, &view.value}) {
                add(*words, seenTexts, texts);
            }
            add(view.label, seenNames, names);
            add(view.hint, seenNames, names);
        }
    }
    report["language"] = L10n::resolvedLanguage();
    report["texts"] = std::move(texts);
    report["names"] = std::move(names);
}

} // namespace

void writeSceneFacts(const std::string& scene, kit::Window& target, bool cover, kit::Size pixels,
                     bool betweenLayouts, const std::filesystem::path& file, AcceptanceHarness& harness)
{
    auto sceneFile = file;
    sceneFile.replace_extension("scene.json");
    // A picture caught between two layouts says only what its world showed.
    if (betweenLayouts) {
        try {
            const kit::Json report{{"scene", scene}, {"world", worldFacts(cover, pixels, harness)}};
            harness.files->writeAtomically(sceneFile, report.dump(2) + "\n");
        } catch (const std::exception& error) {
            harness.print("ShellAcceptance: scene facts failed for " + scene + ": " + error.what());
        }
        return;
    }
    kit::Application& application = *harness.application;
    std::vector<kit::Window*> shown{&target};
    for (kit::Window* child : application.registry().children(target.number())) {
        if (child->isVisible()) {
            shown.push_back(child);
        }
    }
    std::string text;
    kit::Json facts = kit::Json::array();
    for (kit::Window* window : shown) {
        for (const auto& fact : window->host().layoutFacts()) {
            text += fact.describe() + "\n";
            facts.push_back({{"kind", kit::toString(fact.kind)},
                             {"identifier", fact.identifier},
                             {"text", fact.text},
                             {"allowed", fact.allowed},
                             {"line", fact.describe()}});
        }
    }
    kit::Json report{{"scene", scene},
                     {"top", topFacts(target, application, cover)},
                     {"layoutFacts", facts},
                     {"world", worldFacts(cover, pixels, harness)}};
    addTextsOf(shown, report);
    auto layout = file;
    layout.replace_extension("layout.txt");
    try {
        // The layout facts also stand alone, one line each ("none" when everything fits), for a person
        // comparing them with the picture.
        harness.files->writeAtomically(layout, text.empty() ? std::string("none\n") : text);
        harness.files->writeAtomically(sceneFile, report.dump(2) + "\n");
    } catch (const std::exception& error) {
        harness.print("ShellAcceptance: scene facts failed for " + scene + ": " + error.what());
    }
}

} // namespace velmora::ShellAcceptance

/*
 * Keeps the newest world state and passes it to the attached renderers that are still alive. Each
 * update is stored before it is pushed, and attaching replays the stored state, so a renderer that
 * joins late catches up with the others. Renderers are held weakly, so the feed does not prolong
 * their lives, and expired entries are swept out at the next push.
 */
#include "velmora/world/view/DazirWorldStateFeed.hpp"

#include "tessavin/world/WorldEcho.hpp"
#include "tessavin/world/WorldGrowth.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"

#include <algorithm>

namespace velmora {

// The feed has to be owned by a shared_ptr: attach takes weak_from_this, which would otherwise be
// empty and silence the presented callback.
std::shared_ptr<DazirWorldStateFeed> DazirWorldStateFeed::make()
{
    return std::shared_ptr<DazirWorldStateFeed>(new DazirWorldStateFeed());
}

// Returns strong pointers in a separate list, so no renderer can vanish during a caller's loop and
// an attach made meanwhile does not disturb it.
std::vector<std::shared_ptr<DazirRenderer>> DazirWorldStateFeed::liveRenderers()
{
    std::erase_if(renderers_, [](const std::weak_ptr<DazirRenderer>& r) { return r.expired(); });
    std::vector<std::shared_ptr<DazirRenderer>> live;
    live.reserve(renderers_.size());
    for (const auto& weak : renderers_) {
        if (auto renderer = weak.lock()) {
            live.push_back(std::move(renderer));
        }
    }
    return live;
}

void DazirWorldStateFeed::attach(const std::shared_ptr<DazirRenderer>& renderer)
{
    if (!renderer) {
        return;
    }
    // Attaching a known renderer again adds no second entry but still replays the state below.
    // Expired entries lock to null and cannot match, since null was turned away above.
    const bool known =
        std::any_of(renderers_.begin(), renderers_.end(),
                    [&](const std::weak_ptr<DazirRenderer>& r) { return r.lock() == renderer; });
    if (!known) {
        renderers_.push_back(renderer);
    }
    // There is no ecosystem state to replay before the first send.
    if (latest_) {
        renderer->setEcosystemState(latest_);
    }
    renderer->setEchoScene(echo_);
    renderer->echoGlow = echoGlow_;
    renderer->setKeepsakeScene(keepsakes_);
    renderer->sharePresentedKeepsakes(presentedKeepsakes_);
    renderer->setGrowthScene(growth_);
    // Holds the feed weakly and reads its callback at call time, so one installed later is honoured.
    renderer->onKeepsakePresented = [weakFeed = weak_from_this()](const kit::UUID& id) {
        if (auto feed = weakFeed.lock(); feed && feed->onKeepsakePresented) {
            feed->onKeepsakePresented(id);
        }
    };
}

void DazirWorldStateFeed::send(const tessavin::WorldEcosystemState& state)
{
    latest_ = state;
    for (const auto& renderer : liveRenderers()) {
        renderer->setEcosystemState(state);
    }
}

void DazirWorldStateFeed::sendEcho(const tessavin::SessionSnapshot& snapshot)
{
    tessavin::WorldEchoScene scene;
    scene.traces = tessavin::WorldEcho::traces(snapshot);
    scene.todayKey = snapshot.dayKey;
    scene.bottle = tessavin::WorldEcho::bottle(snapshot);
    // The day key is part of the scene, so a new day is pushed even when traces and bottle are the
    // same.
    if (scene == echo_) {
        return;
    }
    echo_ = std::move(scene);
    for (const auto& renderer : liveRenderers()) {
        renderer->setEchoScene(echo_);
    }
}

void DazirWorldStateFeed::sendGrowth(const tessavin::SessionSnapshot& snapshot, bool enabled)
{
    // Stays empty when growth is disabled. Turning it off therefore pushes one empty scene to
    // clear the renderers, and repeating that pushes nothing.
    std::optional<tessavin::WorldGrowthScene> scene;
    if (enabled) {
        scene = tessavin::WorldGrowth::scene(snapshot);
    }
    if (scene == growth_) {
        return;
    }
    growth_ = std::move(scene);
    for (const auto& renderer : liveRenderers()) {
        renderer->setGrowthScene(growth_);
    }
}

void DazirWorldStateFeed::reviewSheet(bool open)
{
    if (open == echoGlow_.reviewOpen) {
        return;
    }
    echoGlow_.reviewOpen = open;
    for (const auto& renderer : liveRenderers()) {
        renderer->echoGlow = echoGlow_;
    }
}

void DazirWorldStateFeed::reviewSaved(kit::Date at)
{
    // Not compared with the previous time, so each save is pushed; the open state of the sheet
    // travels along unchanged.
    echoGlow_.savedAt = at;
    for (const auto& renderer : liveRenderers()) {
        renderer->echoGlow = echoGlow_;
    }
}

void DazirWorldStateFeed::sendKeepsakes(const tessavin::KeepsakeScene& scene)
{
    if (scene.items == keepsakes_.items) {
        return;
    }
    keepsakes_ = scene;
    for (const auto& renderer : liveRenderers()) {
        renderer->setKeepsakeScene(keepsakes_);
    }
}

void DazirWorldStateFeed::setKeepsakePresented(std::function<void(const kit::UUID&)> handler)
{
    onKeepsakePresented = std::move(handler);
}

// Moves the camera in each renderer that has a target for the id, not just the first. With one
// renderer at a scenic site, one without a target and one with it, only the last moves and the
// result is true. False means no camera moved.
bool DazirWorldStateFeed::showKeepsake(const kit::UUID& id)
{
    bool started = false;
    for (const auto& renderer : liveRenderers()) {
        if (renderer->showsScenicSite() || renderer->inspectsCatalog()) {
            continue;
        }
        const auto target = renderer->keepsakeLookTarget(id);
        if (!target) {
            continue;
        }
        renderer->camera.visit(target->point, target->seaward, 0.9f);
        // The visit is marked as a fresh interaction, with the time since the last one starting
        // again at zero.
        renderer->isInteracting = true;
        renderer->setSecondsSinceInteraction(0);
        started = true;
    }
    return started;
}

} // namespace velmora

// Rebuilding part of the tree: a view whose own state changed is built again
// with the node its parent gave it last time, so its parent and everything
// beside it keep their elements, layout caches and placement.
#include "kit/ui/ViewHost.hpp"

#include <algorithm>
#include <unordered_set>

namespace kit {

namespace {

void collectKeys(const Element& e, std::unordered_set<std::uint64_t>& out)
{
    out.insert(e.key);
    for (const auto& c : e.children)
        collectKeys(c, out);
}

bool findPath(Element& e, std::uint64_t key, std::vector<Element*>& path)
{
    path.push_back(&e);
    if (e.key == key)
        return true;
    for (auto& c : e.children)
        if (findPath(c, key, path))
            return true;
    path.pop_back();
    return false;
}

int drawingLeavesOf(const Element& e)
{
    int leaves = e.node->isDrawingLeaf() ? 1 : 0;
    for (const auto& c : e.children)
        leaves += c.drawingLeaves;
    return leaves;
}

} // namespace

void ViewHost::invalidateElement(std::uint64_t key)
{
    dirtyElements_.insert(key);
}

std::vector<Element*> ViewHost::pathTo(std::uint64_t key)
{
    std::vector<Element*> path;
    if (root_ && findPath(*root_, key, path))
        return path;
    for (auto& m : modals_)
        if (findPath(m->root, key, path))
            return path;
    for (auto& p : popovers_)
        if (findPath(p->root, key, path))
            return path;
    return {};
}

bool ViewHost::rebuildSubtrees()
{
    const auto dirty = std::move(dirtyElements_);
    dirtyElements_.clear();
    std::vector<std::uint64_t> outermost;
    for (const std::uint64_t key : dirty) {
        const auto path = pathTo(key);
        // A view inside another one asked for is rebuilt with it.
        const bool inside = std::any_of(path.begin(), path.empty() ? path.end() : path.end() - 1,
                                        [&](const Element* e) { return dirty.count(e->key) != 0; });
        if (!path.empty() && !inside)
            outermost.push_back(key);
    }
    if (outermost.empty())
        return true;
    ++stats_.builds;
    for (const std::uint64_t key : outermost)
        if (!rebuildSubtree(key))
            return false;
    stateAnimations_.clear();
    needsLayout_ = true;
    recordingCurrent_ = false;
    return true;
}

bool ViewHost::rebuildSubtree(std::uint64_t key)
{
    const auto path = pathTo(key);
    if (path.empty())
        return true;
    Element& old = *path.back();
    std::unordered_set<std::uint64_t> oldKeys;
    collectKeys(old, oldKeys);
    // Sheets, alerts and popovers are registered by the build of the view
    // they hang from; one of those inside takes a whole rebuild.
    for (const auto& p : popovers_)
        if (oldKeys.count(p->anchorKey))
            return false;
    for (const auto& m : modals_)
        if (oldKeys.count(m->anchorKey))
            return false;
    ++generation_;
    std::erase_if(focusWatches_, [&](const FocusWatch& w) { return oldKeys.count(w.key) != 0; });
    // An animation in the environment belonged to the change that last built
    // the views around this one; nothing around it changes now.
    auto env = old.env;
    if (env->animation) {
        auto still = std::make_shared<EnvironmentValues>(*env);
        still->animation.reset();
        env = std::move(still);
    }
    // A sheet asked from inside a sheet stands over it, whichever build asks for it.
    const bool inModal =
        std::any_of(modals_.begin(), modals_.end(), [&](const auto& m) { return &m->root == path.front(); });
    detail::SheetOrder& order = sheetOrder_;
    Element fresh;
    order.depth += inModal ? 1 : 0;
    buildElement(fresh, View(old.node), old.key, std::move(env));
    order.depth -= inModal ? 1 : 0;
    // A changed priority changes how every stack around it shares its room.
    if (fresh.layoutPriority != old.layoutPriority)
        return false;
    collectDepartures(old, fresh);
    fresh.frame = old.frame;
    old = std::move(fresh);
    for (auto it = path.rbegin() + 1; it != path.rend(); ++it) {
        Element& ancestor = **it;
        ancestor.drawingLeaves = drawingLeavesOf(ancestor);
        ancestor.cacheCount = 0;
        ancestor.cacheNext = 0;
        ancestor.placed = false;
    }
    forgetUnseen([&](std::uint64_t builtBy) { return oldKeys.count(builtBy) != 0; });
    return true;
}

void ViewHost::forgetUnseen(const std::function<bool(std::uint64_t builtBy)>& inRebuiltPart)
{
    const auto unseen = [&](const auto& kv) {
        return kv.second.generation < generation_ && inRebuiltPart(kv.second.builtBy);
    };
    // A state its view's body declared belongs to that view, wherever it was last read.
    std::erase_if(states_, [&](const auto& kv) {
        const StateEntry& s = kv.second;
        return s.generation < generation_ && inRebuiltPart(s.owner ? s.owner : s.builtBy);
    });
    std::erase_if(anims_, unseen);
    std::erase_if(effects_, unseen);
    std::erase_if(changes_, unseen);
    for (auto it = appeared_.begin(); it != appeared_.end();) {
        if (unseen(*it)) {
            if (it->second.onDisappear)
                afterBuild_.push_back(it->second.onDisappear);
            it = appeared_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace kit

/*
 * Keeps its own copies of the instances it has admitted and compares them each frame with the list
 * passed in. prepare runs the steps in a fixed order: gather what is active, freeze or drop
 * entries that have ended, count the groups left, admit candidates, write the snapshot. The order
 * matters because each step relies on what earlier ones left behind: active_ points into the
 * caller's list and groups_ into entries_. mayBeVisible is a separate geometric test that uses
 * none of this state.
 */
#include "velmora/world/catalog/DazirEncounterVisibility.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

namespace velmora {

namespace {

using tessavin::WorldEcosystemInstance;
using tessavin::WorldEncounterKind;

} // namespace

DazirEncounterVisibility::DazirEncounterVisibility(int maximumInstances, int maximumGroups)
    : maximumInstances_(maximumInstances), maximumGroups_(maximumGroups)
{
}

// Rewinds the clock too, so the next prepare accepts an earlier time. The scratch lists may keep
// stale pointers here; prepare refills them before reading them.
void DazirEncounterVisibility::reset()
{
    entries_.clear();
    lastTime_ = 0;
    lastSnapshot_ = {};
}

namespace {

// Writes `value` at `count` reusing the element already there, so its strings keep their capacity.
template <typename T> void put(std::vector<T>& list, std::size_t& count, const T& value)
{
    if (count < list.size()) {
        list[count] = value;
    } else {
        list.push_back(value);
    }
    // The caller must resize the list to the final count, or elements of a longer earlier frame
    // would remain at its end.
    ++count;
}

} // namespace

void DazirEncounterVisibility::collectActive(const std::vector<WorldEcosystemInstance>& instances, double t)
{
    active_.clear();
    // Elements past the first 36 are not looked at, whatever maximumInstances_ says.
    const std::size_t considered = std::min<std::size_t>(instances.size(), 36);
    for (std::size_t i = 0; i < considered; ++i) {
        const auto& instance = instances[i];
        // The end is exclusive: an instance running from 10 to 40 is active at 10 and no longer at
        // 40.
        if (instance.startsAt <= t && t < instance.endsAt()) {
            active_.push_back(&instance);
        }
    }
    // One instance per identifier, the later one winning, as a keyed table would keep it. The list's own
    // order breaks ties (a plain sort: a stable one would borrow a buffer each frame).
    std::sort(active_.begin(), active_.end(), [](const auto* a, const auto* b) {
        return a->id != b->id ? a->id < b->id : std::less<>{}(a, b);
    });
    // Keeps the last of each run of equal ids. The write position never passes the read position,
    // so nothing unread is overwritten.
    auto kept = active_.begin();
    for (auto it = active_.begin(); it != active_.end(); ++it) {
        const auto next = std::next(it);
        if (next == active_.end() || (*next)->id != (*it)->id) {
            *kept++ = *it;
        }
    }
    active_.erase(kept, active_.end());
}

// A binary search, valid only while active_ is in the id order collectActive leaves;
// admitCandidates sorts its own copy by start time.
bool DazirEncounterVisibility::isActive(const std::string& id) const
{
    const auto found =
        std::lower_bound(active_.begin(), active_.end(), id,
                         [](const auto* instance, const std::string& key) { return instance->id < key; });
    return found != active_.end() && (*found)->id == id;
}

void DazirEncounterVisibility::review(double t, const VisibilityTest& mayBeVisible)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& entry = it->second;
        // An entry is frozen once. After that its sample stays fixed, even if its id turns up
        // active again.
        if (!isActive(it->first) && !entry.retainedSample) {
            const auto& instance = entry.instance;
            // The sampling time is held inside the instance's own span. With a span of 10 to 40, a
            // frame at 40.02 samples at 39.9999, while an instance dropped from the list at 25 is
            // sampled at 25.
            const double last = std::max(instance.startsAt, std::min(t, instance.endsAt() - 0.0001));
            const auto sample = instance.sample(last);
            // An accent on existing scenery has no frozen stage: its entry goes at once, seen or
            // not.
            if (sample.accentsExistingScenery) {
                it = entries_.erase(it);
                continue;
            }
            entry.retainedSample = sample;
            entry.retainedAt = t;
        }
        // Done in the same pass as the freezing, so an instance that ends out of sight leaves
        // immediately. Entries still running are not tested.
        if (entry.retainedSample && !mayBeVisible(*entry.retainedSample)) {
            it = entries_.erase(it);
            continue;
        }
        ++it;
    }
}

bool DazirEncounterVisibility::hasGroup(const std::string& encounterID) const
{
    return std::any_of(groups_.begin(), groups_.end(),
                       [&](const std::string* id) { return *id == encounterID; });
}

// Has to follow review, whose erasures would leave pointers dangling. The strings live in map
// nodes, which stay put when others are inserted. Frozen entries still count towards the groups
// and as the orbital visitor.
void DazirEncounterVisibility::collectGroups(bool& orbitalPresent)
{
    groups_.clear();
    orbitalPresent = false;
    for (const auto& [id, entry] : entries_) {
        if (!hasGroup(entry.instance.encounterID)) {
            groups_.push_back(&entry.instance.encounterID);
        }
        orbitalPresent = orbitalPresent || entry.instance.scenario == WorldEncounterKind::orbitalVisitor;
    }
}

void DazirEncounterVisibility::admitCandidates(double t, bool orbitalPresent,
                                               const VisibilityTest& mayBeVisible)
{
    candidates_.assign(active_.begin(), active_.end());
    // Earliest start first, then id, so the limited places are handed out in the same order
    // whatever the order of the list.
    std::sort(candidates_.begin(), candidates_.end(), [](const auto* a, const auto* b) {
        return a->startsAt != b->startsAt ? a->startsAt < b->startsAt : a->id < b->id;
    });
    std::size_t pending = 0;
    for (const WorldEcosystemInstance* instance : candidates_) {
        if (entries_.contains(instance->id)) {
            continue;
        }
        const auto sample = instance->sample(t);
        const bool orbital = instance->scenario == WorldEncounterKind::orbitalVisitor;
        // A full group count stops only new encounters: with three groups of three present,
        // another member of one of them may still enter if the instance limit allows.
        const bool blocked =
            (orbital && orbitalPresent) || static_cast<int>(entries_.size()) >= maximumInstances_ ||
            (!hasGroup(instance->encounterID) && static_cast<int>(groups_.size()) >= maximumGroups_);
        if (!blocked && (sample.accentsExistingScenery || !mayBeVisible(sample))) {
            const auto [placed, inserted] =
                entries_.emplace(instance->id, Entry{*instance, std::nullopt, std::nullopt});
            if (!hasGroup(instance->encounterID)) {
                groups_.push_back(&placed->second.instance.encounterID);
            }
            // Updated inside the loop, so a second orbital visitor in the same frame has to wait.
            orbitalPresent = orbitalPresent || orbital;
        } else {
            put(lastSnapshot_.pendingIDs, pending, instance->id);
        }
    }
    lastSnapshot_.pendingIDs.resize(pending);
}

void DazirEncounterVisibility::writeSamples(double t)
{
    Snapshot& snapshot = lastSnapshot_;
    std::size_t samples = 0, retained = 0, needsExit = 0;
    for (const auto& [id, entry] : entries_) {
        if (!entry.retainedSample) {
            put(snapshot.samples, samples, entry.instance.sample(t));
            continue;
        }
        put(snapshot.samples, samples, *entry.retainedSample);
        put(snapshot.retainedIDs, retained, id);
        // Time counts from the frame that froze the entry: frozen at 500, it is listed from 620
        // on. Listing does not remove it; that still takes review finding it out of sight.
        if (t - entry.retainedAt.value_or(t) >= safeExitSeconds) {
            put(snapshot.needsSafeExitIDs, needsExit, id);
        }
    }
    snapshot.samples.resize(samples);
    snapshot.retainedIDs.resize(retained);
    snapshot.needsSafeExitIDs.resize(needsExit);
    snapshot.groupCount = static_cast<int>(groups_.size());
}

const DazirEncounterVisibility::Snapshot&
DazirEncounterVisibility::prepare(const std::vector<WorldEcosystemInstance>& instances, double at,
                                  bool enabled, bool visible, bool awake, bool inspecting,
                                  const VisibilityTest& mayBeVisible)
{
    if (!enabled) {
        reset();
        return empty_;
    }
    // Entries and clock are left as they are, so admitted visitors are still known when drawing
    // resumes.
    if (!visible || !awake || inspecting) {
        return empty_;
    }
    if (!std::isfinite(at) || at < 0) {
        return lastSnapshot_;
    }
    // Time does not run backwards between resets: after 100, a call at 98 is handled as 100.
    const double t = std::max(lastTime_, at);
    lastTime_ = t;

    collectActive(instances, t);
    review(t, mayBeVisible);
    bool orbitalPresent = false;
    collectGroups(orbitalPresent);
    admitCandidates(t, orbitalPresent, mayBeVisible);
    writeSamples(t);
    return lastSnapshot_;
}

bool DazirEncounterVisibility::mayBeVisible(kit::Float3 center, float radius, kit::Float3 camera,
                                            const kit::Float4x4& m, float opaquePlanetRadius)
{
    if (!kit::isFinite(center) || !kit::isFinite(camera) || !std::isfinite(radius) || radius < 0 ||
        !std::isfinite(opaquePlanetRadius) || !(opaquePlanetRadius > 0)) {
        return true;
    }
    for (const auto& column : m.columns) {
        for (const float value : column) {
            if (!std::isfinite(value)) {
                return true;
            }
        }
    }
    // The matrix is stored by columns, so a row takes one component from each.
    auto row = [&](int r) {
        return kit::Float4{m.columns[0][r], m.columns[1][r], m.columns[2][r], m.columns[3][r]};
    };
    const kit::Float4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto combine = [](kit::Float4 a, kit::Float4 b, float sign) {
        return kit::Float4{a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w};
    };
    // The clip limits −w ≤ x ≤ w, −w ≤ y ≤ w and 0 ≤ z ≤ w as planes whose positive side is
    // inside. Depth starts at 0, which is why r2 stands alone.
    const kit::Float4 planes[6] = {
        combine(r3, r0, 1), combine(r3, r0, -1), combine(r3, r1, 1), combine(r3, r1, -1), r2,
        combine(r3, r2, -1)};
    for (const kit::Float4& plane : planes) {
        const float length = kit::length(plane.xyz());
        if (length <= 0.000001f) {
            return true;
        }
        // The planes are not normalised; the radius is scaled instead. With a normal of length 2
        // and radius 0.1, the sphere is outside below −0.2001.
        if (kit::dot(plane.xyz(), center) + plane.w < -0.0001f - radius * length) {
            return false;
        }
    }
    // The planet is taken to be centred on the origin, so this is the camera's distance from its
    // centre. The early returns here and below also keep the later divisions away from zero.
    const float c = kit::length(camera);
    if (opaquePlanetRadius + 0.001f >= c) {
        return true;
    }
    const kit::Float3 v = center - camera;
    const float D = kit::length(v);
    if (radius + 0.001f >= D) {
        return true;
    }
    const kit::Float3 u = -camera / c;
    // Unless the whole sphere lies beyond the plane through the planet's centre, facing the
    // camera, it counts as visible.
    if (kit::dot(v, u) - radius <= c) {
        return true;
    }
    const float alpha = std::acos(kit::clampf(kit::dot(u, v) / D, -1, 1));
    const float beta = std::asin(std::min(radius / D, 1.0f));
    const float gamma = std::asin(std::min(opaquePlanetRadius / c, 1.0f));
    // Hidden only if the sphere's disc falls wholly within the planet's. With planet radius 1 and
    // camera distance 2, gamma is 0.524; a sphere of radius 0.5 at distance 4 has beta 0.125, so
    // it is hidden at alpha 0 but not at 0.45.
    return gamma <= alpha + beta + 0.002f;
}

} // namespace velmora

/*
 * Chooses which encounter instances are drawn so that they neither pop into view nor vanish from
 * it. Each call to prepare settles the time, lets review freeze or drop entries that have ended,
 * admits waiting instances within the limits, and builds the snapshot from the entries. An
 * instance with its own visuals is admitted while out of sight, and after its end is held as a
 * frozen sample until it is out of sight again. Entries, clock and last snapshot persist between
 * calls, and the clock never runs backwards until a reset.
 */
#include "velmora/world/DazirEncounterVisibility.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace velmora {

namespace {

using tessavin::WorldEcosystemInstance;
using tessavin::WorldEncounterKind;

bool finite(kit::Float3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

DazirEncounterVisibility::DazirEncounterVisibility(int maximumInstances, int maximumGroups)
    : maximumInstances_(maximumInstances), maximumGroups_(maximumGroups)
{
}

void DazirEncounterVisibility::reset()
{
    entries_.clear();
    lastTime_ = 0;
    lastSnapshot_ = {};
}

void DazirEncounterVisibility::review(const std::map<std::string, const WorldEcosystemInstance*>& active,
                                      double t, const VisibilityTest& mayBeVisible)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& entry = it->second;
        // An ended entry is frozen once, at its last valid moment: for a run from 10 to 20 seen at
        // 23, the sample is taken at 19.9999, since the end itself is exclusive.
        if (!active.contains(it->first) && !entry.retainedSample) {
            const auto& instance = entry.instance;
            const double last = std::max(instance.startsAt, std::min(t, instance.endsAt() - 0.0001));
            const auto sample = instance.sample(last);
            // An accent on existing scenery is dropped at once instead of being held.
            if (sample.accentsExistingScenery) {
                it = entries_.erase(it);
                continue;
            }
            entry.retainedSample = sample;
            entry.retainedAt = t;
        }
        // Also reached in the pass that froze the sample, so an entry that ends out of sight goes
        // immediately. Erasing yields the next iterator, hence the continue.
        if (entry.retainedSample && !mayBeVisible(*entry.retainedSample)) {
            it = entries_.erase(it);
            continue;
        }
        ++it;
    }
}

DazirEncounterVisibility::Snapshot
DazirEncounterVisibility::prepare(const std::vector<WorldEcosystemInstance>& instances, double at,
                                  bool enabled, bool visible, bool awake, bool inspecting,
                                  const VisibilityTest& mayBeVisible)
{
    if (!enabled) {
        reset();
        return {};
    }
    // Entries and clock are left as they are, so the encounters resume when the view returns.
    if (!visible || !awake || inspecting) {
        return {};
    }
    if (!std::isfinite(at) || at < 0) {
        return lastSnapshot_;
    }
    const double t = std::max(lastTime_, at);
    lastTime_ = t;

    std::map<std::string, const WorldEcosystemInstance*> active;
    // The cut comes before the activity test, so instances past the first 36 are ignored even if
    // earlier ones are inactive.
    const std::size_t considered = std::min<std::size_t>(instances.size(), 36);
    for (std::size_t i = 0; i < considered; ++i) {
        const auto& instance = instances[i];
        if (instance.startsAt <= t && t < instance.endsAt()) {
            // With duplicate ids the later instance wins. These pointers refer to the caller's
            // list and are used during this call only.
            active[instance.id] = &instance;
        }
    }
    // Must precede the counting below, so that places freed here can be filled in the same call.
    review(active, t, mayBeVisible);

    std::set<std::string> groups;
    bool orbitalPresent = false;
    for (const auto& [id, entry] : entries_) {
        // Frozen entries still count toward the group limit and the single orbital visitor.
        groups.insert(entry.instance.encounterID);
        orbitalPresent = orbitalPresent || entry.instance.scenario == WorldEncounterKind::orbitalVisitor;
    }
    std::vector<const WorldEcosystemInstance*> candidates;
    for (const auto& [id, instance] : active) {
        candidates.push_back(instance);
    }
    // Earliest start first, with the id breaking ties, so the same instances win the free places
    // whatever the input order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto* a, const auto* b) {
        return a->startsAt != b->startsAt ? a->startsAt < b->startsAt : a->id < b->id;
    });
    Snapshot snapshot;
    for (const WorldEcosystemInstance* instance : candidates) {
        if (entries_.contains(instance->id)) {
            continue;
        }
        const auto sample = instance->sample(t);
        const bool orbital = instance->scenario == WorldEncounterKind::orbitalVisitor;
        // A group already present needs just a free instance place, while a new group also needs a
        // free group place.
        const bool blocked =
            (orbital && orbitalPresent) || static_cast<int>(entries_.size()) >= maximumInstances_ ||
            (!groups.contains(instance->encounterID) && static_cast<int>(groups.size()) >= maximumGroups_);
        if (!blocked && (sample.accentsExistingScenery || !mayBeVisible(sample))) {
            // Stores a copy, so the entry can still be sampled after the caller's list has dropped
            // the instance.
            entries_[instance->id] = Entry{*instance, std::nullopt, std::nullopt};
            groups.insert(instance->encounterID);
            orbitalPresent = orbitalPresent || orbital;
        } else {
            // Tried again on later calls for as long as the instance is active.
            snapshot.pendingIDs.push_back(instance->id);
        }
    }
    for (const auto& [id, entry] : entries_) {
        if (!entry.retainedSample) {
            snapshot.samples.push_back(entry.instance.sample(t));
            continue;
        }
        snapshot.samples.push_back(*entry.retainedSample);
        snapshot.retainedIDs.push_back(id);
        // Held too long in view: the id is reported to the caller, but the sample stays in the
        // snapshot.
        if (t - entry.retainedAt.value_or(t) >= safeExitSeconds) {
            snapshot.needsSafeExitIDs.push_back(id);
        }
    }
    snapshot.groupCount = static_cast<int>(groups.size());
    lastSnapshot_ = snapshot;
    return snapshot;
}

bool DazirEncounterVisibility::mayBeVisible(kit::Float3 center, float radius, kit::Float3 camera,
                                            const kit::Float4x4& m, float opaquePlanetRadius)
{
    // Doubt counts as visible throughout: false is returned only when the sphere lies outside a
    // clip plane or behind the planet.
    if (!finite(center) || !finite(camera) || !std::isfinite(radius) || radius < 0 ||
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
    // The matrix is stored by columns, but the clip planes are sums and differences of its rows.
    auto row = [&](int r) {
        return kit::Float4{m.columns[0][r], m.columns[1][r], m.columns[2][r], m.columns[3][r]};
    };
    const kit::Float4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto combine = [](kit::Float4 a, kit::Float4 b, float sign) {
        return kit::Float4{a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w};
    };
    // The planes for −w ≤ x ≤ w, −w ≤ y ≤ w and 0 ≤ z ≤ w. The near plane is r2 alone because
    // depth starts at 0.
    const kit::Float4 planes[6] = {
        combine(r3, r0, 1), combine(r3, r0, -1), combine(r3, r1, 1), combine(r3, r1, -1), r2,
        combine(r3, r2, -1)};
    for (const kit::Float4& plane : planes) {
        const float length = kit::length(plane.xyz());
        if (length <= 0.000001f) {
            return true;
        }
        // The planes are not normalized, so the radius is scaled instead: with length 2 and radius
        // 0.5, the sphere is outside below about −1.
        if (kit::dot(plane.xyz(), center) + plane.w < -0.0001f - radius * length) {
            return false;
        }
    }
    const float c = kit::length(camera);
    // From inside or on the planet there is no outline to hide behind.
    if (opaquePlanetRadius + 0.001f >= c) {
        return true;
    }
    const kit::Float3 v = center - camera;
    const float D = kit::length(v);
    if (radius + 0.001f >= D) {
        return true;
    }
    const kit::Float3 u = -camera / c;
    // The planet is centred on the origin, so u points at its centre. A sphere reaching nearer
    // than that centre may stand in front.
    if (kit::dot(v, u) - radius <= c) {
        return true;
    }
    const float alpha = std::acos(kit::clampf(kit::dot(u, v) / D, -1, 1));
    const float beta = std::asin(std::min(radius / D, 1.0f));
    const float gamma = std::asin(std::min(opaquePlanetRadius / c, 1.0f));
    // Hidden when the sphere's whole disc lies inside the planet's. From distance 2 a planet of
    // radius 1 spans 0.524 rad; a sphere of radius 0.1 straight behind it at distance 3 reaches
    // 0.033, so the result is false.
    return gamma <= alpha + beta + 0.002f;
}

} // namespace velmora

#pragma once

#include "kit/simd/Simd.hpp"
#include "tessavin/ecosystem/WorldEcosystemInstance.hpp"
#include "tessavin/ecosystem/WorldInstanceSample.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Stands between the world simulation's encounter schedule and the camera, so visitors never pop into view or
// vanish in front of the user: a new instance is admitted only while it cannot be seen (within limits of
// instances and encounter groups, one orbital visitor at a time), and an ended one stays frozen at its last
// pose until it is out of sight. One per renderer, called once per frame.
class DazirEncounterVisibility {
  public:
    struct Snapshot {
        std::vector<tessavin::WorldInstanceSample> samples;
        std::vector<std::string> pendingIDs;
        std::vector<std::string> retainedIDs;
        std::vector<std::string> needsSafeExitIDs;
        int groupCount = 0;

        bool operator==(const Snapshot&) const = default;
    };

    using VisibilityTest = std::function<bool(const tessavin::WorldInstanceSample&)>;

    static constexpr double safeExitSeconds = 120;

    explicit DazirEncounterVisibility(int maximumInstances = 36, int maximumGroups = 3);

    // The answer lives in this object until the next call; a steady frame reuses its storage and allocates
    // nothing (identifiers longer than the library's short-string buffer still cost the sample's copies).
    const Snapshot& prepare(const std::vector<tessavin::WorldEcosystemInstance>& instances, double at,
                            bool enabled, bool visible, bool awake, bool inspecting,
                            const VisibilityTest& mayBeVisible);
    void reset();

    // Whether a bounding sphere may be on screen: inside the view frustum and not hidden behind the opaque
    // planet. Doubtful input answers true, so a visitor is held back rather than shown popping in.
    static bool mayBeVisible(kit::Float3 center, float radius, kit::Float3 camera,
                             const kit::Float4x4& localToClip, float opaquePlanetRadius);

    double lastTime() const { return lastTime_; }

  private:
    struct Entry {
        tessavin::WorldEcosystemInstance instance;
        std::optional<tessavin::WorldInstanceSample> retainedSample;
        std::optional<double> retainedAt;
    };

    void collectActive(const std::vector<tessavin::WorldEcosystemInstance>& instances, double t);
    bool isActive(const std::string& id) const;
    void review(double t, const VisibilityTest& mayBeVisible);
    void collectGroups(bool& orbitalPresent);
    bool hasGroup(const std::string& encounterID) const;
    void admitCandidates(double t, bool orbitalPresent, const VisibilityTest& mayBeVisible);
    void writeSamples(double t);

    std::map<std::string, Entry> entries_;
    double lastTime_ = 0;
    Snapshot lastSnapshot_;
    const Snapshot empty_;
    // Scratch storage kept between frames so a steady frame reuses it.
    std::vector<const tessavin::WorldEcosystemInstance*> active_;
    std::vector<const tessavin::WorldEcosystemInstance*> candidates_;
    std::vector<const std::string*> groups_;
    int maximumInstances_;
    int maximumGroups_;
};

} // namespace velmora

#pragma once

#include "kit/foundation/Outcome.hpp"
#include "kit/simd/Simd.hpp"
#include "velmora/world/menuplanet/MenuPlanetObject.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {

class DazirAssetLoader;

// The world mesh's own authored objects (growing trees, lighthouses, circling boats) as the planet card
// shows them. A generated resource, "menu-legacy-objects.json", lists them once and is bound to one exact
// world mesh by that file's SHA-256; a list that fails any check is dropped whole and the card then shows
// catalog objects only.
namespace MenuPlanetLegacyObjects {

struct Record {
    std::string id;
    MenuPlanetObject::Kind kind = MenuPlanetObject::Kind::tree;
    kit::Float3 position;
    kit::Float3 forward;
    float scale = 0;
    float growthThreshold = 0;
    int motionKind = 0;

    bool operator==(const Record&) const = default;
    bool isValid() const;
};

inline constexpr int schemaVersion = 1;
inline constexpr std::size_t maximumRecords = 500;
inline constexpr std::size_t maximumListBytes = 999'999;
inline constexpr std::uint64_t maximumMeshBytes = 199'999'999;

// The records of a list, or why there are none: the list is malformed, breaks a rule, or names another
// mesh than the one whose bytes are given.
kit::Outcome<std::vector<Record>> decode(std::span<const std::uint8_t> listBytes,
                                         std::span<const std::uint8_t> meshBytes);
// The list the loader finds beside the world mesh, or why there is none (either file missing, unreadable,
// too big or refused), which the log says too.
kit::Outcome<std::vector<Record>> load(const DazirAssetLoader& loader);
// Starts reading the process's records on a thread of their own, once per process; returns at once.
void startLoading();
// The process's records: none until the read has finished (the first call starts it when nothing else
// did), then the list, kept until the process ends. Never waits.
std::span<const Record> records();

// The records posed for one frame: trees grown by richness, boats on their routes and waves. Empty when any
// argument is not finite.
std::vector<MenuPlanetObject> snapshot(std::span<const Record> records, float time, float richness,
                                       float cameraBlend);
// The process's records posed: none (so catalog objects only) until they have been read.
std::vector<MenuPlanetObject> snapshot(float time, float richness, float cameraBlend);

struct BoatPose {
    kit::Float3 position;
    kit::Float3 forward;
};
// A boat's place on its loop about `anchor` (motion kinds 2, 3, 4: slow, middle, fast) on the waves.
BoatPose boatPose(kit::Float3 anchor, float kind, float time, float cameraBlend);

// How much of the sea's wave height the close view shows: 0.08 in orbit, 1 from camera blend 0.58.
float waveScale(float cameraBlend);

// The list's text for records and a mesh hash: the bytes the generator writes.
std::string encode(std::span<const Record> records, const std::string& meshSHA256);

} // namespace MenuPlanetLegacyObjects

} // namespace velmora

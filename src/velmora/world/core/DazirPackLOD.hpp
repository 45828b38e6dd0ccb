#pragma once

#include "kit/foundation/Json.hpp"

#include <cstdint>
#include <vector>

namespace kit {
class JsonReader;
}

namespace velmora {

// One level of detail of a mesh in a baked pack, as the pack's manifest lists it: where its indices and
// vertices lie in the pack and its bounding box.
struct DazirPackLOD {
    std::int64_t indexOffset = 0;
    std::int64_t indexCount = 0;
    std::int64_t vertexOffset = 0;
    std::int64_t vertexCount = 0;
    std::vector<std::vector<double>> bounds; // two opposite corners, the minimum first

    // Throws kit::JsonDecodingError when a key is missing or of the wrong type.
    static DazirPackLOD decode(const kit::JsonReader& reader);
    kit::Json encoded() const;

    friend bool operator==(const DazirPackLOD&, const DazirPackLOD&) = default;
};

} // namespace velmora

#pragma once

#include "kit/simd/Simd.hpp"
#include "tessavin/world/WorldEchoScene.hpp"
#include "velmora/world/catalog/CatalogAsset.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/echo/DazirEchoFloat.hpp"
#include "velmora/world/echo/DazirEchoLayout.hpp"
#include "velmora/world/echo/DazirEchoRopeVertex.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kit {
class Buffer;
class Device;
class RenderCommandEncoder;
} // namespace kit

namespace velmora {

class DazirEchoGPU;

// One renderer's echo bay: the floats and the rope of the last accepted echo scene, and each frame's lists
// of visible floats by level of detail. Geometry changes only when a different scene arrives; the per-frame
// lists go into three buffers in rotation so a buffer the GPU may still read is not rewritten.
class DazirEchoFrameState {
  public:
    enum class Pass { shadow, underwater, surface, glass };

    // Six planes (xyz normal, w offset); a point p is inside when dot(xyz, p) + w ≥ 0 for all of them.
    using Planes = std::array<kit::Float4, 6>;

    struct Chunk {
        std::uint32_t lower = 0; // vertex range, half open
        std::uint32_t upper = 0;
        kit::Float3 centre;
        float radius = 0; // an angle

        friend bool operator==(const Chunk&, const Chunk&) = default;
    };

    struct Lists {
        std::shared_ptr<kit::Buffer> buffer;
        std::array<std::size_t, 3> offsets{};  // bytes: 0, capacity × 4, capacity × 8
        std::array<std::uint32_t, 3> counts{}; // beads, middle (coarse and netted balls), full
        std::uint32_t netted = 0;
        bool lod0 = false;
    };

    // Pixel sizes from which a float is drawn as a coarse ball, a ball with its net, and in full.
    static constexpr float coarseSize = 14, nettedSize = 36, fullSize = 72;
    static constexpr std::uint32_t ropeChunkQuads = 64;
    // The largest offset alignment a GPU may ask of a storage buffer binding; list regions start on it.
    static constexpr std::size_t listAlignment = 256;

    explicit DazirEchoFrameState(std::shared_ptr<kit::Device> device);

    void update(const tessavin::WorldEchoScene& scene, const DazirEchoLayout& layout);
    void prepare(const DazirUniforms& uniforms, float pixelsPerRadian);
    void draw(kit::RenderCommandEncoder& encoder, Pass pass, const DazirEchoGPU& gpu,
              const DazirUniforms& uniforms, bool reducedMotion) const;
    void drawRope(kit::RenderCommandEncoder& encoder, const DazirEchoGPU& gpu, const DazirUniforms& uniforms,
                  float pixelsPerRadian) const;
    void drawBottle(kit::RenderCommandEncoder& encoder, DazirCatalogGPU::Pass pass, const DazirEchoGPU& gpu,
                    const DazirUniforms& uniforms, float time) const;

    static std::vector<DazirEchoRopeVertex> ropeVertices(const DazirEchoLayout& layout,
                                                         const tessavin::WorldEchoScene& scene,
                                                         std::span<const kit::Float3> todayFloats);
    static std::vector<Chunk> chunks(std::span<const DazirEchoRopeVertex> vertices, std::uint32_t quads);
    // The clip-space frustum of `matrix` (depth 0 … w): left, right, bottom, top, near, far, each scaled to a
    // unit normal when it has one.
    static void fillFrustumPlanes(const kit::Float4x4& matrix, Planes& planes);
    static CatalogAsset placedBottle(const DazirEchoLayout& layout, const CatalogAsset& bottleAsset);
    // The rope's meander phase of a row in radians.
    static float rowPhase(std::int64_t row);

    const tessavin::WorldEchoScene& scene() const { return scene_; }
    std::uint64_t revision() const { return revision_; }
    const std::vector<DazirEchoFloat>& floats() const { return floats_; }
    const std::vector<kit::Float3>& normals() const { return normals_; }
    const std::vector<std::size_t>& traceIndex() const { return traceIndex_; }
    const std::shared_ptr<kit::Buffer>& floatBuffer() const { return floatBuffer_; }
    const std::shared_ptr<kit::Buffer>& ropeBuffer() const { return ropeBuffer_; }
    std::uint32_t ropeVertexCount() const { return ropeVertexCount_; }
    const std::vector<Chunk>& ropeChunks() const { return ropeChunks_; }
    const std::vector<std::shared_ptr<kit::Buffer>>& listBuffers() const { return listBuffers_; }
    std::size_t listSlot() const { return listSlot_; }
    std::uint32_t listCapacity() const { return listCapacity_; }
    const std::optional<Lists>& lists() const { return lists_; }
    const Planes& planes() const { return planes_; }

    float glowLevel = 0; // the review glow, written by the renderer every frame

  private:
    void makeListBuffers();

    std::shared_ptr<kit::Device> device_;
    tessavin::WorldEchoScene scene_;
    std::uint64_t revision_ = 0;
    std::vector<DazirEchoFloat> floats_;
    std::vector<kit::Float3> normals_;
    std::vector<std::size_t> traceIndex_;
    std::shared_ptr<kit::Buffer> floatBuffer_;
    std::shared_ptr<kit::Buffer> ropeBuffer_;
    std::uint32_t ropeVertexCount_ = 0;
    std::vector<Chunk> ropeChunks_;
    std::vector<std::shared_ptr<kit::Buffer>> listBuffers_;
    std::size_t listSlot_ = 0;
    std::uint32_t listCapacity_ = 0;
    std::optional<Lists> lists_;
    Planes planes_{};
};

} // namespace velmora

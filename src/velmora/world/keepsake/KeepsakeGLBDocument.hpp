#pragma once

#include "kit/foundation/Json.hpp"
#include "kit/simd/Simd.hpp"
#include "velmora/world/keepsake/KeepsakeGLB.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

// One checked glTF document and the BIN bytes it addresses: the readers of values, accessors, index lists,
// scene roots and node transforms, and the mesh assembly over the node tree. Lives for one load.
class KeepsakeGLBDocument {
  public:
    using LoadError = KeepsakeGLB::LoadError;

    // Runs the document checks in order; throws LoadError for the first that fails.
    KeepsakeGLBDocument(kit::Json json, std::vector<std::uint8_t> bin, KeepsakeGLB::Limits limits,
                        const kit::ImageDecoder& images);
    // The lists point into the document's own JSON.
    KeepsakeGLBDocument(const KeepsakeGLBDocument&) = delete;
    KeepsakeGLBDocument& operator=(const KeepsakeGLBDocument&) = delete;

    // A JSON number (never a boolean), finite, whole and of magnitude below 10^12; else none.
    static std::optional<std::int64_t> integer(const kit::Json* value);
    // An integer in 0..<count, else malformed "<name> index out of range".
    static std::int64_t index(const kit::Json* value, std::size_t count, const char* name);
    // None when absent; else exactly `count` finite numbers of magnitude below 10^30.
    static std::optional<std::vector<float>> floats(const kit::Json* value, std::size_t count);
    // "SCALAR" 1, "VEC2" 2, "VEC3" 3, "VEC4" 4; anything else none.
    static std::optional<int> componentCount(const kit::Json* type);
    // The member of an object, or null when absent or when `object` is no object.
    static const kit::Json* member(const kit::Json& object, const char* key);

    struct Values {
        std::vector<float> values; // count × components
        std::int64_t count = 0;
    };
    Values read(std::int64_t accessor, int components, std::initializer_list<int> allowed,
                std::int64_t maxCount) const;
    std::vector<std::uint32_t> readIndices(std::int64_t accessor, std::int64_t vertexCount,
                                           std::int64_t maxCount) const;
    std::vector<std::int64_t> roots() const;
    kit::Float4x4 matrix(const kit::Json& node) const;

    // The assembled, normalised mesh of every triangle primitive the node walk reaches.
    KeepsakeMesh mesh() const;

    // Mesh helpers, public for their own tests.
    static void computeNormals(std::vector<KeepsakeMesh::Vertex>& vertices,
                               std::span<const std::uint32_t> indices, std::size_t firstVertex,
                               std::size_t vertexCount);
    static KeepsakeMesh normalize(std::vector<KeepsakeMesh::Vertex> vertices,
                                  std::vector<std::uint32_t> indices,
                                  std::optional<KeepsakeMesh::Texture> texture);

  private:
    struct Assembly;
    void addNode(const kit::Json& node, const kit::Float4x4& world, Assembly& assembly) const;
    void addPrimitive(const kit::Json& primitive, const kit::Float4x4& world, float determinant,
                      Assembly& assembly) const;
    kit::Float4 baseFactor(const kit::Json* material) const;
    std::optional<std::int64_t> baseImage(const kit::Json* material) const;
    KeepsakeMesh::Texture decodeImage(std::int64_t image) const;

    kit::Json json_;
    std::vector<std::uint8_t> bin_;
    KeepsakeGLB::Limits limits_;
    const kit::ImageDecoder* images_;
    std::vector<const kit::Json*> accessors_;
    std::vector<const kit::Json*> views_;
    std::vector<const kit::Json*> buffers_;
    std::vector<const kit::Json*> meshes_;
    std::vector<const kit::Json*> nodes_;
    std::vector<const kit::Json*> materials_;
    std::vector<const kit::Json*> textures_;
    std::vector<const kit::Json*> imageList_;
};

} // namespace velmora

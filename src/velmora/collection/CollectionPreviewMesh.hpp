#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/catalog/CatalogVertex.hpp"
#include "velmora/world/keepsake/KeepsakeMesh.hpp"

#include <cstdint>
#include <exception>
#include <memory>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kit {
struct SceneGeometry;
}

namespace velmora {

class CollectionPreviewSource;
struct CatalogManifest;

// One collection preview's triangle mesh in the common preview space (y up, centred, longest side 1.6),
// split into parts of one material each, with what the motion bake needs for catalog creatures.
struct CollectionPreviewMesh {
    // 64 bytes, as the scene layer draws them: position (w 1), normal (w 0), colour (alpha 1), uv, padding.
    struct Vertex {
        kit::Float4 position;
        kit::Float4 normal;
        kit::Float4 color;
        kit::Float2 uv;
        kit::Float2 unused;

        bool operator==(const Vertex&) const = default;
    };

    struct Part {
        std::vector<std::uint32_t> indices; // three per triangle
        bool textured = false;
        bool glass = false;
        float emission = 0;
        float roughness = 0;
        float metalness = 0;

        bool operator==(const Part&) const = default;
    };

    class LoadError : public std::exception {
      public:
        enum class Kind { unavailable, malformed };
        static LoadError unavailable() { return LoadError(Kind::unavailable); }
        static LoadError malformed() { return LoadError(Kind::malformed); }
        Kind kind() const { return kind_; }
        const char* what() const noexcept override;
        // std::exception has no equality of its own: two errors are equal when they are of one kind.
        bool operator==(const LoadError& other) const { return kind_ == other.kind_; }

      private:
        explicit LoadError(Kind kind) : kind_(kind) {}
        Kind kind_;
    };

    std::vector<Vertex> vertices;
    std::vector<Part> parts;
    std::optional<KeepsakeMesh::Texture> texture;
    std::optional<std::vector<CatalogVertex>> authoredVertices;
    kit::Float4 normalization; // centre x, y, z and scale
    float motionFlag = 0;

    // The mesh of a source, from the process's catalog manifest and asset pack or the keepsake's model
    // file. Throws LoadError, KeepsakeGLB::LoadError or kit::FileError.
    static CollectionPreviewMesh load(const CollectionPreviewSource& source);
    // A catalog creature from this manifest and pack file (none: not found).
    static CollectionPreviewMesh loadCatalog(std::int64_t assetNumber,
                                             const std::optional<CatalogManifest>& manifest,
                                             const std::optional<std::filesystem::path>& packFile);
    // A keepsake's model file, read with the preview's limits.
    static CollectionPreviewMesh loadKeepsake(const std::filesystem::path& modelFile);
    // A read keepsake model, normalised.
    static CollectionPreviewMesh fromKeepsake(const KeepsakeMesh& keepsake);

    // Centres the vertices on the origin and scales the longest side to 1.6; throws `malformed` for an
    // empty mesh or one without extent.
    void normalize();

    // The scene layer's geometry: the vertices as they are, one element and one material per part.
    std::shared_ptr<kit::SceneGeometry> geometry() const;

    // Whether the motion bake has anything to move: authored vertices, one of them articulated.
    bool canMove() const;

    bool operator==(const CollectionPreviewMesh&) const = default;
};

static_assert(sizeof(CollectionPreviewMesh::Vertex) == 64, "the preview vertex records are 64 bytes");

} // namespace velmora

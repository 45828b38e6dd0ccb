/*
 * Turns a preview source into one normalised triangle mesh and hands it to the scene layer. A
 * keepsake's file is read under fixed limits, its triangles are sorted into a plain and a textured
 * part, and the result is centred and scaled; a catalog number goes on with the shared manifest
 * and the pack's path. Normalising has to come before the scene geometry is made, because that
 * step copies positions as they stand. The centre and scale it records are what the motion bake
 * later passes to its kernel.
 */
#include "velmora/collection/CollectionPreviewMesh.hpp"

#include "kit/scene/SceneGeometry.hpp"
#include "velmora/collection/CollectionPreviewSource.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/keepsake/KeepsakeGLB.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velmora {

const char* CollectionPreviewMesh::LoadError::what() const noexcept
{
    return kind_ == Kind::unavailable ? "collection preview model unavailable"
                                      : "collection preview model malformed";
}

CollectionPreviewMesh CollectionPreviewMesh::load(const CollectionPreviewSource& source)
{
    if (!source.isCatalog()) {
        return loadKeepsake(source.modelFile());
    }
    const auto& manifest = CatalogManifest::shared();
    if (!manifest) {
        throw LoadError::unavailable();
    }
    const DazirAssetLoader loader(DazirAssetSearch::process(false));
    return loadCatalog(source.assetNumber(), manifest,
                       loader.resourceURL(CatalogManifest::resourceName, CatalogManifest::packExtension));
}

CollectionPreviewMesh CollectionPreviewMesh::loadKeepsake(const std::filesystem::path& modelFile)
{
    KeepsakeGLB::Limits limits;
    // In binary units the file may take 48 MiB and the image data 24 MiB; 1,800,000 indices are
    // 600,000 triangles.
    limits.fileBytes = 50'331'648;
    limits.vertices = 300'000;
    limits.indices = 1'800'000;
    limits.nodes = 4'096;
    limits.depth = 64;
    limits.imageBytes = 25'165'824;
    limits.imagePixels = 8'192;
    limits.textureSize = 512;
    return fromKeepsake(KeepsakeGLB::load(modelFile, limits));
}

CollectionPreviewMesh CollectionPreviewMesh::fromKeepsake(const KeepsakeMesh& keepsake)
{
    CollectionPreviewMesh mesh;
    mesh.vertices.reserve(keepsake.vertices.size());
    for (const KeepsakeMesh::Vertex& v : keepsake.vertices) {
        // The keepsake vertex carries its texture coordinates in the spare w lanes, u in the
        // position's and v in the normal's. They move to uv here, and the lanes get the fixed 1
        // and 0 a preview vertex has.
        mesh.vertices.push_back(
            {{v.position.xyz(), 1}, {v.normal.xyz(), 0}, {v.color.xyz(), 1}, {v.position.w, v.normal.w}, {}});
    }
    mesh.texture = keepsake.texture;
    // The textured mark is the keepsake vertex's own colour alpha; the preview vertex's alpha is always 1,
    // so reading it there would send every triangle of a textured model to the texture.
    Part plain;
    Part textured;
    textured.textured = true;
    // Integer division drops an incomplete last triangle: 8 indices give 6, so the copy of three
    // below never runs past the end.
    const std::size_t count = keepsake.indices.size() / 3 * 3;
    for (std::size_t t = 0; t < count; t += 3) {
        const std::uint32_t first = keepsake.indices[t];
        // The first corner decides for the whole triangle. Its index comes from the model, so it
        // is checked against the vertex count before it is used; without a texture every triangle
        // goes to the plain part.
        const bool marked =
            mesh.texture && first < keepsake.vertices.size() && keepsake.vertices[first].color.w > 0.5f;
        auto& target = marked ? textured.indices : plain.indices;
        target.insert(target.end(), keepsake.indices.begin() + static_cast<std::ptrdiff_t>(t),
                      keepsake.indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
    }
    for (Part* part : {&plain, &textured}) {
        // An empty group makes no part. A model without one whole triangle therefore leaves
        // `parts` empty, and normalize() throws.
        if (!part->indices.empty()) {
            part->roughness = 0.68f;
            part->metalness = 0.03f;
            mesh.parts.push_back(std::move(*part));
        }
    }
    mesh.normalize();
    return mesh;
}

void CollectionPreviewMesh::normalize()
{
    if (vertices.empty() || parts.empty()) {
        throw LoadError::malformed();
    }
    // Starting from inverted infinities lets the first vertex set both corners of the box.
    kit::Float3 low{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::infinity()};
    kit::Float3 high = -low;
    for (const Vertex& v : vertices) {
        low = {std::min(low.x, v.position.x), std::min(low.y, v.position.y), std::min(low.z, v.position.z)};
        high = {std::max(high.x, v.position.x), std::max(high.y, v.position.y),
                std::max(high.z, v.position.z)};
    }
    const kit::Float3 extent = high - low;
    const float largest = std::max({extent.x, extent.y, extent.z});
    // Tested before the division below: a mesh of one repeated point has a longest side of 0. Only
    // the longest side counts, so a flat 2 × 3 × 0 model passes.
    if (!std::isfinite(largest) || !(largest > 0.00001f)) {
        throw LoadError::malformed();
    }
    const kit::Float3 centre = (low + high) / 2;
    // For a longest side running from 2 to 6 the centre is 4 and the scale 0.4, which puts its
    // ends at -0.8 and 0.8. One scale for all axes keeps the proportions, and the normals need no
    // change.
    const float scale = 1.6f / largest;
    normalization = {centre, scale};
    for (Vertex& v : vertices) {
        v.position = {(v.position.xyz() - centre) * scale, 1};
    }
}

std::shared_ptr<kit::SceneGeometry> CollectionPreviewMesh::geometry() const
{
    auto made = std::make_shared<kit::SceneGeometry>();
    made->vertices.reserve(vertices.size());
    for (const Vertex& v : vertices) {
        made->vertices.push_back({v.position, v.normal, v.color, v.uv, {}});
    }
    std::shared_ptr<const kit::SceneTexture> image;
    // The pixels must be exactly four bytes each, 131,072 for 256 × 128. Otherwise `image` stays
    // null and textured parts are drawn without a picture.
    if (texture && texture->width > 0 && texture->height > 0 &&
        texture->pixels.size() ==
            static_cast<std::size_t>(texture->width) * static_cast<std::size_t>(texture->height) * 4) {
        image = std::make_shared<const kit::SceneTexture>(
            kit::SceneTexture{texture->width, texture->height, texture->pixels});
    }
    for (const Part& part : parts) {
        kit::SceneMaterial material;
        material.roughness = std::clamp(part.roughness, 0.05f, 1.0f);
        material.metalness = std::clamp(part.metalness, 0.0f, 1.0f);
        if (part.textured) {
            material.diffuseTexture = image;
        }
        if (part.glass) {
            // Without depth writes the glass does not hide surfaces behind it that are drawn
            // later.
            material.transparency = 0.52f;
            material.writesDepth = false;
        }
        if (part.emission > 0) {
            material.emission = part.emission;
        }
        made->elements.push_back({part.indices, std::move(material)});
    }
    return made;
}

bool CollectionPreviewMesh::canMove() const
{
    // One articulated vertex is enough. Keepsakes never move, since fromKeepsake() leaves
    // `authoredVertices` unset.
    return authoredVertices && std::any_of(authoredVertices->begin(), authoredVertices->end(),
                                           [](const CatalogVertex& v) { return v.articulation.w > 0.5f; });
}

} // namespace velmora

/*
 * Checks how catalog packs and keepsake models become preview meshes, and how broken input is
 * refused. The catalog tests build a small pack in memory, write it to a scratch folder and load
 * it back through the manifest, so both the level's ranges and the file's bytes take part. The
 * loader turns the axes, centres the model, scales its longest side to 1.6 and groups triangles
 * into parts by appearance. Keepsakes are tested once from a mesh in memory and once from a whole
 * model file.
 */
#include "velmora/collection/CollectionPreviewMesh.hpp"

#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/keepsake/KeepsakeGLB.hpp"
#include "../world/CatalogFixtures.hpp"
#include "../world/GlbWriter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using velmora::CatalogAsset;
using velmora::CatalogManifest;
using velmora::CatalogPack;
using velmora::CatalogVertex;
using velmora::CollectionPreviewMesh;
using velmora::KeepsakeMesh;
using Kind = CollectionPreviewMesh::LoadError::Kind;

// A folder of this test program's own, emptied per test.
fs::path scratch(const std::string& name)
{
    // The process id keeps test programs running at the same time apart, and the name keeps the
    // tests of one program apart.
    const fs::path folder = fs::temp_directory_path() / ("preview-mesh-" + std::to_string(::getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

fs::path writeFile(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
    // Opening truncates, so writing to the same path again replaces the old file whole; the damage
    // cases rely on that. The stream closes on return, before a caller reads the file.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

// The fourth values of normal and colour are not carried into the preview: the 1 and 3 set here
// come out as 0 and 1. The material goes to the parts instead of the preview vertex.
CatalogVertex vertex(float x, float y, float z, kit::Float4 material = {0.5f, 0, 0, 0})
{
    CatalogVertex v;
    v.position = {x, y, z, 1};
    v.normal = {0, 0, 1, 1};
    v.color = {0.2f, 0.4f, 0.6f, 3};
    v.material = material;
    return v;
}

// One catalog asset (number 1) whose first level covers the whole pack; the pack is written beside it.
struct CatalogFixture {
    // The manifest is handed over anew at each load, so a change to it counts at once. A change to
    // the pack counts only after its bytes are written to packFile again.
    CatalogManifest manifest;
    CatalogPack pack;
    fs::path packFile;

    CatalogFixture(std::vector<CatalogVertex> vertices, std::vector<std::uint32_t> indices,
                   const std::string& name)
    {
        pack.vertices = std::move(vertices);
        pack.indices = std::move(indices);
        // The counts come from the pack, since the constructor's own arguments have been moved
        // from by now.
        manifest = testing_support::validCatalogManifest(static_cast<std::int64_t>(pack.vertices.size()),
                                                         static_cast<std::int64_t>(pack.indices.size() / 3));
        CatalogAsset::LOD& lod = manifest.assets[0].lods[0];
        lod.vertexOffset = 0;
        lod.vertexCount = static_cast<std::int64_t>(pack.vertices.size());
        lod.indexOffset = 0;
        lod.indexCount = static_cast<std::int64_t>(pack.indices.size());
        // Written last, when the pack is filled, because encoded takes the vertices and indices as
        // they are at this moment.
        packFile = writeFile(scratch(name) / "world-catalog.oceanassets", pack.encoded());
    }

    CollectionPreviewMesh load() const { return CollectionPreviewMesh::loadCatalog(1, manifest, packFile); }
};

// A tetrahedron-like spread of four points, two triangles.
std::vector<CatalogVertex> spread(kit::Float4 material = {0.5f, 0, 0, 0})
{
    // The box is 2 by 1 by 0.5 with its centre at (1, 0.5, 0.25), so the longest side gives a
    // scale of 1.6 / 2 = 0.8.
    return {vertex(0, 0, 0, material), vertex(2, 0, 0, material), vertex(0, 1, 0, material),
            vertex(0, 0, 0.5f, material)};
}

// Returns the kind of a refused load. A load that succeeds is recorded as a failure first, so the
// returned unavailable cannot let a test pass even where that kind is expected. Other exceptions
// go through and fail the test.
Kind loadFailure(const std::function<void()>& load)
{
    try {
        load();
    } catch (const CollectionPreviewMesh::LoadError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the load succeeded";
    return Kind::unavailable;
}

TEST(CollectionPreviewMeshTest, CatalogAppearancesQuantiseToParts)
{
    struct Case {
        const char* name;
        std::vector<kit::Float4> materials; // per vertex
        std::vector<std::uint32_t> indices;
        // A part lists the material in another order than the vertex: the third value comes first,
        // then the first (roughness) and the second. The fourth becomes the glass flag.
        std::vector<CollectionPreviewMesh::Part> parts;
    };
    using Part = CollectionPreviewMesh::Part;
    // Materials are clamped, rounded to hundredths and then compared, so 0.504 and 0.496 both
    // become 0.50 and share a part. In the third case the triangles start at vertices 1, 0 and 3;
    // 1 and 3 have the same material, so the first and last triangle join although another lies
    // between them. In the last case 0.125 is 12.5 hundredths and becomes 13; rounding halves to
    // even would give 12.
    const std::vector<Case> cases = {
        {"clamped material, quantised",
         {{1.3f, -0.2f, 5, 0.3f}, {1.3f, -0.2f, 5, 0.3f}, {1.3f, -0.2f, 5, 0.3f}, {1.3f, -0.2f, 5, 0.3f}},
         {0, 1, 2, 0, 2, 3},
         {Part{{0, 1, 2, 0, 2, 3}, false, true, 4.0f, 1.0f, 0.0f}}},
        {"0.504 and 0.496 both 50",
         {{0.504f, 0, 0, 0}, {0.496f, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.5f, 0, 0, 0}},
         {0, 1, 2, 1, 2, 3},
         {Part{{0, 1, 2, 1, 2, 3}, false, false, 0, 0.5f, 0}}},
        {"first vertex decides, groups in first-seen order",
         {{0.2f, 0, 0, 0}, {0.9f, 0.5f, 0.35f, 0}, {0.2f, 0, 0, 0}, {0.9f, 0.5f, 0.35f, 0}},
         {1, 0, 2, 0, 1, 3, 3, 2, 0},
         {Part{{1, 0, 2, 3, 2, 0}, false, false, 0.35f, 0.9f, 0.5f},
          Part{{0, 1, 3}, false, false, 0, 0.2f, 0}}},
        {"halves away from zero, glass above 0.2",
         {{0.125f, 0.005f, 0.015f, 0.21f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
         {0, 1, 2, 0, 2, 3},
         {Part{{0, 1, 2, 0, 2, 3}, false, true, 0.02f, 0.13f, 0.01f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CatalogVertex> vertices = spread();
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            // Only the materials vary; the positions stay those of spread, so each case has a
            // valid box and differs in its grouping alone.
            vertices[i].material = c.materials[i];
        }
        const CatalogFixture fixture(vertices, c.indices, "parts");
        const CollectionPreviewMesh mesh = fixture.load();
        EXPECT_EQ(mesh.parts, c.parts);
    }
}

TEST(CollectionPreviewMeshTest, CatalogVerticesTurnIntoThePreviewSpaceAndKeepTheRawRecords)
{
    CatalogFixture fixture(spread(), {0, 1, 2, 0, 2, 3}, "axes");
    // The flag depends on the whole id: this one gives 512, while the same id with "_2" added
    // gives 0 further down.
    fixture.manifest.assets[0].id = "gliding_seabird";
    const CollectionPreviewMesh mesh = fixture.load();
    EXPECT_EQ(mesh.motionFlag, 512);
    ASSERT_TRUE(mesh.authoredVertices);
    // The raw records stay in pack axes and at pack size, next to the turned and scaled preview
    // vertices.
    EXPECT_EQ(*mesh.authoredVertices, fixture.pack.vertices);
    // Pack x spans 2 (the longest side), so the scale is 0.8; preview x is the negated pack x.
    EXPECT_FLOAT_EQ(mesh.normalization.w, 0.8f);
    // Preview axes are (-x, z, y) of the pack. Negating one axis and swapping the other two is
    // together a rotation, so triangles keep their winding without reordering. Here x is -(2 - 1)
    // * 0.8 = -0.8, y is -0.2 and z is -0.4.
    const auto& v1 = mesh.vertices[1]; // pack (2, 0, 0)
    EXPECT_FLOAT_EQ(v1.position.x, -0.8f);
    EXPECT_FLOAT_EQ(v1.position.y, (0 - 0.25f) * 0.8f);  // pack z, centred on 0.25
    EXPECT_FLOAT_EQ(v1.position.z, (0 - 0.5f) * 0.8f);   // pack y, centred on 0.5
    EXPECT_EQ(v1.normal, (kit::Float4{-0.0f, 1, 0, 0})); // pack normal (0, 0, 1) points up
    EXPECT_EQ(v1.color, (kit::Float4{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(v1.uv, (kit::Float2{0, 0}));

    fixture.manifest.assets[0].id = "gliding_seabird_2";
    EXPECT_EQ(fixture.load().motionFlag, 0);
}

TEST(CollectionPreviewMeshTest, EveryLoadedModelFillsTheCentredBox)
{
    // The second shape spans 16 by 37 by 3, so 37 sets the scale and the other sides end up
    // shorter than 1.6. The third has no depth at all, which is allowed as long as another side
    // has length.
    const std::vector<std::vector<CatalogVertex>> shapes = {
        spread(),
        {vertex(-7, 3, 1), vertex(9, 3, 1), vertex(1, 40, 1), vertex(1, 3, -2)},
        {vertex(0, 0, 5), vertex(1, 0, 5), vertex(0, 1, 5), vertex(1, 1, 5)}, // flat in one axis
    };
    for (const auto& shape : shapes) {
        const CollectionPreviewMesh mesh = CatalogFixture(shape, {0, 1, 2, 1, 2, 3}, "box").load();
        float longest = 0;
        for (int axis = 0; axis < 3; ++axis) {
            float low = 1e9f, high = -1e9f;
            for (const auto& v : mesh.vertices) {
                const float value = axis == 0 ? v.position.x : axis == 1 ? v.position.y : v.position.z;
                EXPECT_LE(std::abs(value), 0.8f + 1e-6f);
                low = std::min(low, value);
                high = std::max(high, value);
            }
            // Holds for the flat axis too, where both ends are 0.
            EXPECT_NEAR(low, -high, 1e-6f);
            longest = std::max(longest, high - low);
        }
        EXPECT_NEAR(longest, 1.6f, 1e-6f);
    }
}

TEST(CollectionPreviewMeshTest, BrokenCatalogDataIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(CatalogFixture&)> damage;
        Kind kind;
    };
    // Replaces the file and leaves the manifest alone, so these cases break the bytes while the
    // ranges still fit.
    const auto rewrite = [](CatalogFixture& f, std::vector<std::uint8_t> bytes) {
        writeFile(f.packFile, bytes);
    };
    // Unavailable means the manifest has no such asset or level; malformed means it was found but
    // its bytes or ranges do not hold together. With vertexCount 3 the valid indices are 0 to 2,
    // yet a triangle uses 3. A vertexOffset of 1 plus 4 vertices ends at 5 in a pack of 4, and an
    // indexOffset of 3 plus 6 ends at 9 of 6.
    const std::vector<Case> cases = {
        {"no asset with that number", [](CatalogFixture& f) { f.manifest.assets.clear(); },
         Kind::unavailable},
        {"asset without a level", [](CatalogFixture& f) { f.manifest.assets[0].lods.clear(); },
         Kind::unavailable},
        {"pack one byte too long",
         [&](CatalogFixture& f) {
             auto bytes = f.pack.encoded();
             bytes.push_back(0);
             rewrite(f, bytes);
         },
         Kind::malformed},
        {"wrong magic",
         [&](CatalogFixture& f) {
             auto bytes = f.pack.encoded();
             // One byte changes and the length stays right, so the size check cannot be what
             // refuses the file.
             bytes[7] = '2';
             rewrite(f, bytes);
         },
         Kind::malformed},
        {"wrong stride word",
         [&](CatalogFixture& f) {
             auto bytes = f.pack.encoded();
             bytes[20] = 80;
             rewrite(f, bytes);
         },
         Kind::malformed},
        {"non-finite vertex",
         [&](CatalogFixture& f) {
             // The infinity is outside the position, so the box would still come out finite; the
             // check has to look at the rest of the record too.
             f.pack.vertices[2].parameters.w = std::numeric_limits<float>::infinity();
             rewrite(f, f.pack.encoded());
         },
         Kind::malformed},
        {"index outside the level", [&](CatalogFixture& f) { f.manifest.assets[0].lods[0].vertexCount = 3; },
         Kind::malformed},
        {"all on one point",
         [&](CatalogFixture& f) {
             // With no extent on any axis the longest side is 0, and 1.6 / 0 gives no usable
             // scale.
             for (auto& v : f.pack.vertices) {
                 v.position = {1, 1, 1, 1};
             }
             rewrite(f, f.pack.encoded());
         },
         Kind::malformed},
        // The level's own ranges are checked against the pack, so none reads past its blocks.
        {"vertex range past the pack",
         [](CatalogFixture& f) { f.manifest.assets[0].lods[0].vertexOffset = 1; }, Kind::malformed},
        {"index range past the pack", [](CatalogFixture& f) { f.manifest.assets[0].lods[0].indexOffset = 3; },
         Kind::malformed},
        {"index count not whole triangles",
         [](CatalogFixture& f) { f.manifest.assets[0].lods[0].indexCount = 4; }, Kind::malformed},
        {"offset that overflows",
         [](CatalogFixture& f) {
             // Adding the count of 6 goes past the largest 64-bit value. A sum that wrapped to a
             // negative number would look as if it lay within the pack.
             f.manifest.assets[0].lods[0].indexOffset = std::numeric_limits<std::int64_t>::max() - 1;
         },
         Kind::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so damage does not add up.
        CatalogFixture fixture(spread(), {0, 1, 2, 0, 2, 3}, "broken");
        // Shows that the refusal below comes from the damage; an exception here fails the test.
        fixture.load(); // sound before the damage
        c.damage(fixture);
        EXPECT_EQ(loadFailure([&] { fixture.load(); }), c.kind);
    }
    // A missing manifest, a missing pack path and an unknown number are all unavailable, not
    // malformed, even though the pack itself is sound.
    const CatalogFixture fixture(spread(), {0, 1, 2, 0, 2, 3}, "absent");
    EXPECT_EQ(loadFailure([&] { CollectionPreviewMesh::loadCatalog(1, std::nullopt, fixture.packFile); }),
              Kind::unavailable);
    EXPECT_EQ(loadFailure([&] { CollectionPreviewMesh::loadCatalog(1, fixture.manifest, std::nullopt); }),
              Kind::unavailable);
    EXPECT_EQ(
        loadFailure([&] { CollectionPreviewMesh::loadCatalog(51, fixture.manifest, fixture.packFile); }),
        Kind::unavailable);
}

TEST(CollectionPreviewMeshTest, TheChosenLevelIsReadFromItsOwnRanges)
{
    // Two levels side by side in one pack: the second level's vertices and triangles come first in the
    // file, and the first level's indices are global (offset by its first vertex).
    std::vector<CatalogVertex> vertices = spread();
    // These four differ from the first four in both size and roughness, so reading the wrong half
    // would show in the scale and in the part.
    for (const CatalogVertex& v : spread({0.1f, 0, 0, 0})) {
        CatalogVertex moved = v;
        moved.position.x *= 10;
        vertices.push_back(moved);
    }
    CatalogFixture fixture(vertices, {0, 1, 2, 4, 5, 6, 4, 6, 7}, "ranges");
    // Narrows the level from the whole pack, as the fixture set it, to the second half of the
    // vertices and the last two triangles.
    CatalogAsset::LOD& lod = fixture.manifest.assets[0].lods[0];
    lod.vertexOffset = 4;
    lod.vertexCount = 4;
    lod.indexOffset = 3;
    lod.indexCount = 6;
    const CollectionPreviewMesh mesh = fixture.load();
    ASSERT_EQ(mesh.vertices.size(), 4u);
    ASSERT_EQ(mesh.parts.size(), 1u);
    // Stored as 4, 5, 6, 4, 6, 7; taking off the level's first vertex, 4, makes them count from
    // the loaded vertices.
    EXPECT_EQ(mesh.parts[0].indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_FLOAT_EQ(mesh.parts[0].roughness, 0.1f);
    // The stretched half is 20 long, which gives 0.08. The first half alone would give 0.8.
    EXPECT_FLOAT_EQ(mesh.normalization.w, 1.6f / 20);
}

// A keepsake of four vertices and two triangles; `marks` is each vertex's textured mark.
KeepsakeMesh keepsake(std::vector<float> marks, bool withTexture)
{
    KeepsakeMesh mesh;
    const kit::Float3 corners[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        // The fourth values of position and normal hold the texture coordinates, so vertex 3 comes
        // out with uv (0.75, 0.5). The fourth colour value is the mark.
        mesh.vertices.push_back(
            {{corners[i], 0.25f * float(i)}, {0, 1, 0, 0.5f}, {0.3f, 0.6f, 0.9f, marks[i]}});
    }
    // The triangles start at vertices 0 and 3, so only those two marks decide how they are split.
    mesh.indices = {0, 1, 2, 3, 2, 1};
    if (withTexture) {
        mesh.texture = KeepsakeMesh::Texture{1, 1, {255, 0, 0, 255}};
    }
    return mesh;
}

TEST(CollectionPreviewMeshTest, KeepsakeTrianglesSplitByTheirFirstVertexMark)
{
    struct Case {
        const char* name;
        std::vector<float> marks;
        bool texture;
        std::vector<std::pair<std::vector<std::uint32_t>, bool>> parts; // indices, textured
    };
    // In the second case vertices 1 and 2 are unmarked, yet both triangles are textured because 0
    // and 3 are marked. In the mixed case 0 is plain and 3 is marked, so each triangle gets its
    // own part. Without a texture the marks have no effect.
    const std::vector<Case> cases = {
        {"no texture: one plain part despite marks", {1, 1, 1, 1}, false, {{{0, 1, 2, 3, 2, 1}, false}}},
        {"all marked: one textured part", {1, 0, 0, 1}, true, {{{0, 1, 2, 3, 2, 1}, true}}},
        // The mark comes from the keepsake's own colour alpha, not the preview colour (always 1).
        {"mixed: plain first, then textured", {0, 1, 1, 1}, true, {{{0, 1, 2}, false}, {{3, 2, 1}, true}}},
        {"none marked: one plain part", {0, 0, 0, 0}, true, {{{0, 1, 2, 3, 2, 1}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CollectionPreviewMesh mesh = CollectionPreviewMesh::fromKeepsake(keepsake(c.marks, c.texture));
        ASSERT_EQ(mesh.parts.size(), c.parts.size());
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(mesh.parts[i].indices, c.parts[i].first);
            EXPECT_EQ(mesh.parts[i].textured, c.parts[i].second);
            // Keepsake parts get these fixed surface values, whatever their mark.
            EXPECT_FLOAT_EQ(mesh.parts[i].roughness, 0.68f);
            EXPECT_FLOAT_EQ(mesh.parts[i].metalness, 0.03f);
            EXPECT_FALSE(mesh.parts[i].glass);
        }
        EXPECT_EQ(mesh.texture.has_value(), c.texture);
        // A keepsake keeps no raw records and has no motion flag, and canMove says no.
        EXPECT_FALSE(mesh.authoredVertices);
        EXPECT_EQ(mesh.motionFlag, 0);
        EXPECT_FALSE(mesh.canMove());
        EXPECT_EQ(mesh.vertices[3].uv, (kit::Float2{0.75f, 0.5f}));
        EXPECT_EQ(mesh.vertices[3].color, (kit::Float4{0.3f, 0.6f, 0.9f, 1}));
    }
}

TEST(CollectionPreviewMeshTest, KeepsakeFilesComeThroughTheModelReader)
{
    const fs::path folder = scratch("keepsake");
    testing_support::GlbWriter glb;
    // One triangle; the texture coordinates, material, texture and image are then linked to it by
    // index, each at position 0.
    const int mesh = glb.addMesh({0, 0, 0, 2, 0, 0, 0, 1, 0}, {0, 1, 2});
    glb.json["meshes"][mesh]["primitives"][0]["attributes"]["TEXCOORD_0"] =
        glb.addFloats({0, 0, 1, 0, 0, 1}, "VEC2");
    glb.json["meshes"][mesh]["primitives"][0]["material"] = 0;
    glb.json["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    glb.json["textures"] = {{{"source", 0}}};
    // 2 * 2 pixels of four channels need 16 bytes.
    const auto png = testing_support::rgbaPng(2, 2, std::vector<std::uint8_t>(16, 200));
    glb.json["images"] =
        kit::Json::array({{{"bufferView", glb.addView(png.data(), png.size())}, {"mimeType", "image/png"}}});
    // In glTF a mesh becomes part of the scene through a node that refers to it.
    glb.addNode({{"mesh", mesh}});
    const fs::path file = writeFile(folder / "model.glb", glb.bytes());

    const CollectionPreviewMesh loaded = CollectionPreviewMesh::loadKeepsake(file);
    ASSERT_EQ(loaded.parts.size(), 1u);
    EXPECT_TRUE(loaded.parts[0].textured);
    ASSERT_TRUE(loaded.texture);
    EXPECT_EQ(loaded.texture->width, 2);

    // The right first four bytes but nothing after them, so the header is cut short. The model
    // reader's own error comes out unchanged, not the LoadError of the preview mesh, and callers
    // have to expect both types.
    writeFile(file, {'g', 'l', 'T', 'F'});
    EXPECT_THROW(CollectionPreviewMesh::loadKeepsake(file), velmora::KeepsakeGLB::LoadError);
}

} // namespace

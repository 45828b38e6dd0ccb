/*
 * Feeds small GLB models, built in memory, to KeepsakeGLB::parse and compares the error text or
 * the finished mesh. GlbWriter makes a correct model; many table rows then spoil one thing in it,
 * in the JSON through withJson or in the container bytes through setU32, and outcome turns the
 * parse into "ok" or the error's description. Later tests look at what a good model becomes: its
 * winding, normals, size, colour and texture. flatGreyJpeg and blackPng write image files by hand,
 * so that very large pictures need no stored data, and the last test covers load, which starts
 * from a path.
 */
#include "GlbWriter.hpp"

#include "kit/foundation/FileError.hpp"
#include "kit/image/ImageDecoder.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/world/keepsake/KeepsakeGLB.hpp"
#include "velmora/world/keepsake/KeepsakeGLBDocument.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

namespace {

using namespace velmora;
using kit::Json;
using testing_support::GlbWriter;

// A right triangle in the plane z = 0, 1 wide and 2 high, wound so that its computed normal is +z.
// Without indices, three vertices in a row form a triangle, so these nine numbers are a whole
// mesh.
const std::vector<float> trianglePositions = {0, 0, 0, 1, 0, 0, 0, 2, 0};

// Catches LoadError and nothing else, so another exception fails the test instead of passing as a
// result. The exact wording of the description is part of what the tests hold fixed.
std::string outcome(const std::vector<std::uint8_t>& bytes, const KeepsakeGLB::Limits& limits = {})
{
    try {
        KeepsakeGLB::parse(bytes, limits);
        return "ok";
    } catch (const KeepsakeGLB::LoadError& error) {
        return error.description();
    }
}

// A writer holding one node with one triangle.
GlbWriter oneTriangle()
{
    GlbWriter glb;
    const int mesh = glb.addMesh(trianglePositions);
    glb.addNode({{"mesh", mesh}});
    return glb;
}

struct Row {
    const char* label;
    std::function<std::vector<std::uint8_t>()> make;
    const char* expected;
};

// bytes() is called for its effect on the writer and its result is dropped. The rows below count
// on the JSON then having an asset and one buffer, as a second one pushed by a change must become
// buffer 1. The container is built again from the edited JSON, so its lengths still fit.
std::vector<std::uint8_t> withJson(const std::function<void(Json&)>& change)
{
    GlbWriter glb = oneTriangle();
    glb.bytes();
    change(glb.json);
    return GlbWriter::container(glb.json.dump(), glb.bin);
}

// Overwrites four bytes in place, so at + 4 must not pass the end. In a GLB the format version is
// at 4, the total length at 8, the first chunk's length at 12 and its type at 16. GLB numbers are
// little-endian and the value is copied in the machine's own order, so a little-endian machine is
// expected.
void setU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST(KeepsakeGLBTest, ContainerChecks)
{
    // The 12-byte file header and the first chunk's 8-byte header need 20 bytes together, so 19
    // bytes cannot be a GLB.
    const std::vector<Row> rows = {
        {"valid", [] { return oneTriangle().bytes(); }, "ok"},
        {"19 bytes", [] { return std::vector<std::uint8_t>(19, 0); }, "not a binary glTF file"},
        {"other magic",
         [] {
             auto b = oneTriangle().bytes();
             b[0] = 'x';
             return b;
         },
         "not a binary glTF file"},
        {"version 1",
         [] {
             auto b = oneTriangle().bytes();
             setU32(b, 4, 1);
             return b;
         },
         "not glTF 2.0"},
        {"declared 1000 of 900",
         [] {
             auto b = oneTriangle().bytes();
             b.resize(900, ' ');
             setU32(b, 8, 1000);
             return b;
         },
         "malformed GLB: declared length 1000 of 900 bytes"},
        {"bytes after the declared length are ignored",
         [] {
             auto b = oneTriangle().bytes();
             b.insert(b.end(), {1, 2, 3, 4, 5, 6, 7});
             return b;
         },
         "ok"},
        {"JSON top level is a list", [] { return GlbWriter::container("[]", {}); },
         "malformed GLB: JSON chunk does not parse"},
        {"JSON does not parse", [] { return GlbWriter::container("{\"a\":", {}); },
         "malformed GLB: JSON chunk does not parse"},
        {"first chunk BIN",
         [] {
             auto b = GlbWriter::container("{}", {1, 2, 3, 4});
             setU32(b, 16, 0x004E4942);
             return b;
         },
         "malformed GLB: first chunk is not JSON"},
        {"chunk runs past the file",
         [] {
             auto b = GlbWriter::container("{}  ", {});
             setU32(b, 12, 400);
             return b;
         },
         "malformed GLB: chunk runs past the file"},
        {"truncated chunk header",
         [] {
             auto b = GlbWriter::container("{}  ", {});
             // Four bytes are half of a chunk header. The declared length must grow with them,
             // since bytes past it are ignored and the stub would go unseen.
             b.insert(b.end(), {0, 0, 0, 0});
             setU32(b, 8, static_cast<std::uint32_t>(b.size()));
             return b;
         },
         "malformed GLB: truncated chunk header"},
        {"other chunk between JSON and BIN",
         [] {
             GlbWriter glb = oneTriangle();
             glb.bytes();
             std::string text = glb.json.dump();
             // Padding to a multiple of 4 puts the next chunk header where the parser looks for
             // it, and spaces keep the JSON valid.
             while (text.size() % 4) {
                 text += ' ';
             }
             std::vector<std::uint8_t> b = GlbWriter::container(text, {});
             // An empty chunk of another type goes in before the BIN chunk. The BIN is then
             // refused with the repeated-chunk error, so it is not accepted once another chunk has
             // come in between.
             GlbWriter::put32(b, 4);
             GlbWriter::put32(b, 0x12345678);
             GlbWriter::put32(b, 0);
             GlbWriter::put32(b, static_cast<std::uint32_t>(glb.bin.size()));
             GlbWriter::put32(b, 0x004E4942);
             b.insert(b.end(), glb.bin.begin(), glb.bin.end());
             setU32(b, 8, static_cast<std::uint32_t>(b.size()));
             return b;
         },
         "malformed GLB: repeated chunk"},
        {"other chunk after BIN is skipped",
         [] {
             auto b = oneTriangle().bytes();
             // The length field says 5 and leaves out the three padding bytes that fill the
             // payload up to 8.
             GlbWriter::put32(b, 5);
             GlbWriter::put32(b, 0x12345678);
             b.insert(b.end(), {1, 2, 3, 4, 5, 0, 0, 0});
             setU32(b, 8, static_cast<std::uint32_t>(b.size()));
             return b;
         },
         "ok"},
        {"5-byte payload: the next header starts on the next multiple of 4",
         [] {
             GlbWriter glb = oneTriangle();
             glb.bytes();
             std::string text = glb.json.dump();
             while (text.size() % 4) {
                 text += ' ';
             }
             std::vector<std::uint8_t> b = GlbWriter::container(text, glb.bin);
             GlbWriter::put32(b, 5);
             GlbWriter::put32(b, 0x12345678);
             // With padding of 9s, a parser that did not round 5 up to 8 would read 9, 9, 9, 4 as
             // the next length, far past the file, and give a different error. Reaching the second
             // BIN shows that the rounding is done.
             b.insert(b.end(), {1, 2, 3, 4, 5, 9, 9, 9});
             GlbWriter::put32(b, 4);
             GlbWriter::put32(b, 0x004E4942); // a second BIN after the skipped chunk
             b.insert(b.end(), {0, 0, 0, 0});
             setU32(b, 8, static_cast<std::uint32_t>(b.size()));
             return b;
         },
         "malformed GLB: repeated chunk"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(outcome(row.make()), row.expected) << row.label;
    }
}

TEST(KeepsakeGLBTest, DocumentChecks)
{
    // The version must be a string with major number 2: 2.1 passes and 3.0 does not. A minVersion
    // of 2.1 is refused, since the model then asks for a reader newer than 2.0. A minVersion that
    // is not a string is ignored, while a version that is not a string is an error.
    const std::vector<Row> rows = {
        {"no asset", [] { return withJson([](Json& j) { j.erase("asset"); }); },
         "malformed GLB: no asset version"},
        {"numeric version", [] { return withJson([](Json& j) { j["asset"]["version"] = 2; }); },
         "malformed GLB: no asset version"},
        {"version 2.1", [] { return withJson([](Json& j) { j["asset"]["version"] = "2.1"; }); }, "ok"},
        {"version 3.0", [] { return withJson([](Json& j) { j["asset"]["version"] = "3.0"; }); },
         "not glTF 2.0"},
        {"minVersion 2.0", [] { return withJson([](Json& j) { j["asset"]["minVersion"] = "2.0"; }); }, "ok"},
        {"minVersion 2.1", [] { return withJson([](Json& j) { j["asset"]["minVersion"] = "2.1"; }); },
         "not glTF 2.0"},
        {"numeric minVersion ignored", [] { return withJson([](Json& j) { j["asset"]["minVersion"] = 3; }); },
         "ok"},
        {"empty extensionsRequired",
         [] { return withJson([](Json& j) { j["extensionsRequired"] = Json::array(); }); }, "ok"},
        {"extensionsRequired",
         [] {
             // The error names the first entry of the list.
             return withJson([](Json& j) { j["extensionsRequired"] = {"KHR_draco_mesh_compression", "X"}; });
         },
         "GLB requires unsupported extension KHR_draco_mesh_compression"},
        {"extensionsRequired not a list",
         [] { return withJson([](Json& j) { j["extensionsRequired"] = "X"; }); },
         "malformed GLB: extensionsRequired"},
        {"meshes not objects", [] { return withJson([](Json& j) { j["meshes"] = {1}; }); },
         "malformed GLB: meshes is not a list of objects"},
        {"second buffer",
         [] { return withJson([](Json& j) {
                  j["buffers"].push_back({{"byteLength", 0}});
              }); },
         "malformed GLB: buffer 1 is not the GLB BIN chunk"},
        {"second buffer with uri",
         [] {
             // The same extra buffer with a uri gives a different error from the one without, so
             // the uri is looked at before the buffer's number.
             return withJson([](Json& j) { j["buffers"].push_back({{"uri", "x.bin"}, {"byteLength", 0}}); });
         },
         "GLB refers to external data"},
        {"buffer longer than BIN",
         [] { return withJson([](Json& j) { j["buffers"][0]["byteLength"] = 4096; }); },
         "malformed GLB: buffer 0 is not the GLB BIN chunk"},
        {"no BIN and byteLength 0",
         [] {
             GlbWriter glb = oneTriangle();
             glb.bytes();
             // With no bytes claimed, buffer 0 itself passes, and the views into it are then what
             // reaches outside.
             glb.json["buffers"][0]["byteLength"] = 0;
             return GlbWriter::container(glb.json.dump(), {});
         },
         "malformed GLB: bufferView outside the BIN chunk"},
        {"4097 nodes",
         [] {
             return withJson([](Json& j) {
                 // The model already has one node, so 4096 empty ones make 4097.
                 for (int i = 0; i < 4096; ++i) {
                     j["nodes"].push_back(Json::object());
                 }
             });
         },
         "GLB exceeds the node limit"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(outcome(row.make()), row.expected) << row.label;
    }
}

TEST(KeepsakeGLBTest, AccessorChecks)
{
    // Hands the change the accessor of the triangle's positions and the view it reads: three VEC3
    // floats, 36 bytes.
    auto accessor = [](const std::function<void(Json&, Json&)>& change) {
        return withJson([&](Json& j) { change(j["accessors"][0], j["bufferViews"][0]); });
    };
    // A whole number may be written as 3.0, but 3.5, true and a quoted 3 are not counts. A stride
    // must lie from 4 to 252 and be no smaller than the element, 12 bytes for a VEC3 of floats, so
    // 8 fails although it is in that range. In glTF the unsigned 32-bit type is meant for indices,
    // so positions may not use it.
    const std::vector<Row> rows = {
        {"signed 32-bit", [&] { return accessor([](Json& a, Json&) { a["componentType"] = 5124; }); },
         "malformed GLB: accessor component type"},
        {"unsigned 32-bit positions",
         [&] { return accessor([](Json& a, Json&) { a["componentType"] = 5125; }); },
         "malformed GLB: accessor component type"},
        {"VEC2 positions", [&] { return accessor([](Json& a, Json&) { a["type"] = "VEC2"; }); },
         "malformed GLB: accessor type"},
        {"count 0", [&] { return accessor([](Json& a, Json&) { a["count"] = 0; }); },
         "malformed GLB: accessor count"},
        {"count 3.0", [&] { return accessor([](Json& a, Json&) { a["count"] = 3.0; }); }, "ok"},
        {"count 3.5", [&] { return accessor([](Json& a, Json&) { a["count"] = 3.5; }); },
         "malformed GLB: accessor count"},
        {"count true", [&] { return accessor([](Json& a, Json&) { a["count"] = true; }); },
         "malformed GLB: accessor count"},
        {"count \"3\"", [&] { return accessor([](Json& a, Json&) { a["count"] = "3"; }); },
         "malformed GLB: accessor count"},
        {"sparse", [&] { return accessor([](Json& a, Json&) { a["sparse"] = Json::object(); }); },
         "malformed GLB: sparse accessors are not supported"},
        {"no bufferView", [&] { return accessor([](Json& a, Json&) { a.erase("bufferView"); }); },
         "malformed GLB: bufferView index out of range"},
        {"byteStride 2", [&] { return accessor([](Json&, Json& v) { v["byteStride"] = 2; }); },
         "malformed GLB: bufferView byteStride"},
        {"byteStride 256", [&] { return accessor([](Json&, Json& v) { v["byteStride"] = 256; }); },
         "malformed GLB: bufferView byteStride"},
        {"byteStride 8 below the element",
         [&] { return accessor([](Json&, Json& v) { v["byteStride"] = 8; }); },
         "malformed GLB: bufferView byteStride"},
        {"one byte past the view", [&] { return accessor([](Json& a, Json&) { a["byteOffset"] = 4; }); },
         "malformed GLB: accessor runs past its bufferView"},
        {"view past BIN", [&] { return accessor([](Json&, Json& v) { v["byteLength"] = 4000; }); },
         "malformed GLB: bufferView outside the BIN chunk"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(outcome(row.make()), row.expected) << row.label;
    }
    KeepsakeGLB::Limits tight;
    tight.vertices = 2;
    EXPECT_EQ(outcome(oneTriangle().bytes(), tight), "GLB exceeds the element count limit");
}

TEST(KeepsakeGLBTest, AccessorEndingAtTheViewsEndAndStride252AreAccepted)
{
    GlbWriter glb;
    // A stride of 63 floats is 252 bytes, the largest allowed. The vertices are (0, 0), (1, 1) and
    // (2, 4) in x and y, which do not lie on one line, so the triangle has an area.
    std::vector<float> strided(63 * 3, 0);
    for (int i = 0; i < 3; ++i) {
        strided[static_cast<std::size_t>(i * 63)] = float(i);
        strided[static_cast<std::size_t>(i * 63 + 1)] = float(i * i);
    }
    // The last element starts at 2 × 252 = 504 and ends at 516, the view's length. A check for
    // count × stride, 756 bytes, would refuse this model.
    const int view = glb.addView(strided.data(), (2 * 63 + 3) * 4); // the last element ends the view
    glb.json["bufferViews"][view]["byteStride"] = 252;
    glb.append("accessors", {{"bufferView", view}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}});
    glb.append("meshes", {{"primitives", Json::array({{{"attributes", {{"POSITION", 0}}}}})}});
    glb.addNode({{"mesh", 0}});
    EXPECT_EQ(outcome(glb.bytes()), "ok");
}

TEST(KeepsakeGLBTest, ValueReaders)
{
    using D = KeepsakeGLBDocument;
    const Json three(3.0);
    EXPECT_EQ(D::integer(&three).value_or(-1), 3);
    // 1e12 is a whole number and is still refused for its size; the others are a fraction or not
    // numbers at all.
    const Json values[] = {Json(3.5), Json(true), Json("3"), Json(1e12), Json(nullptr)};
    for (const Json& value : values) {
        EXPECT_FALSE(D::integer(&value)) << value.dump();
    }
    const Json fifteen = Json(std::vector<double>(15, 1.0));
    try {
        D::floats(&fifteen, 16);
        // Reached when floats accepts 15 numbers; without it the test would pass with nothing
        // thrown.
        ADD_FAILURE();
    } catch (const KeepsakeGLB::LoadError& error) {
        EXPECT_EQ(error.description(), "malformed GLB: expected 16 numbers");
    }
}

TEST(KeepsakeGLBTest, NormalizedAndPlainComponents)
{
    // Texture coordinates may be bytes: a plain unsigned byte of 200 reads as 200, a normalized one as
    // 200/255.
    for (const bool normalized : {false, true}) {
        GlbWriter glb;
        const int mesh = glb.addMesh(trianglePositions);
        // Pairs for three vertices: u is 200 at the first and v is 255 at the second.
        const std::uint8_t uv[6] = {200, 0, 0, 255, 0, 0};
        const int view = glb.addView(uv, sizeof uv);
        const int accessor = glb.append("accessors", {{"bufferView", view},
                                                      {"componentType", 5121},
                                                      {"count", 3},
                                                      {"type", "VEC2"},
                                                      {"normalized", normalized}});
        glb.json["meshes"][mesh]["primitives"][0]["attributes"]["TEXCOORD_0"] = accessor;
        glb.addNode({{"mesh", mesh}});
        const KeepsakeMesh result = KeepsakeGLB::parse(glb.bytes());
        // The mesh packs the texture coordinate into spare components, u in position.w and v in
        // normal.w. A normalized byte is divided by 255, so 255 becomes 1.
        EXPECT_FLOAT_EQ(result.vertices[0].position.w, normalized ? 200.0f / 255.0f : 200.0f);
        EXPECT_FLOAT_EQ(result.vertices[1].normal.w, normalized ? 1.0f : 255.0f);
    }
}

TEST(KeepsakeGLBTest, ScenesRootsAndTheWalk)
{
    auto withScenes = [](const std::function<void(Json&)>& change) { return withJson(change); };
    // An empty scenes list still finds the triangle's node, while a scene that names no nodes
    // gives no geometry. Lines, mode 1, are skipped and are no error in themselves, so a model
    // made of lines alone also ends with no geometry. Material 0 is out of range because the model
    // has no materials list.
    const std::vector<Row> rows = {
        {"scene 1 of one",
         [&] {
             return withScenes([](Json& j) {
                 j["scenes"] = {{{"nodes", {0}}}};
                 j["scene"] = 1;
             });
         },
         "malformed GLB: scene index out of range"},
        {"empty scenes fall back", [&] { return withScenes([](Json& j) { j["scenes"] = Json::array(); }); },
         "ok"},
        {"scene without nodes",
         [&] { return withScenes([](Json& j) { j["scenes"] = Json::array({Json::object()}); }); },
         "GLB has no triangle geometry"},
        {"node twice in the scene",
         [&] { return withScenes([](Json& j) {
                   // Naming a node a second time breaks the tree rule even though there is no
                   // cycle.
                   j["scenes"] = {{{"nodes", {0, 0}}}};
               }); },
         "malformed GLB: node graph is not a tree"},
        {"scene nodes not a list",
         [&] { return withScenes([](Json& j) {
                   j["scenes"] = {{{"nodes", 0}}};
               }); },
         "malformed GLB: scene nodes"},
        {"a cycle under a root",
         [&] {
             return withScenes([](Json& j) {
                 // Nodes 1 and 2 are each other's child. The walk goes 1, 2 and back to 1, and
                 // must stop there instead of going round for ever.
                 j["nodes"].push_back({{"children", {2}}});
                 j["nodes"].push_back({{"children", {1}}});
                 j["scenes"] = {{{"nodes", {0, 1}}}};
             });
         },
         "malformed GLB: node graph is not a tree"},
        {"only lines",
         [&] { return withScenes([](Json& j) { j["meshes"][0]["primitives"][0]["mode"] = 1; }); },
         "GLB has no triangle geometry"},
        {"seven vertices without indices",
         [] {
             GlbWriter glb;
             std::vector<float> seven(21, 0);
             // Seven vertices are two triangles and one left over.
             seven[4] = 1;
             glb.addNode({{"mesh", glb.addMesh(seven)}});
             return glb.bytes();
         },
         "malformed GLB: vertex count is not a multiple of three"},
        {"matrix of 15",
         [&] { return withScenes([](Json& j) { j["nodes"][0]["matrix"] = std::vector<double>(15, 0); }); },
         "malformed GLB: expected 16 numbers"},
        {"no POSITION",
         [&] {
             return withScenes([](Json& j) {
                 j["meshes"][0]["primitives"][0]["attributes"] = {{"NORMAL", 0}};
             });
         },
         "malformed GLB: primitive without POSITION"},
        {"material out of range",
         [&] { return withScenes([](Json& j) { j["meshes"][0]["primitives"][0]["material"] = 0; }); },
         "malformed GLB: material index out of range"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(outcome(row.make()), row.expected) << row.label;
    }
}

TEST(KeepsakeGLBTest, NodeDepthLimitAllowsSixtyFourLevels)
{
    for (const int levels : {64, 65}) {
        GlbWriter glb;
        const int mesh = glb.addMesh(trianglePositions);
        // Builds a chain: node i has node i + 1 as its child and the last holds the mesh, so the
        // triangle is reached at the full depth. 64 nodes are accepted and 65 refused.
        for (int i = 0; i < levels; ++i) {
            Json node = Json::object();
            if (i + 1 < levels) {
                node["children"] = {i + 1};
            } else {
                node["mesh"] = mesh;
            }
            glb.addNode(node);
        }
        EXPECT_EQ(outcome(glb.bytes()), levels == 64 ? "ok" : "GLB exceeds the node depth limit") << levels;
    }
}

TEST(KeepsakeGLBTest, MirroredNodesKeepTheirWindingAndFacing)
{
    GlbWriter glb;
    const int mesh = glb.addMesh(trianglePositions, {0, 1, 2});
    glb.addNode({{"mesh", mesh}, {"scale", {-1, 1, 1}}});
    const KeepsakeMesh plain = [&] {
        GlbWriter g;
        g.addNode({{"mesh", g.addMesh(trianglePositions, {0, 1, 2})}});
        return KeepsakeGLB::parse(g.bytes());
    }();
    const KeepsakeMesh mirrored = KeepsakeGLB::parse(glb.bytes());
    // A negative scale on one axis turns the triangle over, so two indices are swapped to make up
    // for it. The vertices themselves keep their order.
    EXPECT_EQ(mirrored.indices, (std::vector<std::uint32_t>{0, 2, 1}));
    // The height of 2 is scaled to 1, so the width of 1 becomes 0.5 and, once centred, vertex 1 is
    // at x = 0.25, or -0.25 when mirrored.
    EXPECT_FLOAT_EQ(mirrored.vertices[1].position.x, -plain.vertices[1].position.x);
    // Computed normals follow the swapped winding, so the mirrored face still points the same way (+z).
    EXPECT_FLOAT_EQ(plain.vertices[0].normal.z, 1);
    // In the swapped order the corners are (0, 0, 0), (0, 2, 0) and (-1, 0, 0) before scaling, and
    // the cross product of the two edges is (0, 0, 2), which is +z again.
    EXPECT_FLOAT_EQ(mirrored.vertices[0].normal.z, 1);
}

TEST(KeepsakeGLBTest, ZeroScaleSkipsTheMeshAndItsChildren)
{
    GlbWriter glb;
    const int mesh = glb.addMesh(trianglePositions);
    // The zero scale holds for the children too. Node 1 has no scale of its own, so the missing
    // geometry shows that its mesh was dropped because of the parent.
    glb.addNode({{"mesh", mesh}, {"scale", {1, 0, 1}}, {"children", {1}}});
    glb.addNode({{"mesh", glb.addMesh(trianglePositions)}});
    EXPECT_EQ(outcome(glb.bytes()), "GLB has no triangle geometry");
}

TEST(KeepsakeGLBTest, NormalisationStandsTheModelOnTheGroundOneUnitTall)
{
    GlbWriter glb;
    // Three corners 20 wide and 200 high, and a fourth vertex far away that no index uses. The
    // height of 200 is scaled to 1, so the width becomes 0.1, centred as -0.05 to 0.05. Counting
    // the fourth would make the height 5000 and leave the triangle 0.04 high.
    const std::vector<float> tall = {10, 0, 0, 30, 0, 0, 20, 200, 0, 5000, 5000, 5000};
    const int positions = glb.addFloats(tall, "VEC3");
    const int indices = glb.addIndices({0, 1, 2});
    glb.append(
        "meshes",
        {{"primitives", Json::array({{{"attributes", {{"POSITION", positions}}}, {"indices", indices}}})}});
    glb.addNode({{"mesh", 0}});
    const KeepsakeMesh mesh = KeepsakeGLB::parse(glb.bytes());
    EXPECT_FLOAT_EQ(mesh.minimum.y, 0);
    EXPECT_FLOAT_EQ(mesh.maximum.y, 1);
    EXPECT_FLOAT_EQ(mesh.minimum.x, -0.05f);
    EXPECT_FLOAT_EQ(mesh.maximum.x, 0.05f);
    EXPECT_FLOAT_EQ(mesh.footprint, 0.05f); // the unused far vertex changes nothing
}

TEST(KeepsakeGLBTest, FlatModelsScaleByWidthAndAPointHasNoGeometry)
{
    GlbWriter flat;
    // The height is 0 and cannot set the scale, so the larger side, 4, becomes 1. The edges (4, 0,
    // 0) and (0, 0, 2) have the cross product (0, -8, 0), hence a normal of -1 in y.
    flat.addNode({{"mesh", flat.addMesh({0, 0, 0, 4, 0, 0, 0, 0, 2})}});
    const KeepsakeMesh mesh = KeepsakeGLB::parse(flat.bytes());
    EXPECT_FLOAT_EQ(mesh.maximum.x - mesh.minimum.x, 1);
    EXPECT_FLOAT_EQ(mesh.vertices[0].normal.y, -1); // computed from the winding, (b−a)×(c−a)
    GlbWriter point;
    // With its three corners in one place the model has no size to scale by.
    point.addNode({{"mesh", point.addMesh({1, 1, 1, 1, 1, 1, 1, 1, 1})}});
    EXPECT_EQ(outcome(point.bytes()), "GLB has no triangle geometry");
}

TEST(KeepsakeGLBTest, BaseColourFactorIsClampedAndAlphaDropped)
{
    GlbWriter glb = oneTriangle();
    glb.json["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {2, -1, 0.5, 0.3}}}}}};
    glb.json["meshes"][0]["primitives"][0]["material"] = 0;
    const KeepsakeMesh mesh = KeepsakeGLB::parse(glb.bytes());
    // 2 and -1 are clamped to 1 and 0. The fourth component does not carry the alpha of 0.3: it is
    // 0 for a plain colour and 1 when a texture is used.
    EXPECT_EQ(mesh.vertices[0].color, (kit::Float4{1, 0, 0.5f, 0}));
}

// A model whose one primitive is textured by the given image bytes.
std::vector<std::uint8_t> texturedModel(const std::vector<std::uint8_t>& image, const char* mime,
                                        bool withTexcoords = true)
{
    // The primitive leads to the image in steps: material 0, texture 0, image 0 and then the
    // buffer view with the bytes. mime is the declared type and need not match the bytes; null
    // leaves it out. The bytes are not checked here, so broken images can be passed too.
    GlbWriter glb;
    const int mesh = glb.addMesh(trianglePositions);
    if (withTexcoords) {
        glb.json["meshes"][mesh]["primitives"][0]["attributes"]["TEXCOORD_0"] =
            glb.addFloats({0, 0, 1, 0, 0, 1}, "VEC2");
    }
    glb.json["meshes"][mesh]["primitives"][0]["material"] = 0;
    glb.json["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    glb.json["textures"] = {{{"source", 0}}};
    Json imageJson = {{"bufferView", glb.addView(image.data(), image.size())}};
    if (mime != nullptr) {
        imageJson["mimeType"] = mime;
    }
    // Spelled out: a braced single json value is copied, not wrapped in an array, by some compilers.
    glb.json["images"] = Json::array({imageJson});
    glb.addNode({{"mesh", mesh}});
    return glb.bytes();
}

// A baseline JPEG of one flat grey (level 128) with one component (grey-scale) or three (YCbCr, which
// decodes to colour pixels): every 8 × 8 block codes a zero DC difference and an end of block, each a one-bit
// code of its own one-symbol table.
std::vector<std::uint8_t> flatGreyJpeg(std::uint16_t width, std::uint16_t height, std::uint8_t components = 1)
{
    // The start marker and one quantisation table, whose length of 67 is 2 for the length itself,
    // 1 for the table number and 64 values. Since no coefficient other than zero is coded, the
    // values have no effect on the picture.
    std::vector<std::uint8_t> b = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    b.insert(b.end(), 64, 1);
    const std::uint8_t frame[] = {0xFF,
                                  0xC0,
                                  0x00,
                                  std::uint8_t(8 + 3 * components),
                                  8,
                                  std::uint8_t(height >> 8),
                                  std::uint8_t(height),
                                  std::uint8_t(width >> 8),
                                  std::uint8_t(width),
                                  components};
    b.insert(b.end(), std::begin(frame), std::end(frame));
    for (std::uint8_t c = 1; c <= components; ++c) {
        // 0x11 gives the component full resolution, so the components have equal numbers of
        // blocks.
        b.insert(b.end(), {c, 0x11, 0});
    }
    // The length of 20 is 2 for itself, 1 for the class, 16 counts and 1 symbol. The counts give
    // one code of one bit and none of the 15 longer sizes. Symbol 0 means a zero difference in the
    // DC table and an end of block in the AC table.
    for (const std::uint8_t tableClass : {0x00, 0x10}) {
        const std::uint8_t table[] = {0xFF, 0xC4, 0x00, 0x14, tableClass, 1};
        b.insert(b.end(), std::begin(table), std::end(table));
        b.insert(b.end(), 15, 0);
        b.push_back(0x00);
    }
    b.insert(b.end(), {0xFF, 0xDA, 0x00, std::uint8_t(6 + 2 * components), components});
    for (std::uint8_t c = 1; c <= components; ++c) {
        b.insert(b.end(), {c, 0x00});
    }
    b.insert(b.end(), {0, 63, 0});
    // Sides round up to whole blocks, and a block takes two bits. 300 × 200 with one component is
    // 38 × 25 = 950 blocks or 1900 bits: 237 zero bytes and 4 bits left over.
    const std::size_t blocks = std::size_t{(width + 7u) / 8u} * ((height + 7u) / 8u) * components;
    const std::size_t bits = 2 * blocks;
    b.insert(b.end(), bits / 8, 0x00);
    if (bits % 8 != 0) {
        // With 4 bits left this is 0x0F. The byte starts with a zero bit, so it cannot be 0xFF,
        // which a decoder would take for the start of a marker.
        b.push_back(static_cast<std::uint8_t>(0xFFu >> (bits % 8))); // padded with ones
    }
    b.push_back(0xFF);
    b.push_back(0xD9);
    return b;
}

// An all-black 8-bit RGB PNG, compressed: one fixed-Huffman deflate block of a literal zero followed by
// runs of 258 zeros copied from one byte back, so even 8,192 pixels a side stay near a megabyte.
std::vector<std::uint8_t> blackPng(std::uint32_t width, std::uint32_t height)
{
    std::string deflate;
    std::uint32_t bitBuffer = 0;
    int bitCount = 0;
    // At most 7 bits wait between calls, and the calls here add 7 or fewer, so the 32-bit buffer
    // cannot overflow.
    const auto bits = [&](std::uint32_t value, int count) { // least significant bit first
        bitBuffer |= value << bitCount;
        bitCount += count;
        while (bitCount >= 8) {
            deflate.push_back(static_cast<char>(bitBuffer & 0xFF));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    };
    const auto code = [&](std::uint32_t value, int count) { // Huffman codes go most significant bit first
        for (int k = count - 1; k >= 0; --k) {
            bits((value >> k) & 1u, 1);
        }
    };
    // A row is one filter byte and three bytes per pixel. The filter byte is 0 as well, so the
    // whole picture is a single run of zeros.
    const std::uint64_t rawBytes = std::uint64_t{height} * (1 + std::uint64_t{width} * 3);
    bits(1, 1);    // the last block
    bits(1, 2);    // fixed Huffman codes
    code(0x30, 8); // literal 0
    std::uint64_t left = rawBytes - 1;
    for (; left >= 258; left -= 258) {
        // These 13 bits stand for 258 bytes. At distance 1 the copy reads what it has just
        // written, so the one literal zero is repeated.
        code(0xC5, 8); // length 258
        code(0, 5);    // distance 1
    }
    // Fewer than 258 bytes are left. Writing them as literals avoids the shorter length codes,
    // many of which need extra bits.
    for (; left > 0; --left) {
        code(0x30, 8);
    }
    code(0, 7); // end of block
    if (bitCount > 0) {
        // Zero bits fill up the last byte; without them the final codes would stay behind in the
        // buffer.
        bits(0, 8 - bitCount);
    }
    std::string zlib = "\x78\x01" + deflate;
    // Adler-32 keeps one sum that starts at 1 and adds the bytes, and a second that adds up the
    // first. Zeros leave the first at 1, so the second is the byte count modulo 65521.
    png::put32(zlib, static_cast<std::uint32_t>(rawBytes % 65521) << 16 | 1u); // Adler-32 of zeros
    std::string header;
    png::put32(header, width);
    png::put32(header, height);
    // The explicit length of 5 keeps the zero bytes, which would otherwise end the string early.
    // They follow a depth of 8 and colour type 2, which is RGB.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string out = "\x89PNG\r\n\x1a\n";
    png::chunk(out, "IHDR", header);
    png::chunk(out, "IDAT", zlib);
    png::chunk(out, "IEND", "");
    return {out.begin(), out.end()};
}

TEST(KeepsakeGLBTest, ASmallJpegKeepsItsSize)
{
    const auto jpeg = flatGreyJpeg(300, 200);
    const auto size = kit::ImageDecoder::platform().inspect(jpeg);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 300);
    EXPECT_EQ(size->height, 200);
    // Declared PNG: the type is found from the content.
    const KeepsakeMesh model = KeepsakeGLB::parse(texturedModel(jpeg, "image/png"));
    ASSERT_TRUE(model.texture);
    // 300 is below the 512 that larger images are brought down to, so no scaling takes place.
    EXPECT_EQ(model.texture->width, 300);
    EXPECT_EQ(model.texture->height, 200);
    const auto& pixels = model.texture->pixels;
    ASSERT_EQ(pixels.size(), 300u * 200u * 4u);
    for (const std::size_t at : {std::size_t{0}, std::size_t{(199u * 300u + 299u) * 4u}}) {
        EXPECT_NEAR(pixels[at], 128, 2);
        EXPECT_NEAR(pixels[at + 2], 128, 2);
        EXPECT_EQ(pixels[at + 3], 255);
    }
}

TEST(KeepsakeGLBTest, BaseColourImagesDecodeDownscaledOverWhite)
{
    // The longer side comes down to 512 and the other by the same factor, 1024 / 4 = 256. The data
    // is PNG although declared as JPEG, and still decodes.
    const auto big = testing_support::rgbaPng(2048, 1024, std::vector<std::uint8_t>(2048 * 1024 * 4, 200));
    const KeepsakeMesh scaled = KeepsakeGLB::parse(texturedModel(big, "image/jpeg"));
    ASSERT_TRUE(scaled.texture);
    EXPECT_EQ(scaled.texture->width, 512);
    EXPECT_EQ(scaled.texture->height, 256);
    EXPECT_EQ(scaled.vertices[0].color.w, 1);

    const auto halfRed = testing_support::rgbaPng(1, 1, {255, 0, 0, 128});
    const KeepsakeMesh pink = KeepsakeGLB::parse(texturedModel(halfRed, "image/png"));
    ASSERT_TRUE(pink.texture);
    EXPECT_EQ(pink.texture->pixels[0], 255);
    // Over white, red stays 255 and green becomes 255 × (1 - 128 / 255) = 127. The stored alpha is
    // 255 because the blending is already done.
    EXPECT_NEAR(pink.texture->pixels[1], 127, 2);
    EXPECT_NEAR(pink.texture->pixels[2], 127, 2);
    EXPECT_EQ(pink.texture->pixels[3], 255);

    const std::string webp =
        "RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\0\0\0\x10\x07\x10\x11\x11\x88\x88\xfe\x07\0";
    EXPECT_EQ(outcome(texturedModel({webp.begin(), webp.end()}, "image/png")),
              "malformed GLB: base colour image does not decode");
    // The declared type is checked even though the bytes are a good PNG: a missing type and
    // image/webp are both refused.
    EXPECT_EQ(outcome(texturedModel(halfRed, nullptr)), "malformed GLB: image type none");
    EXPECT_EQ(outcome(texturedModel(halfRed, "image/webp")), "malformed GLB: image type image/webp");
    const KeepsakeMesh untextured = KeepsakeGLB::parse(texturedModel({1, 2, 3}, nullptr, false));
    EXPECT_FALSE(untextured.texture); // no coordinates: the broken image is never looked at
    EXPECT_EQ(untextured.vertices[0].color.w, 0);
    KeepsakeGLB::Limits small;
    small.imagePixels = 1024;
    EXPECT_EQ(outcome(texturedModel(big, "image/png"), small), "GLB exceeds the image dimension limit");
    // Back to the defaults, so that the size in bytes is the one tight limit.
    small = {};
    small.imageBytes = 100;
    EXPECT_EQ(outcome(texturedModel(big, "image/png"), small), "GLB exceeds the image size limit");
}

// Images whose full decode would pass Qt's allocation limit (5,800² and 8,192² colour pixels take 128 and
// 256 MiB) but whose sides are within the model's limit are decoded straight to the kept size.
TEST(KeepsakeGLBTest, LargeBaseColourImagesDecodeDownscaledWithinTheLimit)
{
    struct Row {
        const char* label;
        std::vector<std::uint8_t> image;
        std::uint8_t level;
    };
    // The level is what the colour channels must come out at: 0 for the black PNGs and 128 for the
    // grey JPEGs. The JPEGs have three components so that they decode to colour pixels, and the
    // 8,192 × 4,096 row covers a picture that is not square.
    const Row rows[] = {
        {"PNG 5,800", blackPng(5800, 5800), 0},           {"PNG 8,192 × 4,096", blackPng(8192, 4096), 0},
        {"PNG 8,192", blackPng(8192, 8192), 0},           {"JPEG 5,800", flatGreyJpeg(5800, 5800, 3), 128},
        {"JPEG 8,192", flatGreyJpeg(8192, 8192, 3), 128},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const auto size = kit::ImageDecoder::platform().inspect(row.image);
        ASSERT_TRUE(size);
        // The decoder is called directly first, so that its failure can be told apart from one in
        // the model parser below.
        const auto pixels = kit::ImageDecoder::platform().decodeOverWhite(row.image, 512);
        ASSERT_TRUE(pixels) << "does not decode";
        EXPECT_EQ(pixels->width, 512);
        EXPECT_EQ(pixels->height, size->height == size->width ? 512 : 256);
        ASSERT_EQ(pixels->rgba.size(), std::size_t(pixels->width) * pixels->height * 4);
        // The first, middle and last pixel. Half the size is a multiple of 4 for both 512 × 512
        // and 512 × 256, so it is the start of a pixel too.
        for (const std::size_t at : {std::size_t{0}, pixels->rgba.size() / 2, pixels->rgba.size() - 4}) {
            EXPECT_NEAR(pixels->rgba[at], row.level, 2);
            EXPECT_NEAR(pixels->rgba[at + 1], row.level, 2);
            EXPECT_NEAR(pixels->rgba[at + 2], row.level, 2);
        }
        const KeepsakeMesh model = KeepsakeGLB::parse(texturedModel(row.image, "image/png"));
        ASSERT_TRUE(model.texture);
        EXPECT_EQ(model.texture->width, 512);
    }
}

TEST(KeepsakeGLBTest, LoadRefusesFoldersAndOversizedFilesUnread)
{
    testing_support::TemporaryFolder folder;
    auto loadOutcome = [](const std::filesystem::path& path, const KeepsakeGLB::Limits& limits = {}) {
        try {
            KeepsakeGLB::load(path, limits);
            return std::string("ok");
        } catch (const KeepsakeGLB::LoadError& error) {
            return error.description();
        }
    };
    // A folder gives the same error as a file that is no GLB, while a path that does not exist
    // gives a FileError, which loadOutcome would not catch.
    EXPECT_EQ(loadOutcome(folder.path()), "not a binary glTF file");
    const auto file = folder.path() / "model.glb";
    const auto bytes = oneTriangle().bytes();
    {
        // The inner block closes the stream, so the bytes are written out before load opens the
        // file.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(loadOutcome(file), "ok");
    KeepsakeGLB::Limits small;
    // One byte below the real size, so the file that has just loaded is now refused.
    small.fileBytes = static_cast<std::int64_t>(bytes.size()) - 1;
    EXPECT_EQ(loadOutcome(file, small), "GLB file is too large");
    EXPECT_THROW(KeepsakeGLB::load(folder.path() / "absent.glb"), kit::FileError);
}

} // namespace

/*
 * Follows the list of planet objects from its making to its use: generated from a world mesh,
 * written as text, decoded against that mesh, then posed for a given time and richness. The list
 * carries the mesh's SHA-256 digest, and a list whose digest or records do not hold up yields no
 * objects at all. Most checks start from one good set of four records and change a single thing.
 * The last ones run the generator on a small mesh and on the shipped one, and feed its output back
 * to the decoder.
 */
#include "velmora/world/menuplanet/MenuPlanetLegacyObjects.hpp"

#include "kit/foundation/Sha256.hpp"
#include "menu_legacy_objects/LegacyObjectList.hpp"
#include "dazir_content/WorldMeshContent.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include "TestPaths.hpp"

namespace {

namespace Legacy = velmora::MenuPlanetLegacyObjects;
using Legacy::Record;
using Kind = velmora::MenuPlanetObject::Kind;

const std::string meshText = "a world mesh's bytes";

// A view, not a copy: the text must outlive it. A temporary string passed here lasts until the end
// of the full expression, long enough for a decode call in the same statement.
std::span<const std::uint8_t> bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The rows below change these records by index, so the order matters: 0 and 1 are trees, 3 is the
// boat. Each forward is a unit vector at right angles to its position, and the two trees differ in
// their growth threshold, 0.5 against -0.3.
std::vector<Record> fixtureRecords()
{
    return {Record{"tree-001", Kind::tree, {0, 0, 1.01f}, {1, 0, 0}, 0.02f, 0.5f, 0},
            Record{"tree-002", Kind::tree, {0, 1.01f, 0}, {1, 0, 0}, 0.02f, -0.3f, 0},
            Record{"lighthouse-01", Kind::lighthouse, {1.02f, 0, 0}, {0, 0, 1}, 0.05f, 0, 0},
            Record{"boat-01", Kind::boat, {0, 0, -1}, {1, 0, 0}, 0.03f, 0, 3}};
}

std::vector<Record> decodeList(const std::vector<Record>& records, const std::string& hash)
{
    // An absent result and an empty list both come out as empty here, so the tests built on this
    // helper do not tell the two apart.
    return Legacy::decode(bytes(Legacy::encode(records, hash)), bytes(meshText)).value_or({});
}

// Must stay below meshText: globals in one file are initialised from top to bottom, and the digest
// needs the finished string.
const std::string goodHash = kit::Sha256::hexDigest(meshText);

TEST(MenuPlanetLegacyObjectsTest, FixtureListLoadsInFileOrder)
{
    EXPECT_EQ(decodeList(fixtureRecords(), goodHash), fixtureRecords());
}

TEST(MenuPlanetLegacyObjectsTest, OneFaultEmptiesTheWholeList)
{
    struct Row {
        const char* name;
        std::function<void(std::vector<Record>&)> change;
    };
    const Row rows[] = {
        {"no records", [](auto& r) { r.clear(); }},
        {"501 records",
         [](auto& r) {
             // Grows the list from 4 to 501 with ids tree-x4 to tree-x500. They are distinct and
             // copy a good tree, so the number of records is the only fault.
             while (r.size() < 501) {
                 auto extra = r[1];
                 extra.id = "tree-x" + std::to_string(r.size());
                 r.push_back(extra);
             }
         }},
        {"a fern", [](auto& r) { r[0].kind = Kind::fern; }},
        {"boat motion 1", [](auto& r) { r[3].motionKind = 1; }},
        {"tree motion 2", [](auto& r) { r[0].motionKind = 2; }},
        {"repeated id", [](auto& r) { r[1].id = r[0].id; }},
        {"scale 0.3", [](auto& r) { r[0].scale = 0.3f; }},
        {"position 0.9",
         [](auto& r) {
             r[0].position = {0, 0, 0.9f};
         }},
        {"forward 1.1",
         [](auto& r) {
             r[0].forward = {1.1f, 0, 0};
         }},
        {"empty id", [](auto& r) { r[0].id.clear(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto records = fixtureRecords();
        row.change(records);
        EXPECT_TRUE(decodeList(records, goodHash).empty());
    }
    std::string upper = goodHash;
    // The same digest in capitals is refused: it is matched as lowercase text, not as a number.
    for (auto& c : upper) {
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(decodeList(fixtureRecords(), upper).empty());
    std::string changedMesh = meshText;
    // Flips one bit, turning the first letter a into a backquote. The list itself is untouched, so
    // only the digest can give the change away.
    changedMesh[0] ^= 1;
    EXPECT_TRUE(Legacy::decode(bytes(Legacy::encode(fixtureRecords(), goodHash)), bytes(changedMesh))
                    .value_or({})
                    .empty());
}

TEST(MenuPlanetLegacyObjectsTest, MalformedTextEmptiesTheList)
{
    const std::string good = Legacy::encode(fixtureRecords(), goodHash);
    // Each call edits a fresh copy of the good text, at the first match only. The search text must
    // match the encoder's spacing exactly; if it is not found, replace() throws and the test fails
    // instead of passing on unchanged text.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return Legacy::decode(bytes(text), bytes(meshText)).value_or({});
    };
    EXPECT_TRUE(replaced("\"schemaVersion\": 1", "\"schemaVersion\": 2").empty());
    EXPECT_TRUE(replaced("\"motionKind\": 3", "\"motionKind\": 3.0").empty());
    // This is the largest unsigned 64-bit number; cut down to a narrower type it could pass for a
    // small value, so it has to be refused by range. The 3.0 above is refused for its form,
    // although its value is whole.
    EXPECT_TRUE(replaced("\"motionKind\": 3", "\"motionKind\": 18446744073709551615").empty());
    // 1e300 fits a double but not a float, whose limit is near 3.4e38. The extra key takes over
    // the original number, which keeps the text well-formed JSON.
    EXPECT_TRUE(replaced("\"scale\": ", "\"scale\": 1e300, \"unused\": ").empty());
    EXPECT_TRUE(replaced("\"kind\": \"boat\"", "\"kind\": \"ship\"").empty());
    EXPECT_TRUE(replaced("{", "[").empty());
    EXPECT_TRUE(Legacy::decode(bytes(good.substr(0, good.size() / 2)), bytes(meshText)).value_or({}).empty());
}

TEST(MenuPlanetLegacyObjectsTest, TreesGrowInWithRichness)
{
    const auto records = fixtureRecords();
    const auto treeAt = [&](float richness) -> std::optional<velmora::MenuPlanetObject> {
        // The tree is looked up by id, not by index, because trees that have not begun to grow are
        // left out and the later objects move up.
        for (const auto& o : Legacy::snapshot(records, 10, richness, 0)) {
            if (o.id == "tree-001") {
                return o;
            }
        }
        return std::nullopt;
    };
    EXPECT_FALSE(treeAt(0.5f));
    ASSERT_TRUE(treeAt(0.565f));
    // Growth begins at the threshold of 0.5 and is complete by 0.63, a band of 0.13. At 0.565 the
    // tree is 0.065 in, exactly half: opacity is 0.5 and the scale is half of 0.02, or 0.01. At
    // the threshold itself it is still absent.
    EXPECT_NEAR(treeAt(0.565f)->opacity, 0.5f, 1e-4);
    EXPECT_NEAR(treeAt(0.565f)->scale, 0.01f, 1e-5);
    EXPECT_EQ(treeAt(0.63f)->opacity, 1);
    EXPECT_EQ(treeAt(0.63f)->scale, 0.02f);

    // Even at a richness of -1 the tree with threshold -0.3 stands fully grown, while the one with
    // 0.5 is missing, so three of the four records remain in file order: tree, lighthouse, boat.
    // Of the last two, only the lighthouse glows.
    const auto all = Legacy::snapshot(records, 10, -1, 0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, "tree-002");
    EXPECT_EQ(all[0].opacity, 1);
    EXPECT_EQ(all[1].glow, 1);
    EXPECT_EQ(all[2].glow, 0);
    for (const auto& o : all) {
        EXPECT_EQ(o.animationPhase, 0);
    }
    // A time that is not a number gives an empty result instead of spreading into the poses.
    EXPECT_TRUE(Legacy::snapshot(records, std::numeric_limits<float>::quiet_NaN(), 1, 0).empty());
}

TEST(MenuPlanetLegacyObjectsTest, BoatsCircleTheirAnchorOnTheWaves)
{
    EXPECT_FLOAT_EQ(Legacy::waveScale(0), 0.08f);
    // The scale climbs from 0.08 at 0 to 1 at 0.58 and is held there, so 0.9 gives no larger
    // waves.
    EXPECT_FLOAT_EQ(Legacy::waveScale(0.58f), 1);
    EXPECT_FLOAT_EQ(Legacy::waveScale(0.9f), 1);
    const kit::Float3 anchor{0, 0, -1};
    for (float time : {0.0f, 5.0f, 40.0f}) {
        const auto pose = Legacy::boatPose(anchor, 3, time, 0.3f);
        EXPECT_NEAR(kit::length(pose.forward), 1, 1e-5);
        // Normalising removes the height, so this bounds only the drift around the anchor; the
        // next check bounds the rise and fall, within 0.02 of the unit sphere.
        EXPECT_LT(kit::length(kit::normalize(pose.position) - anchor), 0.07f);
        EXPECT_NEAR(kit::length(pose.position), 1, 0.02f);
    }
    EXPECT_NE(Legacy::boatPose(anchor, 3, 0, 0).position, Legacy::boatPose(anchor, 3, 5, 0).position);
}

// The properties pack several meanings: x is the material, y reaches a tree's record as its growth
// threshold, and z reaches a boat's as its motion kind.
velmora::DazirVertex propVertex(kit::Float3 p, kit::Float3 anchor, float material, float y, float z)
{
    velmora::DazirVertex v;
    v.position = {p, 1};
    v.properties = {material, y, z, 0};
    v.anchor = {anchor, 1};
    return v;
}

TEST(MenuPlanetLegacyObjectsTest, GeneratorTurnsPropsIntoRecords)
{
    velmora::DazirMesh mesh;
    const kit::Float3 treeFoot{0, 0.6f, 0.8f}, lampFoot{0.8f, 0, 0.6f}, boatFoot{0, 0, -1},
        fishFoot{0, -1, 0};
    // Six vertices make three records. Materials 3 and 2 share one foot and become a single tree,
    // 5 becomes the lighthouse and 4 the boat; the vertex of material 1, with a zero anchor, and
    // the one of material 7 give none.
    mesh.vertices = {propVertex({0, 0, 1}, {}, 1, 0, 0),
                     propVertex({0, 0.62f, 0.82f}, treeFoot, 3, 0.4f, 0),
                     propVertex({0, 0.6f, 0.8f}, treeFoot, 2, 0, 0),
                     propVertex({0.82f, 0, 0.62f}, lampFoot, 5, 0, 0),
                     propVertex({0, 0.01f, -1}, boatFoot, 4, 0, 3),
                     propVertex({0, -1, 0.01f}, fishFoot, 7, 0, 5)};
    mesh.indices = {0, 1, 2, 3, 4, 5};
    const auto meshBytes = dazir_content::encodeWorldMesh(mesh);
    const auto records = menu_legacy_objects::recordsOfMesh(meshBytes);
    ASSERT_EQ(records.size(), 3u);
    // The list does not keep the mesh's order: the tree's vertices come before the boat's, yet the
    // boat is first.
    EXPECT_EQ(records[0].id, "boat-01");
    EXPECT_EQ(records[0].motionKind, 3);
    EXPECT_EQ(records[1].id, "tree-001");
    EXPECT_FLOAT_EQ(records[1].growthThreshold, 0.4f);
    // The scale is the reach of the prop from its foot: the upper tree vertex lies 0.02 away in
    // both y and z, so the distance is √(0.0004 + 0.0004), about 0.028. The other vertex sits on
    // the foot and adds nothing.
    EXPECT_NEAR(records[1].scale, std::sqrt(0.0008f), 1e-6);
    EXPECT_EQ(records[2].id, "lighthouse-01");
    EXPECT_EQ(records[2].kind, Kind::lighthouse);
    const std::string list = menu_legacy_objects::makeList(meshBytes);
    // Two runs on the same mesh must give identical text, which the byte comparison of the shipped
    // list relies on.
    EXPECT_EQ(list, menu_legacy_objects::makeList(meshBytes));
    EXPECT_EQ(Legacy::decode(bytes(list), meshBytes).value_or({}), records);

    velmora::DazirMesh bare;
    // A mesh of ground alone is an error for the generator, not an empty list.
    bare.vertices = {mesh.vertices[0], mesh.vertices[0], mesh.vertices[0]};
    bare.indices = {0, 1, 2};
    EXPECT_THROW(menu_legacy_objects::recordsOfMesh(dazir_content::encodeWorldMesh(bare)),
                 menu_legacy_objects::ListError);
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty vector, not an exception, which is why the test
    // below first asserts that the mesh has bytes.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MenuPlanetLegacyObjectsTest, ShippedListIsWhatTheGeneratorMakesOfTheShippedMesh)
{
    const std::filesystem::path folder = SORELLE_DAZIR_CONTENT;
    const auto mesh = fileBytes(folder / "dazir-world.oceanmesh");
    const auto list = fileBytes(folder / "menu-legacy-objects.json");
    ASSERT_FALSE(mesh.empty());
    const std::string made = menu_legacy_objects::makeList(mesh);
    // The comparison is byte for byte, so a change to the mesh, the generator or the text format
    // calls for a newly generated list.
    EXPECT_EQ(std::string(list.begin(), list.end()), made);
    const auto records = Legacy::decode(list, mesh).value_or({});
    EXPECT_FALSE(records.empty());
}

} // namespace

/*
 * Tests the world mesh reader, the search for asset files and the short-lived cache of the parsed
 * world. The reader tests build small valid files, damage them by hand or at random, and compare
 * the reason for refusal, which shows the order of the checks: header, counts, vertices, indices.
 * The search tests lay out files in a temporary folder and ask which one wins. The cache tests
 * collect the release steps that a loader schedules and run them by hand, so the hold ends when a
 * test chooses and no time has to pass.
 */
#include "WorldMeshFile.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include "kit/foundation/FileError.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <sys/stat.h>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using testing_support::landVertex;
using testing_support::TemporaryFolder;
using testing_support::WorldMeshFile;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The span does not own its bytes, so the string must outlive the use of it.
std::span<const std::uint8_t> asBytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The outcome of reading bytes: "ok" or the failed check.
std::string outcome(const std::string& bytes)
{
    // Returns the bare reason, without the prefix that description() adds, so it can be compared
    // with the loader's failure constants.
    try {
        DazirAssetLoader::parseWorld(asBytes(bytes));
        return "ok";
    } catch (const DazirAssetLoader::AssetError& error) {
        return error.reason();
    }
}

// The same check through a file on disk. Only an AssetError becomes text here, so a kit::FileError
// about the path itself would fail the calling test instead of being compared with a reason.
std::string fileOutcome(const std::filesystem::path& path)
{
    try {
        DazirAssetLoader::readWorldFile(path);
        return "ok";
    } catch (const DazirAssetLoader::AssetError& error) {
        return error.reason();
    }
}

// The smallest file the reader accepts: a 24-byte header, one 80-byte vertex and three 4-byte
// indices, 116 bytes in all. The triangle uses vertex 0 three times, which the reader does not
// object to.
WorldMeshFile minimalFile()
{
    WorldMeshFile file;
    file.vertexCount = 1;
    file.indexCount = 3;
    file.vertices = {landVertex(1, 0, 0)};
    file.indices = {0, 0, 0};
    return file;
}

// Two triangles that share the edge between vertices 1 and 2, 24 + 4 × 80 + 6 × 4 = 368 bytes.
// With four vertices, 3 is the largest valid index and 4 the first one out of range.
WorldMeshFile twoTriangles()
{
    WorldMeshFile file;
    file.vertexCount = 4;
    file.indexCount = 6;
    file.vertices = {landVertex(1.1f, 0, 0), landVertex(0, 1.1f, 0), landVertex(0, 0, 1.1f),
                     landVertex(1, 1, 0)};
    file.indices = {0, 1, 2, 2, 1, 3};
    return file;
}

// One row of the reader table. The bytes are built when the row runs, and expected is a failure
// reason or "ok" for files that must pass.
struct BrokenFile {
    const char* name;
    std::function<std::string()> bytes;
    std::string expected;
};

// Takes the file by value, so a change stays in this copy. The header counts and the vertex and
// index lists are separate fields, so a change can make them disagree on purpose.
std::string with(WorldMeshFile file, const std::function<void(WorldMeshFile&)>& change)
{
    change(file);
    return file.bytes();
}

// Rows with two defects expect the reason of the earlier check, which fixes the order header,
// counts, vertex, index. The other refused rows expect the reason of the one check they break.
std::vector<BrokenFile> brokenFiles()
{
    const std::string header(DazirAssetLoader::headerFailure);
    const std::string counts(DazirAssetLoader::countsFailure);
    const std::string vertex(DazirAssetLoader::vertexFailure);
    const std::string index(DazirAssetLoader::indexFailure);
    // Damages vertex 2, neither first nor last, so a check of the first vertex alone would miss
    // it. The returned function captures set by copy because it runs after brokenFiles has
    // returned; the inner lambda may use references, since with calls it at once.
    auto vertexWith = [](std::function<void(DazirVertex&)> set) {
        return [set] { return with(twoTriangles(), [&](WorldMeshFile& f) { set(f.vertices[2]); }); };
    };
    return {
        {"empty", [] { return std::string(); }, header},
        {"23 bytes", [] { return minimalFile().bytes().substr(0, 23); }, header},
        {"eighth magic byte",
         [] {
             auto b = minimalFile().bytes();
             // Changes the last of the eight magic bytes, so a comparison that stopped short would
             // let it through.
             b[7] = '2';
             return b;
         },
         header},
        {"lower-case magic",
         [] {
             auto b = minimalFile().bytes();
             b[0] = 'v';
             return b;
         },
         header},
        {"bad magic before bad version",
         [] {
             auto b = with(minimalFile(), [](auto& f) { f.version = 9; });
             // Version 9 alone would fail the counts check. With the magic broken as well, the
             // header reason must win.
             b[1] = 'X';
             return b;
         },
         header},
        {"version 2", [] { return with(minimalFile(), [](auto& f) { f.version = 2; }); }, counts},
        {"version 0", [] { return with(minimalFile(), [](auto& f) { f.version = 0; }); }, counts},
        {"stride 96", [] { return with(minimalFile(), [](auto& f) { f.stride = 96; }); }, counts},
        {"vertex count 0",
         [] {
             return with(minimalFile(), [](auto& f) {
                 f.vertexCount = 0;
                 // The vertex list is emptied too, so the length still fits the counts (24 + 0 +
                 // 12 = 36 bytes) and the zero itself is what is refused.
                 f.vertices.clear();
             });
         },
         counts},
        {"index count 0",
         [] {
             return with(minimalFile(), [](auto& f) {
                 f.indexCount = 0;
                 // As above, the length agrees with the counts: 24 + 80 + 0 = 104 bytes.
                 f.indices.clear();
             });
         },
         counts},
        {"index count 4",
         [] {
             return with(minimalFile(), [](auto& f) {
                 f.indexCount = 4;
                 // The fourth index is really written, so the length fits and the refusal comes
                 // from 4 not being a multiple of 3.
                 f.indices.push_back(0);
             });
         },
         counts},
        {"vertex count over the cap",
         [] { return with(minimalFile(), [](auto& f) { f.vertexCount = 2'000'001; }); }, counts},
        {"index count over the cap",
         [] { return with(minimalFile(), [](auto& f) { f.indexCount = 6'000'003; }); }, counts},
        {"largest counts on a small file",
         [] {
             return with(minimalFile(), [](auto& f) {
                 // These counts ask for 24 + 2,000,000 × 80 + 6,000,000 × 4 = 184,000,024 bytes,
                 // while the file has 116, so it is the length that gives them away.
                 f.vertexCount = 2'000'000;
                 f.indexCount = 6'000'000;
             });
         },
         counts},
        {"counts whose byte length wraps 32 bits",
         [] {
             return with(minimalFile(), [](auto& f) {
                 f.vertexCount = 1'717'987;
                 f.indexCount = 3'000'000;
             });
         },
         counts},
        {"header only", [] { return minimalFile().bytes().substr(0, 24); }, counts},
        {"one byte short",
         [] {
             auto b = minimalFile().bytes();
             // 115 bytes where the counts ask for 116. The length must match exactly, as the next
             // row shows from the other side.
             b.pop_back();
             return b;
         },
         counts},
        {"one byte extra", [] { return minimalFile().bytes() + '\0'; }, counts},
        {"bad counts before a bad vertex",
         [] {
             return with(twoTriangles(), [](auto& f) {
                 f.stride = 96;
                 // The NaN would be refused as a bad vertex, but the stride is looked at first.
                 f.vertices[0].position.x = nan;
             });
         },
         counts},
        {"position x NaN", vertexWith([](DazirVertex& v) { v.position.x = nan; }), vertex},
        {"position z infinite", vertexWith([](DazirVertex& v) { v.position.z = inf; }), vertex},
        {"normal y minus infinity", vertexWith([](DazirVertex& v) { v.normal.y = -inf; }), vertex},
        {"normal x NaN", vertexWith([](DazirVertex& v) { v.normal.x = nan; }), vertex},
        {"material 0 (water)", vertexWith([](DazirVertex& v) { v.properties.x = 0; }), vertex},
        {"material 9", vertexWith([](DazirVertex& v) { v.properties.x = 9; }), vertex},
        {"material NaN", vertexWith([](DazirVertex& v) { v.properties.x = nan; }), vertex},
        {"material just below 1", vertexWith([](DazirVertex& v) { v.properties.x = 0.9999f; }), vertex},
        {"material just above 8", vertexWith([](DazirVertex& v) { v.properties.x = 8.0001f; }), vertex},
        {"bad vertex before a bad index",
         [] {
             return with(twoTriangles(), [](auto& f) {
                 f.vertices[3].position.y = nan;
                 // Index 99 is out of range for four vertices, yet the NaN in vertex 3 must be
                 // reported, so the vertices are checked through to the last before the indices.
                 f.indices[0] = 99;
             });
         },
         vertex},
        {"index equal to the vertex count",
         [] { return with(twoTriangles(), [](auto& f) { f.indices[5] = 4; }); }, index},
        {"index 2^32 - 1", [] { return with(twoTriangles(), [](auto& f) { f.indices[0] = 0xFFFFFFFF; }); },
         index},
        // Accepted: what the reader does not check.
        {"smallest file", [] { return minimalFile().bytes(); }, "ok"},
        {"materials 1 and 8",
         [] {
             return with(twoTriangles(), [](auto& f) {
                 // Both ends of the material range are valid; the rows above refuse 0.9999 and
                 // 8.0001 just outside them.
                 f.vertices[0].properties.x = 1;
                 f.vertices[1].properties.x = 8;
             });
         },
         "ok"},
        {"NaN colour, anchor, w lanes and properties y, z, w", vertexWith([](DazirVertex& v) {
             v.color = {nan, nan, nan, nan};
             v.anchor = {inf, nan, nan, nan};
             v.position.w = nan;
             v.normal.w = inf;
             // The material in x stays a valid 5, because that lane is checked. The other three
             // lanes may hold anything.
             v.properties = {5, nan, inf, -inf};
         }),
         "ok"},
    };
}

// Runs each row through both entry points, so parsing from memory and reading from disk cannot
// drift apart in their checks or in the order of them.
TEST(DazirAssetLoader, EveryBrokenFileFailsWithItsCheckInOrderFromMemoryAndFromDisk)
{
    TemporaryFolder folder;
    for (const BrokenFile& broken : brokenFiles()) {
        SCOPED_TRACE(broken.name);
        const std::string bytes = broken.bytes();
        EXPECT_EQ(outcome(bytes), broken.expected);
        const auto path = folder / "world.oceanmesh";
        TemporaryFolder::write(path, bytes);
        EXPECT_EQ(fileOutcome(path), broken.expected);
    }
}

TEST(DazirAssetLoader, TheSmallestFileReadsWholeAndEveryLaneSurvives)
{
    const std::string bytes = minimalFile().bytes();
    // 24 + 80 + 12. A different size would mean the fixture writes another layout, and the checks
    // below would say little about the reader.
    ASSERT_EQ(bytes.size(), 116u);
    const DazirMesh mesh = DazirAssetLoader::parseWorld(asBytes(bytes));
    ASSERT_EQ(mesh.vertices.size(), 1u);
    EXPECT_EQ(mesh.vertices[0], landVertex(1, 0, 0));
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 0, 0}));

    WorldMeshFile file = twoTriangles();
    // Four different values in each vector, so lanes that were swapped or dropped would show.
    // Material 7 keeps the vertex within the accepted range.
    file.vertices[1].color = {0.1f, 0.2f, 0.3f, 0.4f};
    file.vertices[1].properties = {7, 0.25f, 1.5f, 0.75f};
    TemporaryFolder folder;
    TemporaryFolder::write(folder / "w.oceanmesh", file.bytes());
    const DazirMesh read = DazirAssetLoader::readWorldFile(folder / "w.oceanmesh");
    EXPECT_EQ(read.vertices, file.vertices);
    EXPECT_EQ(read.indices, file.indices);
}

// invalid() puts a fixed prefix before its reason, while unavailable() has one fixed text. Other
// tests compare these strings whole, so a change of wording breaks them too.
TEST(DazirAssetLoader, ErrorDescriptionsCarryTheFixedTexts)
{
    EXPECT_EQ(DazirAssetLoader::AssetError::invalid("index out of bounds").description(),
              "Invalid Dazir mesh: index out of bounds");
    EXPECT_STREQ(DazirAssetLoader::AssetError::unavailable().what(), "Dazir asset resource was not found");
    EXPECT_EQ(DazirAssetLoader::AssetError::unavailable().kind(),
              DazirAssetLoader::AssetError::Kind::unavailable);
}

// Seeded mutations of a valid file: flipped bytes, rewritten header fields, cut or lengthened tails. Whatever
// the reader accepts must be a well-formed mesh that writes back to the very same bytes; whatever it refuses
// it refuses with one of its four reasons.
TEST(DazirAssetLoader, RandomMutationsAreAcceptedWhole_OrRefusedWithAKnownReason)
{
    const std::string valid = twoTriangles().bytes();
    // The fixed seed makes a build repeat the same mutations on each run, so a failing round can
    // be reproduced.
    std::mt19937_64 random(0x5eed);
    std::map<std::string, int> seen;
    for (int round = 0; round < 20000; ++round) {
        std::string bytes = valid;
        // One to four edits build on one another, so a later edit may meet a file that an earlier
        // one has cut short or emptied. That is why the cases below check the size first.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 5) {
            case 0: // flip one byte anywhere
                if (!bytes.empty()) {
                    // The mask is 1 to 255 and not 0, so the XOR really changes the byte.
                    bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
                }
                break;
            case 1: { // rewrite a header field with a nearby or extreme value
                // Gives 8, 12, 16 or 20: the version, vertex count, index count and stride.
                const std::size_t at = 8 + 4 * (random() % 4);
                // The list includes the right values for this file (version 1, 4 vertices, 6
                // indices, stride 80), so some rewrites leave the header valid and let later
                // checks be reached.
                const std::uint32_t values[] = {0,
                                                1,
                                                2,
                                                3,
                                                4,
                                                5,
                                                6,
                                                80,
                                                96,
                                                2'000'000,
                                                6'000'000,
                                                0xFFFFFFFF,
                                                static_cast<std::uint32_t>(random())};
                const std::uint32_t v = values[random() % std::size(values)];
                if (bytes.size() >= at + 4) {
                    std::memcpy(bytes.data() + at, &v, 4);
                }
                break;
            }
            case 2: // cut the tail
                // The new length runs from 0 to the present size inclusive, so the file may be
                // emptied or left whole.
                bytes.resize(random() % (bytes.size() + 1));
                break;
            case 3: // lengthen
                bytes.append(random() % 200, static_cast<char>(random()));
                break;
            default: { // a NaN or a wild material into some float
                // 28 bytes are the header and one 4-byte word. With fewer, the modulo below would
                // divide by zero.
                if (bytes.size() >= 28) {
                    const float values[] = {nan, inf, 0, 9, 1, 8, -1};
                    const float v = values[random() % std::size(values)];
                    // Picks a 4-byte word after the header. In the untouched 368-byte file there
                    // are 86, of which 80 belong to vertices and 6 to indices, so the float's bits
                    // can also land in an index: 1.0f there reads as 1,065,353,216, far out of
                    // range.
                    const std::size_t at = 24 + 4 * (random() % ((bytes.size() - 24) / 4));
                    std::memcpy(bytes.data() + at, &v, 4);
                }
                break;
            }
            }
        }
        try {
            const DazirMesh mesh = DazirAssetLoader::parseWorld(asBytes(bytes));
            ASSERT_FALSE(mesh.vertices.empty());
            ASSERT_EQ(mesh.indices.size() % 3, 0u);
            for (std::uint32_t index : mesh.indices) {
                ASSERT_LT(index, mesh.vertices.size());
            }
            for (const DazirVertex& v : mesh.vertices) {
                ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) &&
                            std::isfinite(v.position.z));
                ASSERT_TRUE(v.properties.x >= 1 && v.properties.x <= 8);
            }
            // Comparing bytes instead of vertices also works when an unchecked lane holds NaN,
            // which is not equal to itself. It also shows that an accepted file has no part the
            // mesh fails to carry.
            ASSERT_EQ(WorldMeshFile::of(mesh).bytes(), bytes);
            ++seen["ok"];
        } catch (const DazirAssetLoader::AssetError& error) {
            // Only AssetError is counted; an exception of another kind fails the test.
            ++seen[error.reason()];
        }
    }
    // The mutations reach every check.
    for (std::string_view reason : {DazirAssetLoader::headerFailure, DazirAssetLoader::countsFailure,
                                    DazirAssetLoader::vertexFailure, DazirAssetLoader::indexFailure}) {
        // Looking up a reason that did not occur inserts a zero, which then fails here. Without
        // this count the loop could pass while hardly touching one of the checks.
        EXPECT_GT(seen[std::string(reason)], 50) << reason;
    }
    EXPECT_GT(seen["ok"], 50);
}

TEST(DazirAssetLoader, PathsThatAreNotRegularFilesAreReadErrorsWithoutBlocking)
{
    TemporaryFolder folder;
    std::filesystem::create_directory(folder / "folder.oceanmesh");
    // Opening a pipe to read normally waits for a writer, and none comes here, so a reader that
    // simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((folder / "pipe.oceanmesh").c_str(), 0600), 0);
    for (const char* name : {"folder.oceanmesh", "pipe.oceanmesh", "missing.oceanmesh"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(DazirAssetLoader::readWorldFile(folder / name), kit::FileError);
    }
    // This device exists and can be opened, but reading it does not come to an end.
    EXPECT_THROW(DazirAssetLoader::readWorldFile("/dev/zero"), kit::FileError);
}

// --- Search ---

class DazirAssetSearchTest : public ::testing::Test {
  protected:
    // Google Test makes a new fixture object for each test, so a test starts with an empty folder.
    TemporaryFolder folder;

    // Writes one byte, not a mesh. That is enough because the search looks for files and does not
    // parse them.
    std::filesystem::path put(const std::filesystem::path& relative)
    {
        const auto path = folder.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        TemporaryFolder::write(path, "x");
        return path;
    }

    // Names four places without creating them; a place exists only once put has written into it.
    // The variable's path, assetPath, is left for a test to set.
    DazirAssetSearch search(bool development)
    {
        DazirAssetSearch s;
        s.developmentInstance = development;
        s.bundleRoots = {folder / "generated", folder / "bundle"};
        s.workingFolder = folder / "cwd";
        s.sourceTree = folder / "source";
        return s;
    }

    // Makes a new loader for each lookup, so a test may change the search in between. The
    // scheduler does nothing, as a lookup needs no release step.
    std::optional<std::filesystem::path> find(const DazirAssetSearch& s, std::string_view name,
                                              std::string_view extension)
    {
        return DazirAssetLoader(s, [](double, std::function<void()>) {}).resourceURL(name, extension);
    }
};

// The order is the variable's folder, the Dazir subfolder of each bundle root, the roots
// themselves, the working folder and last the source tree. So bundle/Dazir wins over a file lying
// directly in generated, although generated is the earlier root.
TEST_F(DazirAssetSearchTest, CandidatesComeInOrderAndEachIsPassedOverWhenAbsent)
{
    // Every place holds the file; removing the winner each time shows the next one.
    std::vector<std::filesystem::path> places = {put("assets/dazir-world.oceanmesh"),
                                                 put("generated/Dazir/dazir-world.oceanmesh"),
                                                 put("bundle/Dazir/dazir-world.oceanmesh"),
                                                 put("generated/dazir-world.oceanmesh"),
                                                 put("bundle/dazir-world.oceanmesh"),
                                                 put("cwd/resources/Dazir/dazir-world.oceanmesh"),
                                                 put("source/resources/Dazir/dazir-world.oceanmesh")};
    auto s = search(true);
    s.assetPath = (folder / "assets").string();
    for (const auto& expected : places) {
        EXPECT_EQ(find(s, "dazir-world", "oceanmesh"), expected);
        std::filesystem::remove(expected);
    }
    EXPECT_EQ(find(s, "dazir-world", "oceanmesh"), std::nullopt);
}

// The first lookup finds nothing although three places hold the file. The second finds the bundled
// copy, which shows that the released search still works and has merely left those places out.
TEST_F(DazirAssetSearchTest, TheReleasedProgramIgnoresTheVariableTheWorkingFolderAndTheSourceTree)
{
    put("assets/dazir-world.oceanmesh");
    put("cwd/resources/Dazir/dazir-world.oceanmesh");
    put("source/resources/Dazir/dazir-world.oceanmesh");
    auto released = search(false);
    released.assetPath = (folder / "assets").string();
    EXPECT_EQ(find(released, "dazir-world", "oceanmesh"), std::nullopt);
    const auto shipped = put("bundle/Dazir/dazir-world.oceanmesh");
    EXPECT_EQ(find(released, "dazir-world", "oceanmesh"), shipped);
}

TEST_F(DazirAssetSearchTest, AVariableNamingAMeshFileServesItForTheMeshAndItsFolderForEverythingElse)
{
    const auto mesh = put("custom/any-name.oceanmesh");
    const auto catalog = put("custom/world-catalog.json");
    put("custom/other.oceanmesh");
    put("bundle/Dazir/world-catalog.json");
    auto s = search(true);
    s.assetPath = mesh.string();
    EXPECT_EQ(find(s, "dazir-world", "oceanmesh"), mesh);
    EXPECT_EQ(find(s, "other", "oceanmesh"), mesh); // any mesh request takes the named file
    EXPECT_EQ(find(s, "world-catalog", "json"), catalog);
    // The variable naming a missing file falls through to the bundle.
    s.assetPath = (folder / "custom/gone.oceanmesh").string();
    // The named mesh is gone but its folder is there, so the catalogue still comes from custom. In
    // the next case the folder is missing too, and only then does the bundle answer.
    EXPECT_EQ(find(s, "world-catalog", "json"), catalog);
    s.assetPath = (folder / "nowhere/gone.oceanmesh").string();
    EXPECT_EQ(find(s, "world-catalog", "json"), folder / "bundle/Dazir/world-catalog.json");
}

TEST_F(DazirAssetSearchTest, NamesThatAreNotPlainFileNamesFindNothing)
{
    put("bundle/secret.oceanmesh");
    put("cwd/resources/Dazir/x.json");
    auto s = search(true);
    // Seen from bundle/Dazir, "../secret" would reach the file put above, so a joined path alone
    // would find it. The last name is built with an explicit length of 3 to keep its zero byte;
    // without that it would be a plain "x", which does exist.
    for (const auto& [name, extension] :
         std::vector<std::pair<std::string, std::string>>{{"../secret", "oceanmesh"},
                                                          {"Dazir/../../bundle/secret", "oceanmesh"},
                                                          {"", "oceanmesh"},
                                                          {"..", "oceanmesh"},
                                                          {"x", "json/.."},
                                                          {std::string("x\0y", 3), "json"}}) {
        SCOPED_TRACE(name + "." + extension);
        EXPECT_EQ(find(s, name, extension), std::nullopt);
    }
    // The plain name is found with the same search, so the refusals above come from the names and
    // not from the places.
    EXPECT_EQ(find(s, "x", "json"), folder / "cwd/resources/Dazir/x.json");
}

TEST(DazirAssetSearch, TheProcessSearchKnowsItsSourceTreeAndKeepsTheFlagItIsGiven)
{
    EXPECT_EQ(DazirAssetSearch::process(true).sourceTree, std::filesystem::path(SORELLE_SOURCE_DIR));
    EXPECT_TRUE(DazirAssetSearch::process(true).developmentInstance);
    EXPECT_FALSE(DazirAssetSearch::process(false).developmentInstance);
    // The working folder is filled in for a released program as well, so leaving it out of the
    // search is up to the flag.
    EXPECT_EQ(DazirAssetSearch::process(false).workingFolder, std::filesystem::current_path());
}

// --- Cache ---

class DazirWorldCacheTest : public ::testing::Test {
  protected:
    TemporaryFolder folder;
    // Steps and delays are stored in the order they were scheduled, so releaseSteps[0] belongs to
    // the first successful parse of a test.
    std::vector<std::function<void()>> releaseSteps;
    std::vector<double> delays;

    // The scheduler keeps a pointer to the fixture, so the loader must not outlive it; the tests
    // hold theirs as locals. The folder itself is the bundle root, so the mesh lies directly in
    // it.
    DazirAssetLoader loader()
    {
        DazirAssetSearch s;
        s.bundleRoots = {folder.path()};
        return DazirAssetLoader(s, [this](double delay, std::function<void()> step) {
            delays.push_back(delay);
            releaseSteps.push_back(std::move(step));
        });
    }
    void writeMesh(const WorldMeshFile& file)
    {
        TemporaryFolder::write(folder / "dazir-world.oceanmesh", file.bytes());
    }
};

TEST_F(DazirWorldCacheTest, CallsWithinTheHoldShareOneReadAndALaterCallReadsAgain)
{
    auto cache = loader();
    writeMesh(minimalFile());
    EXPECT_EQ(cache.loadWorld().vertices.size(), 1u);
    EXPECT_EQ(cache.worldCacheGeneration(), 1);
    // Stops the test if no step was scheduled, since releaseSteps[0] is called further down.
    ASSERT_EQ(delays, std::vector<double>{30.0});

    writeMesh(twoTriangles()); // a changed file is not seen while the parse is held
    EXPECT_EQ(cache.loadWorld().vertices.size(), 1u);
    EXPECT_EQ(releaseSteps.size(), 1u); // a hit schedules nothing and does not extend the hold

    releaseSteps[0]();
    // The step drops the held parse, so the next call reads the file again and sees its four
    // vertices.
    EXPECT_FALSE(cache.holdsCachedWorld());
    EXPECT_EQ(cache.loadWorld().vertices.size(), 4u);
    EXPECT_EQ(cache.worldCacheGeneration(), 2);
}

TEST_F(DazirWorldCacheTest, AnOlderReleaseStepDoesNotDropANewerParse)
{
    auto cache = loader();
    writeMesh(minimalFile());
    cache.loadWorld();
    // Ends the first hold early, so that the second loadWorld reads the file and starts generation
    // 2.
    releaseSteps[0]();
    writeMesh(twoTriangles());
    cache.loadWorld();
    ASSERT_EQ(releaseSteps.size(), 2u);
    // Runs the first step a second time, as a late timer might. If it dropped whatever was held,
    // the new parse would lose its hold too soon.
    releaseSteps[0](); // generation 1 no longer matches
    EXPECT_TRUE(cache.holdsCachedWorld());
    releaseSteps[1]();
    EXPECT_FALSE(cache.holdsCachedWorld());
}

TEST_F(DazirWorldCacheTest, AFailedReadCachesNothingAndSchedulesNothing)
{
    auto cache = loader();
    try {
        cache.loadWorld();
        FAIL() << "no file should be unavailable";
    } catch (const DazirAssetLoader::AssetError& error) {
        EXPECT_EQ(error.kind(), DazirAssetLoader::AssetError::Kind::unavailable);
    }
    WorldMeshFile broken = minimalFile();
    // With one vertex only index 0 is valid, so the file is found and read but refused, unlike the
    // missing file above.
    broken.indices[1] = 7;
    writeMesh(broken);
    EXPECT_THROW(cache.loadWorld(), DazirAssetLoader::AssetError);
    EXPECT_FALSE(cache.holdsCachedWorld());
    // The generation counts successful parses, so two failures leave it at 0.
    EXPECT_EQ(cache.worldCacheGeneration(), 0);
    EXPECT_TRUE(releaseSteps.empty());
}

TEST_F(DazirWorldCacheTest, AReleaseStepOutlivingItsLoaderDoesNothing)
{
    {
        auto cache = loader();
        writeMesh(minimalFile());
        // Leaving this block destroys the loader, while its step lives on in the fixture.
        cache.loadWorld();
    }
    ASSERT_EQ(releaseSteps.size(), 1u);
    // There is nothing left to compare: the step has to notice that its loader is gone and return
    // without touching it.
    releaseSteps[0]();
}

} // namespace

/*
 * Checks where the program looks for its resources and how one is then looked up by name. The
 * first two tests work out the ordered list of root folders from the environment and the
 * executable's folder. The last builds three roots in a temporary folder and asks for files
 * through them, where the order of the roots decides between files of the same name.
 */
#include "kit/foundation/Resources.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testing_support::TemporaryFolder;

TEST(Resources, RootsAreTheOverrideThenGeneratedThenShipped)
{
    EXPECT_EQ(kit::Resources::defaultRoots(
                  kit::Environment(kit::Environment::Variables{{"VELMORA_RESOURCE_PATH", "/override"}}),
                  "/opt/bin"),
              (std::vector<fs::path>{"/override", "/opt/bin/generated-resources", "/opt/bin/resources"}));
    // An empty override counts as none, so no empty path gets into the list.
    EXPECT_EQ(kit::Resources::defaultRoots(
                  kit::Environment(kit::Environment::Variables{{"VELMORA_RESOURCE_PATH", ""}}), "/opt/bin"),
              (std::vector<fs::path>{"/opt/bin/generated-resources", "/opt/bin/resources"}));
    EXPECT_FALSE(kit::Resources::executableFolder().empty());
}

// A build folder, an installed prefix and the XDG data folders, each found only when it holds the
// translation table, in that order.
TEST(Resources, TheProgramFindsItsResourcesBesideItThenInItsPrefixThenInTheDataFolders)
{
    TemporaryFolder top;
    const auto holding = [&top](const std::string& folder) {
        fs::create_directories(top / folder);
        TemporaryFolder::write(top / folder / "Localizable.json", "{}");
    };
    holding("build/bin/resources");
    holding("prefix/share/sorelle");
    fs::create_directories(top / "prefix/bin");
    fs::create_directories(top / "empty/share/sorelle"); // a folder without the table is no resource folder
    fs::create_directories(top / "empty/bin");
    holding("data/sorelle");
    // The search passes over the relative entry and the folder that does not exist, and ends at
    // data, where sorelle holds the table.
    const std::string dataDirs =
        "relative/ignored:" + (top / "nothing").string() + ":" + (top / "data").string();
    struct Case {
        const char* name;
        fs::path executableFolder;
        std::string dataDirs;
        std::optional<fs::path> folder;
        std::vector<fs::path> roots;
    };
    // The first two cases also get data folders that hold a table, so they show that the earlier
    // place wins. In the build folder generated-resources is listed as a root although it was
    // never created.
    const Case cases[] = {
        {"build folder",
         top / "build/bin",
         dataDirs,
         top / "build/bin/resources",
         {top / "build/bin/generated-resources", top / "build/bin/resources"}},
        {"installed",
         top / "prefix/bin",
         dataDirs,
         top / "prefix/share/sorelle",
         {top / "prefix/share/sorelle"}},
        {"data folders", top / "empty/bin", dataDirs, top / "data/sorelle", {top / "data/sorelle"}},
        {"nowhere", top / "empty/bin", (top / "nothing").string(), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kit::Environment environment(kit::Environment::Variables{{"XDG_DATA_DIRS", c.dataDirs}});
        const auto found = kit::Resources::locate(environment, c.executableFolder);
        // Stops the test on a mismatch, so that c.folder holds a value wherever found does below.
        ASSERT_EQ(found.has_value(), c.folder.has_value());
        if (found) {
            EXPECT_EQ(found->folder, *c.folder);
            EXPECT_EQ(found->roots, c.roots);
            // With no override set, both functions must give the same roots.
            EXPECT_EQ(kit::Resources::defaultRoots(environment, c.executableFolder), c.roots);
        }
    }
}

TEST(Resources, TheFirstRootHoldingARegularFileWins)
{
    TemporaryFolder folder;
    fs::create_directories(folder / "first/shaders");
    fs::create_directories(folder / "second/Localizable.json"); // a folder is no resource
    fs::create_directories(folder / "third");
    TemporaryFolder::write(folder / "third/Localizable.json", "{}");
    TemporaryFolder::write(folder / "second/mesh.bin", "second");
    TemporaryFolder::write(folder / "third/mesh.bin", "third");
    TemporaryFolder::write(folder / "first/shaders/world.glsl", "shader");
    fs::create_symlink(folder / "third/mesh.bin", folder / "first/linked.bin");
    kit::Resources resources({folder / "first", folder / "second", folder / "third"});

    // The first root has no such entry and the second has only a folder of that name, so the
    // search goes on to the third.
    EXPECT_EQ(resources.url("Localizable", "json"), folder / "third/Localizable.json");
    EXPECT_EQ(resources.url("mesh", "bin"), folder / "second/mesh.bin");
    EXPECT_EQ(resources.url("shaders/world", "glsl"), folder / "first/shaders/world.glsl");
    EXPECT_EQ(resources.url("linked", "bin"), folder / "first/linked.bin"); // links are followed
    EXPECT_EQ(resources.readText("mesh.bin"), "second");
    EXPECT_EQ(resources.readText("Localizable.json"), "{}");
    EXPECT_FALSE(resources.url("absent", "json"));
    EXPECT_FALSE(resources.readText("absent.json"));
    // Joined to the first root this would reach third/mesh.bin, which exists: the refusal is for
    // leaving the root, not for a missing file.
    EXPECT_FALSE(resources.url("../third/mesh", "bin"));
    // An absolute path also names an existing file, and joining it to a root with the path
    // operator would drop the root.
    EXPECT_FALSE(resources.url((folder / "third/mesh").string(), "bin"));
    EXPECT_FALSE(resources.url("", ""));
}

} // namespace

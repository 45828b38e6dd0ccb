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
    EXPECT_EQ(kit::Resources::defaultRoots(
                  kit::Environment(kit::Environment::Variables{{"VELMORA_RESOURCE_PATH", ""}}), "/opt/bin"),
              (std::vector<fs::path>{"/opt/bin/generated-resources", "/opt/bin/resources"}));
    EXPECT_FALSE(kit::Resources::executableFolder().empty());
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

    EXPECT_EQ(resources.url("Localizable", "json"), folder / "third/Localizable.json");
    EXPECT_EQ(resources.url("mesh", "bin"), folder / "second/mesh.bin");
    EXPECT_EQ(resources.url("shaders/world", "glsl"), folder / "first/shaders/world.glsl");
    EXPECT_EQ(resources.url("linked", "bin"), folder / "first/linked.bin"); // links are followed
    EXPECT_EQ(resources.readText("mesh.bin"), "second");
    EXPECT_EQ(resources.readText("Localizable.json"), "{}");
    EXPECT_FALSE(resources.url("absent", "json"));
    EXPECT_FALSE(resources.readText("absent.json"));
    EXPECT_FALSE(resources.url("../third/mesh", "bin"));
    EXPECT_FALSE(resources.url((folder / "third/mesh").string(), "bin"));
    EXPECT_FALSE(resources.url("", ""));
}

} // namespace

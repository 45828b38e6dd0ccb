// The README's run command starts the program a person builds to use: the released instance, with the
// released data folder and no development badge. Development runs are the presets' builds and the tests'.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include "TestPaths.hpp"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The configure preset `name` with the cache variables it inherits.
nlohmann::json configurePreset(const nlohmann::json& presets, const std::string& name)
{
    for (const auto& preset : presets["configurePresets"]) {
        if (preset["name"] == name) {
            nlohmann::json variables = nlohmann::json::object();
            for (const auto& parent : preset.value("inherits", nlohmann::json::array())) {
                variables.update(configurePreset(presets, parent.get<std::string>())["cacheVariables"]);
            }
            variables.update(preset.value("cacheVariables", nlohmann::json::object()));
            nlohmann::json made = preset;
            made["cacheVariables"] = variables;
            return made;
        }
    }
    return {};
}

TEST(RunCommand, TheReadmesRunCommandBuildsAndStartsTheReleasedProgram)
{
    const fs::path source = SORELLE_SOURCE_DIR;
    ASSERT_NE(readFile(source / "README.md").find("\n    scripts/run\n"), std::string::npos);
    const std::string run = readFile(source / "scripts/run");
    std::smatch built;
    ASSERT_TRUE(std::regex_search(run, built, std::regex(R"(scripts/build" (\w+))"))) << run;
    const std::string preset = built[1];
    const auto presets = nlohmann::json::parse(readFile(source / "CMakePresets.json"));
    const auto configure = configurePreset(presets, preset);
    ASSERT_FALSE(configure.is_null()) << preset;
    EXPECT_EQ(configure["cacheVariables"].value("SORELLE_RELEASED_BUILD", "OFF"), "ON")
        << "scripts/run builds the preset " << preset << ", a development instance";
    // It starts the program of that build.
    const std::string folder = configure["binaryDir"].get<std::string>();
    const std::string relative = folder.substr(folder.find("}/") + 2);
    EXPECT_NE(run.find("$top/" + relative + "/bin/sorelle"), std::string::npos) << run;
}

TEST(RunCommand, ThePresetsTheTestsUseAreDevelopmentInstances)
{
    const fs::path source = SORELLE_SOURCE_DIR;
    const auto presets = nlohmann::json::parse(readFile(source / "CMakePresets.json"));
    for (const auto& test : presets["testPresets"]) {
        const std::string name = test["configurePreset"];
        EXPECT_NE(configurePreset(presets, name)["cacheVariables"].value("SORELLE_RELEASED_BUILD", "OFF"),
                  "ON")
            << name;
    }
}

} // namespace

#include "kit/foundation/Defaults.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/world/VelmoraInstance.hpp"

#include <gtest/gtest.h>

namespace {

using tessavin::VelmoraInstance;
const std::string formal(VelmoraInstance::formalBundleIdentifier);
const std::filesystem::path dataHome = "/home/ana/.local/share";

VelmoraInstance resolve(std::optional<std::string> identifier, kit::Environment::Variables variables = {})
{
    return VelmoraInstance::resolve(identifier, kit::Environment(std::move(variables)), dataHome);
}

TEST(VelmoraInstance, DirectoryNamesFollowTheIdentifier)
{
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, "Velmora-unbundled"},
        {"", "Velmora-unbundled"},
        {formal, "Velmora"},
        {formal + ".dev", "Velmora-dev"},
        {formal + ".", "Velmora-"},
        {"com.example.other", "Velmora-com.example.other"},
        {formal + ".my build:2/x\\y", "Velmora-my-build-2-x-y"},
        {formal + ".tab\tline\nnbsp\u00a0ideo\u3000end", "Velmora-tab-line-nbsp-ideo-end"},
        {formal + ".中文", "Velmora-中文"},
        {formal + "./../..", "Velmora--..-.."},
    };
    for (const auto& [identifier, expected] : cases) {
        EXPECT_EQ(VelmoraInstance::directoryName(identifier), expected) << identifier.value_or("<none>");
    }
}

TEST(VelmoraInstance, TheReleasedAndTheUnbundledInstances)
{
    const VelmoraInstance released = resolve(formal);
    EXPECT_EQ(released.dataURL, dataHome / "Velmora/session.json");
    EXPECT_EQ(released.dataDirectory(), dataHome / "Velmora");
    EXPECT_EQ(released.defaultsSuiteName, formal);
    EXPECT_TRUE(released.isFormal());
    EXPECT_EQ(released.badge(), std::nullopt);
    EXPECT_FALSE(released.dataPathOverridden || released.defaultsOverridden);

    const VelmoraInstance unbundled = resolve(std::nullopt);
    EXPECT_EQ(unbundled.bundleIdentifier, std::nullopt);
    EXPECT_EQ(unbundled.dataURL, dataHome / "Velmora-unbundled/session.json");
    EXPECT_EQ(unbundled.defaultsSuiteName, formal + ".unbundled");
    EXPECT_FALSE(unbundled.isFormal());
    EXPECT_EQ(unbundled.badge(), "DEV");
    EXPECT_EQ(resolve(""), unbundled);

    const VelmoraInstance development = resolve(formal + ".dev");
    EXPECT_EQ(development.dataURL, dataHome / "Velmora-dev/session.json");
    EXPECT_EQ(development.defaultsSuiteName, formal + ".dev");
    EXPECT_EQ(development.badge(), "DEV");
}

// Every build used to run as the released instance, so a development build read and wrote the
// released data folder. Only a build made as the released one is released, and a marker can still
// make that one a development instance.
TEST(VelmoraInstance, OnlyAReleasedBuildWithoutTheMarkerUsesTheReleasedFolder)
{
    const struct {
        bool releasedBuild;
        kit::Environment::Variables variables;
        bool formal;
    } cases[] = {
        {true, {}, true},
        {true, {{"VELMORA_DEVELOPMENT", ""}}, true},
        {true, {{"VELMORA_DEVELOPMENT", "0"}}, true},
        {true, {{"VELMORA_DEVELOPMENT", "1"}}, false},
        {false, {}, false},
        {false, {{"VELMORA_DEVELOPMENT", "0"}}, false},
    };
    for (const auto& example : cases) {
        const kit::Environment environment(example.variables);
        const VelmoraInstance instance = VelmoraInstance::resolve(
            VelmoraInstance::runningIdentifier(example.releasedBuild, environment), environment, dataHome);
        SCOPED_TRACE(instance.dataURL.string());
        EXPECT_EQ(instance.isFormal(), example.formal);
        EXPECT_EQ(instance.dataDirectory(), dataHome / (example.formal ? "Velmora" : "Velmora-dev"));
        EXPECT_EQ(instance.badge(), example.formal ? std::nullopt : std::optional<std::string>("DEV"));
    }
    // The build the tests run from is a development one and never touches the released folder.
    EXPECT_FALSE(VelmoraInstance::builtAsReleased());
    const VelmoraInstance running = VelmoraInstance::running(kit::Environment({{"HOME", "/home/ana"}}));
    EXPECT_FALSE(running.isFormal());
    EXPECT_EQ(running.dataDirectory(), dataHome / "Velmora-dev");
}

TEST(VelmoraInstance, TheStoresDefaultRecordIsTheRunningInstancesRecordFile)
{
    const VelmoraInstance running = VelmoraInstance::running(kit::Environment({{"HOME", "/home/ana"}}));
    EXPECT_EQ(tessavin::SessionStore::defaultURL(running), running.dataURL);
    EXPECT_EQ(tessavin::SessionStore::defaultURL(running).parent_path(), running.dataDirectory());
}

// Two parts of one process handed different environments (two programs under test, a tool beside the
// program) each run as the instance their own environment names, never as the one decided first.
TEST(VelmoraInstance, EachEnvironmentDecidesItsOwnInstance)
{
    const kit::Environment first(
        {{"VELMORA_DATA_PATH", "/tmp/first/session.json"}, {"VELMORA_DEFAULTS_SUITE", "first.suite"}});
    const kit::Environment second(
        {{"VELMORA_DATA_PATH", "/tmp/second/session.json"}, {"VELMORA_DEFAULTS_SUITE", "second.suite"}});
    const VelmoraInstance& a = VelmoraInstance::running(first);
    const VelmoraInstance& b = VelmoraInstance::running(second);
    EXPECT_EQ(a.dataURL, "/tmp/first/session.json");
    EXPECT_EQ(a.defaultsSuiteName, "first.suite");
    EXPECT_EQ(b.dataURL, "/tmp/second/session.json");
    EXPECT_EQ(b.defaultsSuiteName, "second.suite");
}

TEST(VelmoraInstance, TheTwoVariablesActAloneAndAnEmptyValueIsAbsent)
{
    const VelmoraInstance empty =
        resolve(formal, {{"VELMORA_DATA_PATH", ""}, {"VELMORA_DEFAULTS_SUITE", ""}});
    EXPECT_EQ(empty, resolve(formal));

    const VelmoraInstance path = resolve(formal, {{"VELMORA_DATA_PATH", "/tmp/run/record.data"}});
    EXPECT_EQ(path.dataURL, "/tmp/run/record.data");
    EXPECT_EQ(path.dataDirectory(), "/tmp/run");
    EXPECT_TRUE(path.dataPathOverridden);
    EXPECT_EQ(path.defaultsSuiteName, formal);
    EXPECT_FALSE(path.defaultsOverridden);

    const VelmoraInstance suite = resolve(formal, {{"VELMORA_DEFAULTS_SUITE", "acceptance"}});
    EXPECT_EQ(suite.dataURL, dataHome / "Velmora/session.json");
    EXPECT_EQ(suite.defaultsSuiteName, "acceptance");
    EXPECT_TRUE(suite.defaultsOverridden);
    EXPECT_FALSE(suite.dataPathOverridden);
}

TEST(VelmoraInstance, OverridesAreMadeSafeBeforeTheyBecomeFileNames)
{
    // The record path is absolute and normal; a value that names a folder gets the usual file name in it,
    // so an override never falls back to the released record.
    const std::vector<std::pair<std::string, std::filesystem::path>> paths = {
        {"/tmp/a/../b/./x.json", "/tmp/b/x.json"},
        {"/tmp/run/", "/tmp/run/session.json"},
        {"/tmp/run/..", "/tmp/session.json"},
        {"/tmp/run/.", "/tmp/run/session.json"},
        {"relative/x.json", std::filesystem::current_path() / "relative/x.json"},
    };
    for (const auto& [value, expected] : paths) {
        EXPECT_EQ(resolve(formal, {{"VELMORA_DATA_PATH", value}}).dataURL, expected) << value;
    }

    // A suite name with slashes stays a name; its file cannot leave the preferences folder.
    const VelmoraInstance escaping = resolve(formal, {{"VELMORA_DEFAULTS_SUITE", "../../etc/passwd"}});
    EXPECT_EQ(escaping.defaultsSuiteName, "../../etc/passwd");
    const auto file = kit::Defaults::fileNameForSuite(escaping.defaultsSuiteName);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->find('/'), std::string::npos);
    EXPECT_NE(file->front(), '.');

    // A name no file can carry is ignored rather than failing later.
    const VelmoraInstance tooLong = resolve(formal, {{"VELMORA_DEFAULTS_SUITE", std::string(400, 'x')}});
    EXPECT_EQ(tooLong.defaultsSuiteName, formal);
    EXPECT_FALSE(tooLong.defaultsOverridden);
}

} // namespace

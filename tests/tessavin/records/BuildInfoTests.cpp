/*
 * Runs the CMake script that records version, build number, revision and an input hash, and reads
 * the result back through WrittenBy. The fixture creates a throwaway source tree; generate
 * launches cmake on it as a child process and hands back the output bytes, and tests change the
 * tree between runs and compare the parsed values. Where cmake, git or the generated resource is
 * not available, the tests that need it skip themselves.
 */
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Resources.hpp"
#include "tessavin/records/WrittenBy.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include "TestPaths.hpp"

// The build writes build-info.json with cmake/BuildInfo.cmake; these tests run that script on small
// source trees and read its output the way the application reads the resource.

namespace {

namespace fs = std::filesystem;
using tessavin::WrittenBy;

// A file that cannot be opened yields an empty string, the same as an empty file.
std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Makes one POSIX shell argument. Inside single quotes nothing is special except the quote itself,
// so the text is closed, the quote escaped and the text reopened: a'b becomes 'a'\''b'.
std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text) {
        if (c == '\'')
            result += "'\\''";
        else
            result += c;
    }
    return result + "'";
}

// Just the exit status matters; output is discarded so that expected failures do not clutter the
// test log.
bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class BuildInfoScript : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!run("cmake --version"))
            GTEST_SKIP() << "cmake is not on the PATH";
        // The clock count gives each test its own folder, so no tree or output from an earlier
        // test leaks in.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        root_ = fs::temp_directory_path() / ("sorelle-build-info-" + std::to_string(stamp));
        fs::create_directories(root_);
        tree_ = root_ / "tree";
        writeFile(tree_ / "CMakeLists.txt", "project(x)\n");
        writeFile(tree_ / "src" / "a.cpp", "int a;\n");
        writeFile(tree_ / "resources" / "Localizable.json", "{}\n");
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed clean-up from throwing. TearDown also runs after
        // a skipped SetUp, when root_ is still empty.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    /// Runs the script on the tree; the output file's bytes.
    std::optional<std::string> generate(const std::string& version = "1.0.0", const std::string& build = "17")
    {
        const std::string command =
            "cmake -DSOURCE_DIR=" + quoted(tree_.string()) + " -DOUTPUT=" + quoted(output().string()) +
            " -DVERSION=" + quoted(version) + " -DBUILD_NUMBER=" + quoted(build) + " -P " +
            quoted(std::string(SORELLE_SOURCE_DIR) + "/cmake/BuildInfo.cmake");
        if (!run(command))
            return std::nullopt;
        return readFile(output());
    }
    // Lies beside the tree and not inside it; otherwise the generated file could show up as a
    // change in the checkout or alter the input hash.
    fs::path output() const { return root_ / "out" / "build-info.json"; }

    fs::path root_;
    fs::path tree_;
};

TEST_F(BuildInfoScript, WritesVersionBuildAndInputHashOutsideARepository)
{
    // The space and the quotation marks have to survive both the shell command and the JSON text.
    const std::optional<std::string> bytes = generate("1.2 \"beta\"", "17");
    ASSERT_TRUE(bytes);
    const kit::Json json = kit::parseJson(*bytes);
    ASSERT_TRUE(json.is_object());
    // Keys sorted, like every document the application writes.
    std::string previous;
    for (const auto& [key, value] : json.items()) {
        EXPECT_LT(previous, key);
        previous = key;
    }
    const WrittenBy provenance = WrittenBy::from(json, *bytes);
    EXPECT_EQ(provenance.appVersion, "1.2 \"beta\"");
    EXPECT_EQ(provenance.build, "17");
    EXPECT_TRUE(std::regex_match(provenance.buildInputsSHA256, std::regex("[0-9a-f]{64}")))
        << provenance.buildInputsSHA256;
    // No repository (the temporary folder is not one): the reader's fallbacks apply.
    if (!run("git -C " + quoted(tree_.string()) + " rev-parse --show-toplevel")) {
        EXPECT_EQ(provenance.gitHead, "dev");
        EXPECT_FALSE(provenance.dirty.has_value());
    }
}

TEST_F(BuildInfoScript, InputHashFollowsContentNamesAndPresence)
{
    // Two runs on an untouched tree have to agree, or the later inequalities would prove nothing.
    const std::string first = WrittenBy::from(std::nullopt, generate()).buildInputsSHA256;
    EXPECT_EQ(WrittenBy::from(std::nullopt, generate()).buildInputsSHA256, first);

    writeFile(tree_ / "src" / "a.cpp", "int a = 1;\n");
    const std::string edited = WrittenBy::from(std::nullopt, generate()).buildInputsSHA256;
    EXPECT_NE(edited, first);

    // The content stays the same and just the name changes.
    fs::rename(tree_ / "src" / "a.cpp", tree_ / "src" / "b.cpp");
    const std::string renamed = WrittenBy::from(std::nullopt, generate()).buildInputsSHA256;
    EXPECT_NE(renamed, edited);
}

TEST_F(BuildInfoScript, UnchangedInformationLeavesTheFileAlone)
{
    ASSERT_TRUE(generate());
    // Moved back an hour so that a rewrite shows even where file times are coarse.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(output(), old);
    ASSERT_TRUE(generate());
    EXPECT_EQ(fs::last_write_time(output()), old);
    ASSERT_TRUE(generate("1.0.1"));
    EXPECT_NE(fs::last_write_time(output()), old);
}

TEST_F(BuildInfoScript, RevisionAndModifiedFlagComeFromTheTreesOwnCheckout)
{
    const std::string git = "git -C " + quoted(tree_.string()) + " ";
    // The identity is passed on the command line, so the commit does not depend on the user's git
    // configuration.
    if (!run("git --version") || !run(git + "init -q") ||
        !run(git + "-c user.name=t -c user.email=t@example.invalid add -A") ||
        !run(git + "-c user.name=t -c user.email=t@example.invalid commit -q -m first"))
        GTEST_SKIP() << "git cannot make a repository here";

    WrittenBy clean = WrittenBy::from(std::nullopt, generate());
    EXPECT_TRUE(std::regex_match(clean.gitHead, std::regex("[0-9a-f]{40}"))) << clean.gitHead;
    // dirty is optional, and an empty optional is not equal to false, so this demands a definite
    // answer.
    EXPECT_EQ(clean.dirty, false);

    writeFile(tree_ / "src" / "a.cpp", "int a = 2;\n");
    const WrittenBy modified = WrittenBy::from(std::nullopt, generate());
    EXPECT_EQ(modified.gitHead, clean.gitHead);
    EXPECT_EQ(modified.dirty, true);

    // A folder inside the checkout is not a checkout of its own.
    tree_ = tree_ / "src";
    const WrittenBy nested = WrittenBy::from(std::nullopt, generate());
    EXPECT_EQ(nested.gitHead, "dev");
    EXPECT_FALSE(nested.dirty.has_value());
}

// The running program reads what the build put beside it.
TEST(BuildInfoResource, CurrentProvenanceIsTheGeneratedFile)
{
    const std::optional<std::string> bytes = kit::Resources::main().readText("build-info.json");
    if (!bytes)
        GTEST_SKIP() << "no build-info.json beside the test program";
    const kit::Json json = kit::parseJson(*bytes);
    EXPECT_EQ(WrittenBy::current(), WrittenBy::from(json, bytes));
    // "dev" is the reader's fallback, so these checks show that real values were found.
    EXPECT_NE(WrittenBy::current().appVersion, "dev");
    EXPECT_NE(WrittenBy::current().build, "dev");
    EXPECT_TRUE(std::regex_match(WrittenBy::current().buildInputsSHA256, std::regex("[0-9a-f]{64}")));
}

} // namespace

/*
 * Checks the optional log of the model's announcements, which is on only when an environment
 * variable gives a usable path. Each announcement appends the clock's uptime as one line of text.
 * The tests cover when no log is made, what a running model writes, and how a file or symbolic
 * link already at the path is treated.
 */
#include "velmora/app/AppModelFixture.hpp"

#include "kit/foundation/LocalFileSystem.hpp"

#include <sstream>
#include <sys/stat.h>

namespace {

using app_test::ModelFixture;
using velmora::ModelPublishTelemetry;

kit::Environment withLog(const std::string& value)
{
    return kit::Environment(kit::Environment::Variables{{ModelPublishTelemetry::variable, value}});
}

// Reads the log back as numbers; a line that is not a number makes std::stod throw and fails the
// test.
std::vector<double> loggedValues(const std::filesystem::path& path)
{
    const auto bytes = kit::LocalFileSystem::shared()->read(path);
    std::vector<double> values;
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
        values.push_back(std::stod(line));
    }
    // std::getline also accepts a last line without its newline, so a line cut short is caught
    // here.
    EXPECT_TRUE(bytes.empty() || bytes.back() == '\n');
    return values;
}

TEST(ModelPublishTelemetry, NoVariableOrAnUnusablePathGivesNoTelemetry)
{
    ModelFixture fixture;
    EXPECT_EQ(ModelPublishTelemetry::make(kit::Environment(kit::Environment::Variables{}), fixture.clock),
              nullptr);
    EXPECT_EQ(ModelPublishTelemetry::make(withLog(""), fixture.clock), nullptr);
    // Two folder levels are absent, and the check below shows that none is created for the log.
    const auto missing = fixture.folder / "absent/folder/publish.log";
    EXPECT_EQ(ModelPublishTelemetry::make(withLog(missing), fixture.clock), nullptr);
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
    auto model = fixture.launch(); // and the model runs without it
    model->showLab = true;
    EXPECT_TRUE(model->showLab.get());
}

TEST(ModelPublishTelemetry, EachAnnouncementWritesOneNonDecreasingLineAndASecondStartEmptiesTheFile)
{
    ModelFixture fixture;
    const auto path = fixture.folder / "publish.log";
    std::shared_ptr<ModelPublishTelemetry> telemetry =
        ModelPublishTelemetry::make(withLog(path), fixture.clock);
    ASSERT_NE(telemetry, nullptr);
    auto environment = fixture.environment();
    environment.publishTelemetry = telemetry;
    auto model = velmora::AppModel::make(environment);
    // Launching may announce changes too, so the ten lines are counted from here.
    const auto atLaunch = loggedValues(path).size();
    for (int i = 0; i < 10; ++i) {
        // The clock moves before each change, so the last line must equal the uptime at the end,
        // 2.5 seconds after launch.
        fixture.clock->advance(0.25);
        model->zoom = i;
    }
    const auto values = loggedValues(path);
    ASSERT_EQ(values.size(), atLaunch + 10);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_DOUBLE_EQ(values.back(), fixture.clock->uptime());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits, leaving read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto second = ModelPublishTelemetry::make(withLog(path), fixture.clock);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(loggedValues(path).empty());
}

TEST(ModelPublishTelemetry, ASymbolicLinkAtThePathIsReplacedAndItsTargetLeftAlone)
{
    ModelFixture fixture;
    const auto target = fixture.folder / "precious.txt";
    kit::LocalFileSystem::shared()->writeAtomically(target, "keep me\n");
    const auto path = fixture.folder / "publish.log";
    std::filesystem::create_symlink(target, path);
    auto telemetry = ModelPublishTelemetry::make(withLog(path), fixture.clock);
    ASSERT_NE(telemetry, nullptr);
    kit::Signal<> announcements;
    telemetry->observe(announcements);
    announcements.emit();
    // is_symlink looks at the path itself without following it, so this proves that the link is
    // gone.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(loggedValues(path).size(), 1u);
    EXPECT_EQ(kit::LocalFileSystem::shared()->read(target), "keep me\n");
}

} // namespace

// The program as the user runs it: a termination signal saves before the process ends (and ends it even
// when the record cannot be saved), and a second copy on the same record runs read-only beside the first.
#include "helpers/FileContents.hpp"
#include "helpers/SorelleChild.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/world/VelmoraInstance.hpp"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include "TestPaths.hpp"

namespace {

namespace fs = std::filesystem;

// The program with a home of its own and no buses: it must run without them.
class Child : public sorelle_test::SorelleChild {
  public:
    Child(const fs::path& home, const fs::path& log) : SorelleChild(SORELLE_PROGRAM, home, log) {}
};

bool waitForFile(const fs::path& path)
{
    for (int i = 0; i < 1000 && !fs::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(path);
}

using sorelle_test::contents;

// Waits until the file holds `text` (a line the program logs); false if it never comes.
bool waitForText(const fs::path& path, const std::string& text)
{
    for (int i = 0; i < 12000; ++i) {
        if (contents(path).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The record the program under test writes: the data folder of this build's instance (a development
// build never writes into the released program's folder).
static fs::path recordIn(const testing_support::TemporaryFolder& home)
{
    const auto identifier = tessavin::VelmoraInstance::runningIdentifier(
        tessavin::VelmoraInstance::builtAsReleased(), kit::Environment::process());
    return home / "data" / tessavin::VelmoraInstance::directoryName(identifier) / "session.json";
}

TEST(SorelleProcess, EachTerminationSignalSavesAndEndsNormally)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        testing_support::TemporaryFolder home;
        const fs::path record = recordIn(home);
        Child child(home.path(), home / "log.txt");
        ASSERT_TRUE(waitForFile(record)) << contents(home / "log.txt");
        const int status = child.terminate(signal);
        ASSERT_NE(status, -1);
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal << ": " << contents(home / "log.txt");
        EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << signal << ": " << contents(home / "log.txt");
        EXPECT_NE(contents(record).find("\"phase\""), std::string::npos);
    }
}

// A record the program cannot read blocks every write, so the final save fails. A quit the system asks for
// has nobody to answer "仍然退出": it ends at once, says in the log why nothing was saved, and leaves the
// record's bytes as they were. (It used to wait on that question for ever, and a logout hung.)
TEST(SorelleProcess, ATerminationSignalEndsTheProgramWhenTheRecordCannotBeSaved)
{
    std::mt19937 random(95);
    std::string garbage(8192, '\0');
    for (char& byte : garbage) {
        byte = static_cast<char>(random() & 0xff);
    }
    const struct {
        const char* name;
        std::string bytes;
    } records[] = {
        {"random bytes", garbage},
        {"JSON of another shape", R"(["a", "list", "is", "not", "a", "record"])"},
        {"a future format", R"({"schemaVersion": 99, "writtenBy": {"appVersion": "9.0", "build": "900"}})"},
    };
    for (const auto& unreadable : records) {
        SCOPED_TRACE(unreadable.name);
        testing_support::TemporaryFolder home;
        const fs::path record = recordIn(home);
        fs::create_directories(record.parent_path());
        std::ofstream(record, std::ios::binary) << unreadable.bytes;
        const fs::path log = home / "log.txt";
        Child child(home.path(), log);
        ASSERT_TRUE(waitForText(log, "writes blocked")) << contents(log);

        // Bounded only so that a program that never ends fails the test instead of holding it.
        const int status = child.terminate(SIGTERM);
        ASSERT_NE(status, -1) << "still running after SIGTERM:\n" << contents(log);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << contents(log);
        // One line that says why: the record could not be read, and its file was kept.
        const std::string said = contents(log);
        const auto why = said.find("quit asked by the system goes on without the final save");
        ASSERT_NE(why, std::string::npos) << said;
        const std::string line = said.substr(why, said.find('\n', why) - why);
        EXPECT_NE(line.find("原文件已保留"), std::string::npos) << line;
        std::ifstream kept(record, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), unreadable.bytes);
    }
}

// A preferences file another program made hostile: 100,000 nested objects in 200 KB. The first preference
// write used to indent it into gigabytes, and the program never opened its record nor answered SIGTERM.
// It is kept aside as it was, the record opens, and the clean end empties the writer lock's file.
TEST(SorelleProcess, AHostilePreferencesFileIsKeptAsideAndTheRecordOpens)
{
    testing_support::TemporaryFolder home;
    const std::string suite = "org.sorelle.velmora.check.hostile";
    const fs::path preferences = home / "config" / "Velmora" / (suite + ".json");
    fs::create_directories(preferences.parent_path());
    std::string hostile;
    for (int i = 0; i < 100000; ++i) {
        hostile += "{\"a\":";
    }
    hostile += "1" + std::string(100000, '}');
    std::ofstream(preferences, std::ios::binary) << hostile;
    const fs::path record = recordIn(home);
    const fs::path log = home / "log.txt";

    sorelle_test::SorelleChild child(SORELLE_PROGRAM, home.path(), log, {"VELMORA_DEFAULTS_SUITE=" + suite});
    ASSERT_TRUE(waitForText(log, "kept it as")) << contents(log);
    while (!fs::exists(record) && child.waitForEnd(std::chrono::milliseconds(10)) == -1) {
    }
    ASSERT_TRUE(fs::exists(record)) << contents(log);
    fs::path aside = preferences;
    aside += ".corrupt-1";
    EXPECT_EQ(contents(aside), hostile);
    EXPECT_LT(fs::file_size(preferences), 4096u);

    const int status = child.terminate(SIGTERM);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << contents(log);
    EXPECT_EQ(contents(record.parent_path() / ".velmora.lock"), "");
}

TEST(SorelleProcess, ASecondCopyRunsReadOnlyBesideTheFirst)
{
    testing_support::TemporaryFolder home;
    const fs::path record = recordIn(home);
    Child first(home.path(), home / "first.txt");
    ASSERT_TRUE(waitForFile(record));
    // The first copy saves on its own schedule; held still, it writes nothing while the second runs, so
    // whatever changes the record now is the second copy's doing.
    ASSERT_EQ(::kill(first.pid(), SIGSTOP), 0);
    const std::string before = contents(record);
    {
        Child second(home.path(), home / "second.txt");
        EXPECT_TRUE(waitForText(home / "second.txt", "read-only")) << contents(home / "second.txt");
        const int status = second.terminate(SIGTERM); // its quit path runs: a writer would save here
        EXPECT_TRUE(WIFEXITED(status)) << contents(home / "second.txt");
    }
    EXPECT_EQ(contents(home / "second.txt").find("writer lock acquired"), std::string::npos);
    EXPECT_EQ(contents(record), before); // the read-only copy wrote nothing
    ASSERT_EQ(::kill(first.pid(), SIGCONT), 0);
    const int status = first.terminate(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status));
}

} // namespace

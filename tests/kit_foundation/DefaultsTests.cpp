/*
 * Exercises a key-value store that keeps each suite in one JSON file, mostly inside a fresh
 * temporary folder. Tests write through one instance and read through another on the same folder,
 * so the answer has to come from the file and not from memory. Others plant a file before the
 * store is built, or hand the store a file system that fails or crashes on request, and then
 * compare the bytes on disk with what the getters say. Where messages matter, the log capture is
 * created before the step that should log.
 */
#include "kit/foundation/Defaults.hpp"
#include "support/doubles/LogCapture.hpp"
#include "support/doubles/FaultyFileSystem.hpp"
#include "kit/foundation/Log.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <cerrno>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include "TestPaths.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TemporaryFolder;

constexpr const char* suite = "org.sorelle.Velmora.tests";

TEST(Defaults, SuiteFileNamesAreSafeAndDistinct)
{
    struct Case {
        std::string suite;
        std::optional<std::string> file;
    };
    // Bytes outside the plain set are percent-encoded one at a time, so 中 becomes its three UTF-8
    // bytes. A dot is encoded only at the front, which keeps a name from being hidden or from
    // climbing out of the folder. The percent sign is encoded too, or "a%2Fb" and "a/b" would
    // share a file. A 300-byte name gets no file, being longer than common file systems accept.
    const Case cases[] = {
        {"org.sorelle.Velmora", "org.sorelle.Velmora.json"},
        {"a/b", "a%2Fb.json"},
        {"..", "%2E..json"},
        {"../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd.json"},
        {".hidden", "%2Ehidden.json"},
        {"100%", "100%25.json"},
        {"a%2Fb", "a%252Fb.json"}, // differs from "a/b"
        {"with space", "with%20space.json"},
        {"中", "%E4%B8%AD.json"},
        {"", std::nullopt},
        {std::string(300, 'x'), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kit::Defaults::fileNameForSuite(c.suite), c.file) << c.suite;
    }
    // An empty suite has no file name, so construction throws instead of falling back to some
    // shared file.
    EXPECT_THROW(kit::Defaults("", "/tmp"), std::invalid_argument);
}

TEST(Defaults, TheFolderFollowsXdgConfigHome)
{
    EXPECT_EQ(kit::Defaults::folderFor(kit::Environment({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}})),
              fs::path("/cfg/Velmora"));
    EXPECT_EQ(kit::Defaults::folderFor(kit::Environment(kit::Environment::Variables{{"HOME", "/home/u"}})),
              fs::path("/home/u/.config/Velmora"));
}

TEST(Defaults, ValuesOfEveryTypeSurviveAReopenAndTheFileIsPrivateAndSorted)
{
    TemporaryFolder folder;
    fs::path config = folder / "config/Velmora";
    {
        kit::Defaults defaults(suite, config);
        EXPECT_FALSE(defaults.contains("zeta"));
        defaults.setString("zeta", "文字");
        defaults.setBool("alpha", true);
        defaults.setDouble("mid", 0.25);
        // A whole number may be written to JSON without a fraction, yet it has to read back as a
        // double.
        defaults.setDouble("whole", 5);
        // JSON has no number for NaN or infinity, so these two need a stored form that the double
        // getter still recognises.
        defaults.setDouble("nan", std::nan(""));
        defaults.setDouble("negInf", -INFINITY);
        // The explicit length of 10 is needed because the bytes start with a NUL, where a plain
        // literal would end.
        defaults.setData("bytes", std::string("\0\xff\x01 binary", 10));
        defaults.setData("empty", "");
    }
    kit::Defaults reopened(suite, config);
    EXPECT_EQ(reopened.stringValue("zeta"), "文字");
    EXPECT_EQ(reopened.boolValue("alpha"), true);
    EXPECT_EQ(reopened.doubleValue("mid"), 0.25);
    EXPECT_EQ(reopened.doubleValue("whole"), 5.0);
    ASSERT_TRUE(reopened.doubleValue("nan"));
    EXPECT_TRUE(std::isnan(*reopened.doubleValue("nan")));
    EXPECT_EQ(reopened.doubleValue("negInf"), -INFINITY);
    EXPECT_EQ(reopened.dataValue("bytes"), std::string("\0\xff\x01 binary", 10));
    EXPECT_EQ(reopened.dataValue("empty"), "");

    struct stat info {};
    ASSERT_EQ(::stat(reopened.filePath().c_str(), &info), 0);
    // The mask keeps only the permission bits. Both the file and the folder the store created must
    // be closed to group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(config.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    auto text = TemporaryFolder::read(reopened.filePath());
    // Growing offsets in the raw text show that keys are stored in sorted order, although "zeta"
    // was set first.
    EXPECT_LT(text.find("\"alpha\""), text.find("\"bytes\""));
    EXPECT_LT(text.find("\"whole\""), text.find("\"zeta\""));

    reopened.remove("alpha");
    EXPECT_FALSE(kit::Defaults(suite, config).contains("alpha"));
}

TEST(Defaults, AWrongTypedValueReadsAsAbsentForThatType)
{
    TemporaryFolder folder;
    // The fixture has to lie under the suite's own file name before the store is built, or the
    // store would find no file there.
    fs::copy_file(fs::path(SORELLE_TEST_FIXTURES) / "defaults-mixed-types.json",
                  folder / *kit::Defaults::fileNameForSuite(suite));
    kit::Defaults defaults(suite, folder.path());

    struct Case {
        const char* key;
        bool isBool, isNumber, isText, isData;
    };
    // Getters do not convert: a number under "flagAsNumber" answers only as a number, and text
    // under "numberAsText" only as text. A row with four false columns is still contained, so
    // contains() returning true does not promise that some getter has a value.
    const Case cases[] = {
        {"appLanguage", false, true, false, false},    {"blobAsText", false, false, true, false},
        {"blobBadBase64", false, false, false, false}, {"flagAsText", false, false, true, false},
        {"flagAsNumber", false, true, false, false},   {"goodBlob", false, false, false, true},
        {"goodFlag", true, false, false, false},       {"goodNumber", false, true, false, false},
        {"goodText", false, false, true, false},       {"list", false, false, false, false},
        {"nothing", false, false, false, false},       {"numberAsText", false, false, true, false},
        {"numberAsFlag", true, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(defaults.contains(c.key)) << c.key;
        EXPECT_EQ(defaults.boolValue(c.key).has_value(), c.isBool) << c.key;
        EXPECT_EQ(defaults.doubleValue(c.key).has_value(), c.isNumber) << c.key;
        EXPECT_EQ(defaults.stringValue(c.key).has_value(), c.isText) << c.key;
        EXPECT_EQ(defaults.dataValue(c.key).has_value(), c.isData) << c.key;
    }
    EXPECT_EQ(defaults.dataValue("goodBlob"), "hello");

    // A rewrite keeps the values no getter understands.
    defaults.setBool("goodFlag", false);
    // Parsed straight from the file, because no getter can return a list or a null.
    auto stored = nlohmann::json::parse(TemporaryFolder::read(defaults.filePath()));
    EXPECT_EQ(stored["list"], nlohmann::json({1, 2, 3}));
    EXPECT_TRUE(stored["nothing"].is_null());
}

TEST(Defaults, ACorruptFileIsKeptAsideAndTheSuiteStartsEmpty)
{
    TemporaryFolder folder;
    fs::path file = folder / *kit::Defaults::fileNameForSuite(suite);
    // The text breaks off after a complete pair, so a lenient reader could still pick out
    // appLanguage. The store must take nothing from such a file.
    const std::string broken = "{\"appLanguage\": \"en\", oops";
    TemporaryFolder::write(file, broken);
    kit::LogCapture log;
    {
        kit::Defaults defaults(suite, folder.path());
        EXPECT_FALSE(defaults.contains("appLanguage"));
        // With the bad bytes kept under another name, the suite is free to save to its usual path
        // again.
        EXPECT_TRUE(defaults.isPersistent());
        defaults.setString("appLanguage", "zh-Hans");
    }
    fs::path aside = file;
    aside += ".corrupt-1";
    EXPECT_EQ(TemporaryFolder::read(aside), broken);
    // The lookup and the write both came after the bad file was met, yet it is reported once.
    EXPECT_EQ(log.matching("kept it as").size(), 1u);
    EXPECT_EQ(kit::Defaults(suite, folder.path()).stringValue("appLanguage"), "zh-Hans");

    // A second bad file does not replace the first kept copy; a JSON array is no suite either.
    TemporaryFolder::write(file, "[1, 2]");
    EXPECT_FALSE(kit::Defaults(suite, folder.path()).contains("appLanguage"));
    fs::path second = file;
    second += ".corrupt-2";
    EXPECT_EQ(TemporaryFolder::read(aside), broken);
    EXPECT_EQ(TemporaryFolder::read(second), "[1, 2]");
}

TEST(Defaults, AFileThatCannotBeReadIsNeverOverwritten)
{
    TemporaryFolder folder;
    auto files = std::make_shared<kit::FaultyFileSystem>();
    fs::path file = folder / *kit::Defaults::fileNameForSuite(suite);
    TemporaryFolder::write(file, "{\"kept\": true}");
    // The file is valid JSON, but a failed read leaves its content unknown. Unlike a corrupt file
    // it may be fine next time, so the store gives up saving instead of replacing it.
    files->fail(kit::FaultyFileSystem::Operation::read, EIO);
    kit::LogCapture log;
    kit::Defaults defaults(suite, folder.path(), files);
    EXPECT_FALSE(defaults.contains("kept"));
    EXPECT_FALSE(defaults.isPersistent());
    defaults.setBool("other", true);
    EXPECT_EQ(defaults.boolValue("other"), true); // this process still sees its change
    EXPECT_EQ(TemporaryFolder::read(file), "{\"kept\": true}");
    EXPECT_FALSE(log.matching("cannot be read").empty());
}

TEST(Defaults, ACrashWhileSavingLeavesTheLastWholeFile)
{
    TemporaryFolder folder;
    // The test keeps its own pointer to the file system, so it can arm a fault after the store has
    // already saved a good file.
    auto files = std::make_shared<kit::FaultyFileSystem>();
    kit::Defaults defaults(suite, folder.path(), files);
    defaults.setString("appLanguage", "en");
    const std::string before = TemporaryFolder::read(defaults.filePath());

    kit::LogCapture log;
    files->crashBeforeRename();
    // The simulated crash passes through the setter, unlike an ordinary save error. The store
    // opened below, on the real file system, plays the next launch and finds the last complete
    // save.
    EXPECT_THROW(defaults.setString("appLanguage", "zh-Hans"), kit::FaultyFileSystem::SimulatedCrash);
    EXPECT_EQ(TemporaryFolder::read(defaults.filePath()), before);
    EXPECT_EQ(kit::Defaults(suite, folder.path()).stringValue("appLanguage"), "en");

    files->fail(kit::FaultyFileSystem::Operation::publish, ENOSPC);
    defaults.setString("appLanguage", "system"); // a failed save is logged, not thrown
    // Memory now holds "system" while the file still holds "en".
    EXPECT_EQ(defaults.stringValue("appLanguage"), "system");
    EXPECT_EQ(TemporaryFolder::read(defaults.filePath()), before);
    EXPECT_FALSE(log.matching("not saved").empty());
}

// A value the file did not take is not lost at the next launch once any later change of the suite is
// saved, even one that sets the same value again (a user repeating a choice that did not stick).
TEST(Defaults, AChangeTheFileMissedIsWrittenByTheNextChangeEvenToTheSameValue)
{
    TemporaryFolder folder;
    auto files = std::make_shared<kit::FaultyFileSystem>();
    kit::Defaults defaults(suite, folder.path(), files);
    defaults.setBool("keepsakesEnabled", true);
    files->fail(kit::FaultyFileSystem::Operation::publish, EIO);
    int signalled = 0;
    auto subscription = defaults.changed.subscribe([&signalled](const std::string&) { ++signalled; });
    defaults.setBool("keepsakesEnabled", false);
    EXPECT_EQ(kit::Defaults(suite, folder.path()).boolValue("keepsakesEnabled"), std::optional<bool>(true));
    // Memory has been false since the failed save, while the file still says true. A store that
    // compared only with memory would skip this call and leave the old value on disk, so an owed
    // save has to be remembered.
    defaults.setBool("keepsakesEnabled", false);
    EXPECT_EQ(kit::Defaults(suite, folder.path()).boolValue("keepsakesEnabled"), std::optional<bool>(false));
    EXPECT_EQ(signalled, 1) << "the repeat changes nothing in memory, so nobody is told again";
    const std::string saved = TemporaryFolder::read(defaults.filePath());
    files->fail(kit::FaultyFileSystem::Operation::publish, EIO);
    defaults.setBool("keepsakesEnabled", false);
    EXPECT_EQ(TemporaryFolder::read(defaults.filePath()), saved) << "once saved, a repeat writes nothing";
}

TEST(Defaults, ChangesSignalTheKeyAndAnotherWritersChangesAreSeen)
{
    TemporaryFolder folder;
    kit::Defaults first(suite, folder.path());
    kit::Defaults second(suite, folder.path());
    std::vector<std::string> keys;
    auto token = first.changed.subscribe([&](const std::string& key) {
        keys.push_back(key);
        // The handler runs after the store has changed. For "gone" the second signal comes from
        // the removal, when the key is rightly absent, so that key is let through.
        EXPECT_TRUE(first.contains(key) || key == "gone"); // stored before the signal
    });
    first.setDouble("volume", 0.25);
    first.setDouble("volume", 0.25); // same value: nothing changes
    first.setBool("gone", true);
    first.remove("gone");
    first.remove("gone"); // nothing to remove
    // Five calls give three signals: one for the first volume, one for setting "gone" and one for
    // removing it.
    EXPECT_EQ(keys, (std::vector<std::string>{"volume", "gone", "gone"}));

    // This instance was built before the volume was written, so it has to look at the file again.
    EXPECT_EQ(second.doubleValue("volume"), 0.25);
    second.setString("appLanguage", "en");
    EXPECT_EQ(first.stringValue("appLanguage"), "en");
    // Saving rewrites the whole suite, so the other writer's appLanguage must be taken in first or
    // it would be lost.
    first.setBool("flag", true); // a write after another writer's keeps that writer's value
    EXPECT_EQ(kit::Defaults(suite, folder.path()).stringValue("appLanguage"), "en");
}

TEST(Defaults, TextThatJsonCannotHoldIsRefused)
{
    TemporaryFolder folder;
    kit::Defaults defaults(suite, folder.path());
    defaults.setString("name", "ok");
    // The byte 0xff never occurs in UTF-8, and a lone 0xc3 opens a two-byte sequence that is never
    // finished. The check covers keys as well as values and comes before any change, so the old
    // name survives.
    EXPECT_THROW(defaults.setString("name", "\xff\xfe"), std::invalid_argument);
    EXPECT_THROW(defaults.setBool("\xc3", true), std::invalid_argument);
    EXPECT_EQ(kit::Defaults(suite, folder.path()).stringValue("name"), "ok");
    defaults.setData("raw", "\xff\xfe"); // bytes go as data
    EXPECT_EQ(defaults.dataValue("raw"), "\xff\xfe");
}

} // namespace

namespace {

TEST(Defaults, DictionariesAndTheKeyListSurviveAReopen)
{
    TemporaryFolder folder;
    fs::path config = folder / "config/Velmora";
    const nlohmann::json review = {{"score", 4}, {"note", "海很平静"}};
    {
        kit::Defaults defaults(suite, config);
        defaults.setObject("review.2025-03-01", review);
        defaults.setData("blob", "x");
        defaults.setDouble("volume", 0.25);
        // Three refusals: an array is not a dictionary, a "$type" key could be confused with the
        // tagged forms the store uses itself, and NaN has no JSON number. None of them may leave a
        // "bad" key behind, which the key list below confirms.
        EXPECT_THROW(defaults.setObject("bad", nlohmann::json::array()), std::invalid_argument);
        EXPECT_THROW(defaults.setObject("bad", nlohmann::json{{"$type", "data"}}), std::invalid_argument);
        EXPECT_THROW(defaults.setObject("bad", nlohmann::json{{"x", std::nan("")}}), std::invalid_argument);
    }
    kit::Defaults reopened(suite, config);
    EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"blob", "review.2025-03-01", "volume"}));
    EXPECT_EQ(reopened.objectValue("review.2025-03-01"), review);
    // Tagged forms and other types are not dictionaries.
    EXPECT_EQ(reopened.objectValue("blob"), std::nullopt);
    EXPECT_EQ(reopened.objectValue("volume"), std::nullopt);
    EXPECT_EQ(reopened.objectValue("missing"), std::nullopt);
}

} // namespace

namespace {

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// A file another program wrote to hurt its reader: nested so deep that a recursive walk or an indented
// rewrite runs away with the stack and the memory, or so large that parsing it takes seconds and hundreds
// of megabytes. It is kept aside byte for byte, the log says why, the suite starts empty and the next
// write is small.
TEST(Defaults, AHostileFileIsKeptAsideWithItsReasonAndTheSuiteStartsEmpty)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The first text is well formed, with 100000 opening braces matched by as many closing ones,
    // so only a depth limit can reject it. In the second, the opening takes 6 bytes and the
    // closing 2; with maximumFileBytes - 7 letters between them the total is exactly one byte over
    // the limit.
    const Case cases[] = {
        {"objects nested 100000 deep", repeated("{\"a\":", 100000) + "1" + std::string(100000, '}'),
         "nesting deeper than"},
        {"one byte over the size limit",
         "{\"a\":\"" + std::string(kit::Defaults::maximumFileBytes - 7, 'x') + "\"}", "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        const fs::path file = folder / *kit::Defaults::fileNameForSuite(suite);
        TemporaryFolder::write(file, c.bytes);
        kit::LogCapture log;
        {
            kit::Defaults defaults(suite, folder.path());
            // Both planted files have a top-level "a", so finding it would mean their content was
            // used.
            EXPECT_FALSE(defaults.contains("a"));
            EXPECT_TRUE(defaults.isPersistent());
            defaults.setString("appLanguage", "en");
        }
        fs::path aside = file;
        aside += ".corrupt-1";
        EXPECT_EQ(TemporaryFolder::read(aside), c.bytes);
        EXPECT_EQ(log.matching(c.reason).size(), 1u);
        EXPECT_EQ(log.matching("kept it as").size(), 1u);
        EXPECT_LT(fs::file_size(file), 100u);
        EXPECT_EQ(kit::Defaults(suite, folder.path()).stringValue("appLanguage"), "en");
    }
}

// A value nested as deep as the reader allows is kept, and rewriting the suite does not inflate it: an
// indented rewrite of 500 nested lists is half a megabyte of spaces.
TEST(Defaults, ARewriteKeepsTheFileAboutTheSizeOfItsValues)
{
    TemporaryFolder folder;
    const fs::path file = folder / *kit::Defaults::fileNameForSuite(suite);
    const std::string deep = std::string(500, '[') + std::string(500, ']');
    TemporaryFolder::write(file, "{\"deep\":" + deep + "}");
    kit::Defaults defaults(suite, folder.path());
    // If the depth were refused, the file would have been set aside and the comparison below would
    // mean nothing.
    ASSERT_TRUE(defaults.contains("deep"));
    defaults.setBool("flag", true);
    // The exact text pins the compact form: sorted keys, no spaces and one final newline. The
    // rewrite adds 13 bytes, 12 for the new pair with its comma and one for the newline.
    EXPECT_EQ(TemporaryFolder::read(file), "{\"deep\":" + deep + ",\"flag\":true}\n");
}

} // namespace

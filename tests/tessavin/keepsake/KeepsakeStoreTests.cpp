/*
 * Runs the keepsake store against a temporary folder and checks what load reports for a missing,
 * good, damaged, newer or momentarily unreadable index, and what save leaves on disk. Tests plant
 * raw bytes, inject faults through the shared file system object, then compare the loaded index,
 * the writable flag and the preserved copy with the files in the folder. Tests without the fixture
 * cover model file names, the checks on glTF binary bytes, and record visibility and lookup.
 */
#include "KeepsakeTestSupport.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include "tessavin/keepsake/KeepsakeModel.hpp"
#include "tessavin/keepsake/KeepsakeStore.hpp"

#include "support/doubles/FaultyFileSystem.hpp"
#include "kit/foundation/FileError.hpp"
#include "kit/foundation/Log.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace tessavin;
using keepsake_testing::at;
using keepsake_testing::record;
using testing_support::TemporaryFolder;

// The object is left open, without its closing brace, so that a test can append more fields. A
// caller has to add the brace itself before the text parses.
const char* const validRecord = R"({"id":"12345678-0000-4000-8000-00000000000A","dayKey":"2025-03-01",
  "createdAt":"2025-03-01T09:00:00Z","sentence":"s","lang":"en","source":"tripoLive","state":"pending",
  "ordinal":0)";

// The version is pasted in as raw JSON: 1 gives a number, while a value carrying its own quotes
// gives a text version. An empty recordText gives an empty records array.
std::string indexWith(const std::string& recordText, const std::string& version = "1")
{
    return R"({"schemaVersion":)" + version + R"(,"startedAt":"2025-03-01T08:00:00Z","records":[)" +
           recordText + "]}";
}

class KeepsakeStoreTest : public ::testing::Test {
  protected:
    // Writes past the store and its file system object, so injected faults do not touch the set-up
    // and the bytes need not be valid JSON.
    void writeIndex(const std::string& bytes)
    {
        std::filesystem::create_directories(folder.path() / "keepsakes");
        TemporaryFolder::write(indexPath(), bytes);
    }
    std::filesystem::path indexPath() const { return folder.path() / "keepsakes" / "index.json"; }
    std::vector<std::string> keepsakeFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "keepsakes")) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no specified order, so the names are sorted before tests compare
        // whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are built in this order, and the store's initialiser uses both the folder's path and
    // the file system, so the store has to stay last. The test keeps its own pointer to the file
    // system to inject faults later.
    TemporaryFolder folder;
    std::shared_ptr<kit::FaultyFileSystem> fileSystem = std::make_shared<kit::FaultyFileSystem>();
    KeepsakeStore store{folder.path(), fileSystem};
};

TEST_F(KeepsakeStoreTest, NoIndexStartsFreshAndWritesNothing)
{
    const KeepsakeStore::Loaded loaded = store.load(at(0));
    EXPECT_EQ(loaded.index, KeepsakeIndex(at(0), {}));
    EXPECT_EQ(loaded.index.schemaVersion, 1);
    EXPECT_FALSE(loaded.preservedAs);
    EXPECT_TRUE(loaded.writable);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "keepsakes"));
}

TEST_F(KeepsakeStoreTest, SavesAndReadsBackEveryField)
{
    KeepsakeRecord full = record(1, KeepsakeState::ready);
    full.source = KeepsakeSource::tripoLive;
    full.libraryID = "cup";
    full.relayTaskID = "task-1";
    full.relaySubmittedAt = at(5);
    full.fallbackReason = "late";
    full.modelFile = KeepsakeStore::modelFileName(full.id);
    full.presentedAt = at(9);
    const KeepsakeIndex index(at(-100), {full, record(2)});
    store.save(index);
    // This time differs from the one in the index, so equality shows that startedAt came from the
    // file and not from this argument.
    const KeepsakeStore::Loaded loaded = store.load(at(50));
    EXPECT_EQ(loaded.index, index);
    EXPECT_FALSE(loaded.preservedAs);

    const std::string text = TemporaryFolder::read(indexPath());
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_NE(text.find("\n  \"records\""), std::string::npos) << "pretty-printed with sorted keys";
    EXPECT_LT(text.find("\"records\""), text.find("\"schemaVersion\""));
    EXPECT_LT(text.find("\"schemaVersion\""), text.find("\"startedAt\""));
    // at(-100) is 100 seconds before 09:00:00, which gives 08:58:20.
    EXPECT_NE(text.find("\"2025-03-01T08:58:20Z\""), std::string::npos);
}

TEST_F(KeepsakeStoreTest, ReadsOptionalNullsUnknownKeysAndLowerCaseIdentifiers)
{
    std::string text = validRecord;
    text += R"(,"libraryID":null,"extra":{"x":1}})";
    std::string lowered = indexWith(text);
    // Lowers the final hex letter of the id. The reader has to accept it, and the identifier still
    // prints in upper case below.
    lowered.replace(lowered.find("00000000000A"), 12, "00000000000a");
    writeIndex(lowered.substr(0, lowered.size() - 1) + R"(,"future":true})");
    const KeepsakeStore::Loaded loaded = store.load(at(0));
    ASSERT_FALSE(loaded.preservedAs);
    ASSERT_EQ(loaded.index.records.size(), 1u);
    EXPECT_FALSE(loaded.index.records[0].libraryID);
    EXPECT_EQ(loaded.index.records[0].id.uuidString(), "12345678-0000-4000-8000-00000000000A");
    // Unknown keys are tolerated on reading but not carried along, so a load followed by a save
    // loses them.
    store.save(loaded.index);
    EXPECT_EQ(TemporaryFolder::read(indexPath()).find("extra"), std::string::npos);
}

TEST_F(KeepsakeStoreTest, UnusableIndexesAreSetAsideAsUnreadable)
{
    // Both helpers start from a complete record and alter one key, so that key is the sole reason
    // for the rejection.
    auto recordWithout = [](const std::string& key) {
        kit::Json json = kit::parseJson(std::string(validRecord) + "}");
        json.erase(key);
        return json.dump();
    };
    auto recordWith = [](const std::string& key, kit::Json value) {
        kit::Json json = kit::parseJson(std::string(validRecord) + "}");
        json[key] = std::move(value);
        return json.dump();
    };
    // One bad record is enough to reject the whole index; nothing is salvaged from the good parts.
    const std::pair<const char*, std::string> rows[] = {
        {"not JSON", "this is not json"},
        {"not an object", "[1,2]"},
        {"no version", R"({"startedAt":"2025-03-01T08:00:00Z","records":[]})"},
        {"text version", R"({"schemaVersion":"1","startedAt":"2025-03-01T08:00:00Z","records":[]})"},
        {"version 0", indexWith("", "0")},
        {"version -1", indexWith("", "-1")},
        {"no records", R"({"schemaVersion":1,"startedAt":"2025-03-01T08:00:00Z"})"},
        {"records null", R"({"schemaVersion":1,"startedAt":"2025-03-01T08:00:00Z","records":null})"},
        {"bad start", R"({"schemaVersion":1,"startedAt":"yesterday","records":[]})"},
        {"state done", indexWith(recordWith("state", "done"))},
        {"source other", indexWith(recordWith("source", "elsewhere"))},
        {"no ordinal", indexWith(recordWithout("ordinal"))},
        {"no id", indexWith(recordWithout("id"))},
        {"no sentence", indexWith(recordWithout("sentence"))},
        {"sentence null", indexWith(recordWith("sentence", nullptr))},
        {"bad id", indexWith(recordWith("id", "not-a-uuid"))},
        {"date only", indexWith(recordWith("createdAt", "2025-03-01"))},
        {"bad optional date", indexWith(recordWith("presentedAt", "soon"))},
        {"ordinal as text", indexWith(recordWith("ordinal", "0"))},
        {"fractional ordinal", indexWith(recordWith("ordinal", 0.5))},
    };
    for (const auto& [name, bytes] : rows) {
        SCOPED_TRACE(name);
        // The rows share the same second, so a copy left by an earlier row would push the next one
        // to a numbered name and fail the name check.
        std::filesystem::remove_all(folder.path() / "keepsakes");
        writeIndex(bytes);
        kit::LogCapture capture;
        const KeepsakeStore::Loaded loaded = store.load(at(0));
        EXPECT_TRUE(loaded.writable);
        EXPECT_TRUE(loaded.index.records.empty());
        EXPECT_EQ(loaded.index.startedAt, at(0));
        ASSERT_TRUE(loaded.preservedAs);
        // The number is at(0) in Unix seconds: 762512400 counted from 2001 plus 978307200 gives
        // 1740819600.
        EXPECT_EQ(loaded.preservedAs->filename(), "index.unreadable-1740819600.json");
        EXPECT_EQ(TemporaryFolder::read(*loaded.preservedAs), bytes);
        EXPECT_FALSE(std::filesystem::exists(indexPath()));
        EXPECT_EQ(capture.matching("keepsake index unreadable preserved aside; starting empty").size(), 1u);
    }
}

// An index set aside as unreadable is logged with what was wrong with it, so the copy can be understood.
TEST_F(KeepsakeStoreTest, AnUnreadableIndexIsLoggedWithTheReason)
{
    struct Row {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Row rows[] = {
        {"not json", "not json", "syntax error"},
        {"a list", "[]", "not a JSON object"},
        {"no version", R"({"records":[]})", "no schemaVersion"},
        {"version as text", indexWith(validRecord + std::string("}"), "\"1\""), "schemaVersion"},
        {"an older version", indexWith(validRecord + std::string("}"), "0"), "schemaVersion 0"},
        {"a record without its ordinal", indexWith(R"({"id":"12345678-0000-4000-8000-00000000000A"})"),
         "records"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(folder.path() / "keepsakes");
        writeIndex(row.bytes);
        const kit::LogCapture capture;
        const KeepsakeStore::Loaded loaded = store.load(at(0));
        ASSERT_TRUE(loaded.preservedAs);
        const auto lines = capture.matching("keepsake index unreadable preserved aside");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines.front().message.find(row.reason), std::string::npos) << lines.front().message;
    }
}

TEST_F(KeepsakeStoreTest, SettingAsideWithinOneSecondNeverReplacesAFile)
{
    for (int n = 0; n < 3; ++n) {
        writeIndex("broken " + std::to_string(n));
        // The fraction is dropped: 0.9 seconds past still yields 1740819600, so all three passes
        // compete for the same name.
        const KeepsakeStore::Loaded loaded = store.load(at(0.9));
        ASSERT_TRUE(loaded.preservedAs);
    }
    // The first copy gets the plain name, the next two get -1 and -2. The plain name sorts last
    // because '-' comes before '.' in ASCII.
    EXPECT_EQ(keepsakeFiles(), (std::vector<std::string>{"index.unreadable-1740819600-1.json",
                                                         "index.unreadable-1740819600-2.json",
                                                         "index.unreadable-1740819600.json"}));
    EXPECT_EQ(TemporaryFolder::read(folder.path() / "keepsakes" / "index.unreadable-1740819600-2.json"),
              "broken 2");
}

TEST_F(KeepsakeStoreTest, ANewerProgramsIndexIsMovedAsideWithItsVersionAndTheStoreStartsFresh)
{
    for (const std::string version : {"2", "3"}) {
        SCOPED_TRACE(version);
        std::filesystem::remove_all(folder.path() / "keepsakes");
        // Its records would decode; they are still not read.
        const std::string newer = indexWith(std::string(validRecord) + "}", version);
        writeIndex(newer);
        kit::LogCapture capture;
        const KeepsakeStore::Loaded loaded = store.load(at(0));
        EXPECT_TRUE(loaded.writable);
        EXPECT_TRUE(loaded.index.records.empty());
        EXPECT_EQ(loaded.index.startedAt, at(0));
        // The name carries the version found in the file, which tells a newer program's index
        // apart from a damaged one.
        const std::string aside = "index.future-v" + version + "-1740819600.json";
        ASSERT_TRUE(loaded.preservedAs);
        EXPECT_EQ(loaded.preservedAs->filename(), aside);
        EXPECT_EQ(TemporaryFolder::read(*loaded.preservedAs), newer);
        EXPECT_EQ(keepsakeFiles(), std::vector<std::string>{aside});
        EXPECT_EQ(
            capture.matching("keepsake index future-v" + version + " preserved aside; starting empty").size(),
            1u);
    }
}

TEST_F(KeepsakeStoreTest, AnIndexUnreadableForAMomentIsNeverReplaced)
{
    const std::string good = indexWith(std::string(validRecord) + "}");
    for (int error : {EACCES, EIO}) {
        SCOPED_TRACE(error);
        writeIndex(good);
        fileSystem->fail(kit::FaultyFileSystem::Operation::read, error);
        kit::LogCapture capture;
        const KeepsakeStore::Loaded loaded = store.load(at(0));
        // A read error says nothing about the content, so the file is neither set aside nor
        // treated as replaceable; load reports the store as not writable.
        EXPECT_FALSE(loaded.writable);
        EXPECT_FALSE(loaded.preservedAs);
        EXPECT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(TemporaryFolder::read(indexPath()), good);
        EXPECT_EQ(keepsakeFiles(), std::vector<std::string>{"index.json"});
    }
}

TEST_F(KeepsakeStoreTest, AnIndexThatCanNeitherBeMovedNorCopiedStaysAndIsNotReplaced)
{
    writeIndex("broken");
    fileSystem->fail(kit::FaultyFileSystem::Operation::move, EXDEV);
    fileSystem->fail(kit::FaultyFileSystem::Operation::writeTemporary, ENOSPC);
    const KeepsakeStore::Loaded loaded = store.load(at(0));
    EXPECT_FALSE(loaded.preservedAs);
    // Neither the move nor the copy worked, so these are the only bytes there are, and a save
    // would destroy them.
    EXPECT_FALSE(loaded.writable);
    EXPECT_EQ(TemporaryFolder::read(indexPath()), "broken");
}

TEST_F(KeepsakeStoreTest, AnIndexThatCannotMoveIsCopiedAside)
{
    writeIndex("broken");
    fileSystem->fail(kit::FaultyFileSystem::Operation::move, EXDEV);
    const KeepsakeStore::Loaded loaded = store.load(at(0));
    ASSERT_TRUE(loaded.preservedAs);
    // Saving is allowed although index.json is still there, because its bytes already exist in the
    // copy.
    EXPECT_TRUE(loaded.writable);
    EXPECT_EQ(TemporaryFolder::read(*loaded.preservedAs), "broken");
    EXPECT_EQ(TemporaryFolder::read(indexPath()), "broken") << "replaced by the next save";
}

TEST_F(KeepsakeStoreTest, AFailedSaveLeavesTheLastGoodFile)
{
    store.save(KeepsakeIndex(at(0), {record(1)}));
    const std::string before = TemporaryFolder::read(indexPath());
    // The fault hits the step where the new index would take the old one's place. The caller has
    // to learn of it through the exception, and the old bytes have to survive.
    fileSystem->fail(kit::FaultyFileSystem::Operation::publish, EIO);
    EXPECT_THROW(store.save(KeepsakeIndex(at(0), {record(1), record(2)})), kit::FileError);
    EXPECT_EQ(TemporaryFolder::read(indexPath()), before);
}

TEST(KeepsakeStoreNames, ModelFilesArePlainLowerCaseNames)
{
    const KeepsakeStore store("/data");
    const kit::UUID id = *kit::UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(KeepsakeStore::modelFileName(id), "e621e1f8-c36c-495a-93fc-0c247a3e6e5f.glb");
    EXPECT_EQ(store.directory(), std::filesystem::path("/data/keepsakes"));
    EXPECT_EQ(store.modelURL("a.glb"), std::filesystem::path("/data/keepsakes/a.glb"));
    // A model name has to be a single plain path component. The last row passes the length 3
    // explicitly, since a string built from the literal alone would stop at the NUL and shrink to
    // "a".
    for (const std::string& bad :
         std::vector<std::string>{"", ".", "..", "../../x", "a/b", std::string("a\0b", 3)}) {
        EXPECT_FALSE(store.modelURL(bad)) << bad;
    }
}

TEST(KeepsakeModel, GlbHeaderChecks)
{
    // Writes the magic, the version and the declared length, both numbers little-endian, then pads
    // with zeros or cuts to size. Declared and actual length are separate so that they can
    // disagree.
    auto header = [](std::uint32_t version, std::uint32_t declared, std::size_t size) {
        std::string bytes = "glTF";
        for (std::uint32_t value : {version, declared}) {
            for (int i = 0; i < 4; ++i) {
                bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
            }
        }
        bytes.resize(size, '\0');
        return bytes;
    };
    // The smallest accepted size is 20 bytes: a 12-byte file header plus an 8-byte chunk header.
    // The declared length may fall short of the actual size, as with 12 in 20, but may not exceed
    // it, as with 21 in 20.
    EXPECT_FALSE(KeepsakeModel::isValidGLB(header(2, 19, 19)));
    EXPECT_TRUE(KeepsakeModel::isValidGLB(header(2, 20, 20)));
    EXPECT_FALSE(KeepsakeModel::isValidGLB(header(2, 21, 20)));
    EXPECT_TRUE(KeepsakeModel::isValidGLB(header(2, 12, 20)));
    EXPECT_FALSE(KeepsakeModel::isValidGLB(header(1, 20, 20)));
    // The upper limit is 8 MiB, 8 * 1024 * 1024 = 8388608 bytes, inclusive. The next check
    // declares just 20, so it is the actual size that is measured.
    EXPECT_TRUE(KeepsakeModel::isValidGLB(header(2, 8'388'608, 8'388'608)));
    EXPECT_FALSE(KeepsakeModel::isValidGLB(header(2, 20, 8'388'609)));
    std::string wrongMagic = header(2, 20, 20);
    wrongMagic[0] = 'G';
    EXPECT_FALSE(KeepsakeModel::isValidGLB(wrongMagic));

    EXPECT_TRUE(KeepsakeModel::hasSoundChunks(keepsake_testing::tinyGlb()));
    EXPECT_FALSE(KeepsakeModel::hasSoundChunks(header(2, 20, 20))) << "a chunk header cut short";
    std::string overlong = keepsake_testing::tinyGlb();
    // Byte 12 is the low byte of the first chunk's length. It goes from 8 to 100, far past the 28
    // bytes present.
    overlong[12] = 100;
    EXPECT_FALSE(KeepsakeModel::hasSoundChunks(overlong));
}

TEST(KeepsakeRecordTest, ShownAndLookup)
{
    KeepsakeRecord pending = record(1);
    // A pending record becomes visible once it has a submission time, a failed one stays hidden
    // even with one, and a ready one needs none.
    EXPECT_FALSE(pending.isShown());
    pending.relaySubmittedAt = at(1);
    EXPECT_TRUE(pending.isShown());
    KeepsakeRecord failed = record(2, KeepsakeState::failed);
    failed.relaySubmittedAt = at(1);
    EXPECT_FALSE(failed.isShown());
    EXPECT_TRUE(record(3, KeepsakeState::ready).isShown());

    KeepsakeRecord twin = record(1);
    twin.sentence = "second";
    // Two records share an id; the lookup returns the first, whose sentence is the helper's
    // default.
    const KeepsakeIndex index(at(0), {record(1), twin});
    EXPECT_EQ(index.record(keepsake_testing::uuid(1))->sentence, "read a book");
    EXPECT_FALSE(index.record(keepsake_testing::uuid(9)));
}

} // namespace

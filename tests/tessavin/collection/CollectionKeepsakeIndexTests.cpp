/*
 * Feeds hand-built JSON to the keepsake index decoder and compares the entry ids that come out,
 * then reads the same JSON through a file system. The helpers nest: record() builds one entry,
 * index() wraps entries in the versioned envelope, and ids() reduces the decoded result to text
 * that a failed row can print. Most cases use value_or({}), so a refused index and an empty one
 * look alike here.
 */
#include "CollectionFixtures.hpp"
#include "support/doubles/FaultyFileSystem.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "tessavin/collection/CollectionKeepsakeIndex.hpp"

#include <cerrno>
#include <fstream>

using namespace collection_test;
namespace Index = tessavin::CollectionKeepsakeIndex;

namespace {

const char* const goodID = "0d6f2c1e-95a4-4b8e-9d0c-3f8a1b2c4d5e";
// Upper case on purpose: entry ids come out in lower case, which the expected text in the table
// relies on.
const char* const otherID = "1D6F2C1E-95A4-4B8E-9D0C-3F8A1B2C4D5E";

// The extra text is pasted straight after the createdAt value, inside the object, so it must begin
// with its own comma.
std::string record(const std::string& id, const std::string& dayKey = "2026-10-01",
                   const std::string& createdAt = "2026-10-01T08:00:00Z", const std::string& extra = "")
{
    return R"({"id":")" + id + R"(","dayKey":")" + dayKey + R"(","createdAt":")" + createdAt + "\"" + extra +
           "}";
}

// The version is inserted as raw JSON, not quoted, so a row can pass 1.0 or a quoted "1" and test
// the type as well as the value.
std::string index(const std::string& records, const std::string& version = "1")
{
    return R"({"schemaVersion":)" + version + R"(,"records":[)" + records + "]}";
}

std::vector<std::string> ids(const std::vector<CollectionKeepsake>& keepsakes)
{
    std::vector<std::string> result;
    for (const auto& keepsake : keepsakes)
        result.push_back(keepsake.entryID());
    return result;
}

} // namespace

TEST(CollectionKeepsakeIndex, Rows)
{
    const std::string good = "keepsake." + std::string(goodID);
    const std::string other = "keepsake.1d6f2c1e-95a4-4b8e-9d0c-3f8a1b2c4d5e";
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
    };
    // Two kinds of damage are told apart. A wrong envelope, or an entry that is not an object at
    // all, empties the whole result: one good record followed by 3 gives nothing. An object with a
    // bad field costs only itself, so "nope" is dropped and its neighbour stays. A repeated id is
    // settled by its first appearance even when that record is bad, which is why a good second
    // copy does not come back.
    const std::vector<Row> rows{
        {"one good record", index(record(goodID)), {good}},
        {"version 1.0 is 1", index(record(goodID), "1.0"), {good}},
        {"version 2", index(record(goodID), "2"), {}},
        {"version as text", index(record(goodID), "\"1\""), {}},
        {"no version", R"({"records":[)" + record(goodID) + "]}", {}},
        {"a record that is a number", index(record(goodID) + ",3"), {}},
        {"records not an array", R"({"schemaVersion":1,"records":{}})", {}},
        {"not JSON", "{", {}},
        {"top level an array", "[]", {}},
        {"fractional seconds", index(record(goodID, "2026-10-01", "2026-10-01T08:00:00.250+02:00")), {good}},
        {"a date without a time", index(record(goodID, "2026-10-01", "2026-10-01")), {}},
        {"month 13", index(record(goodID, "2026-13-01")), {}},
        {"bad id", index(record("nope") + "," + record(otherID)), {other}},
        {"repeated id: the first wins", index(record(goodID) + "," + record(goodID, "2026-10-02")), {good}},
        {"repeated id after a bad first: neither",
         index(record(goodID, "bad") + "," + record(std::string(goodID), "2026-10-02")),
         {}},
        {"id repeated in another letter case",
         index(record(otherID) + "," + record("1d6f2c1e-95a4-4b8e-9d0c-3f8a1b2c4d5e")),
         {other}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ids(Index::decode(row.bytes).value_or({})), row.expected) << row.name;
}

TEST(CollectionKeepsakeIndex, OptionalMembers)
{
    // A record with only the three members that record() writes is still accepted; source and
    // state then equal what the empty text gives, and the keepsake is not shown.
    const auto bare = Index::decode(index(record(goodID))).value_or({});
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].source, CollectionKeepsake::Source::from(""));
    EXPECT_EQ(bare[0].state, CollectionKeepsake::State::from(""));
    EXPECT_FALSE(bare[0].isShown());
    EXPECT_EQ(bare[0].sentence, "");

    // Optional members of the wrong type or form, here a number for modelFile and a word for
    // relaySubmittedAt, become empty without costing the record or its other members.
    const auto full =
        Index::decode(index(record(goodID, "2026-10-01", "2026-10-01T08:00:00Z",
                                   R"(,"sentence":"海","source":"tripoLibrary","state":"ready",)"
                                   R"("libraryID":"shell","modelFile":7,"relaySubmittedAt":"yesterday")")))
            .value_or({});
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].sentence, "海");
    EXPECT_EQ(full[0].source.kind, CollectionKeepsake::Source::Case::tripoLibrary);
    EXPECT_TRUE(full[0].isReady());
    EXPECT_EQ(full[0].libraryID, "shell");
    EXPECT_EQ(full[0].modelFile, std::nullopt) << "not text";
    EXPECT_EQ(full[0].relaySubmittedAt, std::nullopt) << "not a date-time";
}

TEST(CollectionKeepsakeIndex, ReadsTheFileOrNothing)
{
    // The fresh folder exists but has no keepsakes directory in it, so this first read covers a
    // missing file.
    const auto folder = freshFolder("index");
    EXPECT_TRUE(Index::read(folder, *kit::LocalFileSystem::shared()).value_or({}).empty())
        << "no keepsakes folder";
    std::filesystem::create_directories(Index::directory(folder));
    std::ofstream(Index::url(folder)) << index(record(goodID));
    EXPECT_EQ(Index::read(folder, *kit::LocalFileSystem::shared()).value_or({}).size(), 1u);
    kit::FaultyFileSystem files;
    // The file on disk is still the good one that just gave one record, so the empty result comes
    // from the refused read and not from the content.
    files.fail(kit::FaultyFileSystem::Operation::read, EACCES);
    EXPECT_TRUE(Index::read(folder, files).value_or({}).empty());
}

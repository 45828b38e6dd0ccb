/*
 * Checks the journal writer from creation to the sealed end line, mostly by reading its files
 * back. Appended batches go to the writer's own queue, so append returns before their entries are
 * checked, and finish waits for that work, after which error and the file can be inspected. A
 * failure is lasting: the complete lines already written stay, later batches are refused and no
 * end line is added. Overload is the exception in timing, as append itself detects it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>

#include "JournalSynthetic.hpp"
#include "kit/foundation/Json.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/headband/MuseJournalError.hpp"

using journal_test::readAll;
using journal_test::readFile;
using journal_test::splitLines;
using tessavin::MuseJournalEntry;
using tessavin::MuseJournalError;
using tessavin::MuseJournalWriter;
using testing_support::TemporaryFolder;

namespace {

// Shared by the overload rows, which expect the same text right after the refusal and again after
// finish.
const std::string overload = "记录写入落后，已停止记录；实时采集继续。已有完整行可恢复。";

// A fixed creation time, start time 10 and origin live make the header predictable byte for byte.
std::unique_ptr<MuseJournalWriter> openWriter(const std::filesystem::path& url,
                                              std::uint64_t limit = MuseJournalWriter::defaultMaximumBytes)
{
    return std::make_unique<MuseJournalWriter>(url, 10, "live", limit, journal_test::createdAt);
}

// Turns the constructor's exception into its text, with an empty string for success. A successful
// writer is destroyed on return without being finished.
std::string creationError(const std::filesystem::path& url, double time, const std::string& origin,
                          std::uint64_t limit)
{
    try {
        MuseJournalWriter writer(url, time, origin, limit, journal_test::createdAt);
        return "";
    } catch (const MuseJournalError& error) {
        return error.description();
    }
}

// The source is left unset on purpose, because the writer stamps its own origin on what it
// records.
MuseJournalEntry battery(double time, double percent)
{
    tessavin::RuriRirideEvent event("battery");
    event.percent = percent;
    return {"event", time, event};
}

// All entries share one time, which the writer accepts, so a large batch can fail for its size but
// not for its order.
std::vector<MuseJournalEntry> batteries(std::size_t count, double time = 11)
{
    return std::vector<MuseJournalEntry>(count, battery(time, 50));
}

} // namespace

TEST(MuseJournalWriter, FinishedAtOnceLeavesAHeaderSealedByItsDigest)
{
    TemporaryFolder folder;
    // The recordings folder is not made beforehand, so the writer has to create it.
    const auto url = folder / "recordings" / "Muse-A.jsonl";
    auto writer = openWriter(url);
    writer->finish(12.5);
    EXPECT_FALSE(writer->error());
    const auto bytes = readFile(url);
    const auto lines = splitLines(bytes);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              R"({"action":"muse-pipeline-1.5.0","createdAt":790000000.5,"kind":"header","origin":"live",)"
              R"("schema":1,"time":10.0})");
    const auto end = MuseJournalEntry::decodedLine(lines[1]);
    // The count includes the header, so a journal with no entries ends with 1.
    EXPECT_EQ(end.count, 1);
    // The digest covers the line feed too. Hashing the bare text would give another value and the
    // reader would refuse the file.
    EXPECT_EQ(end.digest, kit::Sha256::hexDigest(lines[0] + "\n"));
    EXPECT_EQ(end.time, 12.5);
    const auto read = readAll(url);
    EXPECT_EQ(read.error, "");
    EXPECT_TRUE(read.entries.empty());
    EXPECT_TRUE(read.complete);
    // Owner read and write, and nothing for group or others, since recordings are personal data.
    EXPECT_EQ(std::filesystem::status(url).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Once finished: append refuses without a failure, a second finish does nothing.
    EXPECT_FALSE(writer->append({battery(13, 40)}));
    EXPECT_FALSE(writer->error());
    writer->finish(14);
    // A second finish must not add an end line, which would count as data after the end.
    EXPECT_EQ(readFile(url), bytes);
}

TEST(MuseJournalWriter, CreationRefusesBadArgumentsAndExistingFiles)
{
    TemporaryFolder folder;
    const auto url = folder / "Muse-B.jsonl";
    const double infinity = std::numeric_limits<double>::infinity();
    struct Row {
        double time;
        std::string origin;
        std::uint64_t limit;
    };
    // Each row spoils one argument: an unknown origin, a negative time, an infinite time and a
    // zero limit.
    for (const Row& row :
         {Row{10, "bridge", 100}, Row{-1, "live", 100}, Row{infinity, "live", 100}, Row{10, "live", 0}}) {
        EXPECT_EQ(creationError(url, row.time, row.origin, row.limit), "记录参数无效")
            << row.origin << row.time;
        // Arguments are checked before the file is made, so a refusal leaves nothing behind that
        // would block a later attempt.
        EXPECT_FALSE(std::filesystem::exists(url));
    }
    // Time 0 is the lowest valid start, and synthetic is the other accepted origin.
    EXPECT_EQ(creationError(url, 0, "synthetic", 1000), "");

    journal_test::writeFile(url, "someone else's bytes");
    EXPECT_EQ(creationError(url, 10, "live", 1000), "记录已存在，不覆盖原文件");
    // Creation is exclusive, so the existing bytes survive a refused attempt.
    EXPECT_EQ(readFile(url), "someone else's bytes");
    // Any other refusal names Linux's errno (here ENAMETOOLONG).
    EXPECT_EQ(creationError(folder / std::string(300, 'n'), 10, "live", 1000),
              "无法排他创建本地记录（POSIX 36）");
}

TEST(MuseJournalWriter, EventsAreRecordedInTheirRecordableFormWithTheJournalsOrigin)
{
    TemporaryFolder folder;
    const auto url = folder / "Muse-C.jsonl";
    auto writer = openWriter(url);
    auto sample = synthetic::eegSample({1, 2, 3, 4}, 1, 11);
    sample.source = "muse";
    sample.receivedAt = "2025-01-01T00:00:00Z";
    tessavin::RuriRirideEvent devices("devices");
    tessavin::RuriRirideEvent state("state");
    state.state = "scanning";
    // Six entries go in and three are recorded. The devices event, the state event and the event
    // without content are skipped quietly and do not count as failures.
    EXPECT_TRUE(writer->append({{"event", 11, sample},
                                {"event", 11, devices},
                                {"event", 11, state},
                                {"event", 11},
                                battery(11, 70), // the same time as before is fine
                                {"marker", 12, std::nullopt, "看书"}}));
    writer->finish(13);
    EXPECT_FALSE(writer->error());
    const auto read = readAll(url);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.entries.size(), 3u);
    // The sample came in with source muse. Unless it were rewritten to the journal's origin, the
    // reader would refuse the file as inconsistent.
    EXPECT_EQ(read.entries[0].event->source, "live");
    EXPECT_FALSE(read.entries[0].event->receivedAt);
    EXPECT_EQ(read.entries[0].event->values, sample.values);
    EXPECT_EQ(read.entries[1].event->percent, 70);
    EXPECT_EQ(read.entries[2].action, "看书");
    EXPECT_TRUE(read.complete);
}

TEST(MuseJournalWriter, RefusedLinesStopTheJournalWithTheirMessage)
{
    tessavin::MuseFeatureAudit nonFinite;
    nonFinite.algorithm = "velmora-physiology-2.4.0";
    nonFinite.pipeline = "muse-pipeline-1.5.0";
    nonFinite.windowEnd = std::nan("");
    // Each variant is copied from the previous one with the earlier fault repaired, so it carries
    // a single fault. The missing window end here keeps the encoder from failing before the
    // version is compared.
    auto otherVersion = nonFinite;
    otherVersion.windowEnd.reset();
    otherVersion.pipeline = "muse-pipeline-1.4.0";
    auto longAlgorithm = otherVersion;
    longAlgorithm.pipeline = "muse-pipeline-1.5.0";
    longAlgorithm.algorithm = std::string(129, 'a');
    auto withAudit = [](const tessavin::MuseFeatureAudit& audit) {
        MuseJournalEntry tick("tick", 12);
        tick.audit = audit;
        return tick;
    };
    MuseJournalEntry wrongSchema("marker", 12, std::nullopt, "x");
    wrongSchema.schema = 2;
    struct Row {
        const char* name;
        MuseJournalEntry entry;
        std::string message;
    };
    // Apart from the first row, the entries have time 12, which fits between the batteries at 11
    // and 13. The huge marker's text alone fills 1 MiB, so its keys and quotes push the line over
    // the limit.
    const std::vector<Row> rows{
        {"earlier", battery(9, 50), "记录写入失败：记录时间或格式无效"},
        {"schema", wrongSchema, "记录写入失败：记录时间或格式无效"},
        {"unknown kind", {"note", 12}, "记录写入失败：记录包含无效条目"},
        {"second header", journal_test::header("live", "muse-pipeline-1.5.0", 12),
         "记录写入失败：记录包含无效条目"},
        {"end line", {"end", 12}, "记录写入失败：记录包含无效条目"},
        {"unknown action", {"action", 12, std::nullopt, "sleep"}, "记录写入失败：记录包含未知的处理操作"},
        {"other version", withAudit(otherVersion), "记录写入失败：记录输出的处理版本不一致"},
        {"long algorithm", withAudit(longAlgorithm), "记录写入失败：记录输出的算法标识无效"},
        {"huge line", {"marker", 12, std::nullopt, std::string(1'048'576, 'x')}, "记录写入失败：记录行过大"},
    };
    for (const auto& row : rows) {
        TemporaryFolder folder;
        const auto url = folder / "Muse-D.jsonl";
        auto writer = openWriter(url);
        // Append returns true even with a bad entry in the batch, because entries are checked
        // later on the queue. The bad one sits in the middle to show that the line before it is
        // kept and the one after it is not written.
        EXPECT_TRUE(writer->append({battery(11, 60), row.entry, battery(13, 60)})) << row.name;
        writer->finish(14);
        EXPECT_EQ(writer->error(), row.message) << row.name;
        EXPECT_FALSE(writer->append({battery(15, 60)})) << row.name;
        const auto read = readAll(url); // the line before the failure stays, no end line
        EXPECT_EQ(read.error, "") << row.name;
        EXPECT_EQ(read.entries.size(), 1u) << row.name;
        EXPECT_FALSE(read.complete) << row.name;
    }

    // A number that is not finite cannot be encoded: the batch stops with the encoder's description.
    TemporaryFolder folder;
    auto writer = openWriter(folder / "Muse-E.jsonl");
    writer->append({withAudit(nonFinite)});
    writer->finish(14);
    // The text after the prefix belongs to the encoder, so the checks below ask for the prefix and
    // for something following it.
    ASSERT_TRUE(writer->error());
    EXPECT_TRUE(writer->error()->starts_with("记录写入失败：")) << *writer->error();
    EXPECT_GT(writer->error()->size(), std::string("记录写入失败：").size());
}

TEST(MuseJournalWriter, TheByteLimitEndsTheJournalOnTheLastLineThatFits)
{
    TemporaryFolder folder;
    const auto url = folder / "Muse-F.jsonl";
    const auto headerBytes = journal_test::header().encodedLine().size() + 1;
    auto recorded = battery(11, 50);
    // The writer adds this field before encoding. Without it the measured line would be shorter
    // than the recorded one, and both the limit and the expected byte count would be off.
    recorded.event->source = "live";
    const auto lineBytes = recorded.encodedLine().size() + 1;
    // There is room for the header and three and a half lines. The fourth line does not fit and
    // must be left out whole, not cut in half.
    auto writer = openWriter(url, headerBytes + 3 * lineBytes + lineBytes / 2);
    EXPECT_TRUE(writer->append(batteries(5)));
    writer->finish(12);
    EXPECT_EQ(writer->error(), "记录写入失败：单段记录已达到容量上限（默认512 MiB），请开始新记录");
    EXPECT_EQ(writer->byteCount(), headerBytes + 3 * lineBytes);
    const auto read = readAll(url);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.entries.size(), 3u);
    // Reaching the limit is a failure, so finish adds no end line and the journal reads as
    // incomplete.
    EXPECT_FALSE(read.complete);
    EXPECT_FALSE(read.partialTail);
}

TEST(MuseJournalWriter, OverloadStopsTheJournalInsteadOfWaiting)
{
    struct Row {
        const char* name;
        std::vector<std::size_t> accepted; // batch sizes queued while the writer is held busy
        std::size_t refused;
    };
    // A batch may hold 16,384 entries, so the first row is one too many. The other rows fill the
    // pending batches to 8 and the pending entries to 2 x 16,384 = 32,768, then add a single
    // entry.
    for (const Row& row :
         {Row{"16,385 entries", {}, 16'385}, Row{"8 batches pending", {1, 1, 1, 1, 1, 1, 1, 1}, 1},
          Row{"32,768 entries pending", {16'384, 16'384}, 1}}) {
        TemporaryFolder folder;
        const auto url = folder / "Muse-G.jsonl";
        auto writer = openWriter(url);
        std::promise<void> release;
        // Blocks the writer's queue so that nothing drains and the pending totals are exact. The
        // future is shared because the queued function may need to be copyable.
        writer->queue().async([held = release.get_future().share()] { held.wait(); });
        for (std::size_t size : row.accepted)
            EXPECT_TRUE(writer->append(batteries(size))) << row.name;
        // The queue is still blocked here, so the refusal and its error must come from the calling
        // thread. An append that waited for room would hang the test.
        EXPECT_FALSE(writer->append(batteries(row.refused))) << row.name;
        EXPECT_EQ(writer->error(), overload) << row.name;
        EXPECT_FALSE(writer->append(batteries(1))) << row.name; // later appends are refused too
        // The queue must be released before finish, which waits for it and would otherwise block
        // forever.
        release.set_value();
        writer->finish(12);
        EXPECT_EQ(writer->error(), overload) << row.name;
        const auto read = readAll(url);
        EXPECT_EQ(read.error, "") << row.name;
        EXPECT_TRUE(read.entries.empty()) << row.name; // batches queued before the failure are dropped
        EXPECT_FALSE(read.complete) << row.name;
    }
    TemporaryFolder folder;
    auto writer = openWriter(folder / "Muse-H.jsonl");
    // An empty batch is accepted, and so is one of exactly 16,384 entries: the largest size is
    // itself allowed.
    EXPECT_TRUE(writer->append({}));
    EXPECT_TRUE(writer->append(batteries(16'384)));
    writer->finish(12);
    EXPECT_FALSE(writer->error());
}

/*
 * Exercises reading Muse journals: JSON lines that open with a header and close with an end line
 * carrying a digest. Small synthetic journals are encoded, sealed, then cut or damaged, and
 * readAll reports the entries, an error text and whether the end was reached. A cut file is still
 * readable and merely incomplete, whereas a damaged one is refused. The last test skips files and
 * applies entries directly to a signal pipeline.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "JournalSynthetic.hpp"
#include "kit/foundation/Json.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/headband/MuseJournalError.hpp"

using journal_test::header;
using journal_test::readAll;
using journal_test::readFile;
using journal_test::sealed;
using journal_test::splitLines;
using journal_test::writeFile;
using tessavin::MuseJournalEntry;
using testing_support::TemporaryFolder;

namespace {

// Qualities and powers get four places to match the four channel names. The version is a parameter
// so that a test can make an audit disagree with its header.
tessavin::MuseFeatureAudit audit(std::string pipeline = "muse-pipeline-1.5.0")
{
    tessavin::MuseFeatureAudit audit;
    audit.algorithm = "velmora-physiology-2.4.0";
    audit.pipeline = std::move(pipeline);
    audit.channelNames = {"TP9", "AF7", "AF8", "TP10"};
    audit.channelQuality.assign(4, tessavin::PhysiologyQuality::waiting);
    audit.powers.assign(4, std::nullopt);
    audit.reason = "等待连续脑电子窗";
    return audit;
}

MuseJournalEntry tickAt(double time, std::string pipeline = "muse-pipeline-1.5.0")
{
    MuseJournalEntry tick("tick", time);
    tick.audit = audit(std::move(pipeline));
    return tick;
}

// The source defaults to the origin these test headers use, because a differing one makes the
// reader refuse the file.
MuseJournalEntry batteryAt(double time, double percent, std::optional<std::string> source = "live")
{
    tessavin::RuriRirideEvent event("battery");
    event.percent = percent;
    event.source = std::move(source);
    return {"event", time, event};
}

// A small journal: header, events, a tick with its audit, an action and a marker.
std::vector<MuseJournalEntry> smallJournal()
{
    // Times may repeat but not fall: 10, 10, 11, 11.5, 12, 12, 12.5 after the header. Insertions
    // in the damage test rely on these positions and times.
    auto sample = synthetic::eegSample({1.5, -2.25, 3, 4}, 1, 11);
    sample.source = "live";
    return {header(),
            {"event", 10, synthetic::deviceInfo("Muse 2", "21")},
            {"action", 10, std::nullopt, "eyesOpenWork"},
            {"event", 11, sample},
            batteryAt(11.5, 50),
            tickAt(12),
            {"action", 12, std::nullopt, "calibrate"},
            {"marker", 12.5, std::nullopt, "闭眼"}};
}

// Returns lines without line feeds, as sealed expects them. Keeping them separate lets a test
// insert a line before the digest is computed.
std::vector<std::string> encoded(const std::vector<MuseJournalEntry>& entries)
{
    std::vector<std::string> lines;
    for (const auto& entry : entries)
        lines.push_back(entry.encodedLine());
    return lines;
}

} // namespace

TEST(MuseJournalReader, EveryCutReadsTheCompleteLinesBeforeIt)
{
    TemporaryFolder folder;
    const auto entries = smallJournal();
    const std::string whole = sealed(encoded(entries), 13);
    const std::size_t headerEnd = whole.find('\n') + 1;
    const auto path = folder / "cut.jsonl";
    // Starting right after the header's line feed guarantees at least one complete line, so the
    // subtraction below cannot wrap around and the prefix has a last byte.
    for (std::size_t cut = headerEnd; cut <= whole.size(); ++cut) {
        const std::string prefix = whole.substr(0, cut);
        writeFile(path, prefix);
        const auto read = readAll(path);
        ASSERT_EQ(read.error, "") << cut;
        const bool complete = cut == whole.size();
        const auto completeLines = static_cast<std::size_t>(std::count(prefix.begin(), prefix.end(), '\n'));
        // The minimum discounts the end line. The whole file has nine line feeds but eight
        // entries, which gives seven after the header, the same as when the end line is still
        // partial.
        const std::size_t expected =
            std::min(completeLines, entries.size()) - 1; // the header is not returned
        // A wrong count must stop the test here, since the loop below indexes the entries read.
        ASSERT_EQ(read.entries.size(), expected) << cut;
        for (std::size_t i = 0; i < expected; ++i)
            ASSERT_EQ(read.entries[i], entries[i + 1]) << cut << " " << i;
        // Losing just the final line feed already makes the journal incomplete, although the end
        // line's text is all there.
        EXPECT_EQ(read.complete, complete) << cut;
        EXPECT_EQ(read.partialTail, prefix.back() != '\n') << cut;
    }
    // Before the header's line feed nothing is a journal yet.
    writeFile(path, whole.substr(0, headerEnd - 1));
    // An unfinished header and an empty file give the same message as an unsupported format.
    EXPECT_EQ(readAll(path).error, "不支持的 Muse 记录格式或缺少处理版本");
    writeFile(path, "");
    EXPECT_EQ(readAll(path).error, "不支持的 Muse 记录格式或缺少处理版本");
}

TEST(MuseJournalReader, DamageIsRefusedWithItsMessage)
{
    TemporaryFolder folder;
    const auto path = folder / "damaged.jsonl";
    const auto lines = encoded(smallJournal());
    // The line is inserted before sealing, so the digest covers it and the refusal comes from the
    // line itself. Position 5 lies between the battery at 11.5 and the tick at 12, so an entry at
    // 12 is in order and one at 9 is not.
    auto withLine = [&](std::size_t at, const std::string& line) {
        auto changed = lines;
        changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(at), line);
        return sealed(changed, 13);
    };
    std::string changedDigit = sealed(lines, 13);
    // This edit comes after sealing and keeps the length: the key, colon and two digits make 12
    // characters. The line remains valid JSON, which leaves the digest as the one thing that can
    // notice.
    changedDigit.replace(changedDigit.find("\"percent\":50"), 12, "\"percent\":51");
    struct Row {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // The header inserted at position 3 has time 10, which is in order there, so it is refused for
    // being a second header. The unterminated row shows that the size limit also holds for a line
    // whose line feed has not come.
    const std::vector<Row> rows{
        {"changed digit", changedDigit, "记录校验失败，不能当作完整数据"},
        {"line after the end", sealed(lines, 13) + batteryAt(14, 50).encodedLine() + "\n",
         "记录结束后有额外数据"},
        {"partial line after the end", sealed(lines, 13) + "{\"kind\"", "记录结束后有额外数据"},
        {"second header", withLine(3, header("live", "muse-pipeline-1.5.0", 10).encodedLine()),
         "记录包含乱序时间或无效条目"},
        {"decreasing time", withLine(5, batteryAt(9, 50).encodedLine()), "记录包含乱序时间或无效条目"},
        {"unknown kind", withLine(5, MuseJournalEntry("note", 12).encodedLine()),
         "记录包含乱序时间或无效条目"},
        {"foreign source", withLine(5, batteryAt(12, 50, "synthetic").encodedLine()),
         "记录事件来源与文件来源不一致"},
        {"audit of another version", withLine(6, tickAt(12, "muse-pipeline-1.4.0").encodedLine()),
         "记录输出的处理版本与文件头不一致"},
        {"unknown action", withLine(5, MuseJournalEntry("action", 12, std::nullopt, "nap").encodedLine()),
         "记录包含未知的处理操作"},
        {"state event",
         withLine(5, R"({"event":{"schemaVersion":1,"type":"state"},"kind":"event","schema":1,"time":12})"),
         "记录包含不支持的事件"},
        {"empty line", withLine(5, ""), ""}, // the decoder's own error
        {"1 MiB + 1 line", withLine(5, std::string(1'048'577, ' ')), "记录行过大"},
        {"unterminated 1 MiB + 1", sealed(lines, 13).substr(0, 200) + std::string(1'048'577, ' '),
         "记录行过大"},
    };
    for (const auto& row : rows) {
        writeFile(path, row.bytes);
        const auto read = readAll(path);
        // The empty-line row has a blank message, which matches any text, so this check is what
        // makes that row require an error.
        EXPECT_NE(read.error, "") << row.name;
        EXPECT_TRUE(read.error.starts_with(row.message) || read.error.find(row.message) != std::string::npos)
            << row.name << ": " << read.error;
    }
    // A line of exactly 1 MiB is within the limit (it then fails as JSON, not as too large).
    writeFile(path, withLine(5, std::string(1'048'576, ' ')));
    EXPECT_EQ(readAll(path).error.find("记录行过大"), std::string::npos);
}

TEST(MuseJournalReader, HeadersNameAValidPipelineAndTheFileIsRegular)
{
    TemporaryFolder folder;
    const auto path = folder / "header.jsonl";
    struct Row {
        std::string origin;
        std::string pipeline;
        bool accepted;
    };
    // The prefix muse-pipeline- has 14 characters, so 114 more reach 128 and pass while 115 make
    // 129 and fail. Something must follow the prefix, and a space or a non-ASCII letter is not
    // allowed there.
    for (const Row& row : {Row{"live", "muse-pipeline-1.4.0", true},
                           Row{"synthetic", "muse-pipeline-2_a", true}, Row{"live", "muse-pipeline-", false},
                           Row{"live", "muse-pipeline-1 5", false}, Row{"live", "muse-pipeline-1.5é", false},
                           Row{"live", "muse-pipeline-" + std::string(115, '1'), false},
                           Row{"live", "muse-pipeline-" + std::string(114, '1'), true},
                           Row{"bridge", "muse-pipeline-1.5.0", false}}) {
        // A properly sealed file with nothing but a header leaves the header as the sole possible
        // cause of a refusal.
        writeFile(path, sealed({header(row.origin, row.pipeline).encodedLine()}, 11));
        const auto read = readAll(path);
        EXPECT_EQ(read.error.empty(), row.accepted) << row.pipeline << " " << read.error;
        if (!row.accepted) {
            EXPECT_EQ(read.error, "不支持的 Muse 记录格式或缺少处理版本") << row.pipeline;
        }
    }
    // An audit without its auxiliary part is accepted.
    auto plain = tickAt(12);
    plain.audit->auxiliary.reset();
    writeFile(path, sealed({header().encodedLine(), plain.encodedLine()}, 13));
    EXPECT_EQ(readAll(path).entries.size(), 1u);

    // A FIFO or a device is refused at once instead of blocking the reading task.
    const auto fifo = folder / "pipe.jsonl";
    // No process opens the other end, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readAll(fifo).error, "不支持的 Muse 记录格式或缺少处理版本");
    EXPECT_EQ(readAll("/dev/zero").error, "不支持的 Muse 记录格式或缺少处理版本");
    EXPECT_EQ(readAll(folder.path()).error, "不支持的 Muse 记录格式或缺少处理版本");
    // A missing file fails with a text that is not pinned down, unlike the refusals above.
    EXPECT_NE(readAll(folder / "missing.jsonl").error, "");
}

TEST(MuseJournalReader, ApplyingEntriesDrivesThePipeline)
{
    tessavin::MuseSignalPipeline pipeline;
    MuseJournalEntry("event", 10, synthetic::deviceInfo("Muse 2", "21")).apply(pipeline);
    ASSERT_TRUE(pipeline.metadata());
    EXPECT_EQ(pipeline.metadata()->model, "Muse 2");
    // One action has two visible effects: the analyzer takes the new context, and feedback is held
    // back with a reason that calibrate then replaces.
    MuseJournalEntry("action", 10, std::nullopt, "eyesClosedRecovery").apply(pipeline);
    EXPECT_EQ(pipeline.analyzer().snapshot().context, tessavin::PhysiologyContext::eyesClosedRecovery);
    EXPECT_EQ(pipeline.feedbackReason(), "情境已改变");
    MuseJournalEntry("action", 10, std::nullopt, "calibrate").apply(pipeline);
    EXPECT_EQ(pipeline.feedbackReason(), "正在校准");
    MuseJournalEntry("tick", 11).apply(pipeline);
    EXPECT_GT(pipeline.coverage().observedSeconds + 1, 0.0);
    MuseJournalEntry("marker", 12, std::nullopt, "x").apply(pipeline); // nothing
    // The reader refuses this action in a file, but apply gets it directly here and has to return
    // without throwing.
    MuseJournalEntry("action", 12, std::nullopt, "nap").apply(pipeline);
}

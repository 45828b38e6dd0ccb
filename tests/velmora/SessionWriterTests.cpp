/*
 * Drives the session writer against a real temporary folder and checks both the results it reports
 * and the record left on disk. Each test opens a writer through the fixture, changes the file
 * behind its back or makes reads fail, and then saves, retries, reloads or restores. The helpers
 * turn the writer's callbacks into blocking calls, which works because the fixture delivers
 * completions on the writer's own queue. Writability belongs to one writer at a time, so the tests
 * that hand it over must drop the old writer before they claim a new one.
 */
#include "kit/foundation/MainQueue.hpp"
#include "tessavin/store/RecordFileSupport.hpp"
#include "tessavin/store/StoreTestSupport.hpp"
#include "velmora/SessionWriter.hpp"

#include <cerrno>
#include <future>
#include <gtest/gtest.h>

namespace {

using record_files::contents;
using record_files::document;
using record_files::intentionIn;
using record_files::put;
using record_files::recordBytes;
using tessavin::SessionSnapshot;
using velmora::RecordOpening;
using velmora::SessionRestoreResult;
using velmora::SessionWriter;
using velmora::SessionWriteResult;
namespace fs = std::filesystem;

// Writers opened from one fixture share its folder, clock and file system, so a read failure set
// on the file system reaches each of them. The environment captures this, so the fixture has to
// outlive its writers; the tests declare it first for that reason.
struct WriterFixture {
    store_test::TemporaryFolder folder;
    // Built from folder, which therefore has to stay declared above it.
    fs::path url = folder / "session.json";
    std::shared_ptr<store_test::RecordingFileSystem> fileSystem =
        std::make_shared<store_test::RecordingFileSystem>();
    kit::Date clock = records_test::local(store_test::berlin(), 2024, 5, 10, 12);

    /// Completions run where they are delivered: on the writer's queue.
    SessionWriter::Environment environment(SessionWriter::Deliver deliver = [](std::function<void()> job) {
        job();
    })
    {
        SessionWriter::Environment made;
        // Reads the clock at the time of the call, so a test that changes the field changes what
        // the writer sees next.
        made.now = [this] { return clock; };
        made.fileSystem = fileSystem;
        made.calendar = store_test::berlin();
        made.deliver = std::move(deliver);
        made.provenance = tessavin::WrittenBy{"1.0", "1", "head", "inputs", false};
        return made;
    }
    // Keeps the writer alone and drops the record and notice of the opening. EXPECT does not stop
    // the test, so a read-only opening would return a null writer to the caller.
    std::shared_ptr<SessionWriter> openWriter()
    {
        RecordOpening opening = SessionWriter::open(url, environment());
        EXPECT_TRUE(opening.isWritable());
        return opening.writer;
    }
};

// Blocks until the completion has run. This needs a delivery that does not wait for the calling
// thread: with the main-queue default, the caller would sit in get() while its own queue was never
// drained. The reference to the local promise stays valid because get() returns only after the
// value is set.
SessionWriteResult save(SessionWriter& writer, const SessionSnapshot& snapshot)
{
    std::promise<SessionWriteResult> done;
    writer.save(snapshot, [&](SessionWriteResult result) { done.set_value(std::move(result)); });
    return done.get_future().get();
}

SessionWriteResult retry(SessionWriter& writer, const SessionSnapshot& snapshot)
{
    std::promise<SessionWriteResult> done;
    writer.retry(snapshot, [&](SessionWriteResult result) { done.set_value(std::move(result)); });
    return done.get_future().get();
}

SessionRestoreResult reload(SessionWriter& writer)
{
    std::promise<SessionRestoreResult> done;
    writer.reload([&](SessionRestoreResult result) { done.set_value(std::move(result)); });
    return done.get_future().get();
}

TEST(SessionWriter, OpensAnEmptyFolderWritableAndSecondInstancesReadOnly)
{
    WriterFixture fixture;
    RecordOpening first = SessionWriter::open(fixture.url, fixture.environment());
    ASSERT_TRUE(first.isWritable());
    // An empty folder is no error: there is no record to show and no notice to give.
    EXPECT_EQ(first.record, std::nullopt);
    EXPECT_EQ(first.notice, std::nullopt);
    EXPECT_EQ(first.writer->queueLabel(), "org.sorelle.velmora.persistence");
    ASSERT_TRUE(save(*first.writer, document("first")).succeeded());

    RecordOpening second = SessionWriter::open(fixture.url, fixture.environment());
    EXPECT_FALSE(second.isWritable());
    EXPECT_EQ(second.writer, nullptr);
    ASSERT_TRUE(second.record);
    EXPECT_EQ(second.record->intention, "first");
    // The read-only opening keeps the bytes it read, which a later claim takes as the state it may
    // overwrite.
    EXPECT_EQ(second.primaryBytes, contents(fixture.url));
    // The claim gives null as long as the first writer is alive, even though the bytes match.
    EXPECT_EQ(SessionWriter::claim(fixture.url, second.primaryBytes, fixture.environment()), nullptr);

    first = RecordOpening{}; // the first instance quits
    EXPECT_NE(SessionWriter::claim(fixture.url, second.primaryBytes, fixture.environment()), nullptr);
}

TEST(SessionWriter, AConflictIsReportedWithItsCopyAndAReloadAdoptsTheOtherRecord)
{
    WriterFixture fixture;
    auto writer = fixture.openWriter();
    ASSERT_TRUE(save(*writer, document("first")).succeeded());
    // Written past the writer, so the file no longer holds what the writer last saved.
    put(fixture.url, recordBytes(document("theirs")));

    const SessionWriteResult failed = save(*writer, document("mine"));
    ASSERT_TRUE(failed.conflictCopy);
    EXPECT_EQ(failed.error, "保存未完成：记录已被另一个进程修改，没有覆盖它；本窗口的内容另存为 " +
                                failed.conflictCopy->filename().string() + "。");
    // flush reports the outcome of the last save and not a fresh success, so the conflict is still
    // visible to a caller that flushes on quitting.
    EXPECT_EQ(writer->flush().get(), failed);

    const SessionRestoreResult reloaded = reload(*writer);
    ASSERT_TRUE(reloaded.snapshot);
    EXPECT_EQ(reloaded.snapshot->intention, "theirs");
    EXPECT_EQ(reloaded.error, std::nullopt);
    // The reload also clears the remembered failure: the same flush that returned the conflict
    // before now succeeds.
    EXPECT_TRUE(writer->flush().get().succeeded());
    SessionSnapshot next = *reloaded.snapshot;
    next.intention = "theirs, then mine";
    EXPECT_TRUE(save(*writer, next).succeeded());
    EXPECT_EQ(intentionIn(fixture.url), "theirs, then mine");
}

TEST(SessionWriter, AReloadOfAnEmptyFolderGivesAFreshDocumentAndAFailedOneChangesNothing)
{
    WriterFixture fixture;
    auto writer = fixture.openWriter();
    const SessionRestoreResult empty = reload(*writer);
    ASSERT_TRUE(empty.snapshot);
    // With no record on disk the reload still hands out a snapshot, with these settings and the
    // fixture's clock as its time of last update.
    EXPECT_EQ(empty.snapshot->settings, tessavin::SessionSettings(40, 8, 4));
    EXPECT_EQ(empty.snapshot->lastUpdated, fixture.clock);

    ASSERT_TRUE(save(*writer, document("first")).succeeded());
    put(fixture.url, recordBytes(document("future"), [](kit::Json& json) { json["schemaVersion"] = 5; }));
    const SessionRestoreResult failed = reload(*writer);
    EXPECT_EQ(failed.snapshot, std::nullopt);
    EXPECT_EQ(failed.error, "载入未完成：本地记录版本 5 暂不支持，原文件已保留。");
    // A failed reload is not a failed write, so flush keeps the success of the save before it.
    EXPECT_TRUE(writer->flush().get().succeeded());
    // The old store is still in place: it trusts its own bytes, so the changed file becomes a conflict.
    EXPECT_TRUE(save(*writer, document("mine")).conflictCopy);
}

TEST(SessionWriter, ARetryReplacesABlockedStoreOnlyWhileThePrimaryHoldsTheTrustedBytes)
{
    // Both passes build a fresh fixture and reach the same blocked state; they differ in whether
    // the primary changes before the retry.
    for (const bool changedMeanwhile : {false, true}) {
        SCOPED_TRACE(changedMeanwhile ? "changed meanwhile" : "unchanged");
        WriterFixture fixture;
        auto writer = fixture.openWriter();
        ASSERT_TRUE(save(*writer, document("first")).succeeded());

        // An unreadable primary blocks the store.
        fixture.fileSystem->failReads(fixture.url, EIO);
        EXPECT_FALSE(save(*writer, document("second")).succeeded());
        fixture.fileSystem->heal();
        // The disk reads well again, yet the save is still refused: the block outlasts the error
        // that caused it, and an ordinary save does not lift it.
        const SessionWriteResult blocked = save(*writer, document("second"));
        EXPECT_EQ(blocked.error, "保存未完成：为保护已有记录，暂停写入 session.json。请先备份并检查原文件。");

        if (changedMeanwhile) {
            // These bytes are not the ones of the save of "first", so the retry must leave them
            // alone.
            put(fixture.url, recordBytes(document("someone else")));
        }
        const SessionWriteResult retried = retry(*writer, document("second"));
        if (changedMeanwhile) {
            EXPECT_EQ(retried.error,
                      "保存未完成：恢复期间 session.json 已被修改，已停止写入以保留更新后的记录。");
            EXPECT_EQ(intentionIn(fixture.url), "someone else");
        } else {
            // The streamed error is evaluated only when the expectation fails, so the dereference
            // does not run on success, when no error is set.
            EXPECT_TRUE(retried.succeeded()) << *retried.error;
            EXPECT_EQ(intentionIn(fixture.url), "second");
            // A plain save works again, which shows that the retry lifted the block and did not
            // merely push one document through.
            EXPECT_TRUE(save(*writer, document("third")).succeeded());
            EXPECT_EQ(intentionIn(fixture.url), "third");
        }
    }
}

TEST(SessionWriter, ARetryOfAnUnblockedStoreIsASave)
{
    WriterFixture fixture;
    auto writer = fixture.openWriter();
    EXPECT_TRUE(retry(*writer, document("first")).succeeded());
    EXPECT_EQ(intentionIn(fixture.url), "first");
}

TEST(SessionWriter, ARestoreClearsABlock)
{
    WriterFixture fixture;
    const fs::path snapshot = fixture.folder / "snapshots" / "2024-05-08.json";
    put(snapshot, recordBytes(document("eighth")));
    put(fixture.url, recordBytes(document("mine")));
    // A backup of an unsupported schema version blocks saving although the primary itself is
    // readable. The opening still counts as writable; the block shows at the first save.
    put(fixture.folder / "session.backup-2.json",
        recordBytes(document("future"), [](kit::Json& json) { json["schemaVersion"] = 5; }));
    auto writer = fixture.openWriter();
    EXPECT_FALSE(save(*writer, document("blocked")).succeeded());
    fs::remove(fixture.folder / "session.backup-2.json");

    std::promise<SessionRestoreResult> done;
    writer->restore(snapshot, [&](SessionRestoreResult result) { done.set_value(std::move(result)); });
    const SessionRestoreResult restored = done.get_future().get();
    ASSERT_TRUE(restored.snapshot);
    EXPECT_EQ(restored.snapshot->intention, "eighth");
    ASSERT_TRUE(restored.notice);
    // The day in the notice is the one in the snapshot's file name, 2024-05-08.
    EXPECT_TRUE(restored.notice->ends_with("已从 2024-05-08 的每日备份恢复；恢复前的记录已另存。"));
    // The refused save above no longer counts once the restore has succeeded.
    EXPECT_TRUE(writer->flush().get().succeeded());
    EXPECT_TRUE(save(*writer, document("after")).succeeded());

    std::promise<SessionRestoreResult> missing;
    // No file exists for this day, so the restore gives an error and no snapshot.
    writer->restore(fixture.folder / "snapshots" / "2024-01-01.json",
                    [&](SessionRestoreResult result) { missing.set_value(std::move(result)); });
    const SessionRestoreResult failed = missing.get_future().get();
    EXPECT_EQ(failed.snapshot, std::nullopt);
    ASSERT_TRUE(failed.error);
    EXPECT_TRUE(failed.error->starts_with("恢复未完成：")) << *failed.error;
}

// A retry used to put its real work back at the end of the queue, so a newer save queued meanwhile ran
// first and the retried, older document landed over it. Work now runs in the order it was asked for,
// and a flush asked for after a retry waits for the retried save.
TEST(SessionWriter, ARetriedSaveNeverLandsAfterANewerOne)
{
    WriterFixture fixture;
    auto writer = fixture.openWriter();
    std::promise<void> gate;
    // Shared because the completion is stored in a std::function, which needs a copyable callable,
    // and a plain future can only be moved.
    std::shared_future<void> opened = gate.get_future().share();
    // The completion runs on the writer's queue and waits there, so the retry, the flush and the
    // newer save are all queued before any of them can run. Without the gate the order would
    // depend on timing.
    writer->save(document("first"), [opened](SessionWriteResult) { opened.wait(); }); // holds the queue
    std::promise<SessionWriteResult> retried;
    writer->retry(document("older"), [&](SessionWriteResult result) { retried.set_value(result); });
    std::future<SessionWriteResult> afterRetry = writer->flush();
    writer->save(document("newer"));
    gate.set_value();

    EXPECT_TRUE(afterRetry.get().succeeded());
    // A wait of zero seconds asks whether the retry had finished by the time the flush did;
    // waiting longer would hide a flush that overtook it.
    EXPECT_EQ(retried.get_future().wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(writer->flush().get().succeeded());
    EXPECT_EQ(intentionIn(fixture.url), "newer");
}

// A writer claimed after running read-only used to trust the primary as it found it at the first save,
// so the window's older document went over the record the other instance had written meanwhile. It now
// trusts only the bytes the read-only opening read: the older document goes to a conflict copy, and a
// reload adopts the newer record.
TEST(SessionWriter, AWriterClaimedAfterRunningReadOnlyDoesNotOverwriteTheNewerRecord)
{
    WriterFixture fixture;
    RecordOpening other = SessionWriter::open(fixture.url, fixture.environment());
    ASSERT_TRUE(save(*other.writer, document("first")).succeeded());
    RecordOpening mine = SessionWriter::open(fixture.url, fixture.environment());
    ASSERT_FALSE(mine.isWritable());
    // The window's own edit starts from the record as it was at the read-only opening, before the
    // other writer saves again.
    SessionSnapshot stale = *mine.record;
    stale.intention = "first, as this window saw it";

    ASSERT_TRUE(save(*other.writer, document("the other's newer work")).succeeded());
    // Drops the last reference to the other writer, so that both the plain store below and the
    // later claim can become the writer.
    other = RecordOpening{};

    {
        SCOPED_TRACE("trusting the primary as found at the first save loses the newer record");
        // Lives in this inner scope so that its writer lock is gone before the claim that follows.
        tessavin::SessionStore naive(
            fixture.url, [&] { return fixture.clock; }, fixture.fileSystem, store_test::berlin());
        // Kept as raw bytes, since the save below replaces them and the claimed writer must meet
        // exactly the other instance's record.
        const std::string newer = contents(fixture.url);
        ASSERT_TRUE(naive.claimWriterLock());
        naive.save(stale);
        EXPECT_EQ(intentionIn(fixture.url), "first, as this window saw it");
        put(fixture.url, newer); // put the other's record back for the real writer
    }

    auto claimed = SessionWriter::claim(fixture.url, mine.primaryBytes, fixture.environment());
    ASSERT_NE(claimed, nullptr);
    const SessionWriteResult refused = save(*claimed, stale);
    ASSERT_TRUE(refused.conflictCopy);
    EXPECT_EQ(intentionIn(*refused.conflictCopy), "first, as this window saw it");
    // The primary is untouched; the refused document exists only in the conflict copy.
    EXPECT_EQ(intentionIn(fixture.url), "the other's newer work");

    const SessionRestoreResult adopted = reload(*claimed);
    ASSERT_TRUE(adopted.snapshot);
    EXPECT_EQ(adopted.snapshot->intention, "the other's newer work");
    SessionSnapshot next = *adopted.snapshot;
    next.intention = "continued";
    EXPECT_TRUE(save(*claimed, next).succeeded());

    // When nothing changed while this window was read-only, its document is simply saved.
    auto again = SessionWriter::open(fixture.url, fixture.environment());
    ASSERT_FALSE(again.isWritable());
    // The writer has to go first, or the claim would return null. The file has not changed since
    // the opening above it, so the bytes still match.
    claimed.reset();
    auto quiet = SessionWriter::claim(fixture.url, again.primaryBytes, fixture.environment());
    ASSERT_NE(quiet, nullptr);
    SessionSnapshot mineNow = *again.record;
    mineNow.intention = "saved after the claim";
    EXPECT_TRUE(save(*quiet, mineNow).succeeded());
    EXPECT_EQ(intentionIn(fixture.url), "saved after the claim");
}

TEST(SessionWriter, CompletionsReachTheMainQueueByDefault)
{
    WriterFixture fixture;
    kit::MainQueue::shared().bindToCurrentThread();
    // Empties the queue of earlier jobs, so that the later drain can expect a count of exactly
    // one.
    kit::MainQueue::shared().drain();
    SessionWriter::Environment environment = fixture.environment();
    // An empty function selects the default delivery in place of the fixture's inline one.
    environment.deliver = {};
    RecordOpening opening = SessionWriter::open(fixture.url, environment);
    ASSERT_TRUE(opening.isWritable());

    bool completed = false;
    std::thread::id ranOn;
    opening.writer->save(document("first"), [&](SessionWriteResult result) {
        completed = result.succeeded();
        ranOn = std::this_thread::get_id();
    });
    ASSERT_TRUE(opening.writer->flush().get().succeeded());
    // The record is on disk by now, but the completion is still waiting: it runs when this thread
    // drains the queue and not when the save ends. The flush adds no job of its own, hence the
    // count of one below.
    EXPECT_FALSE(completed);
    EXPECT_EQ(kit::MainQueue::shared().drain(), 1u);
    EXPECT_TRUE(completed);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

} // namespace

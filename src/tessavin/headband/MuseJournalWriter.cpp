/*
 * Writes a session journal to a new file, line by line, while callers hand over batches without
 * waiting for the disk. `append` only counts a batch and queues it; `writeBatch` then passes its
 * entries to `write`, which checks, encodes, stores and hashes them. `finish` seals the file
 * through the same queue. `lock_` guards the closed flag, the failure and the pending counts,
 * while the file, hash and byte count are used on the queue once the constructor is done. The
 * first failure stops further entries.
 */
#include "tessavin/headband/MuseJournalWriter.hpp"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

#include "kit/foundation/FileError.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "tessavin/headband/MuseJournalError.hpp"
#include "tessavin/headband/MuseJournalFormat.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"

namespace tessavin {
namespace {

// `O_EXCL` makes the existence check and the creation one step, so no other process can slip a
// file in between. Mode 0600 keeps the recording to its owner.
int createExclusively(const std::filesystem::path& url)
{
    const int fd = ::open(url.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    if (errno == EEXIST)
        throw MuseJournalError("记录已存在，不覆盖原文件");
    throw MuseJournalError("无法排他创建本地记录（POSIX " + std::to_string(errno) + "）");
}

} // namespace

MuseJournalWriter::MuseJournalWriter(std::filesystem::path url, double time, std::string origin,
                                     std::uint64_t maximumBytes, kit::Date createdAt)
    : url_(std::move(url)), origin_(std::move(origin)), limit_(maximumBytes)
{
    if (!std::isfinite(time) || time < 0 || !MuseJournalFormat::isOrigin(origin_) || maximumBytes < 1)
        throw MuseJournalError("记录参数无效");
    kit::LocalFileSystem().createDirectories(url_.parent_path());
    handle_ = createExclusively(url_);
    MuseJournalEntry header("header", time, std::nullopt, std::string(MuseSignalPipeline::version));
    header.origin = origin_;
    header.createdAt = createdAt;
    // Written directly, as no batch can be queued yet. If it throws, no destructor runs, so the
    // file is closed here.
    try {
        write(header, true);
    } catch (...) {
        closeFile();
        throw;
    }
}

MuseJournalWriter::~MuseJournalWriter()
{
    // Queued work uses `this` and the descriptor, so the queue has to stop before the file is
    // closed.
    queue_.shutdown();
    closeFile();
}

bool MuseJournalWriter::append(std::vector<MuseJournalEntry> batch)
{
    if (batch.empty())
        return true;
    {
        std::lock_guard guard(lock_);
        if (closed_ || failure_)
            return false;
        // A batch counts as pending until `writeBatch` has finished with it. Going over a limit
        // sets a lasting failure instead of dropping one batch, because a gap in the middle would
        // not show in the file.
        if (batch.size() > maximumBatchEntries || pending_ >= maximumPendingBatches ||
            pendingEntries_ + batch.size() > maximumPendingEntries) {
            failure_ = "记录写入落后，已停止记录；实时采集继续。已有完整行可恢复。";
            return false;
        }
        // Counted before queuing, as `writeBatch` may run at once and subtract the same amounts.
        ++pending_;
        pendingEntries_ += batch.size();
    }
    return queue_.async([this, batch = std::move(batch)] { writeBatch(batch); });
}

void MuseJournalWriter::writeBatch(const std::vector<MuseJournalEntry>& batch)
{
    bool failed;
    {
        // After a failure the waiting batches are skipped but still subtracted from the counts
        // below.
        std::lock_guard guard(lock_);
        failed = failure_.has_value();
    }
    if (!failed) {
        for (const auto& entry : batch) {
            try {
                write(entry, true);
            } catch (const std::exception& error) {
                fail(std::string("记录写入失败：") + error.what());
                break;
            }
        }
    }
    std::lock_guard guard(lock_);
    --pending_;
    pendingEntries_ -= batch.size();
}

// Only the first call acts. The lock is released before `sync`, because a running `writeBatch`
// needs it and both would otherwise wait for each other.
void MuseJournalWriter::finish(double time)
{
    {
        std::lock_guard guard(lock_);
        if (closed_)
            return;
        closed_ = true;
    }
    queue_.sync([this, time] {
        // After a failure no end line is written, so a reader sees the journal as incomplete;
        // flushing and closing still happen.
        if (!error()) {
            MuseJournalEntry end("end", time);
            end.digest = kit::Sha256::hex(hasher_.finish());
            end.count = count_;
            try {
                write(end, false);
            } catch (const std::exception& error) {
                fail(std::string("记录结束失败：") + error.what());
            }
        }
        try {
            flushToStorage();
        } catch (const std::exception& error) {
            // The final flush decides whether the journal is safe; its failure replaces an earlier one.
            std::lock_guard guard(lock_);
            failure_ = std::string("记录结束失败：") + error.what();
        }
        closeFile();
    });
}

std::optional<std::string> MuseJournalWriter::error() const
{
    std::lock_guard guard(lock_);
    return failure_;
}

// Goes through the queue because `bytes_` changes there without the lock.
std::uint64_t MuseJournalWriter::byteCount()
{
    return queue_.sync([this] { return bytes_; });
}

// Keeps the first message, as later ones tend to follow from it. Takes `lock_` itself, so the
// caller must not hold it.
void MuseJournalWriter::fail(const std::string& message)
{
    std::lock_guard guard(lock_);
    if (!failure_)
        failure_ = message;
}

// Checks one entry and writes it as a line. `digest` is false only for the end line, which holds
// the finished hash and so cannot be part of it; an "end" entry passed to `append` arrives with
// true and is refused.
void MuseJournalWriter::write(const MuseJournalEntry& given, bool digest)
{
    if (given.schema != MuseJournalFormat::schemaVersion || !std::isfinite(given.time) || given.time < 0 ||
        (previousTime_ && *previousTime_ > given.time)) {
        throw MuseJournalError("记录时间或格式无效");
    }
    if (!MuseJournalFormat::isKind(given.kind) || (given.kind == "header" && previousTime_) ||
        (given.kind == "end" && digest)) {
        throw MuseJournalError("记录包含无效条目");
    }
    if (given.kind == "action" && !(given.action && MuseJournalFormat::isAction(*given.action)))
        throw MuseJournalError("记录包含未知的处理操作");
    if (given.audit) {
        if (given.audit->pipeline != MuseSignalPipeline::version)
            throw MuseJournalError("记录输出的处理版本不一致");
        if (!MuseJournalFormat::isAlgorithmIdentifier(given.audit->algorithm))
            throw MuseJournalError("记录输出的算法标识无效");
    }
    const MuseJournalEntry* entry = &given;
    MuseJournalEntry recorded;
    if (given.kind == "event") {
        auto event = given.event ? given.event->recordable() : std::nullopt;
        if (!event)
            return; // devices, state and other live-only events are not part of a recording
        // The source is overwritten with the journal's own origin, which the reader compares with
        // the header.
        event->source = origin_;
        recorded = given;
        recorded.event = std::move(event);
        entry = &recorded;
    }

    std::string line = entry->encodedLine();
    if (line.size() > MuseJournalFormat::maximumLineBytes)
        throw MuseJournalError("记录行过大");
    line.push_back('\n');
    // The line feed counts too: with a limit of 1000 and 950 bytes written, a line of 50 fits and
    // one of 51 throws before anything is written.
    if (bytes_ + line.size() > limit_)
        throw MuseJournalError("单段记录已达到容量上限（默认512 MiB），请开始新记录");
    // Hash, count and time change only after the whole line went out. A fragment left by a failed
    // write is an unfinished last line to the reader.
    writeBytes(line);
    if (digest) {
        hasher_.update(line);
        ++count_;
    }
    bytes_ += line.size();
    previousTime_ = entry->time;
    // Measured in entry time, not clock time: after a flush at 10.0, an entry at 10.9 does not
    // flush and one at 11.0 does.
    if (entry->time - lastSync_ >= 1.0) {
        flushToStorage();
        lastSync_ = entry->time;
    }
}

void MuseJournalWriter::writeBytes(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(handle_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw kit::FileError("write", url_, errno);
        }
        // `write` may take fewer bytes than offered: if 60 of 100 are taken, the loop goes on with
        // the remaining 40.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void MuseJournalWriter::flushToStorage()
{
    if (handle_ >= 0 && ::fdatasync(handle_) != 0)
        throw kit::FileError("fdatasync", url_, errno);
}

void MuseJournalWriter::closeFile()
{
    if (handle_ >= 0) {
        ::close(handle_); // a closing error changes nothing for the lines already flushed
        handle_ = -1;
    }
}

} // namespace tessavin

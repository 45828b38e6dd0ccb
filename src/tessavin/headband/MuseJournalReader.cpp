/*
 * Reads a journal from its header to its end line and proves on the way that it is whole.
 * `readLine` cuts lines from a buffer, `readEntry` decodes and checks each one and adds it to the
 * running hash and count, and `next` compares both with the end line. The constructor reads the
 * header through the same path, so the header is part of the hash and the count. `complete_`
 * becomes true only after the end line matched and nothing followed it.
 */
#include "tessavin/headband/MuseJournalReader.hpp"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/foundation/FileError.hpp"
#include "tessavin/headband/MuseJournalError.hpp"
#include "tessavin/headband/MuseJournalFormat.hpp"

namespace tessavin {
namespace {

constexpr std::size_t chunkBytes = 65'536;
const char* const unsupportedFormat = "不支持的 Muse 记录格式或缺少处理版本";

// Opens without waiting for a writer (a FIFO) or a device, and keeps the descriptor only for a regular file.
int openRegularFile(const std::filesystem::path& url)
{
    const int fd = ::open(url.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw kit::FileError("open", url, errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // Saved first because `close` may overwrite `errno`.
        const int error = errno;
        ::close(fd);
        throw kit::FileError("fstat", url, error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        throw MuseJournalError(unsupportedFormat);
    }
    return fd;
}

// An empty file or one without a whole first line gives no entry and is refused here as well. The
// header's `action` must be a pipeline identifier, since later audits are compared with it.
bool acceptedHeader(const std::optional<MuseJournalEntry>& entry)
{
    return entry && entry->kind == "header" && entry->schema == MuseJournalFormat::schemaVersion &&
           entry->origin && MuseJournalFormat::isOrigin(*entry->origin) && entry->action &&
           MuseJournalFormat::isPipelineIdentifier(*entry->action);
}

} // namespace

MuseJournalReader::MuseJournalReader(const std::filesystem::path& url)
    : url_(url), handle_(openRegularFile(url))
{
    // The destructor does not run when a constructor throws, so the descriptor has to be closed
    // here.
    try {
        auto first = readEntry();
        if (!acceptedHeader(first))
            throw MuseJournalError(unsupportedFormat);
        header_ = std::move(*first);
    } catch (...) {
        closeFile();
        throw;
    }
}

MuseJournalReader::~MuseJournalReader()
{
    closeFile();
}

void MuseJournalReader::closeFile()
{
    if (handle_ >= 0) {
        ::close(handle_);
        handle_ = -1;
    }
}

// Returns the next line without its line feed, or nothing at the end of the file. Bytes after the
// last feed are never returned, even if they form a whole entry; they only set
// `recoveredPartialTail_`.
std::optional<std::string> MuseJournalReader::readLine()
{
    while (true) {
        const auto feed = buffer_.find('\n', bufferStart_);
        if (feed != std::string::npos) {
            // One read can bring in both the excess bytes and the feed, so a finished line needs
            // this test too. A line of exactly 1,048,576 bytes passes.
            if (feed - bufferStart_ > MuseJournalFormat::maximumLineBytes)
                throw MuseJournalError("记录行过大");
            std::string line = buffer_.substr(bufferStart_, feed - bufferStart_);
            bufferStart_ = feed + 1;
            return line;
        }
        // Stops the buffer from growing without end when no feed comes.
        if (buffer_.size() - bufferStart_ > MuseJournalFormat::maximumLineBytes)
            throw MuseJournalError("记录行过大");
        if (eof_) {
            if (bufferStart_ < buffer_.size())
                recoveredPartialTail_ = true;
            buffer_.clear();
            bufferStart_ = 0;
            return std::nullopt;
        }
        // Drop the lines already returned before reading on, so the buffer holds at most one line and a
        // chunk.
        buffer_.erase(0, bufferStart_);
        bufferStart_ = 0;
        const std::size_t before = buffer_.size();
        buffer_.resize(before + chunkBytes);
        ssize_t got;
        // A signal may interrupt `read` before any data arrives; that is no failure, so the call
        // is repeated.
        do {
            got = ::read(handle_, buffer_.data() + before, chunkBytes);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            const int error = errno;
            buffer_.resize(before);
            throw kit::FileError("read", url_, error);
        }
        buffer_.resize(before + static_cast<std::size_t>(got));
        if (got == 0)
            eof_ = true;
    }
}

void MuseJournalReader::checkEntry(const MuseJournalEntry& entry) const
{
    // True only for the first line of the file, the one place where a header is allowed.
    const bool first = count_ == 0 && !previousTime_;
    // Equal times are accepted, only a step back is refused: 5.0 may follow 5.0, but 4.9 may not.
    if (entry.schema != MuseJournalFormat::schemaVersion || !std::isfinite(entry.time) || entry.time < 0 ||
        (previousTime_ && entry.time < *previousTime_) || !MuseJournalFormat::isKind(entry.kind) ||
        (entry.kind == "header" && !first)) {
        throw MuseJournalError("记录包含乱序时间或无效条目");
    }
    if (entry.kind == "action" && !(entry.action && MuseJournalFormat::isAction(*entry.action)))
        throw MuseJournalError("记录包含未知的处理操作");
    if (entry.kind == "event") {
        if (!entry.event || !entry.event->recordable())
            throw MuseJournalError("记录包含不支持的事件");
        // An event without a source passes; one that names a source must match the header.
        if (entry.event->source && entry.event->source != header_.origin)
            throw MuseJournalError("记录事件来源与文件来源不一致");
    }
    if (entry.audit) {
        if (!header_.action || *header_.action != entry.audit->pipeline)
            throw MuseJournalError("记录输出的处理版本与文件头不一致");
        if (!MuseJournalFormat::isAlgorithmIdentifier(entry.audit->algorithm))
            throw MuseJournalError("记录输出的算法标识无效");
    }
}

std::optional<MuseJournalEntry> MuseJournalReader::readEntry()
{
    const auto line = readLine();
    if (!line)
        return std::nullopt;
    auto entry = MuseJournalEntry::decodedLine(*line);
    checkEntry(entry);
    previousTime_ = entry.time;
    if (entry.kind != "end") {
        // The feed that `readLine` removed is hashed again because the writer hashes each line
        // with its feed. The end line stays out of both values: a header and two events give a
        // count of 3.
        hasher_.update(*line);
        hasher_.update("\n");
        ++count_;
    }
    return entry;
}

std::optional<MuseJournalEntry> MuseJournalReader::next()
{
    if (ended_)
        return std::nullopt;
    auto entry = readEntry();
    if (!entry) {
        ended_ = true;
        return std::nullopt;
    }
    if (entry->kind != "end")
        return entry;
    const std::string digest = kit::Sha256::hex(hasher_.finish());
    // Both fields are optional, and an empty one equals no value, so an end line lacking its
    // digest or count fails here.
    if (entry->digest != digest || entry->count != count_)
        throw MuseJournalError("记录校验失败，不能当作完整数据");
    // `readLine` must run first, since it is this call that sets `recoveredPartialTail_` when
    // loose bytes follow the end line.
    if (readLine() || recoveredPartialTail_)
        throw MuseJournalError("记录结束后有额外数据");
    endedAt_ = entry->time;
    complete_ = true;
    ended_ = true;
    return std::nullopt;
}

} // namespace tessavin

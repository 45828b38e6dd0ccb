// libFuzzer target for the headband journal reader and the replay of its entries; the sanitizer test pass
// builds it and runs it for a bounded time. The input is the whole journal file. It is read entry by entry
// and every entry is applied to one pipeline, ticked as a replay would; whatever the bytes, the reader must
// refuse with an exception or end, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "tessavin/headband/MuseFeatureAudit.hpp"
#include "tessavin/headband/MuseJournalReader.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create("journal", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0) {
            ::close(fd);
            return 0;
        }
        written += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    try {
        tessavin::MuseJournalReader reader(path);
        tessavin::MuseSignalPipeline pipeline;
        while (auto entry = reader.next()) {
            entry->apply(pipeline);
            if (entry->kind == "tick")
                (void)tessavin::MuseFeatureAudit::of(pipeline, entry->time);
            // Whatever was accepted writes and reads back unchanged.
            if (!(tessavin::MuseJournalEntry::decodedLine(entry->encodedLine()) == *entry))
                std::abort();
        }
        if (reader.complete() && !reader.endedAt())
            std::abort();
    } catch (const std::exception&) {
        // A refusal is the expected answer to most inputs.
    }
    ::close(fd);
    return 0;
}

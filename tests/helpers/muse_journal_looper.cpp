// A process that writes a raw headband journal in a loop until it is killed, for the journal crash test.
// Usage: muse_journal_looper <journal file>
// It creates the journal (the header is on disk once "ready" is printed), then appends, without end, batches
// of a quarter second of four-channel EEG at 256 Hz followed by a tick line, and never finishes the journal.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

#include "tessavin/headband/MuseJournalWriter.hpp"

namespace {

tessavin::RuriRirideEvent eegSample(std::uint64_t sequence, double time)
{
    tessavin::RuriRirideEvent event("sample");
    event.stream = "eeg";
    event.channels = std::vector<std::string>{"TP9", "AF7", "AF8", "TP10"};
    event.unit = "uV";
    event.sampleRate = 256;
    const double value = 20 * std::sin(2 * 3.141592653589793 * 10 * time);
    event.values = std::vector<std::optional<double>>{value, value + 1, value - 1, value / 2};
    event.sequence = sequence;
    event.receivedUptime = time;
    return event;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: muse_journal_looper <journal file>\n");
        return 2;
    }
    try {
        tessavin::MuseJournalWriter writer(
            argv[1], 100, "live", tessavin::MuseJournalWriter::defaultMaximumBytes, kit::Date{790'000'000});
        if (::write(STDOUT_FILENO, "ready\n", 6) != 6)
            return 3;
        std::uint64_t sequence = 0;
        for (long batchNumber = 0;; ++batchNumber) {
            std::vector<tessavin::MuseJournalEntry> batch;
            for (int i = 0; i < 64; ++i, ++sequence) {
                const double time = 100 + static_cast<double>(sequence) / 256.0;
                batch.emplace_back("event", time, eegSample(sequence, time));
            }
            batch.emplace_back("tick", 100 + static_cast<double>(sequence) / 256.0);
            if (!writer.append(std::move(batch)))
                return 4;
            if (batchNumber % 4 == 3)
                writer.byteCount(); // keep the queue short so the journal never overloads
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

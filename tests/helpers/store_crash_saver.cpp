// A process that saves the record in a loop until it is killed, for the crash-safety test.
// Usage: store_crash_saver <record file>
// It loads the record (the intention "save N" says how far earlier runs got), then saves N+1, N+2 …,
// printing each number on its own line once its save has returned. Its clock runs three hours per
// save, so days roll over, rounds move into history files, backup tiers rotate and daily snapshots are
// written and pruned while it runs.
#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "kit/foundation/Uuid.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/store/SessionStore.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

namespace {

// 2024-05-10T00:00:00Z plus three hours per save.
kit::Date clockAt(long sequence)
{
    return kit::Date{736'992'000.0 + 10800.0 * static_cast<double>(sequence)};
}

void say(const std::string& line)
{
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) {
        _exit(3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_crash_saver <record file>\n");
        return 2;
    }
    const kit::Calendar calendar(kit::TimeZone::utc());
    long sequence = 0;
    try {
        tessavin::SessionStore store(
            argv[1], [&] { return clockAt(sequence); }, nullptr, calendar);
        store.setProvenance(tessavin::WrittenBy{"1.0", "1", "crash", "test", false});
        if (!store.claimWriterLock()) {
            say("error lock held");
            return 1;
        }
        std::optional<tessavin::SessionSnapshot> loaded = store.load();
        tessavin::SessionSnapshot document =
            loaded ? *loaded : tessavin::SessionSnapshot(clockAt(0), calendar);
        if (document.intention.starts_with("save ")) {
            sequence = std::stol(document.intention.substr(5));
        }
        say("loaded " + std::to_string(sequence));
        for (;;) {
            ++sequence;
            const kit::Date now = clockAt(sequence);
            document.intention = "save " + std::to_string(sequence);
            document.lastUpdated = now;
            document.dayKey = document.dayKeyFor(now, calendar);
            document.ecosystem = tessavin::SessionStore::freshWorld(7);
            if (sequence % 7 == 0) {
                tessavin::WorkSessionRecord round;
                round.id = kit::UUID::fromRandomWords(static_cast<std::uint64_t>(sequence), 99);
                round.dayKey = document.dayKey;
                round.intention = "round " + std::to_string(sequence);
                round.startedAt = now.addingTimeInterval(-1500);
                round.endedAt = now.addingTimeInterval(-300);
                round.closedAt = now;
                round.workSeconds = 1200;
                document.workSessions.push_back(round);
            }
            if (sequence % 11 == 0 && !document.workSessions.empty()) {
                // A past day changes: its history file gets a new version.
                document.workSessions.front().intention = "edited at " + std::to_string(sequence);
            }
            store.save(document);
            say(std::to_string(sequence));
        }
    } catch (const std::exception& error) {
        say(std::string("error ") + error.what());
        return 1;
    }
}

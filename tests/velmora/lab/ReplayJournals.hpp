#pragma once
// Raw journals for the replay tests, written by the journal writer from the synthetic headband session: a
// complete one, one cut inside its last line, one rewritten as an older pipeline version, and a file that is
// no journal at all.
#include "tessavin/headband/JournalSynthetic.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace replay_test {

/// `seconds` of an Athena session with a calibration, sealed with its end line.
inline void recordJournal(const std::filesystem::path& url, double seconds)
{
    journal_test::RecordedSession recording(url);
    recording.session.run(2);
    recording.action("calibrate");
    recording.marker("闭眼");
    recording.session.run(seconds - 2);
    recording.finish();
    ASSERT_FALSE(recording.writer->error()) << *recording.writer->error();
    ASSERT_EQ(recording.refused, 0);
}

/// The journal at `from` without its end line and cut inside its last entry: what a crash leaves.
inline void cutShort(const std::filesystem::path& from, const std::filesystem::path& to)
{
    auto lines = journal_test::splitLines(journal_test::readFile(from));
    lines.pop_back();
    std::string bytes;
    for (const auto& line : lines) {
        bytes += line + "\n";
    }
    bytes.resize(bytes.size() - lines.back().size() / 2);
    journal_test::writeFile(to, bytes);
}

/// The journal at `from` rewritten (and sealed again) as if `version` of the pipeline had made it.
inline void asVersion(const std::filesystem::path& from, const std::filesystem::path& to,
                      const std::string& version)
{
    auto lines = journal_test::splitLines(journal_test::readFile(from));
    const auto end = tessavin::MuseJournalEntry::decodedLine(lines.back());
    lines.pop_back();
    std::vector<std::string> rewritten;
    for (const auto& line : lines) {
        auto entry = tessavin::MuseJournalEntry::decodedLine(line);
        if (entry.kind == "header") {
            entry.action = version;
        }
        if (entry.audit) {
            entry.audit->pipeline = version;
        }
        rewritten.push_back(entry.encodedLine());
    }
    journal_test::writeFile(to, journal_test::sealed(rewritten, end.time));
}

} // namespace replay_test

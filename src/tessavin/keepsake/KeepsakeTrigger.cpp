/*
 * Selects the finished rounds that still need a keepsake and prepares their sentence for sending.
 * Work records first become rounds through finishedRounds, and newRounds then filters those
 * against the index. The functions keep no state, so a round counts as handled only once the index
 * holds a record with its id.
 */
#include "tessavin/keepsake/KeepsakeTrigger.hpp"

#include "kit/foundation/Text.hpp"
#include "kit/foundation/UnicodeScalars.hpp"

#include <algorithm>
#include <unordered_set>

namespace tessavin {

std::vector<KeepsakeRound> KeepsakeTrigger::finishedRounds(std::span<const WorkSessionRecord> records)
{
    std::vector<KeepsakeRound> rounds;
    for (const WorkSessionRecord& record : records) {
        if (record.completedAt) {
            rounds.push_back(KeepsakeRound{record.id, record.dayKey, *record.completedAt, record.intention});
        }
    }
    return rounds;
}

std::vector<KeepsakeRound> KeepsakeTrigger::newRounds(const std::vector<KeepsakeRound>& rounds,
                                                      const KeepsakeIndex& index)
{
    std::unordered_set<kit::UUID> seen;
    seen.reserve(index.records.size() + rounds.size());
    for (const KeepsakeRecord& record : index.records) {
        seen.insert(record.id);
    }
    std::vector<KeepsakeRound> kept;
    for (const KeepsakeRound& round : rounds) {
        // The insert both tests and marks the id, so a round already in the index and a repeat
        // within the input are dropped alike. The time test runs first, so a round that is too
        // early does not claim its id.
        if (round.completedAt >= index.startedAt && seen.insert(round.id).second) {
            kept.push_back(round);
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const KeepsakeRound& a, const KeepsakeRound& b) {
        return a.completedAt.seconds < b.completedAt.seconds;
    });
    return kept;
}

std::string KeepsakeTrigger::relayText(std::string_view text)
{
    const std::string trimmedText = kit::trimmed(text);
    // These views point into trimmedText, which must stay alive and unchanged until the result is
    // built.
    std::vector<std::string_view> characters = kit::unicode::graphemeClusters(trimmedText);
    if (characters.size() > relayTextLimit) {
        characters.resize(relayTextLimit);
    }
    std::size_t scalars = 0;
    for (std::string_view character : characters) {
        scalars += kit::unicode::decodeUtf8(character).size();
    }
    // Characters can hold several scalars: 200 characters of two scalars count 400, so whole
    // characters are dropped until 100 remain. A lone character above the limit leaves an empty
    // text.
    while (scalars > relayTextLimit && !characters.empty()) {
        scalars -= kit::unicode::decodeUtf8(characters.back()).size();
        characters.pop_back();
    }
    std::string result;
    for (std::string_view character : characters) {
        result.append(character);
    }
    return result;
}

std::string KeepsakeTrigger::language(std::string_view text)
{
    for (char32_t scalar : kit::unicode::decodeUtf8(text)) {
        if ((scalar >= 0x3400 && scalar <= 0x9FFF) || (scalar >= 0xF900 && scalar <= 0xFAFF)) {
            return "zh";
        }
    }
    return "en";
}

} // namespace tessavin

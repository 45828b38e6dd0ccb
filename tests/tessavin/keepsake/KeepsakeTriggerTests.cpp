/*
 * Checks the rules that decide which finished work rounds become keepsakes, what text and language
 * tag go with them, and which mode follows from the consent answer. Session records are first
 * reduced to finished rounds, which are then filtered and ordered against an index. Most of the
 * tests are tables whose rows sit on either side of a limit.
 */
#include "KeepsakeTestSupport.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include "tessavin/keepsake/KeepsakeConsent.hpp"
#include "tessavin/keepsake/KeepsakeTrigger.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tessavin;
using keepsake_testing::at;
using keepsake_testing::uuid;

KeepsakeRound round(int n, double completedAt)
{
    return KeepsakeRound{uuid(n), "2025-03-01", at(completedAt), "round " + std::to_string(n)};
}

// Turns ids back into their small numbers by trying 0 to 99, so that expected lists stay readable.
// A round with an id outside that range would drop out of the result.
std::vector<int> ids(const std::vector<KeepsakeRound>& rounds)
{
    std::vector<int> numbers;
    for (const KeepsakeRound& r : rounds) {
        for (int n = 0; n < 100; ++n) {
            if (uuid(n) == r.id) {
                numbers.push_back(n);
            }
        }
    }
    return numbers;
}

TEST(KeepsakeTrigger, FinishedRoundsAreThoseWithACompletion)
{
    WorkSessionRecord open;
    open.id = uuid(1);
    WorkSessionRecord done;
    done.id = uuid(2);
    done.dayKey = "2025-03-01";
    done.completedAt = at(10);
    const std::vector<WorkSessionRecord> records{open, done};
    const std::vector<KeepsakeRound> rounds = KeepsakeTrigger::finishedRounds(records);
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0], (KeepsakeRound{uuid(2), "2025-03-01", at(10), ""}));
}

TEST(KeepsakeTrigger, NewRoundsRows)
{
    KeepsakeIndex index(at(100), {keepsake_testing::record(7, KeepsakeState::failed)});
    struct Row {
        const char* name;
        std::vector<KeepsakeRound> rounds;
        std::vector<int> expected;
    };
    // The index starts at 100 and already holds record 7. The start is inclusive, a repeated id
    // comes out once, and the sort by completion time is stable: 5 and 4 share time 200 and keep
    // their input order after 6 at 150.
    const Row rows[] = {
        {"at the start counts", {round(1, 100)}, {1}},
        {"a second before does not", {round(1, 99)}, {}},
        {"twice in the input, once out", {round(1, 150), round(1, 160)}, {1}},
        {"already in the index, failed too", {round(7, 200)}, {}},
        {"latest first comes out earliest first", {round(3, 300), round(2, 200), round(1, 150)}, {1, 2, 3}},
        {"equal times keep input order", {round(5, 200), round(4, 200), round(6, 150)}, {6, 5, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ids(KeepsakeTrigger::newRounds(row.rounds, index)), row.expected);
    }
}

TEST(KeepsakeTrigger, RelayTextRows)
{
    std::string flags;
    // A flag is two Unicode scalars, so 200 flags are 400 scalars and the limit of 200 scalars
    // keeps 100 of them. Counting visible characters would keep all 200.
    for (int i = 0; i < 200; ++i) {
        flags += "\U0001F1EF\U0001F1F5";
    }
    std::string firstHundredFlags;
    for (int i = 0; i < 100; ++i) {
        firstHundredFlags += "\U0001F1EF\U0001F1F5";
    }
    // Trimming also covers the wide space U+3000. In the accent row, e is scalar 200 and its
    // combining accent scalar 201; the cut does not split the pair, so both go and 199 letters
    // remain.
    const std::pair<std::string, std::string> rows[] = {
        {std::string(250, 'a'), std::string(200, 'a')},
        {"  word\n", "word"},
        {"   ", ""},
        {"", ""},
        {flags, firstHundredFlags},
        {std::string(199, 'a') + "e\u0301", std::string(199, 'a')}, // the last character would be scalar 201
        {"\u3000写完报告\u3000", "写完报告"},
    };
    for (const auto& [text, expected] : rows) {
        EXPECT_EQ(KeepsakeTrigger::relayText(text), expected) << text;
    }
}

TEST(KeepsakeTrigger, LanguageRows)
{
    // One character in the accepted ranges is enough for zh. U+3400, U+9FFF, U+F900 and U+FAFF are
    // accepted, U+33FF and U+A000 lie just outside, and kana, Hangul and U+20000 also give en.
    const std::pair<const char*, const char*> rows[] = {
        {"fix the bug", "en"},
        {"fix the 虫", "zh"},
        {"ひらがなだけ", "en"},
        {"한국어 문장", "en"},
        {"", "en"},
        {"\u3400", "zh"},
        {"\u9FFF", "zh"},
        {"\uF900", "zh"},
        {"\uFAFF", "zh"},
        {"\U00020000 later", "en"},
        {"\u33FF\uA000", "en"},
    };
    for (const auto& [text, expected] : rows) {
        EXPECT_EQ(KeepsakeTrigger::language(text), expected) << text;
    }
}

TEST(KeepsakeConsentTest, ModeRows)
{
    struct Row {
        bool enabled, decided, configured, askingNow;
        KeepsakeMode expected;
    };
    // A given answer comes first: a refusal yields not-enabled even while asking, and asking leads
    // to hold when nothing is decided yet. Consent without configuration still ends in the
    // library.
    const Row rows[] = {
        {true, true, false, false, KeepsakeMode::library("not-configured")},
        {true, true, true, false, KeepsakeMode::live()},
        {false, true, true, true, KeepsakeMode::library("not-enabled")},
        {false, false, true, true, KeepsakeMode::hold()},
        {false, false, true, false, KeepsakeMode::library("undecided")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(KeepsakeConsent::mode(row.enabled, row.decided, row.configured, row.askingNow),
                  row.expected);
    }
}

TEST(KeepsakeConsentTest, ReadsTheStoredAnswer)
{
    testing_support::TemporaryFolder folder;
    kit::Defaults defaults("consent", folder.path());
    EXPECT_FALSE(KeepsakeConsent::enabled(defaults));
    EXPECT_FALSE(KeepsakeConsent::decided(defaults));
    defaults.setBool(KeepsakeConsent::enabledKey, false);
    EXPECT_FALSE(KeepsakeConsent::enabled(defaults));
    EXPECT_TRUE(KeepsakeConsent::decided(defaults));
    defaults.setBool(KeepsakeConsent::enabledKey, true);
    EXPECT_TRUE(KeepsakeConsent::enabled(defaults));
    // The key now holds text, so it does not count as consent, yet its presence still counts as an
    // answer.
    defaults.setString(KeepsakeConsent::enabledKey, "yes");
    EXPECT_FALSE(KeepsakeConsent::enabled(defaults)) << "not a Boolean";
    EXPECT_TRUE(KeepsakeConsent::decided(defaults));
}

} // namespace

/*
 * Keeps the Chinese source texts and the English table in step. The bytes of
 * resources/Localizable.json are read from the source tree, checked for layout and placeholders,
 * then parsed into a catalog that must hold the literals found under src. The scanner that finds
 * those literals is itself checked against a fixture, and the last test reaches the table through
 * the program's own resource lookup instead of the source tree.
 */
#include "ChineseLiterals.hpp"
#include "kit/foundation/Resources.hpp"
#include "velmora/l10n/L10n.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include "TestPaths.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::chineseLiterals;

// Binary mode keeps the bytes as they are on disk, so a carriage return at a line end survives and
// fails the layout test. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const fs::path tablePath = fs::path(SORELLE_SOURCE_DIR) / "resources/Localizable.json";

// A multiset ignores order but keeps repeats: a translation may swap {0} and {1}, while a key with
// {0} once and an English text with {0} twice compare unequal.
std::multiset<std::string> placeholders(const std::string& text)
{
    std::multiset<std::string> found;
    static const std::regex pattern(R"(\{\d+\})");
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        found.insert(it->str());
    }
    return found;
}

TEST(LocalizableTable, TheScannerFindsExactlyTheChineseLiteralsOfASource)
{
    auto found = chineseLiterals(readFile(fs::path(SORELLE_TEST_FIXTURES) / "literal-sample.cpp.txt"));
    std::vector<std::pair<std::string, int>> got;
    for (const auto& literal : found) {
        got.emplace_back(literal.text, literal.line);
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"开始专注", 7}, {"第一段第二段", 8}, {"换行\n\"引号\"", 11}, {"原样 \"保留\" \\n", 12}, {"前缀", 14},
        {"中文", 15},    {"：", 16},          {"结束", 17},
    };
    EXPECT_EQ(got, expected);
}

TEST(LocalizableTable, IsOneSortedPairPerLineWithMatchingPlaceholders)
{
    const std::string bytes = readFile(tablePath);
    // The false turns exceptions off, so malformed JSON comes back as a discarded value for the
    // next assertion to catch.
    auto table = nlohmann::json::parse(bytes, nullptr, false);
    ASSERT_FALSE(table.is_discarded());
    ASSERT_TRUE(table.is_object());
    EXPECT_EQ(velmora::L10n::parseCatalog(bytes).size(), table.size()); // every value is text

    std::istringstream lines(bytes);
    std::string line;
    std::vector<std::string> keys;
    // Group 1 keeps the key's quotes, so it can be parsed as a JSON string of its own and its
    // escapes decoded before the order is checked.
    static const std::regex pair(R"re(^  ("(?:[^"\\]|\\.)*"): "(?:[^"\\]|\\.)*",?$)re");
    while (std::getline(lines, line)) {
        if (line == "{" || line == "}") {
            continue;
        }
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, pair)) << "not one pair on its line: " << line;
        keys.push_back(nlohmann::json::parse(match[1].str()).get<std::string>());
    }
    // The parsed object merges repeated keys but the line count does not: one key on two lines
    // makes keys.size() one larger than table.size().
    EXPECT_EQ(keys.size(), table.size()) << "a key appears twice";
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << "keys are not sorted";
    for (const auto& [key, english] : table.items()) {
        EXPECT_EQ(placeholders(key), placeholders(english.get<std::string>())) << key;
        EXPECT_FALSE(english.get<std::string>().empty()) << key;
    }
}

TEST(LocalizableTable, HoldsEveryChineseLiteralOfTheSources)
{
    auto catalog = velmora::L10n::parseCatalog(readFile(tablePath));
    std::vector<std::string> missing;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(SORELLE_SOURCE_DIR) / "src")) {
        auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp")) {
            continue;
        }
        ++files;
        for (const auto& literal : chineseLiterals(readFile(entry.path()))) {
            if (!catalog.contains(literal.text)) {
                missing.push_back(fs::relative(entry.path(), SORELLE_SOURCE_DIR).string() + ":" +
                                  std::to_string(literal.line) + ": " + literal.text);
            }
        }
    }
    // A walk that met no source would leave the missing list empty and pass, so at least one file
    // must have been scanned.
    EXPECT_GT(files, 0u);
    std::string report;
    for (const auto& item : missing) {
        report += "\n  " + item;
    }
    EXPECT_TRUE(missing.empty()) << "Chinese texts without an English entry in resources/Localizable.json:"
                                 << report;
}

// A count in English takes its word's form from the count through the formatter ("1 visitor", "2
// visitors"); the Chinese reads the same for every count.
TEST(LocalizableTable, CountsInEnglishTakeTheFormTheirNumberAsks)
{
    const auto table = velmora::L10n::parseCatalog(readFile(tablePath));
    struct Case {
        const char* key;
        std::vector<std::string> counts;
        const char* english;
    };
    // Two counts in one text inflect independently: "2" and "1" give "2 settled · 1 visitor". Zero
    // takes the plural, and a verb can change as well, as in "has settled" and "have settled".
    const std::vector<Case> cases{
        {"{0} 种定居 · {1} 位来客", {"2", "1"}, "2 settled · 1 visitor"},
        {"{0} 种定居 · {1} 位来客", {"1", "3"}, "1 settled · 3 visitors"},
        {"海湾里有 {0} 枚浮子", {"1"}, "1 float in the bay"},
        {"海湾里有 {0} 枚浮子", {"4"}, "4 floats in the bay"},
        {"已经定居 {0} 种", {"1"}, "1 species has settled"},
        {"已经定居 {0} 种", {"3"}, "3 species have settled"},
        {"心海藏品：{0} 种生命 · {1} 件旅程纪念",
         {"1", "1"},
         "Sea Collection: 1 kind of life · 1 journey keepsake"},
        {"心海藏品：{0} 种生命 · {1} 件旅程纪念",
         {"5", "0"},
         "Sea Collection: 5 kinds of life · 0 journey keepsakes"},
        {"断连 {0} 次", {"1"}, "1 disconnection"},
        {"将在 {0} 秒后重新扫描（{1}/3）", {"1", "2"}, "Rescanning in 1 second (2/3)"},
        {"将在 {0} 秒后重新扫描（{1}/3）", {"4", "2"}, "Rescanning in 4 seconds (2/3)"},
        {"与记录时输出对照：{0} 次，差异 {1} 次",
         {"1", "2"},
         "Compared with the recorded output: 1 time, 2 differences"},
    };
    for (const Case& c : cases) {
        const auto found = table.find(c.key);
        ASSERT_NE(found, table.end()) << c.key;
        EXPECT_EQ(velmora::L10n::substitute(found->second, c.counts), c.english) << c.key;
    }
    EXPECT_EQ(velmora::L10n::substitute("{0} 种定居 · {1} 位来客", {"1", "1"}), "1 种定居 · 1 位来客");
}

TEST(LocalizableTable, TheProgramFindsTheTableBesideItself)
{
    auto path = kit::Resources::main().url("Localizable", "json");
    // Stops here when the table is not found, before the next line dereferences what readText
    // returns.
    ASSERT_TRUE(path) << "no resources folder beside the test program";
    EXPECT_FALSE(velmora::L10n::parseCatalog(*kit::Resources::main().readText("Localizable.json")).empty());
}

} // namespace

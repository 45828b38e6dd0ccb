// The corpus check: every way a line can be unfit to show, named in plain English.
#include "kit/foundation/Text.hpp"
#include "kit/foundation/UnicodeText.hpp"
#include "tessavin/seawords/SeaWordCorpus.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tessavin {
namespace {

// Line breaks are deliberately a separate test: ids and sources are trimmed of blanks alone, the
// shown texts of both.
bool isBlank(char32_t c)
{
    // The space separators (general category Zs) and the tab.
    return c == U'\t' || c == U' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isLineBreak(char32_t c)
{
    // Line feed to carriage return, next line, and the line and paragraph separators.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isBlankOrLineBreak(char32_t c)
{
    return isBlank(c) || isLineBreak(c);
}

bool isChinese(char32_t c)
{
    // Chinese punctuation such as U+3002 lies below this range, so a text made of punctuation
    // alone does not count as Chinese.
    return c >= 0x3400 && c <= 0x9FFF;
}

/// Byte length of the UTF-8 sequence starting at `lead`; 1 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead)
{
    // The tests run from high to low, so each needs only its lower bound checked against what is
    // left. A lead of 0xE4 gives 3; 0xF5 and above fall through to the next test and give 1, as do
    // continuation bytes and 0xC0 and 0xC1 at the end.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

/// The text without leading and trailing scalars that `strip` accepts.
template <class Strip> std::string trimmedOf(std::string_view text, Strip strip)
{
    // Walk the text once, remembering where each scalar begins and whether it may be stripped.
    std::vector<std::pair<std::size_t, bool>> marks;
    for (std::size_t i = 0; i < text.size();) {
        // The minimum keeps a sequence cut off at the end of the text inside its bounds. The
        // length is at least 1, so the loop always advances.
        std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::u32string scalar = kit::unicodeScalars(text.substr(i, length));
        if (scalar.size() != 1) {
            length = 1; // an ill-formed sequence: one byte at a time, never strippable
        }
        marks.emplace_back(i, scalar.size() == 1 && strip(scalar.front()));
        i += length;
    }
    std::size_t first = 0;
    while (first < marks.size() && marks[first].second)
        ++first;
    std::size_t last = marks.size();
    // `last > first` stops the two scans from crossing when everything can be stripped.
    while (last > first && marks[last - 1].second)
        --last;
    if (first == last)
        return {};
    const std::size_t begin = marks[first].first;
    // The end is where the first stripped trailing scalar begins. For two spaces, 海, a space and a
    // line feed the marks start at bytes 0, 1, 2, 5 and 6; `first` is 2 and `last` is 3, so bytes
    // 2 to 4 remain, the three bytes of 海.
    const std::size_t end = last == marks.size() ? text.size() : marks[last].first;
    return std::string(text.substr(begin, end - begin));
}

bool containsChinese(std::string_view text)
{
    const std::u32string scalars = kit::unicodeScalars(text);
    return std::any_of(scalars.begin(), scalars.end(), isChinese);
}

bool isWordScalar(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_';
    // Letters of other scripts are word characters; spaces and the general punctuation blocks are not.
    return !(c <= 0xBF || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) ||
             (c >= 0xFF00 && c <= 0xFF0F));
}

/// Whether `phrase` occurs in `text` with a word boundary on each side.
bool containsWord(const std::u32string& text, const std::u32string& phrase)
{
    // The search resumes one scalar after a rejected hit, so that hit cannot hide a later one. For
    // "now" in "known now" the hit at 1 fails because of the k before it, and the one at 6 is
    // accepted. The edges of the text count as boundaries.
    for (std::size_t at = text.find(phrase); at != std::u32string::npos; at = text.find(phrase, at + 1)) {
        const bool openBefore = at == 0 || !isWordScalar(text[at - 1]);
        const std::size_t after = at + phrase.size();
        const bool openAfter = after == text.size() || !isWordScalar(text[after]);
        if (openBefore && openAfter)
            return true;
    }
    return false;
}

// Checks one line and appends a message for each problem instead of stopping at the first. It
// holds references to the line and the shared list, so both must outlive it. `checkTexts` has to
// run before `checkPressure`, which reads the trimmed texts it stores.
class LineCheck {
  public:
    LineCheck(const SeaWord& word, std::vector<std::string>& problems) : word_(word), problems_(problems) {}

    void run(std::set<std::string>& seenIDs)
    {
        // Written without `report`, whose prefix would be the blank id itself.
        if (trimmedOf(word_.id, isBlank).empty())
            problems_.push_back("empty id");
        // Ids are compared untrimmed, and the first line with an id is not reported, only the
        // later ones.
        if (!seenIDs.insert(word_.id).second)
            report(": duplicate id");
        checkTexts();
        checkMoments();
        checkAttribution();
        checkPressure();
    }

  private:
    void report(std::string_view what) { problems_.push_back(word_.id + std::string(what)); }

    void checkTexts()
    {
        // The trimmed copies are what the content and length checks below see, so stray whitespace
        // is reported once and does not count towards the length.
        zh_ = trimmedOf(word_.zh, isBlankOrLineBreak);
        en_ = trimmedOf(word_.en, isBlankOrLineBreak);
        if (zh_.empty())
            report(": missing zh");
        if (en_.empty())
            report(": missing en");
        if (zh_ != word_.zh || en_ != word_.en)
            report(": surrounding whitespace");
        // An empty zh gets this message as well as the one for missing text.
        if (!containsChinese(zh_))
            report(": zh has no Chinese");
        if (containsChinese(en_))
            report(": en contains Chinese");
        // Counts graphemes, not bytes, and a text of exactly the maximum length passes.
        if (kit::graphemeCount(zh_) > SeaWordCorpus::maxChineseLength)
            report(": zh longer than " + std::to_string(SeaWordCorpus::maxChineseLength));
        if (kit::graphemeCount(en_) > SeaWordCorpus::maxEnglishLength)
            report(": en longer than " + std::to_string(SeaWordCorpus::maxEnglishLength));
        // Looks at the untrimmed texts, so a trailing line feed is reported here and as
        // surrounding whitespace.
        if (word_.zh.find('\n') != std::string::npos || word_.en.find('\n') != std::string::npos)
            report(": line break");
    }

    void checkMoments()
    {
        if (word_.moments.empty())
            report(": no moment");
        const std::set<SeaWordMoment> distinct(word_.moments.begin(), word_.moments.end());
        // The set drops repeats: three moments with two alike leave 2 against 3. Several repeats
        // still give one message.
        if (distinct.size() != word_.moments.size())
            report(": repeated moment");
    }

    void checkAttribution()
    {
        if (word_.origin == SeaWordOrigin::original) {
            if (word_.source)
                report(": original line carries a source");
            if (word_.rendering)
                report(": original line carries a rendering");
            // The rules below concern quoted lines, for which source and rendering are mandatory.
            return;
        }
        if (!word_.source)
            report(": public-domain line without source");
        else if (trimmedOf(word_.source->zh, isBlank).empty() || trimmedOf(word_.source->en, isBlank).empty())
            report(": source missing a language");
        // Size 2 together with both keys means exactly zh and en; a third language fails, and so
        // does zh with some other key.
        const bool namesBoth = word_.rendering && word_.rendering->size() == 2 &&
                               word_.rendering->count("zh") && word_.rendering->count("en");
        if (!namesBoth)
            report(": rendering must name zh and en");
    }

    void checkPressure()
    {
        // Only the line is lowercased, so the phrases have to be listed in lower case to match.
        // This check covers lines of every origin.
        const std::u32string english = kit::unicodeScalars(kit::lowercased(en_));
        for (std::string_view phrase : SeaWordCorpus::englishPressurePhrases) {
            if (containsWord(english, kit::unicodeScalars(phrase)))
                report(": en says '" + std::string(phrase) + "'");
        }
        // Quoted lines are exempt from the Chinese phrases.
        if (word_.origin != SeaWordOrigin::original)
            return;
        for (std::string_view phrase : SeaWordCorpus::chinesePressurePhrases) {
            // A plain byte search is enough: Chinese is written without spaces between words, and
            // in valid UTF-8 a match cannot begin in the middle of a character.
            if (zh_.find(phrase) != std::string::npos)
                report(": zh says '" + std::string(phrase) + "'");
        }
    }

    const SeaWord& word_;
    std::vector<std::string>& problems_;
    std::string zh_;
    std::string en_;
};

} // namespace

std::vector<std::string> SeaWordCorpus::problems() const
{
    // Messages come in a fixed order: the schema version, the lines in corpus order, then the
    // moments. An empty result means that no check objected.
    std::vector<std::string> found;
    if (schemaVersion != currentSchemaVersion)
        found.push_back("schemaVersion " + std::to_string(schemaVersion) +
                        " != " + std::to_string(currentSchemaVersion));
    // Lives outside the loop because duplicates are found across lines, while each `LineCheck`
    // lasts for one line.
    std::set<std::string> seenIDs;
    for (const SeaWord& word : words)
        LineCheck(word, found).run(seenIDs);
    for (SeaWordMoment moment : allSeaWordMoments) {
        if (count(moment) < minimumPerMoment)
            found.push_back("moment " + std::string(toString(moment)) + " has too few lines");
    }
    return found;
}

} // namespace tessavin

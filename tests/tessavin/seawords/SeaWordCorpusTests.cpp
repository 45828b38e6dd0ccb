/*
 * Checks the corpus of sea words at three levels: decoding JSON, finding problems in decoded
 * lines, and choosing a line's text by language. Decoding refuses a document of the wrong shape
 * with an exception, whereas problems() reports faults of content as an ordered list of texts. The
 * small builders make valid lines which the tests then spoil in one place. The last two tests read
 * the real resource file from the source tree, so an edit to that file can fail them without any
 * change in code.
 */
#include "kit/foundation/Json.hpp"
#include "tessavin/seawords/SeaWordCorpus.hpp"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include "TestPaths.hpp"

using namespace tessavin;

namespace {

const std::vector<SeaWordMoment> everyMoment(allSeaWordMoments.begin(), allSeaWordMoments.end());

// Builds a line with neither source nor rendering, which is what an original line must look like
// to pass.
SeaWord original(std::string id, std::string zh, std::string en,
                 std::vector<SeaWordMoment> moments = {SeaWordMoment::ambient})
{
    return SeaWord{
        std::move(id), std::move(zh), std::move(en), SeaWordOrigin::original, std::move(moments), {}, {}};
}

// Starts from an original line and adds a source and a rendering in both languages. The result has
// no problems of its own, so a test can remove or spoil one part and see only that part's message.
SeaWord quoted(std::string id, std::string zh, std::string en)
{
    SeaWord word = original(std::move(id), std::move(zh), std::move(en));
    word.origin = SeaWordOrigin::publicDomain;
    word.source = SeaWordText{"王维《终南别业》", "Wang Wei"};
    word.rendering = std::map<std::string, SeaWordRendering>{{"zh", SeaWordRendering::original},
                                                             {"en", SeaWordRendering::appTranslation}};
    return word;
}

/// The problems of one line, without the corpus-wide "too few lines" texts.
std::vector<std::string> lineProblems(const SeaWord& word)
{
    SeaWordCorpus corpus({word});
    std::vector<std::string> problems = corpus.problems();
    // Corpus-wide texts are recognised by their prefix alone. Line problems begin with the line's
    // id, so a test id must not itself start with "moment ".
    problems.erase(std::remove_if(problems.begin(), problems.end(),
                                  [](const std::string& text) { return text.starts_with("moment "); }),
                   problems.end());
    return problems;
}

// Opens in binary mode so the UTF-8 bytes arrive unchanged. A file that cannot be opened gives an
// empty string here, and it is left to the caller's decoding to deal with that.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace

TEST(SeaWordCorpus, OneLineForEveryMomentIsTooFewForEach)
{
    // The single line carries every moment and has no fault itself, so only the six counts are
    // reported, in this fixed order.
    SeaWordCorpus corpus({original("a", "海", "Sea", everyMoment)});
    EXPECT_EQ(
        corpus.problems(),
        (std::vector<std::string>{"moment ambient has too few lines", "moment roundStart has too few lines",
                                  "moment afterRound has too few lines", "moment rest has too few lines",
                                  "moment returning has too few lines", "moment evening has too few lines"}));
    // The version problem is listed ahead of the others, hence front().
    corpus.schemaVersion = 2;
    EXPECT_EQ(corpus.problems().front(), "schemaVersion 2 != 1");
}

TEST(SeaWordCorpus, LineProblemsInTheirOrder)
{
    struct Row {
        const char* name;
        SeaWord word;
        // Compared as a whole list, so the order of the messages counts as well as their wording.
        std::vector<std::string> expected;
    };
    SeaWord twoMoments = original("m", "海", "Sea", {SeaWordMoment::rest, SeaWordMoment::rest});
    SeaWord noMoment = original("n", "海", "Sea", {});
    SeaWord withSource = original("s", "海", "Sea");
    withSource.source = SeaWordText{"来源", "Source"};
    SeaWord noRendering = quoted("r", "海", "Sea");
    noRendering.rendering.reset();
    SeaWord threeRenderings = quoted("f", "海", "Sea");
    // zh and en are still both present; one extra language is enough for the rendering to be
    // refused.
    threeRenderings.rendering->insert({"fr", SeaWordRendering::appTranslation});
    SeaWord blankSource = quoted("b", "海", "Sea");
    // A text made only of blanks counts as missing, just like an empty one.
    blankSource.source->en = " \t";
    SeaWord noSource = quoted("x", "海", "Sea");
    noSource.source.reset();
    // Forty of these characters take 120 bytes in UTF-8, so the row that passes at exactly 40
    // shows that the zh limit counts characters, not bytes.
    std::string fortyIdeographs;
    for (int i = 0; i < 40; ++i)
        fortyIdeographs += "海";
    // One fault may produce several messages: an empty zh is both missing and without Chinese, and
    // a trailing line feed is both whitespace and a line break. The English wording check ignores
    // case and matches whole words, so "Must" is reported as 'must' while "treatment" passes. The
    // Chinese wording check applies to original lines only: the same sentence passes when quoted.
    const std::vector<Row> rows{
        {"empty zh", original("z", "", "Sea"), {"z: missing zh", "z: zh has no Chinese"}},
        {"zh ends in a line feed",
         original("l", "海\n", "Sea"),
         {"l: surrounding whitespace", "l: line break"}},
        {"blank id", original(" \t", "海", "Sea"), {"empty id"}},
        {"en with Chinese", original("c", "海", "Sea 海"), {"c: en contains Chinese"}},
        {"zh without Chinese", original("k", "sea", "Sea"), {"k: zh has no Chinese"}},
        {"exactly 40 and 120", original("ok", fortyIdeographs, std::string(120, 'a')), {}},
        {"41 and 121",
         original("long", fortyIdeographs + "海", std::string(121, 'a')),
         {"long: zh longer than 40", "long: en longer than 120"}},
        {"repeated moment", twoMoments, {"m: repeated moment"}},
        {"no moment", noMoment, {"n: no moment"}},
        {"original with source", withSource, {"s: original line carries a source"}},
        {"quoted without rendering", noRendering, {"r: rendering must name zh and en"}},
        {"quoted with a third rendering", threeRenderings, {"f: rendering must name zh and en"}},
        {"quoted with a blank source", blankSource, {"b: source missing a language"}},
        {"quoted without source", noSource, {"x: public-domain line without source"}},
        {"Must at the start", original("p", "海", "Must rest"), {"p: en says 'must'"}},
        {"treatment is not treat", original("t", "海", "A treatment"), {}},
        {"treat and wasted as words",
         original("w", "海", "A treat, not wasted."),
         {"w: en says 'treat'", "w: en says 'wasted'"}},
        {"have to across a space", original("h", "海", "You have to rest"), {"h: en says 'have to'"}},
        {"Chinese pressure on an original", original("o", "你应该休息", "Rest"), {"o: zh says '应该'"}},
        {"Chinese pressure on a quoted line", quoted("q", "你应该休息", "Rest"), {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(lineProblems(row.word), row.expected) << row.name;
}

TEST(SeaWordCorpus, DuplicateIdsAreNamedOnTheLaterLine)
{
    // The first "a" goes unreported and the second is named. The empty ids are treated alike: each
    // gives "empty id", and the second also repeats the first, so its duplicate message has
    // nothing before the colon.
    SeaWordCorpus corpus({original("a", "海", "Sea"), original("a", "浪", "Wave"), original("", "风", "Wind"),
                          original("", "云", "Cloud")});
    const auto problems = corpus.problems();
    // Only the first four texts are compared, because the complaints about moments with too few
    // lines come after them.
    EXPECT_EQ(std::vector<std::string>(problems.begin(), problems.begin() + 4),
              (std::vector<std::string>{"a: duplicate id", "empty id", "empty id", ": duplicate id"}));
}

TEST(SeaWordCorpus, LanguageRule)
{
    const SeaWord word = quoted("q", "海", "Sea");
    // Any code that begins with "en" in either case selects English, even the word "English".
    for (const char* code : {"en", "EN-gb", "en_US", "English"})
        EXPECT_EQ(word.text(code), "Sea") << code;
    // Everything else falls back to Chinese, including an unknown language, an empty code and "e",
    // which is too short to match.
    for (const char* code : {"zh-Hans", "zh-Hant", "", "fr", "e"})
        EXPECT_EQ(word.text(code), "海") << code;
    EXPECT_EQ(word.sourceText("en"), "Wang Wei");
    EXPECT_EQ(original("o", "海", "Sea").sourceText("en"), std::nullopt);
}

TEST(SeaWordCorpus, DecodingIsWholeOrNothing)
{
    // The key "extra" is unknown to the reader and is ignored instead of refused.
    const std::string line =
        R"({"id":"a","zh":"海","en":"Sea","origin":"original","moments":["ambient"],"extra":1})";
    const SeaWordCorpus corpus = SeaWordCorpus::decode(R"({"schemaVersion":1,"words":[)" + line + "]}");
    ASSERT_EQ(corpus.words.size(), 1u);
    EXPECT_EQ(corpus.words[0].moments, std::vector<SeaWordMoment>{SeaWordMoment::ambient});
    EXPECT_FALSE(kit::toJson(corpus).dump().find("source") != std::string::npos) << "absent source left out";
    // An empty moments list has the right shape, so it decodes; it is problems() that reports it,
    // as "no moment".
    EXPECT_EQ(
        SeaWordCorpus::decode(
            R"({"schemaVersion":1,"words":[{"id":"a","zh":"海","en":"S","origin":"original","moments":[]}]})")
            .words[0]
            .moments.size(),
        0u);
    // Each text breaks the format in one way: an unknown origin, moment or rendering, a missing
    // en, a source without en, a version that is a string or absent, and JSON that stops after its
    // first bracket. All end in the same exception type, so a caller needs one handler for syntax
    // and content alike.
    for (
        const char* bad : {
            R"({"schemaVersion":1,"words":[{"id":"a","zh":"海","en":"S","origin":"publicDomain","moments":[]}]})",
            R"({"schemaVersion":1,"words":[{"id":"a","zh":"海","en":"S","origin":"original","moments":["noon"]}]})",
            R"({"schemaVersion":1,"words":[{"id":"a","zh":"海","origin":"original","moments":[]}]})",
            R"({"schemaVersion":1,"words":[{"id":"a","zh":"海","en":"S","origin":"original","moments":[],"source":{"zh":"x"}}]})",
            R"({"schemaVersion":1,"words":[{"id":"a","zh":"海","en":"S","origin":"original","moments":[],"rendering":{"zh":"translated"}}]})",
            R"({"schemaVersion":"1","words":[]})",
            R"({"words":[]})",
            "[",
        }) {
        EXPECT_THROW(SeaWordCorpus::decode(bad), kit::JsonDecodingError) << bad;
    }
}

TEST(SeaWordCorpus, TheShippedCorpusIsSound)
{
    // SORELLE_SOURCE_DIR is expanded when compiling, so the test reads the resource from the
    // source tree and not from an installed copy.
    const SeaWordCorpus corpus =
        SeaWordCorpus::decode(readFile(std::string(SORELLE_SOURCE_DIR) + "/resources/Words/sea-words.json"));
    EXPECT_EQ(corpus.problems(), std::vector<std::string>{});
    // Twelve is required for each moment separately; a line that carries several moments can count
    // toward each of them.
    for (SeaWordMoment moment : allSeaWordMoments)
        EXPECT_GE(corpus.count(moment), 12u) << toString(moment) << ": enough lines that repeats stay rare";
    // Round trip: what we write reads back the same.
    EXPECT_EQ(kit::fromJson<SeaWordCorpus>(kit::toJson(corpus)), corpus);
}

// English lines that once said something the Chinese does not: each must now carry the Chinese sense
// and leave the misreading behind.
TEST(SeaWordCorpus, TheShippedEnglishSaysWhatTheChineseSays)
{
    struct Row {
        const char* id;
        const char* meaning;    // the sense the Chinese gives
        const char* misreading; // what the line must not say
    };
    const Row rows[] = {
        // 潮水起了，你也开始了: the tide rises and you begin, not "you go to bed" ("turning in").
        {"tide-turning-in", "beginning", "turning in"},
        // 野渡无人舟自横: the unmanned boat lies across the water, it does not turn about.
        {"wei-yingwu-ferry", "lies crosswise", "turns by itself"},
    };
    const SeaWordCorpus corpus =
        SeaWordCorpus::decode(readFile(std::string(SORELLE_SOURCE_DIR) + "/resources/Words/sea-words.json"));
    for (const Row& row : rows) {
        // Adds the id to any failure below, since the loop checks several lines with the same
        // statements.
        SCOPED_TRACE(row.id);
        const auto word = std::find_if(corpus.words.begin(), corpus.words.end(),
                                       [&](const SeaWord& w) { return w.id == row.id; });
        // Must come before the dereferences below: the end iterator points at no line. As an
        // ASSERT it leaves the test at once, so later rows are not checked when an id has
        // disappeared.
        ASSERT_NE(word, corpus.words.end());
        EXPECT_NE(word->en.find(row.meaning), std::string::npos) << word->en;
        // Both halves are needed. A line could contain the right sense and still keep the wrong
        // phrase beside it.
        EXPECT_EQ(word->en.find(row.misreading), std::string::npos) << word->en;
    }
}

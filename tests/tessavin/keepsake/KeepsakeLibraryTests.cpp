/*
 * Checks how a sentence picks an item from a library, first with small libraries built in code and
 * then with the library and models in the source tree. Selection counts an item's keywords found
 * in the sentence, takes the highest count, gives ties to the earlier item and, when nothing
 * matches, indexes the items by a hash of the tidied text. The shipped-library tests read the real
 * resources folder and compare it byte for byte with the generator's output, so a change to the
 * generator needs its files written again.
 */
#include "KeepsakeCatalogue.hpp"

#include "tessavin/keepsake/KeepsakeLibrary.hpp"
#include "tessavin/keepsake/KeepsakeLibrarySource.hpp"
#include "tessavin/keepsake/KeepsakeModel.hpp"

#include "kit/foundation/Resources.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include "TestPaths.hpp"

namespace {

using namespace tessavin;
using Item = KeepsakeLibrary::Item;

// The file name is derived from the id, "book" giving "book.glb", the same pairing the shipped
// library is held to below.
Item item(const std::string& id, std::vector<std::string> zh, std::vector<std::string> en)
{
    return Item(id, KeepsakeLibrary::Keywords{std::move(zh), std::move(en)}, id + ".glb");
}

std::string selected(const KeepsakeLibrary& library, std::string_view sentence)
{
    const auto chosen = library.select(sentence);
    return chosen ? chosen->id : "<none>";
}

// Order and size matter here: position settles ties, and the fallback takes the hash modulo these
// eight items. Adding or moving one can change which id a sentence without a match gets.
const KeepsakeLibrary library({
    item("book", {"书", "读"}, {"book", "read"}),
    item("box", {}, {"box"}),
    item("city", {}, {"city"}),
    item("ice", {}, {"ice cream"}),
    item("dont", {}, {"don't"}),
    item("cup", {"咖啡"}, {"cup", "coffee"}),
    item("twice", {}, {"tea", "tea"}),
    item("spaced", {}, {"  \tmug "}),
});

TEST(KeepsakeLibrarySelect, Rows)
{
    // Matching ignores case and accepts plain plurals such as "cups". Chinese keywords are found
    // inside unspaced text, so 读完这本书 scores 2 for "book". In the mixed row "book" gets read and
    // book, while "cup" gets 咖啡, cup and coffee.
    const std::pair<const char*, const char*> rows[] = {
        {"Fix the BOXES", "box"},
        {"  fix the boxes  ", "box"},
        {"two cups", "cup"},
        {"all the cities", ""}, // the hash fallback, not "city"
        {"I want ice cream!", "ice"},
        {"don't stop", "dont"},
        {"读完这本书", "book"},
        {"read a book, drink coffee and 咖啡 cup", "cup"}, // 3 against 2
        {"read and drink coffee", "book"},                 // 1 against 1: the earlier
        {"tea", "twice"},                                  // a keyword listed twice counts twice
        {"book book book coffee cup", "cup"},              // a word twice counts once
        {"a MUG", "spaced"},
    };
    for (const auto& [sentence, expected] : rows) {
        SCOPED_TRACE(sentence);
        if (std::string(expected).empty()) {
            // This sentence is already lower case and trimmed, so hashing it directly gives the
            // value that selection computes after tidying.
            const std::string text = "all the cities";
            EXPECT_EQ(selected(library, sentence),
                      library.items[KeepsakeLibrary::stableHash(text) % library.items.size()].id);
        } else {
            EXPECT_EQ(selected(library, sentence), expected);
        }
    }
}

TEST(KeepsakeLibrarySelect, CityDoesNotMatchCities)
{
    // "other" has no keywords and sits at index 0, so it can win only through the fallback.
    const KeepsakeLibrary pair({item("other", {}, {}), item("city", {}, {"city"})});
    int checked = 0;
    for (const char* sentence : {"cities", "the cities", "two cities", "many cities", "all the cities"}) {
        // Only an even hash proves anything: an odd one falls back to index 1, which is "city"
        // whether or not the keyword matched.
        if (KeepsakeLibrary::stableHash(sentence) % 2 == 0) {
            EXPECT_EQ(selected(pair, sentence), "other") << sentence;
            ++checked;
        }
    }
    // Guards against a hash change that makes every sentence odd and leaves the loop with nothing
    // checked.
    EXPECT_GT(checked, 0);
    EXPECT_EQ(selected(pair, "a city"), "city");
}

TEST(KeepsakeLibrarySelect, FallbacksAndOddCases)
{
    EXPECT_NE(selected(library, "icecream"), "ice");
    EXPECT_NE(selected(library, "don\u2019t stop"), "dont") << "the typographic apostrophe splits the word";
    // The 64-bit FNV-1a hash of no bytes is its offset basis. Modulo 8 that is 5, so blank text
    // selects "cup".
    const std::size_t basis = 0xcbf29ce484222325ULL % library.items.size();
    EXPECT_EQ(selected(library, ""), library.items[basis].id);
    EXPECT_EQ(selected(library, "   \n"), library.items[basis].id);
    // Both sides miss every keyword, so equal results show that case and outer spaces are removed
    // before hashing.
    EXPECT_EQ(selected(library, "Nothing Here "), selected(library, "nothing here"));
    EXPECT_EQ(selected(KeepsakeLibrary({item("only", {}, {})}), "anything"), "only");
    EXPECT_FALSE(KeepsakeLibrary().select("anything"));
    EXPECT_EQ(KeepsakeLibrary::stableHash(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(KeepsakeLibrary::stableHash("a"), 0xaf63dc4c8601ec8cULL);
}

TEST(KeepsakeLibraryDecode, Rows)
{
    // Null optional fields and unknown keys are accepted. A missing or different schema version,
    // an empty item list, a missing language in keywords or label, and credits given as a string
    // each reject the whole document.
    const std::pair<const char*, bool> rows[] = {
        {R"({"schemaVersion":1,"items":[{"id":"a","keywords":{"zh":[],"en":[]},"file":"a.glb"}]})", true},
        {R"({"schemaVersion":1,"items":[{"id":"a","keywords":{"zh":[],"en":[]},"file":"a.glb","label":null,
            "credits":null,"unknown":3}]})",
         true},
        {R"({"schemaVersion":1,"items":[]})", false},
        {R"({"schemaVersion":2,"items":[{"id":"a","keywords":{"zh":[],"en":[]},"file":"a.glb"}]})", false},
        {R"({"items":[{"id":"a","keywords":{"zh":[],"en":[]},"file":"a.glb"}]})", false},
        {R"({"schemaVersion":1,"items":[{"id":"a","keywords":{"zh":[]},"file":"a.glb"}]})", false},
        {R"({"schemaVersion":1,"items":[{"id":"a","keywords":{"zh":[],"en":[]},"file":"a.glb","label":{"zh":"x"}}]})",
         false},
        {R"({"schemaVersion":1,"items":[{"id":"a","keywords":{"zh":[],"en":[]},"file":"a.glb","credits":"3"}]})",
         false},
        {"not json", false},
    };
    for (const auto& [text, decodes] : rows) {
        EXPECT_EQ(KeepsakeLibrary::decode(text).has_value(), decodes) << text;
    }
}

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps line endings untouched, which the byte comparisons below depend on.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(KeepsakeShippedLibrary, DecodesAndEveryModelIsSound)
{
    const kit::Resources resources({std::filesystem::path(SORELLE_SOURCE_DIR) / "resources"});
    const auto source = KeepsakeLibrarySource::fromResources(resources);
    ASSERT_TRUE(source);
    EXPECT_GE(source->library.items.size(), 20u);
    bool hasWalk = false;
    for (const Item& entry : source->library.items) {
        SCOPED_TRACE(entry.id);
        hasWalk = hasWalk || entry.id == "walk";
        EXPECT_EQ(entry.file, entry.id + ".glb");
        ASSERT_TRUE(entry.label);
        EXPECT_FALSE(entry.label->zh.empty());
        EXPECT_FALSE(entry.label->en.empty());
        // Fails if even one of these optional fields is set on a shipped item.
        EXPECT_FALSE(entry.prompt || entry.tripoTaskID || entry.model || entry.credits);
        const auto path = source->fileURL(entry.file);
        ASSERT_TRUE(path);
        const std::string bytes = readFile(*path);
        EXPECT_TRUE(KeepsakeModel::isValidGLB(bytes));
        EXPECT_TRUE(KeepsakeModel::hasSoundChunks(bytes));
        // A plain text search over the whole file: a model must carry its data inside itself and
        // declare no glTF extensions.
        EXPECT_EQ(bytes.find("\"uri\""), std::string::npos);
        EXPECT_EQ(bytes.find("extensions"), std::string::npos);
    }
    EXPECT_TRUE(hasWalk);
    EXPECT_FALSE(source->fileURL("../library.json"));
    EXPECT_FALSE(source->fileURL("missing.glb"));
    EXPECT_EQ(source->library.select("go for a walk")->id, "walk");
    EXPECT_EQ(source->library.select("读完这本书")->id, "book");
}

TEST(KeepsakeShippedLibrary, RegeneratedBytesMatchTheShippedFiles)
{
    const std::filesystem::path folder =
        std::filesystem::path(SORELLE_SOURCE_DIR) / "resources" / "Keepsakes";
    const auto files = keepsake_models::libraryFiles();
    // Names are checked from folder to generator, and the count then catches a generated file that
    // is absent from the folder. Other files in the folder are ignored.
    std::size_t shipped = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".glb") || name == "library.json") {
            ++shipped;
            EXPECT_TRUE(files.contains(name)) << name << " is not made by the generator";
        }
    }
    EXPECT_EQ(shipped, files.size());
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(readFile(folder / name), bytes) << name << " differs from what the generator makes";
    }
    // A second run must give the same bytes, otherwise the comparison above could pass or fail by
    // chance.
    EXPECT_EQ(keepsake_models::libraryFiles(), files);
}

} // namespace

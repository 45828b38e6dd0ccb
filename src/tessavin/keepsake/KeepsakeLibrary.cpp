/*
 * Reads the library of ready-made models from JSON and picks the item whose keywords fit a
 * sentence best. select normalises the sentence once through sentenceWords, lets score count the
 * matching keywords of each item, and falls back to a hash of the normalised text when nothing
 * matches. Chinese keywords are searched as plain substrings, English ones as whole words or
 * phrases. The JsonCoding functions at the end define the JSON form that decode reads.
 */
#include "tessavin/keepsake/KeepsakeLibrary.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"
#include "kit/foundation/Text.hpp"
#include "kit/foundation/UnicodeScalars.hpp"
#include "kit/foundation/UnicodeText.hpp"

#include <set>

namespace tessavin {

namespace {

using Library = KeepsakeLibrary;

// The normalised sentence, its words joined between spaces, and the set of its words.
struct SentenceWords {
    // Trimmed and lower-cased, punctuation kept; the Chinese keywords and the fallback hash use
    // this form.
    std::string text;
    // Starts and ends with a space, so a phrase put between spaces can match only at word borders.
    std::string padded;
    std::set<std::string> words;
};

// The straight apostrophe belongs to a word, so "don't" stays whole, while a hyphen splits
// "ice-cream" into two words.
bool isWordScalar(char32_t scalar)
{
    return scalar == U'\'' || kit::unicode::isLetterOrNumber(scalar);
}

// "The Red-Kite!" gives the text "the red-kite!", the padded form " the red kite " and the words
// the, red and kite. A Chinese sentence without punctuation becomes one long word, which is why
// Chinese keywords are not looked up among the words. An empty sentence gives a single space and
// no words.
SentenceWords sentenceWords(std::string_view sentence)
{
    SentenceWords result;
    result.text = kit::lowercased(kit::trimmed(sentence));
    std::u32string word;
    result.padded.assign(1, ' ');
    auto flush = [&result, &word] {
        // Several separators in a row find the word empty and add nothing, so the padded form has
        // single spaces throughout.
        if (!word.empty()) {
            std::string utf8 = kit::unicode::encodeUtf8(word);
            result.padded.append(utf8).push_back(' ');
            result.words.insert(std::move(utf8));
            word.clear();
        }
    };
    for (char32_t scalar : kit::unicode::decodeUtf8(result.text)) {
        if (isWordScalar(scalar)) {
            word.push_back(scalar);
        } else {
            flush();
        }
    }
    // The last word has no separator after it and would be lost without this call.
    flush();
    return result;
}

// Spaces and tabs go from both ends; line breaks stay, as they never occur inside a word anyway.
std::string trimmedOfSpaces(std::string_view text)
{
    // Works on scalars rather than bytes, so spaces that take several bytes in UTF-8, such as the
    // ideographic one, are removed whole.
    std::u32string scalars = kit::unicode::decodeUtf8(text);
    auto isSpace = [](char32_t s) { return kit::unicode::isWhiteSpace(s) && !kit::unicode::isLineBreak(s); };
    std::size_t start = 0;
    std::size_t end = scalars.size();
    while (start < end && isSpace(scalars[start])) {
        ++start;
    }
    // Stopping at start keeps the length from going below zero; text made only of spaces comes out
    // empty.
    while (end > start && isSpace(scalars[end - 1])) {
        --end;
    }
    return kit::unicode::encodeUtf8(std::u32string_view(scalars).substr(start, end - start));
}

// Expects a keyword that is already lower-cased and trimmed, as score passes it. Matching whole
// words keeps "cat" from hitting "category".
bool matchesEnglish(const SentenceWords& sentence, const std::string& keyword)
{
    // Phrases get no plural forms: "hot dog" matches " a hot dog " but not " two hot dogs ".
    if (keyword.find(' ') != std::string::npos) {
        std::string phrase(1, ' ');
        phrase.append(keyword).push_back(' ');
        return sentence.padded.find(phrase) != std::string::npos;
    }
    // One buffer serves both endings: for "box" it holds "boxs", is cut back to "box" and then
    // becomes "boxes". Plurals that change the stem, such as "cherries" for "cherry", do not
    // match.
    std::string plural = keyword;
    if (sentence.words.contains(keyword) || sentence.words.contains(plural.append("s"))) {
        return true;
    }
    plural.resize(keyword.size());
    return sentence.words.contains(plural.append("es"));
}

// A keyword counts once however often it occurs, and both languages add to the same total: "my cat
// saw a cat and a kitten" scores 2 for the keywords cat and kitten.
int score(const Library::Item& item, const SentenceWords& sentence)
{
    int total = 0;
    for (const std::string& keyword : item.keywords.zh) {
        // An empty keyword is found in any text, so without the first check it would give its item
        // a point for every sentence.
        if (!keyword.empty() && sentence.text.find(kit::lowercased(keyword)) != std::string::npos) {
            ++total;
        }
    }
    for (const std::string& raw : item.keywords.en) {
        const std::string keyword = trimmedOfSpaces(kit::lowercased(raw));
        if (!keyword.empty() && matchesEnglish(sentence, keyword)) {
            ++total;
        }
    }
    return total;
}

} // namespace

kit::Outcome<KeepsakeLibrary> KeepsakeLibrary::decode(std::string_view data)
{
    try {
        KeepsakeLibrary library = kit::fromJson<KeepsakeLibrary>(kit::parseJson(data));
        // The version is checked after the whole document is decoded, so a file of another version
        // and shape reports its first decoding error instead.
        if (library.schemaVersion != 1) {
            return kit::Outcome<KeepsakeLibrary>::failure(
                "schemaVersion " + std::to_string(library.schemaVersion) + " is not 1");
        }
        if (library.items.empty()) {
            return kit::Outcome<KeepsakeLibrary>::failure("the library lists no items");
        }
        return library;
    } catch (const kit::JsonDecodingError& error) {
        // Only decoding errors become a failure; any other exception passes on to the caller.
        return kit::Outcome<KeepsakeLibrary>::failure(error.what());
    }
}

std::optional<KeepsakeLibrary::Item> KeepsakeLibrary::select(std::string_view sentence) const
{
    // Also keeps the modulo below from dividing by zero.
    if (items.empty()) {
        return std::nullopt;
    }
    const SentenceWords words = sentenceWords(sentence);
    const Item* best = nullptr;
    int bestScore = 0;
    for (const Item& item : items) {
        const int itemScore = score(item, words);
        // Strictly greater, from a start of 0: a later item with an equal score does not replace
        // the earlier one, and an item without any match is never chosen here.
        if (itemScore > bestScore) {
            best = &item;
            bestScore = itemScore;
        }
    }
    if (best != nullptr) {
        return *best;
    }
    // A hash of 10 with four items gives index 2. The hash covers the normalised text, so case and
    // outer spaces do not matter, but adding or reordering items can change the choice.
    return items[stableHash(words.text) % items.size()];
}

std::uint64_t KeepsakeLibrary::stableHash(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char byte : text) {
        // Where char is signed, a byte above 127 would be sign-extended and flip the upper bits
        // too; the cast keeps the hash the same on all platforms.
        hash ^= static_cast<unsigned char>(byte);
        // Unsigned overflow wraps modulo 2 to the 64th, which the algorithm relies on.
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

} // namespace tessavin

using tessavin::KeepsakeLibrary;

kit::Json kit::JsonCoding<KeepsakeLibrary::Localized>::encode(const KeepsakeLibrary::Localized& value)
{
    return std::move(JsonWriter().set("zh", value.zh).set("en", value.en)).json();
}

// Both languages are required, so a label that is present cannot have just one.
KeepsakeLibrary::Localized kit::JsonCoding<KeepsakeLibrary::Localized>::decode(const Json& value,
                                                                               const std::string& path)
{
    JsonReader reader(value, path);
    return KeepsakeLibrary::Localized{reader.required<std::string>("zh"), reader.required<std::string>("en")};
}

kit::Json kit::JsonCoding<KeepsakeLibrary::Keywords>::encode(const KeepsakeLibrary::Keywords& value)
{
    return std::move(JsonWriter().set("zh", value.zh).set("en", value.en)).json();
}

// An item without words in one language still needs an empty list for it.
KeepsakeLibrary::Keywords kit::JsonCoding<KeepsakeLibrary::Keywords>::decode(const Json& value,
                                                                             const std::string& path)
{
    JsonReader reader(value, path);
    return KeepsakeLibrary::Keywords{reader.required<std::vector<std::string>>("zh"),
                                     reader.required<std::vector<std::string>>("en")};
}

// The keys must match those in decode, or a written item would not read back equal.
kit::Json kit::JsonCoding<KeepsakeLibrary::Item>::encode(const KeepsakeLibrary::Item& item)
{
    JsonWriter writer;
    writer.set("id", item.id)
        .setOptional("label", item.label)
        .setOptional("prompt", item.prompt)
        .set("keywords", item.keywords)
        .set("file", item.file)
        .setOptional("tripoTaskID", item.tripoTaskID)
        .setOptional("model", item.model)
        .setOptional("credits", item.credits);
    return std::move(writer).json();
}

// Only id, keywords and file are required; the other fields stay empty when absent.
KeepsakeLibrary::Item kit::JsonCoding<KeepsakeLibrary::Item>::decode(const Json& value,
                                                                     const std::string& path)
{
    JsonReader reader(value, path);
    KeepsakeLibrary::Item item;
    item.id = reader.required<std::string>("id");
    item.label = reader.optional<KeepsakeLibrary::Localized>("label");
    item.prompt = reader.optional<std::string>("prompt");
    item.keywords = reader.required<KeepsakeLibrary::Keywords>("keywords");
    item.file = reader.required<std::string>("file");
    item.tripoTaskID = reader.optional<std::string>("tripoTaskID");
    item.model = reader.optional<std::string>("model");
    item.credits = reader.optional<std::int64_t>("credits");
    return item;
}

kit::Json kit::JsonCoding<KeepsakeLibrary>::encode(const KeepsakeLibrary& library)
{
    return std::move(JsonWriter().set("schemaVersion", library.schemaVersion).set("items", library.items))
        .json();
}

// The version is read but not judged here; KeepsakeLibrary::decode rejects other versions and
// empty lists.
KeepsakeLibrary kit::JsonCoding<KeepsakeLibrary>::decode(const Json& value, const std::string& path)
{
    JsonReader reader(value, path);
    KeepsakeLibrary library;
    library.schemaVersion = reader.required<std::int64_t>("schemaVersion");
    library.items = reader.required<std::vector<KeepsakeLibrary::Item>>("items");
    return library;
}

/*
 * Reads the sea-word corpus from JSON and selects its lines by moment. Bytes are parsed first,
 * then decoded by the coding at the end, which also writes the corpus back under the same two
 * keys. Selection and counting apply the same test, so the count equals the size of the list for
 * that moment.
 */
#include "tessavin/seawords/SeaWordCorpus.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

#include <algorithm>

namespace tessavin {

SeaWordCorpus SeaWordCorpus::decode(std::string_view bytes)
{
    return kit::fromJson<SeaWordCorpus>(kit::parseJson(bytes));
}

std::vector<SeaWord> SeaWordCorpus::wordsFor(SeaWordMoment moment) const
{
    // The result holds copies, and a line that carries several moments turns up in the list of
    // each.
    std::vector<SeaWord> result;
    std::copy_if(words.begin(), words.end(), std::back_inserter(result),
                 [moment](const SeaWord& word) { return word.carries(moment); });
    return result;
}

std::size_t SeaWordCorpus::count(SeaWordMoment moment) const
{
    return static_cast<std::size_t>(std::count_if(
        words.begin(), words.end(), [moment](const SeaWord& word) { return word.carries(moment); }));
}

} // namespace tessavin

using tessavin::SeaWordCorpus;

kit::Json kit::JsonCoding<SeaWordCorpus>::encode(const SeaWordCorpus& value)
{
    return JsonWriter().set("schemaVersion", value.schemaVersion).set("words", value.words).json();
}

SeaWordCorpus kit::JsonCoding<SeaWordCorpus>::decode(const Json& value, const std::string& path)
{
    JsonReader reader(value, path);
    SeaWordCorpus corpus;
    corpus.schemaVersion = reader.required<int>("schemaVersion");
    corpus.words = reader.required<std::vector<tessavin::SeaWord>>("words");
    return corpus;
}

/*
 * Answers small questions about one line of the sea words and converts it to and from JSON.
 * Reading does not enforce how origin, source and rendering belong together;
 * `SeaWordCorpus::problems` reports such mismatches afterwards.
 */
#include "tessavin/seawords/SeaWord.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

#include <algorithm>

namespace tessavin {

std::optional<std::string> SeaWord::sourceText(std::string_view languageCode) const
{
    // Lines without an attribution give none, so callers can tell that from an attribution text.
    if (!source) {
        return std::nullopt;
    }
    return source->text(languageCode);
}

bool SeaWord::carries(SeaWordMoment moment) const
{
    // A plain search through the list; a line with no moments carries none.
    return std::find(moments.begin(), moments.end(), moment) != moments.end();
}

} // namespace tessavin

using tessavin::SeaWord;
using tessavin::SeaWordRendering;

kit::Json kit::JsonCoding<SeaWord>::encode(const SeaWord& value)
{
    JsonWriter writer;
    writer.set("id", value.id).set("zh", value.zh).set("en", value.en).set("origin", value.origin);
    writer.set("moments", value.moments)
        .setOptional("source", value.source)
        .setOptional("rendering", value.rendering);
    return std::move(writer).json();
}

SeaWord kit::JsonCoding<SeaWord>::decode(const Json& value, const std::string& path)
{
    JsonReader reader(value, path);
    SeaWord word;
    word.id = reader.required<std::string>("id");
    word.zh = reader.required<std::string>("zh");
    word.en = reader.required<std::string>("en");
    word.origin = reader.required<tessavin::SeaWordOrigin>("origin");
    // Order and repeats are kept as stored, which lets the corpus check find a repeated moment.
    word.moments = reader.required<std::vector<tessavin::SeaWordMoment>>("moments");
    word.source = reader.optional<tessavin::SeaWordText>("source");
    word.rendering = reader.optional<std::map<std::string, SeaWordRendering>>("rendering");
    return word;
}

/*
 * Tells English from other language codes and converts a text pair to and from JSON, with both
 * languages required on reading.
 */
#include "tessavin/seawords/SeaWordText.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace tessavin {

bool SeaWordText::isEnglish(std::string_view languageCode)
{
    // The length test comes first because it guards both index reads: "en-GB" and "EN" match,
    // while "e" and an empty code do not.
    return languageCode.size() >= 2 && (languageCode[0] == 'e' || languageCode[0] == 'E') &&
           (languageCode[1] == 'n' || languageCode[1] == 'N');
}

} // namespace tessavin

kit::Json kit::JsonCoding<tessavin::SeaWordText>::encode(const tessavin::SeaWordText& value)
{
    return JsonWriter().set("zh", value.zh).set("en", value.en).json();
}

tessavin::SeaWordText kit::JsonCoding<tessavin::SeaWordText>::decode(const Json& value,
                                                                     const std::string& path)
{
    JsonReader reader(value, path);
    return {reader.required<std::string>("zh"), reader.required<std::string>("en")};
}

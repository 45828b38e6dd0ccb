/*
 * Reads and writes the settings as a JSON object whose three keys are all required on reading.
 */
#include "tessavin/seawords/SeaWordSettings.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

using tessavin::SeaWordSettings;

kit::Json kit::JsonCoding<SeaWordSettings>::encode(const SeaWordSettings& value)
{
    return JsonWriter()
        .set("enabled", value.enabled)
        .set("frequency", value.frequency)
        .set("showWhenInterfaceHidden", value.showWhenInterfaceHidden)
        .json();
}

SeaWordSettings kit::JsonCoding<SeaWordSettings>::decode(const Json& value, const std::string& path)
{
    JsonReader reader(value, path);
    // Values fill the struct by position, so their order must match its fields; swapped flags
    // would still compile.
    return {reader.required<bool>("enabled"), reader.required<tessavin::SeaWordFrequency>("frequency"),
            reader.required<bool>("showWhenInterfaceHidden")};
}

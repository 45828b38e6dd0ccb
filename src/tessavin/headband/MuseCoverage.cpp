/*
 * Writes coverage totals to JSON and reads them back under the same six keys, all of which decode
 * requires.
 */
#include "tessavin/headband/MuseCoverage.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

kit::Json kit::JsonCoding<tessavin::MuseCoverage>::encode(const tessavin::MuseCoverage& coverage)
{
    // Each total is written on its own and none is derived from another, so a new field needs a
    // line both here and in decode.
    JsonWriter writer;
    writer.set("observedSeconds", coverage.observedSeconds).set("receivedSeconds", coverage.receivedSeconds);
    writer.set("continuousSeconds", coverage.continuousSeconds)
        .set("analyzableSeconds", coverage.analyzableSeconds);
    writer.set("interpretedSeconds", coverage.interpretedSeconds)
        .set("reasonSeconds", coverage.reasonSeconds);
    return std::move(writer).json();
}

tessavin::MuseCoverage kit::JsonCoding<tessavin::MuseCoverage>::decode(const Json& value,
                                                                       const std::string& path)
{
    JsonReader reader(value, path);
    tessavin::MuseCoverage coverage;
    coverage.observedSeconds = reader.required<double>("observedSeconds");
    coverage.receivedSeconds = reader.required<double>("receivedSeconds");
    coverage.continuousSeconds = reader.required<double>("continuousSeconds");
    coverage.analyzableSeconds = reader.required<double>("analyzableSeconds");
    coverage.interpretedSeconds = reader.required<double>("interpretedSeconds");
    // Maps reason text to seconds; the key has to be present even when no reason was counted,
    // though the map may then be empty.
    coverage.reasonSeconds = reader.required<std::map<std::string, double>>("reasonSeconds");
    return coverage;
}

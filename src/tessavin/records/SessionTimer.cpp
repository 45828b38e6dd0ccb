/*
 * Turns the running timer into a JSON object and back, one key per field, without adjusting a
 * value or checking one against another.
 */
#include "tessavin/records/SessionTimer.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

using tessavin::SessionTimer;

kit::Json kit::JsonCoding<SessionTimer>::encode(const SessionTimer& value)
{
    JsonWriter writer;
    writer.set("remainingAtAnchor", value.remainingAtAnchor)
        .set("wallAnchor", value.wallAnchor)
        .set("uptimeAnchor", value.uptimeAnchor);
    return std::move(writer).json();
}

SessionTimer kit::JsonCoding<SessionTimer>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    SessionTimer timer;
    // Read as stored, so a negative or very large number reaches `deadline()` unchanged.
    timer.remainingAtAnchor = reader.required<double>("remainingAtAnchor");
    timer.wallAnchor = reader.required<Date>("wallAnchor");
    timer.uptimeAnchor = reader.required<double>("uptimeAnchor");
    return timer;
}

/*
 * Checks that an eyes-closed interval has usable dates and turns it into JSON and back; decoding
 * does not run the check, so callers such as the observation store apply it themselves.
 */
#include "tessavin/headband/EyeClosureInterval.hpp"

#include <cmath>

#include "kit/foundation/JsonReader.hpp"

namespace tessavin {

bool EyeClosureInterval::isConsistent() const
{
    // Infinity could pass the order test alone, so both dates must also be finite; equal dates
    // pass as an interval of zero length.
    return std::isfinite(startedAt.seconds) && std::isfinite(endedAt.seconds) && endedAt >= startedAt;
}

} // namespace tessavin

using tessavin::EyeClosureInterval;

kit::Json kit::JsonCoding<EyeClosureInterval>::encode(const EyeClosureInterval& interval)
{
    return Json{{"id", toJson(interval.id)},
                {"startedAt", interval.startedAt.seconds},
                {"endedAt", interval.endedAt.seconds},
                {"channel", interval.channel},
                {"algorithmVersion", interval.algorithmVersion}};
}

EyeClosureInterval kit::JsonCoding<EyeClosureInterval>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    return {reader.required<UUID>("id"), Date{reader.required<double>("startedAt")},
            Date{reader.required<double>("endedAt")}, reader.required<std::string>("channel"),
            reader.required<std::string>("algorithmVersion")};
}

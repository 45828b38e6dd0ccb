/*
 * Writes a snapshot and its provenance as one flat JSON object; decoding restores only the
 * snapshot, so encoding a decoded value again writes no "writtenBy".
 */
#include "tessavin/store/Stamped.hpp"

using tessavin::Stamped;

kit::Json kit::JsonCoding<Stamped>::encode(const Stamped& value)
{
    Json object = toJson(value.snapshot);
    if (value.writtenBy) {
        object["writtenBy"] = toJson(*value.writtenBy);
    }
    return object;
}

Stamped kit::JsonCoding<Stamped>::decode(const Json& value, const std::string& path)
{
    return Stamped{fromJson<tessavin::SessionSnapshot>(value, path), std::nullopt};
}

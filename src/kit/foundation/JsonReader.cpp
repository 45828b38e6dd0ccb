/*
 * Looks up members of one borrowed JSON object and builds the dotted path that its errors report.
 */
#include "kit/foundation/JsonReader.hpp"

namespace kit {

JsonReader::JsonReader(const Json& object, std::string path) : object_(&object), path_(std::move(path))
{
    if (!object.is_object()) {
        json_detail::throwWrongType(object, path_, "object");
    }
}

const Json* JsonReader::find(std::string_view key) const
{
    const auto it = object_->find(key);
    // An explicit null counts as absent, so the typed readers built on find treat both alike.
    if (it == object_->end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

JsonReader JsonReader::object(std::string_view key) const
{
    const Json* value = find(key);
    if (value == nullptr) {
        fail(key, "missing");
    }
    // The nested reader starts from the extended path, so its errors still name the full route
    // from the outer object.
    return JsonReader(*value, keyPath(key));
}

void JsonReader::fail(std::string_view key, const std::string& reason) const
{
    throw JsonDecodingError(keyPath(key), reason);
}

} // namespace kit

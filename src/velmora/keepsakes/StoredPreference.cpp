#include "velmora/keepsakes/StoredPreference.hpp"

#include "kit/foundation/Json.hpp"

namespace velmora {

bool StoredPreference::holds(const kit::Defaults& defaults, const kit::FileSystem& fileSystem,
                             std::string_view key, const nlohmann::json& value)
{
    try {
        // The suite's own limits: another program may have put anything in the file.
        const nlohmann::json file =
            kit::parseJson(fileSystem.read(defaults.filePath()), kit::Defaults::maximumFileBytes);
        if (!file.is_object()) {
            return false;
        }
        const auto found = file.find(key);
        return found != file.end() && *found == value;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace velmora

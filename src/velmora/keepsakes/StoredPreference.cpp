#include "velmora/keepsakes/StoredPreference.hpp"

namespace velmora {

bool StoredPreference::holds(const kit::Defaults& defaults, const kit::FileSystem& fileSystem,
                             std::string_view key, const nlohmann::json& value)
{
    try {
        const nlohmann::json file = nlohmann::json::parse(fileSystem.read(defaults.filePath()));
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

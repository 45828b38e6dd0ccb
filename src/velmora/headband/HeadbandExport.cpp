#include "velmora/headband/HeadbandExport.hpp"

#include "kit/foundation/CorruptFileError.hpp"
#include "kit/foundation/Iso8601.hpp"

namespace velmora::HeadbandExport {

void write(kit::FileSystem& files, const std::filesystem::path& target, kit::Json array,
           std::initializer_list<std::string_view> dateKeys)
{
    for (auto& record : array) {
        for (auto key : dateKeys) {
            auto found = record.find(std::string(key));
            if (found != record.end() && found->is_number()) {
                *found = kit::iso8601::formatDateTime(kit::Date{found->get<double>()});
            }
        }
    }
    files.writeAtomically(target, kit::encodeJson(array, kit::JsonStyle::pretty));
}

std::string describe(const std::exception& error)
{
    if (const auto* corrupt = dynamic_cast<const kit::CorruptFileError*>(&error)) {
        return corrupt->description();
    }
    return error.what();
}

} // namespace velmora::HeadbandExport

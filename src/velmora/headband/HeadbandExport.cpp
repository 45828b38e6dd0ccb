/*
 * Turns stored records into readable JSON and saves them where the user chooses. offer() opens the
 * panel, whose answer leads to write(); an exception from there is put into words by describe()
 * and handed to the caller's `failed`, so it does not escape the panel's callback.
 */
#include "velmora/headband/HeadbandExport.hpp"

#include "kit/foundation/CorruptFileError.hpp"
#include "kit/foundation/Iso8601.hpp"

namespace velmora::HeadbandExport {

// The array is taken by value, so the dates are rewritten in this copy and the caller's records
// keep their numbers.
void write(kit::FileSystem& files, const std::filesystem::path& target, kit::Json array,
           const std::vector<std::string>& dateKeys)
{
    for (auto& record : array) {
        for (const auto& key : dateKeys) {
            auto found = record.find(key);
            // A record without the key, or with null or text under it, is left as it is.
            if (found != record.end() && found->is_number()) {
                *found = kit::iso8601::formatDateTime(kit::Date{found->get<double>()});
            }
        }
    }
    files.writeAtomically(target, kit::encodeJson(array, kit::JsonStyle::pretty));
}

void offer(kit::FilePanels& panels, kit::FileSystem& files, const std::string& suggestedName, kit::Json array,
           std::vector<std::string> dateKeys, std::function<void(const std::string&)> failed)
{
    kit::SavePanelOptions options;
    options.suggestedName = suggestedName;
    options.extensions = {"json"};
    // The callback owns the array, the keys and the handler but only refers to `files`, so the
    // file system must live until the panel has been answered.
    panels.runSave(std::nullopt, options,
                   [&files, array = std::move(array), dateKeys = std::move(dateKeys),
                    failed = std::move(failed)](std::optional<std::filesystem::path> target) {
                       if (!target) {
                           return;
                       }
                       try {
                           write(files, *target, array, dateKeys);
                       } catch (const std::exception& error) {
                           failed(describe(error));
                       }
                   });
}

std::string describe(const std::exception& error)
{
    // A corrupt-file error is asked for its own description; other exceptions offer only what().
    if (const auto* corrupt = dynamic_cast<const kit::CorruptFileError*>(&error)) {
        return corrupt->description();
    }
    return error.what();
}

} // namespace velmora::HeadbandExport

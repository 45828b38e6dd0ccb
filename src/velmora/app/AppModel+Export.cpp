#include "velmora/app/AppModel.hpp"

#include "kit/foundation/FileError.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "velmora/l10n/L10n.hpp"

namespace velmora {

void AppModel::exportRecords()
{
    kit::SavePanelOptions options;
    options.suggestedName = L10n::text("Sorelle-生活记录.json");
    options.extensions = {"json"};
    subsystems_.filePanels->runSave(std::nullopt, options,
                                    [weak = weakSelf()](std::optional<std::filesystem::path> location) {
                                        auto model = weak.lock();
                                        if (!model || !location || location->empty()) {
                                            return;
                                        }
                                        model->writeExport(*location);
                                    });
}

void AppModel::writeExport(const std::filesystem::path& location)
{
    // A failed or skipped save does not stop the export: it writes what the model holds.
    persist({}, false, false);
    try {
        // The record's own keys only: the file's provenance stays with the record file.
        const std::string bytes = kit::encodeJson(kit::toJson(snapshot.get()), kit::JsonStyle::pretty);
        auto fileSystem =
            writerEnvironment_.fileSystem ? writerEnvironment_.fileSystem : kit::LocalFileSystem::shared();
        fileSystem->writeAtomically(location, bytes);
    } catch (const std::exception& error) {
        showToast(L10n::substitute("导出未完成：{0}", {error.what()}));
        return;
    }
    showToast("已导出工作轮次、生活事件和自评。");
}

} // namespace velmora

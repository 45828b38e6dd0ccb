#pragma once

#include "kit/desktop/FilePanels.hpp"

namespace kit {

// Qt's file dialogs, opened without blocking the loop and attached to the
// window they are asked for; their answer comes back on the main thread.
class QtFilePanels final : public FilePanels {
  public:
    void runOpen(std::optional<int> window, const OpenPanelOptions& options,
                 std::function<void(std::vector<std::filesystem::path>)> done) override;
    void runSave(std::optional<int> window, const SavePanelOptions& options,
                 std::function<void(std::optional<std::filesystem::path>)> done) override;
};

} // namespace kit

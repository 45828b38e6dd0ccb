#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct OpenPanelOptions {
    std::string title;
    std::vector<std::string> extensions; // without dots; empty: any file
    bool allowsMultiple = false;
    bool choosesDirectories = false;
    std::optional<std::filesystem::path> folder;
};

struct SavePanelOptions {
    std::string title;
    std::string suggestedName;
    std::vector<std::string> extensions;
    std::optional<std::filesystem::path> folder;
};

// Open and save panels, answered later on the main thread: the chosen paths,
// or none when the user cancels. On screen they are the toolkit's dialogs,
// attached to the window whose number is given; headless a script answers.
class FilePanels {
  public:
    virtual ~FilePanels() = default;
    virtual void runOpen(std::optional<int> window, const OpenPanelOptions& options,
                         std::function<void(std::vector<std::filesystem::path>)> done) = 0;
    virtual void runSave(std::optional<int> window, const SavePanelOptions& options,
                         std::function<void(std::optional<std::filesystem::path>)> done) = 0;
};

// No panels at all: every one is cancelled at once. What the program has before the desktop's dialogs
// are handed in.
class NoFilePanels final : public FilePanels {
  public:
    void runOpen(std::optional<int>, const OpenPanelOptions&,
                 std::function<void(std::vector<std::filesystem::path>)> done) override
    {
        done({});
    }
    void runSave(std::optional<int>, const SavePanelOptions&,
                 std::function<void(std::optional<std::filesystem::path>)> done) override
    {
        done(std::nullopt);
    }
};

} // namespace kit

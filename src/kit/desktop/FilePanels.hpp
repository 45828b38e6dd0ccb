#pragma once

#include <deque>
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

// Panels answered from a script, in order; a panel with no scripted answer is
// cancelled. Keeps what each panel asked for.
class ScriptedFilePanels final : public FilePanels {
  public:
    void answerOpen(std::vector<std::filesystem::path> paths) { opens_.push_back(std::move(paths)); }
    void answerSave(std::optional<std::filesystem::path> path) { saves_.push_back(std::move(path)); }
    const std::vector<OpenPanelOptions>& openRequests() const { return openRequests_; }
    const std::vector<SavePanelOptions>& saveRequests() const { return saveRequests_; }

    void runOpen(std::optional<int>, const OpenPanelOptions& options,
                 std::function<void(std::vector<std::filesystem::path>)> done) override
    {
        openRequests_.push_back(options);
        done(next(opens_));
    }
    void runSave(std::optional<int>, const SavePanelOptions& options,
                 std::function<void(std::optional<std::filesystem::path>)> done) override
    {
        saveRequests_.push_back(options);
        done(next(saves_));
    }

  private:
    // The next scripted answer; an empty one (a cancel) when the script ran out.
    template <class Answer> static Answer next(std::deque<Answer>& script)
    {
        if (script.empty())
            return Answer{};
        Answer a = std::move(script.front());
        script.pop_front();
        return a;
    }
    std::deque<std::vector<std::filesystem::path>> opens_;
    std::deque<std::optional<std::filesystem::path>> saves_;
    std::vector<OpenPanelOptions> openRequests_;
    std::vector<SavePanelOptions> saveRequests_;
};

} // namespace kit

#pragma once

#include "kit/desktop/FilePanels.hpp"

#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

namespace kit {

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

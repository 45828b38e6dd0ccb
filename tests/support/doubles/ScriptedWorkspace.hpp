#pragma once

#include "kit/desktop/Workspace.hpp"

#include <mutex>

namespace kit {

/// A workspace for tests and headless runs: the test sets the applications and the front one, and says
/// whether hiding is accepted; every hide and activation is recorded.
class ScriptedWorkspace final : public Workspace {
  public:
    explicit ScriptedWorkspace(int ownProcessID = 1000) : own_(ownProcessID) {}

    std::optional<RunningApplication> frontmostApplication() const override;
    std::vector<RunningApplication> runningApplications() const override;
    bool hide(int processID) override;
    void activate(int processID) override;
    bool isRunning(int processID) const override;
    int ownProcessID() const override { return own_; }

    /// Adds (or replaces by process) a running application.
    void launch(RunningApplication application);
    void terminate(int processID);
    /// Puts the process in front and emits `activated`; none leaves no application in front.
    void bringToFront(std::optional<int> processID);
    void setAcceptsHiding(bool accepts);
    std::vector<int> hidden() const;
    std::vector<int> activations() const;

  private:
    mutable std::mutex mutex_;
    int own_;
    std::vector<RunningApplication> running_;
    std::optional<int> front_;
    bool acceptsHiding_ = true;
    std::vector<int> hidden_;
    std::vector<int> activations_;
};

} // namespace kit

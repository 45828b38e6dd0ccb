/*
 * Keeps a scripted list of applications and the process id of the front one, and records each hide
 * and activation request. One mutex guards this state, and the getters return copies, so a caller
 * can go on using a result while another thread changes the script. Changes to the front made by
 * activate() and bringToFront() are also announced through the activated signal; those made by
 * hide() and terminate() are not.
 */
#include "support/doubles/ScriptedWorkspace.hpp"

#include <algorithm>

namespace kit {

std::optional<RunningApplication> ScriptedWorkspace::frontmostApplication() const
{
    std::lock_guard lock(mutex_);
    if (!front_) {
        return std::nullopt;
    }
    // The front id is not checked when it is set, so it may name a process that was never
    // launched; that reads as no front application.
    const auto found = std::find_if(running_.begin(), running_.end(),
                                    [&](const RunningApplication& app) { return app.processID == *front_; });
    if (found == running_.end()) {
        return std::nullopt;
    }
    return *found;
}

std::vector<RunningApplication> ScriptedWorkspace::runningApplications() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

bool ScriptedWorkspace::hide(int processID)
{
    std::lock_guard lock(mutex_);
    hidden_.push_back(processID);
    // The request is recorded above even when refused, but only an accepted hide of the front
    // process clears the front.
    if (acceptsHiding_ && front_ == processID) {
        front_.reset();
    }
    return acceptsHiding_;
}

void ScriptedWorkspace::activate(int processID)
{
    {
        // The lock ends with this block, before the signal: a listener that asks for the front
        // application would otherwise lock the same non-recursive mutex again.
        std::lock_guard lock(mutex_);
        activations_.push_back(processID);
        front_ = processID;
    }
    activated.emit();
}

bool ScriptedWorkspace::isRunning(int processID) const
{
    std::lock_guard lock(mutex_);
    // The own process counts as running although runningApplications() does not list it unless it
    // was launched.
    return processID == own_ ||
           std::any_of(running_.begin(), running_.end(),
                       [&](const RunningApplication& app) { return app.processID == processID; });
}

void ScriptedWorkspace::launch(RunningApplication application)
{
    std::lock_guard lock(mutex_);
    std::erase_if(running_,
                  [&](const RunningApplication& app) { return app.processID == application.processID; });
    running_.push_back(std::move(application));
}

void ScriptedWorkspace::terminate(int processID)
{
    std::lock_guard lock(mutex_);
    std::erase_if(running_, [&](const RunningApplication& app) { return app.processID == processID; });
    if (front_ == processID) {
        front_.reset();
    }
}

void ScriptedWorkspace::bringToFront(std::optional<int> processID)
{
    {
        std::lock_guard lock(mutex_);
        front_ = processID;
    }
    activated.emit();
}

void ScriptedWorkspace::setAcceptsHiding(bool accepts)
{
    std::lock_guard lock(mutex_);
    acceptsHiding_ = accepts;
}

std::vector<int> ScriptedWorkspace::hidden() const
{
    std::lock_guard lock(mutex_);
    return hidden_;
}

std::vector<int> ScriptedWorkspace::activations() const
{
    std::lock_guard lock(mutex_);
    return activations_;
}

} // namespace kit

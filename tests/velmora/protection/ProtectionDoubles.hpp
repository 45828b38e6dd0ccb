/*
 * Replaces what focus protection talks to with objects whose answers a test sets and whose calls
 * it reads back. The panels keep the rects and kind of the last opening, and work out open,
 * visible and uncovered from those rects and two flags. The run loop queues jobs until settle
 * drains them, and leaves a timer's callback for the test to call. State is plain public fields
 * without locks, so a test changes it between steps on one thread.
 */
#pragma once

// Doubles for focus protection: panels that record what they were asked, a browser reader with a set
// answer, and a run loop whose background, main-thread and timer work the test runs by hand.
#include "support/doubles/ScriptedWorkspace.hpp"
#include "velmora/protection/BrowserDomainReader.hpp"
#include "velmora/protection/FocusProtectionController.hpp"
#include "velmora/protection/ProtectionPanels.hpp"

#include <deque>

namespace protection_test {

struct RecordingPanels : velmora::ProtectionPanels {
    std::vector<kit::Rect> screens{{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
    kit::Point pointer{100, 100};
    bool windowServerShows = true;
    bool covered = false;

    std::vector<kit::Rect> open_;
    velmora::ProtectionPresentation::Kind kind = velmora::ProtectionPresentation::Kind::rest;
    int opened = 0;
    int broughtForward = 0;

    // Puts the screen holding the pointer first and the others after it. With the pointer at (100,
    // 100) the 1920 by 1080 screen leads; at (2000, 100) the second screen leads and the first
    // follows.
    std::vector<kit::Rect> orderedScreens() const override
    {
        std::vector<kit::Rect> ordered;
        for (const auto& screen : screens)
            if (screen.contains(pointer))
                ordered.push_back(screen);
        // If the pointer is on no screen, the empty check admits the first one and the list keeps
        // its original order. Screens are compared by value, so one equal to the leading screen is
        // left out.
        for (const auto& screen : screens)
            if (ordered.empty() || !(screen == ordered.front()))
                ordered.push_back(screen);
        return ordered;
    }
    void open(const std::vector<kit::Rect>& on, velmora::ProtectionPresentation::Kind k) override
    {
        open_ = on;
        kind = k;
        ++opened;
    }
    void bringForward() override { ++broughtForward; }
    void close() override { open_.clear(); }
    bool isOpen() const override { return !open_.empty(); }
    bool anyVisible() const override { return isOpen() && windowServerShows; }
    bool firstVisibleUncovered() const override { return anyVisible() && !covered; }
};

struct SetReader : velmora::BrowserDomainReader {
    Reading answer{velmora::BrowserPermissionState::unavailable, std::nullopt};
    velmora::BrowserPermissionState permissionAnswer = velmora::BrowserPermissionState::unavailable;
    int lookUps = 0;
    std::vector<bool> prompts;
    velmora::BrowserPermissionState permission(const std::string&, bool prompt) override
    {
        prompts.push_back(prompt);
        return permissionAnswer;
    }
    Reading activeHost(const std::string&) override
    {
        ++lookUps;
        return answer;
    }
};

struct ManualRunLoop {
    std::deque<std::function<void()>> background;
    std::deque<std::function<void()>> main;
    int timers = 0;
    int stoppedTimers = 0;
    std::function<void()> tick;

    // The callbacks capture this object, so it must outlive whatever holds the loop and must not
    // be moved meanwhile.
    velmora::ProtectionRunLoop loop()
    {
        return {[this](auto job) { background.push_back(std::move(job)); },
                [this](auto job) { main.push_back(std::move(job)); },
                [this](double, auto fire) {
                    ++timers;
                    // There is one slot, so a later timer replaces the earlier callback. The
                    // interval is ignored: time passes only when the test calls tick.
                    tick = std::move(fire);
                    return std::function<void()>([this] {
                        ++stoppedTimers;
                        tick = nullptr;
                    });
                }};
    }
    /// Runs background work, then what it sent back to the main thread, until both are empty.
    void settle()
    {
        while (!background.empty() || !main.empty()) {
            while (!background.empty()) {
                // Each job leaves the queue before it runs, because it may queue more work. A
                // background job that posts to main, which posts to background again, is finished
                // by another pass of the outer loop.
                auto job = std::move(background.front());
                background.pop_front();
                job();
            }
            while (!main.empty()) {
                auto job = std::move(main.front());
                main.pop_front();
                job();
            }
        }
    }
    bool running() const { return static_cast<bool>(tick); }
};

} // namespace protection_test

#pragma once
// The program as the user runs it, with the tools panel reached the way a user reaches it: the pointer on
// the header's tools button, keys typed into the main window.
#include "kit/desktop/HeldModifiers.hpp"
#include "velmora/program/ProgramHarness.hpp"

#include <gtest/gtest.h>

namespace tools_test {

struct ToolsHarness : program_test::ProgramHarness {
    using program_test::ProgramHarness::ProgramHarness;

    ~ToolsHarness() { kit::HeldModifiers::record({}); }

    kit::ViewInfo need(const std::string& id)
    {
        // The header shows on pointer activity.
        host().pointerMoved({window().contentSize().width / 2, 30});
        auto view = find(id);
        if (!view) {
            throw std::runtime_error("no view " + id);
        }
        return *view;
    }
    /// The views whose text or label is `text`, inside the tools panel's column when it is open (also those
    /// scrolled out of its sight).
    std::vector<kit::ViewInfo> withText(const std::string& text)
    {
        update();
        const auto panel = host().find(kit::ViewQuery::byIdentifier("toolsPanel"));
        std::vector<kit::ViewInfo> found;
        for (const auto& view : host().findAll(kit::ViewQuery::byText(text))) {
            const double x = view.frame.center().x;
            if (!panel || (x >= panel->frame.x && x < panel->frame.maxX())) {
                found.push_back(view);
            }
        }
        return found;
    }
    kit::ViewInfo needText(const std::string& text)
    {
        const auto found = withText(text);
        if (found.empty()) {
            throw std::runtime_error("no view with text " + text);
        }
        return found.front();
    }
    bool hasText(const std::string& text) { return !withText(text).empty(); }
    /// Scrolls the panel's page with the wheel until the view (found again by `refind`) lies in its sight.
    kit::ViewInfo inSight(kit::ViewInfo view, const std::function<std::optional<kit::ViewInfo>()>& refind)
    {
        const auto panel = host().find(kit::ViewQuery::byIdentifier("toolsPanel"));
        for (int i = 0; panel && i < 40 && view.frame.maxY() > panel->frame.maxY() - 24; ++i) {
            host().scrolled(kit::Point{panel->frame.center().x, panel->frame.maxY() - 60}, 0, 40);
            update();
            if (auto again = refind()) {
                view = *again;
            }
        }
        return view;
    }
    void clickText(const std::string& text)
    {
        const auto view = inSight(needText(text), [this, text]() -> std::optional<kit::ViewInfo> {
            const auto found = withText(text);
            return found.empty() ? std::nullopt : std::optional(found.front());
        });
        click(view);
    }
    /// A click with the modifiers the desktop layer records for it.
    void clickHolding(const kit::ViewInfo& view, kit::Modifiers held)
    {
        kit::HeldModifiers::record(held);
        click(view);
        kit::HeldModifiers::record({});
    }
    bool panelOpen() { return find("toolsPanel").has_value(); }
    void openTools()
    {
        window().peerKeyChanged(true);
        click(need("moreTools"));
    }
    void escape()
    {
        window().peerKeyChanged(true);
        window().keyDown(kit::KeyEvent(kit::Key::escape));
        update();
    }
};

} // namespace tools_test

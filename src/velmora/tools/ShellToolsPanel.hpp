#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/View.hpp"
#include "velmora/tools/ShellLauncherView.hpp"
#include "velmora/tools/ShellToolsPage.hpp"
#include "velmora/tools/ShellToolsServices.hpp"

#include <functional>
#include <optional>
#include <string>

namespace velmora {

class AppModel;

/// The tools panel: a fixed header with its close button over a page area that shows the launcher or one
/// detail page, with the information page over either. Its page, information text and developer fold live
/// as long as the panel does, so every opening starts afresh.
struct ShellToolsPanel {
    AppModel* model = nullptr;
    kit::Binding<bool> cameraPinned;
    bool compact = false;
    kit::Size size;
    std::function<void()> close;
    ShellToolsServices services;

    static constexpr double headerHeight = 36;

    kit::View body() const;
    operator kit::View() const { return body(); }

    /// The life page's explanation, with the volcano sentence while the island volcano exists.
    static std::string lifeInformation(bool volcanoExists);

  private:
    struct Local {
        kit::State<ShellToolsPage> page;
        kit::State<std::optional<std::string>> infoText;
        kit::State<bool> developerOpen;
        kit::State<bool> closeFocused;
        bool systemReduceMotion = false;
    };

    void followAcceptance(kit::ViewContext& context, const Local& local) const;
    kit::View content(const Local& local) const;
    kit::View pageContent(const Local& local) const;
    kit::View detail(const Local& local, ShellToolsPage page) const;
    kit::View pageView(ShellToolsPage page) const;
    kit::View informationPage(const Local& local) const;
    // The launcher and its entries (ShellToolsPanel+Launcher.cpp).
    ShellLauncherView launcher(const Local& local) const;
    std::vector<ShellLauncherSection> launcherSections(const Local& local) const;
    GlyphTileItem labTile() const;
    std::vector<GlyphTileItem> developerRows(const Local& local) const;
    bool developerToolsShown() const;
};

} // namespace velmora

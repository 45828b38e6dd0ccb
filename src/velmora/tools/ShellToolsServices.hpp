#pragma once

#include "velmora/tools/GiftCardPresenter.hpp"
#include "velmora/tools/ShellToolsPage.hpp"

#include <functional>
#include <memory>

namespace kit {
class Defaults;
}

namespace velmora {

struct CatalogManifest;
class LifeNoteFlag;

/// What the tools panel takes from the program around it. Every member has a working default: an empty
/// function or pointer means "none here" (no collection to open, no gift card, no GPU set).
struct ShellToolsServices {
    /// Runs a job on the next turn of the main queue.
    std::function<void(std::function<void()>)> nextTurn;
    /// Opens the sea collection.
    std::function<void()> openCollection;
    std::shared_ptr<GiftCardPresenter> giftCard = std::make_shared<GiftCardPresenter>();
    /// Whether the world the renderer loaded carries the island volcano; none: it does not.
    std::function<bool()> islandVolcanoExists;
    /// The world catalog's manifest; none: the process's.
    std::function<const CatalogManifest*()> catalog;
    /// Where the life page remembers that it showed its note: the running instance's suite; none: this run's
    /// memory only.
    std::shared_ptr<kit::Defaults> lifeStore;
    /// The flag over that suite, made once for the program when not given.
    std::shared_ptr<LifeNoteFlag> lifeNote;
    /// The page every opening starts on.
    std::function<ShellToolsPage()> initialPage;
    /// The main window's number, for the Escape guard; 0: whichever window is key.
    int windowNumber = 0;
};

} // namespace velmora

#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Signal.hpp"
#include "kit/foundation/Uuid.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/View.hpp"
#include "velmora/collection/CollectionInteractiveModel.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class AppModel;
class CollectionController;
class CollectionPreviewCache;

/// Joins the collection controller to the application: feeds it the record once a second and whenever
/// the sheet opens, lets it time the milestone toast in quiet moments, shows that toast, presents the
/// collection sheet while `isOpen` holds, and opens the collection once the footprints sheet has gone when
/// its link asked for it. Main thread only.
class CollectionHost {
  public:
    static constexpr double opensAfterSheetDelay = 0.35;

    struct Services {
        std::shared_ptr<AppModel> model;
        CollectionController* collection = nullptr;
        std::function<kit::Date()> now;
        std::function<double()> uptime;
        /// Runs a job on the main loop after a delay in seconds.
        std::function<void(double, std::function<void()>)> after;
        /// Runs a job on the main queue's next turn.
        std::function<void(std::function<void()>)> nextTurn;
        /// Flies the world's camera to a keepsake.
        std::function<void(const kit::UUID&)> showKeepsake;
        std::shared_ptr<CollectionPreviewCache> cache;
        CollectionModelServices preview;
    };

    explicit CollectionHost(Services services);
    CollectionHost(const CollectionHost&) = delete;
    CollectionHost& operator=(const CollectionHost&) = delete;

    /// Whether the window is quiet enough for a milestone to be told: no round under way, the interface
    /// shown in a visible window, no storage problem, and neither the collection nor any sheet open.
    static bool quiet(const AppModel& model, const CollectionController& collection);
    /// How far below the window's top the toast sits.
    static double toastTop(kit::Size window);

    /// Feeds the controller the current record.
    void refresh();
    /// One beat of the once-a-second ticker: refresh (while the window is seen), then let the controller time
    /// the toast.
    void tick();

    /// The toast (or nothing) for the main window, with the collection sheet presented over the window.
    kit::View view(kit::Size window, bool systemReduceMotion) const;

  private:
    Services services_;
    std::vector<kit::Subscription> subscriptions_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velmora

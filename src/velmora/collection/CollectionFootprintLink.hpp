#pragma once

#include "kit/ui/View.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace tessavin {
struct CollectionModel;
}

namespace velmora {

class AppModel;
class CollectionController;

/// The footprints sheet's one-line way into the collection: how many kinds of life and journey milestones
/// the sea holds. A click closes the footprints sheet and leaves a note that the collection opens once
/// that sheet has gone.
struct CollectionFootprintLink {
    std::shared_ptr<AppModel> model;
    CollectionController* collection = nullptr;

    /// The link's text: lives and visitors together, then the milestones reached.
    static std::string text(const tessavin::CollectionModel& collection);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora

#pragma once

#include "kit/foundation/Uuid.hpp"
#include "tessavin/seawords/SeaWordPick.hpp"

namespace velmora {

/// The sea word on screen. A new `id` for every showing: the card reports the end of this showing by it.
struct SeaWordsShowing {
    kit::UUID id;
    tessavin::SeaWordPick pick;
    bool pinned = false; ///< a pinned line stays when its moment stops fitting

    friend bool operator==(const SeaWordsShowing&, const SeaWordsShowing&) = default;
};

} // namespace velmora

#pragma once
// What one build of the collection sheet shares between its frame, sections and cards.
#include "kit/ui/Component.hpp"
#include "kit/ui/ScrollViewReader.hpp"
#include "velmora/collection/CollectionSheet.hpp"

#include <optional>
#include <string>

namespace velmora {

struct CollectionSheet::Context {
    CollectionSheetLayout layout;
    const tessavin::CollectionModel& model;
    bool showsSample = false;
    std::string today;
    kit::State<bool> showAllLives;
    kit::State<std::optional<PreviewSelection>> selectedPreview;
    kit::State<std::optional<std::string>> position;
    kit::ScrollViewProxy proxy;
};

} // namespace velmora

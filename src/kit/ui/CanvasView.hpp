#pragma once

#include "kit/ui/Canvas.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <optional>

namespace kit {

// A view that draws itself with a function, filling the frame it is offered. The function gets the
// canvas, the frame and the time of the host's frame clock.
//
// With `minimumInterval` it runs on a timeline: the time it hands over moves in steps of that interval
// (so what it draws changes at most that often) and it keeps asking the host for frames while it shows;
// frames between two steps draw the same and repaint nothing. Without one it asks for no frame and draws
// again only when its view changes.
using CanvasDrawing = std::function<void(Canvas&, const Rect&, double time)>;
View CanvasView(CanvasDrawing draw, std::optional<double> minimumInterval = std::nullopt);

} // namespace kit

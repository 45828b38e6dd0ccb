#pragma once

#include "kit/ui/Cursor.hpp"

namespace kit::qt {

// The platform cursor (a Qt::CursorShape value) for each of the kit's pointer
// looks, and back, for tests reading what a window shows. Plain integers keep
// Qt's headers, and their keyword macros, out of the kit headers that include this.
int toQtCursor(CursorShape shape);
CursorShape fromQtCursor(int qtShape);

} // namespace kit::qt

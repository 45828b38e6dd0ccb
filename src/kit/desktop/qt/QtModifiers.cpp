/*
 * Tests each held-key flag by itself, so Ctrl+Shift sets command and shift and leaves option and
 * control false.
 */
#include "kit/desktop/qt/QtModifiers.hpp"

namespace kit {

Modifiers mapModifiers(Qt::KeyboardModifiers held)
{
    Modifiers out;
    out.command = held.testFlag(Qt::ControlModifier);
    out.option = held.testFlag(Qt::AltModifier);
    out.control = held.testFlag(Qt::MetaModifier);
    out.shift = held.testFlag(Qt::ShiftModifier);
    return out;
}

} // namespace kit

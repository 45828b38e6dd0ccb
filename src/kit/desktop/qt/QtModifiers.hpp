#pragma once

#include "kit/ui/Input.hpp"

#include <Qt>

namespace kit {

// Command is Ctrl here, Option is Alt, Control is the Meta (Super) key.
Modifiers mapModifiers(Qt::KeyboardModifiers held);

} // namespace kit

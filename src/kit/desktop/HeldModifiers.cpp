#include "kit/desktop/HeldModifiers.hpp"

namespace kit {

namespace {

// Only the main thread delivers input, and only it reads the state.
Modifiers& held()
{
    static Modifiers value;
    return value;
}

} // namespace

Modifiers HeldModifiers::current()
{
    return held();
}

void HeldModifiers::record(Modifiers now)
{
    held() = now;
}

} // namespace kit

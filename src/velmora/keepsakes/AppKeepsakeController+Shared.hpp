#pragma once
// What the controller's sources share: the log they write to. One definition here keeps the parts
// agreeing when they compile together.
#include "kit/foundation/Log.hpp"

namespace velmora {
namespace {

inline const kit::Log& log()
{
    static const kit::Log instance("org.sorelle.velmora", "keepsakes");
    return instance;
}

} // namespace
} // namespace velmora

#pragma once

#include "kit/foundation/Log.hpp"

namespace tessavin {

/// The log of the record store, the history files and the writer. Its subsystem is the released
/// application's identifier in every instance, so one filter finds the lines of development builds too.
namespace PersistenceLog {

const kit::Log& logger();

} // namespace PersistenceLog

} // namespace tessavin

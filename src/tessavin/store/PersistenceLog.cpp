/*
 * Hands out one shared persistence log, built on the first call and then reused.
 */
#include "tessavin/store/PersistenceLog.hpp"

#include "tessavin/world/VelmoraInstance.hpp"

#include <string>

namespace tessavin {

const kit::Log& PersistenceLog::logger()
{
    static const kit::Log log(std::string(VelmoraInstance::formalBundleIdentifier), "persistence");
    return log;
}

} // namespace tessavin

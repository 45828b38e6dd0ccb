#pragma once

#include <string>
#include <utility>

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Uuid.hpp"

namespace tessavin {

// One entry of the live headband model's connection log: what step happened, when, and the text shown.
struct MuseConnectionDiagnostic {
    kit::UUID id;
    kit::Date timestamp;
    std::string code;
    std::string message;

    MuseConnectionDiagnostic(kit::Date timestamp, std::string code, std::string message)
        : id(kit::UUID::random()), timestamp(timestamp), code(std::move(code)), message(std::move(message))
    {
    }
};

} // namespace tessavin

#pragma once

#include "tessavin/world/WorldEchoTrace.hpp"

#include <variant>

namespace velmora {

// What a click on the bay hit: the float of one finished round, or the message bottle.
struct DazirEchoPick {
    struct Bottle {
        friend bool operator==(const Bottle&, const Bottle&) = default;
    };

    std::variant<tessavin::WorldEchoTrace, Bottle> hit;

    static DazirEchoPick trace(tessavin::WorldEchoTrace trace) { return {std::move(trace)}; }
    static DazirEchoPick bottle() { return {Bottle{}}; }
    const tessavin::WorldEchoTrace* traceHit() const { return std::get_if<tessavin::WorldEchoTrace>(&hit); }
    bool isBottle() const { return std::holds_alternative<Bottle>(hit); }

    friend bool operator==(const DazirEchoPick&, const DazirEchoPick&) = default;
};

} // namespace velmora

#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tessavin {

// One command line for the bridge: "discover", "connect" (with the device id and preset "auto"), "quit".
struct RuriRirideCommand {
    std::string command;
    std::optional<std::string> id;
    std::optional<std::string> preset;

    static RuriRirideCommand discover() { return {"discover", std::nullopt, std::nullopt}; }
    static RuriRirideCommand connect(std::string deviceID) { return {"connect", std::move(deviceID), "auto"}; }
    static RuriRirideCommand quit() { return {"quit", std::nullopt, std::nullopt}; }

    // Compact JSON object followed by one line feed.
    std::string line() const;

    bool operator==(const RuriRirideCommand&) const = default;
};

}  // namespace tessavin

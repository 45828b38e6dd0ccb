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
    static RuriRirideCommand connect(std::string deviceID)
    {
        return {"connect", std::move(deviceID), "auto"};
    }
    static RuriRirideCommand quit() { return {"quit", std::nullopt, std::nullopt}; }

    // Compact JSON object followed by one line feed. Throws kit::JsonEncodingError for a text that is not
    // UTF-8.
    std::string line() const;

    bool operator==(const RuriRirideCommand&) const = default;
};

} // namespace tessavin

#include "tessavin/headband/RuriRirideCommand.hpp"

#include <nlohmann/json.hpp>

namespace tessavin {

std::string RuriRirideCommand::line() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["command"] = command;
    if (id) json["id"] = *id;
    if (preset) json["preset"] = *preset;
    // Invalid UTF-8 from a device id must not throw out of a send: replace it.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tessavin

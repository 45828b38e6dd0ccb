/*
 * Turns a command into one line of JSON text, leaving out `id` and `preset` when they are absent.
 */
#include "tessavin/headband/RuriRirideCommand.hpp"

#include "kit/foundation/Json.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace tessavin {

std::string RuriRirideCommand::line() const
{
    kit::JsonWriter writer;
    writer.set("command", command).setOptional("id", id).setOptional("preset", preset);
    return kit::encodeJson(writer.json()) + "\n";
}

} // namespace tessavin

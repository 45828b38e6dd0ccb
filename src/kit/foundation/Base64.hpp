#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Standard base64 (RFC 4648, "+/" alphabet, "=" padding) of arbitrary bytes.
std::string base64Encode(std::string_view bytes);
// Strict decoding: padding required, no white space, no other characters, zero unused bits;
// anything else gives nullopt.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace kit

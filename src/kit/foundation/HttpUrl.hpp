#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The parts of an absolute http(s)-style address that decide where a request may go.
struct HttpUrl {
    std::string scheme; // lower case
    std::string host;   // lower case; an IPv6 address keeps its square brackets
    std::string port;   // digits, empty when absent
    std::string path;   // from the first "/" after the authority (query and fragment included), may be empty

    // "scheme://[user@]host[:port][/…]" with a non-empty host; none for anything else, and for texts with
    // white space, control characters or a backslash, which a request line could not carry as they stand.
    static std::optional<HttpUrl> parse(std::string_view text);

    // "localhost", "127.0.0.1", "::1" or "[::1]".
    static bool isLoopbackHost(std::string_view host);
};

} // namespace kit

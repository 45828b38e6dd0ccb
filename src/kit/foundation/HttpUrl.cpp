/*
 * Splits an absolute address into scheme, host, port and path, and recognises loopback hosts by
 * exact text, without resolving names. parse() rejects unsendable characters first, then cuts the
 * text from left to right, lowercasing scheme and host so that callers can compare them directly.
 */
#include "kit/foundation/HttpUrl.hpp"

#include <algorithm>
#include <cctype>

namespace kit {

namespace {

std::string lowercasedAscii(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool isSchemeCharacter(char c, bool first)
{
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) != 0 || (!first && (std::isdigit(u) != 0 || c == '+' || c == '-' || c == '.'));
}

bool hasUnsendableCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and
        // count as control characters.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '\\';
    });
}

} // namespace

std::optional<HttpUrl> HttpUrl::parse(std::string_view text)
{
    if (hasUnsendableCharacter(text)) {
        return std::nullopt;
    }
    const std::size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(text[i], i == 0)) {
            return std::nullopt;
        }
    }
    HttpUrl url;
    url.scheme = lowercasedAscii(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 3);
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    url.path =
        authorityEnd == std::string_view::npos ? std::string() : std::string(rest.substr(authorityEnd));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        // The brackets stay in the host, and colons inside them are not taken for the port
        // separator.
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') {
                return std::nullopt;
            }
            port = after.substr(1);
        }
    } else if (const std::size_t portColon = authority.find(':'); portColon != std::string_view::npos) {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
    }
    if (host.empty() || host == "[]" || !std::all_of(port.begin(), port.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        })) {
        return std::nullopt;
    }
    url.host = lowercasedAscii(host);
    url.port = std::string(port);
    return url;
}

bool HttpUrl::isLoopbackHost(std::string_view host)
{
    const std::string lower = lowercasedAscii(host);
    return lower == "localhost" || lower == "127.0.0.1" || lower == "::1" || lower == "[::1]";
}

} // namespace kit

/*
 * Collects a streamed reply into one bounded string on top of send(), and decides from the parsed
 * scheme and host whether an address may be contacted.
 */
#include "kit/foundation/HttpClient.hpp"

#include "kit/foundation/HttpUrl.hpp"

namespace kit {

HttpOutcome HttpClient::fetch(const HttpRequest& request, std::size_t maximumBytes, std::string& body)
{
    body.clear();
    bool overLimit = false;
    Handlers handlers;
    handlers.onHead = [&](const HttpResponseHead& head) {
        if (head.contentLength && *head.contentLength > maximumBytes) {
            overLimit = true;
            return false;
        }
        body.reserve(static_cast<std::size_t>(head.contentLength.value_or(0)));
        return true;
    };
    handlers.onData = [&](std::string_view piece) {
        // body never exceeds maximumBytes, so the subtraction cannot wrap. With a limit of 10 and
        // 8 bytes held, a piece of 3 stops the exchange.
        if (piece.size() > maximumBytes - body.size()) {
            overLimit = true;
            return false;
        }
        body.append(piece);
        return true;
    };
    HttpOutcome outcome = send(request, handlers);
    // The flag tells a stop over size from other failures; the partial body is dropped.
    if (overLimit) {
        outcome.failure = HttpFailure::tooLarge;
        body.clear();
    }
    return outcome;
}

bool HttpClient::isAllowedAddress(std::string_view url)
{
    std::optional<HttpUrl> parsed = HttpUrl::parse(url);
    if (!parsed) {
        return false;
    }
    return parsed->scheme == "https" || (parsed->scheme == "http" && HttpUrl::isLoopbackHost(parsed->host));
}

} // namespace kit

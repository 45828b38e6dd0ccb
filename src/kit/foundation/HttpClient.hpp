#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// One HTTP request. Every client keeps no cookies and no cache and follows no redirect (a 3xx is just
// a status), sends only over https, or http to a loopback host, and checks TLS certificates.
struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;
    // Seconds without any progress (connecting, waiting for the reply, between body bytes) before giving up.
    double idleTimeout = 20;
    // Seconds for the whole exchange.
    double overallTimeout = 120;
    // Set from any thread to stop the exchange; it ends within about 0.1 s.
    std::shared_ptr<const std::atomic<bool>> cancelled;
};

// The status line and the headers that matter, known before the body.
struct HttpResponseHead {
    int status = 0;
    std::optional<std::uint64_t> contentLength; // as declared
    std::string contentType;                    // as sent, empty when absent
};

enum class HttpFailure {
    none,
    refusedAddress, // not https, nor http to a loopback host; nothing was sent
    connection,     // could not connect, TLS refused, or the connection broke
    timeout,
    cancelled,
    malformedReply, // not HTTP, or a body whose framing is broken
    stopped,        // a handler asked to stop
    tooLarge,       // fetch: the body passed its limit
};

struct HttpOutcome {
    HttpFailure failure = HttpFailure::none;
    std::optional<HttpResponseHead> head; // present once a reply's head arrived
    std::string detail;                   // the transport's words for a failure, for logs

    bool completed() const { return failure == HttpFailure::none && head.has_value(); }
};

class HttpClient {
  public:
    struct Handlers {
        // Called once the head of a final reply is in; returning false stops the exchange before the body.
        std::function<bool(const HttpResponseHead&)> onHead;
        // Called with each piece of the body in order; returning false stops the exchange.
        std::function<bool(std::string_view)> onData;
    };

    virtual ~HttpClient() = default;

    // Runs one exchange on the calling thread, streaming the reply to the handlers.
    virtual HttpOutcome send(const HttpRequest& request, const Handlers& handlers) = 0;

    // The whole body, held only up to `maximumBytes`: a declared or received length beyond it stops the
    // exchange with `tooLarge`.
    HttpOutcome fetch(const HttpRequest& request, std::size_t maximumBytes, std::string& body);

    // https to any host, http only to a loopback host.
    static bool isAllowedAddress(std::string_view url);
};

} // namespace kit

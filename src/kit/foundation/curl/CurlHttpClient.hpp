#pragma once

#include "kit/foundation/HttpClient.hpp"

namespace kit {

// HttpClient over libcurl: one easy handle per exchange, driven by a multi handle that wakes every 0.1 s
// to notice cancellation. Environment proxies are honoured except for loopback hosts.
class CurlHttpClient : public HttpClient {
  public:
    CurlHttpClient();
    HttpOutcome send(const HttpRequest& request, const Handlers& handlers) override;
};

} // namespace kit

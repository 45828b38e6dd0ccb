/*
 * Runs one HTTP exchange at a time per call, blocking the caller while libcurl's multi interface
 * moves the data. The send method checks the address and the cancel flag, configures an easy
 * handle, then alternates between transferring, checking for cancellation or idleness, and a short
 * wait. Curl's callbacks run inside that loop, pass the head and body to the caller's handlers,
 * and leave their findings in a shared Exchange on the stack. After the loop, those findings and
 * curl's result code are turned into one outcome.
 */
#include "kit/foundation/curl/CurlHttpClient.hpp"

#include <chrono>
#include <cmath>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace kit {

namespace {

// The longest single wait in the send loop, and so roughly the delay before a cancel request or an
// idle timeout is noticed on a quiet connection.
constexpr int cancellationPollMilliseconds = 100;

struct EasyCloser {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiCloser {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct ListCloser {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What the callbacks share with the exchange.
struct Exchange {
    // Borrowed from send, which owns the handle; the header callback needs it to query the reply's
    // status, length and type.
    CURL* easy = nullptr;
    const HttpClient::Handlers* handlers = nullptr;
    std::optional<HttpResponseHead> head;
    // Set when a handler declines to go on, so that send can tell this from the write error curl
    // reports for an aborted callback.
    bool stopped = false;
    // The last moment anything moved (a byte sent or received); the idle timeout counts from it.
    std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
    curl_off_t sent = 0;
    curl_off_t received = 0;

    void noteProgress() { lastProgress = std::chrono::steady_clock::now(); }
};

// Curl takes a timeout of 0 as no limit or as its default, so zero and negative times become 1 ms
// instead. The cap of 1.0e9 ms, about 11.6 days, fits even a 32-bit long; 2.5 seconds gives 2500.
long milliseconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0) {
        return 1;
    }
    return static_cast<long>(std::min(seconds * 1000.0, 1.0e9));
}

// Called by curl for every header line; the empty line ends a head. Heads of interim (1xx) replies are
// skipped; the final one is reported before any body byte.
size_t onHeaderLine(char* data, size_t size, size_t count, void* context)
{
    auto* exchange = static_cast<Exchange*>(context);
    const size_t length = size * count;
    exchange->noteProgress();
    const std::string_view line(data, length);
    if (line != "\r\n" && line != "\n") {
        return length;
    }
    long status = 0;
    curl_easy_getinfo(exchange->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) {
        return length;
    }
    HttpResponseHead head;
    head.status = static_cast<int>(status);
    // Curl reports -1 when the length is unknown, in which case contentLength is left unset.
    curl_off_t declared = -1;
    if (curl_easy_getinfo(exchange->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK &&
        declared >= 0) {
        head.contentLength = static_cast<std::uint64_t>(declared);
    }
    char* type = nullptr;
    if (curl_easy_getinfo(exchange->easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr) {
        head.contentType = type;
    }
    // Stored before the handler is asked, so the outcome carries the head even when the handler
    // stops the exchange.
    exchange->head = head;
    if (exchange->handlers->onHead && !exchange->handlers->onHead(head)) {
        exchange->stopped = true;
        // A return value other than the number of bytes received makes curl abort the transfer.
        return 0;
    }
    return length;
}

// Hands over each chunk as it arrives, without collecting the body. The view points into curl's
// buffer and is valid only during the handler call.
size_t onBody(char* data, size_t size, size_t count, void* context)
{
    auto* exchange = static_cast<Exchange*>(context);
    const size_t length = size * count;
    exchange->noteProgress();
    if (exchange->handlers->onData && !exchange->handlers->onData(std::string_view(data, length))) {
        exchange->stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return length;
}

// Curl calls this repeatedly even when nothing moves, so only changed counters reset the idle
// clock. This is also how uploaded bytes count as progress, since the other callbacks see only
// incoming data. Returning 0 lets the transfer continue.
int onTransferProgress(void* context, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto* exchange = static_cast<Exchange*>(context);
    if (received != exchange->received || sent != exchange->sent) {
        exchange->received = received;
        exchange->sent = sent;
        exchange->noteProgress();
    }
    return 0;
}

HttpFailure failureOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return HttpFailure::none;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::timeout;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return HttpFailure::malformedReply;
    default:
        return HttpFailure::connection;
    }
}

// Curl keeps the pointers to the header list and the exchange without copying what they point to,
// so both must outlive the transfer.
void configure(CURL* easy, const HttpRequest& request, curl_slist* headers, Exchange& exchange)
{
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, since a new target would bypass the address check in send. The
    // caller receives the 3xx reply itself.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.idleTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(request.overallTimeout));
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onTransferProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
    if (request.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.body) {
        // The size must be set before the body, because COPYPOSTFIELDS copies that many bytes at
        // once. Without it curl would measure the body as a C string and cut it at the first zero
        // byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body->c_str());
    } else if (request.method == "POST") {
        // An explicit empty body keeps curl from trying to read POST data through its read
        // callback, which defaults to standard input.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, "");
    }
}

bool isCancelled(const HttpRequest& request)
{
    return request.cancelled && request.cancelled->load();
}

bool isIdleTooLong(const HttpRequest& request, const Exchange& exchange)
{
    // The steady clock is unaffected by changes to the system time. An infinite idleTimeout turns
    // this check off.
    const double idle =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - exchange.lastProgress).count();
    return std::isfinite(request.idleTimeout) && idle > request.idleTimeout;
}

} // namespace

CurlHttpClient::CurlHttpClient()
{
    static std::once_flag once;
    // The global setup is needed once per process; call_once also makes other threads wait until
    // it has finished.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpOutcome CurlHttpClient::send(const HttpRequest& request, const Handlers& handlers)
{
    HttpOutcome outcome;
    if (!isAllowedAddress(request.url)) {
        outcome.failure = HttpFailure::refusedAddress;
        outcome.detail = "only https, or http to a loopback host";
        return outcome;
    }
    if (isCancelled(request)) {
        outcome.failure = HttpFailure::cancelled;
        return outcome;
    }
    std::unique_ptr<CURL, EasyCloser> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiCloser> multi(curl_multi_init());
    if (!easy || !multi) {
        outcome.failure = HttpFailure::connection;
        outcome.detail = "curl could not start";
        return outcome;
    }
    // A header name with nothing after the colon removes the Expect header that curl may add by
    // itself, so uploads do not wait for an interim 100 reply.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : request.headers) {
        // On failure curl returns null and leaves the old list intact, so list is replaced only on
        // success and can still be freed.
        if (curl_slist* grown = curl_slist_append(list, (name + ": " + value).c_str())) {
            list = grown;
        }
    }
    std::unique_ptr<curl_slist, ListCloser> headers(list);
    Exchange exchange;
    exchange.easy = easy.get();
    exchange.handlers = &handlers;
    configure(easy.get(), request, headers.get(), exchange);

    curl_multi_add_handle(multi.get(), easy.get());
    int running = 1;
    bool cancelled = false;
    bool idle = false;
    exchange.noteProgress();
    while (running > 0) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            break;
        }
        // Checked even when the transfer has just ended, so a cancel request seen here wins over a
        // finished reply.
        if (isCancelled(request)) {
            cancelled = true;
            break;
        }
        if (running > 0 && isIdleTooLong(request, exchange)) {
            idle = true;
            break;
        }
        if (running > 0) {
            curl_multi_poll(multi.get(), nullptr, 0, cancellationPollMilliseconds, nullptr);
        }
    }
    // Stays CURLE_OK when the loop was left early, so the flags and running must be examined
    // before this value means anything.
    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE) {
            result = message->data.result;
        }
    }
    curl_multi_remove_handle(multi.get(), easy.get());

    outcome.head = exchange.head;
    // The order matters: a declined handler also makes curl end with an error, which failureOf
    // alone would report as a connection failure.
    if (cancelled) {
        outcome.failure = HttpFailure::cancelled;
    } else if (idle) {
        outcome.failure = HttpFailure::timeout;
        outcome.detail = "nothing moved for the idle time";
    } else if (exchange.stopped) {
        outcome.failure = HttpFailure::stopped;
    } else if (running > 0) {
        outcome.failure = HttpFailure::connection;
        outcome.detail = "curl multi interface failed";
    } else {
        outcome.failure = failureOf(result);
        if (result != CURLE_OK) {
            outcome.detail = curl_easy_strerror(result);
        } else if (!outcome.head) {
            outcome.failure = HttpFailure::malformedReply;
            outcome.detail = "no reply head";
        }
    }
    return outcome;
}

} // namespace kit

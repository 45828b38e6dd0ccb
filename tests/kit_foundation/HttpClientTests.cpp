/*
 * Runs the libcurl-backed client against small servers on the loopback interface, whose handlers
 * script the reply: whole, broken, slow or held open. A fetch collects the body up to a byte limit
 * and returns an outcome that either completed or names a failure, and the tests check which
 * failure comes out. Where time matters, the idle timeout, overall timeout and server pauses are
 * set far enough apart that the expected cause ends the exchange first. Address parsing and the
 * rule for permitted addresses are checked without any server.
 */
#include "support/LoopbackHttpServer.hpp"
#include "support/LoopbackTlsServer.hpp"

#include "kit/foundation/HttpUrl.hpp"
#include "kit/foundation/curl/CurlHttpClient.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace {

using testing_support::LoopbackHttpServer;
using Clock = std::chrono::steady_clock;

// Builds a request with both time limits set, so a client that hangs ends the test within about
// ten seconds. Tests of slow replies pass another idle timeout or change the overall one
// afterwards.
kit::HttpRequest get(const LoopbackHttpServer& server, const std::string& path, double idleTimeout = 5)
{
    kit::HttpRequest request;
    request.url = server.url() + path;
    request.idleTimeout = idleTimeout;
    request.overallTimeout = 10;
    return request;
}

// Uses the steady clock, so a change of the system time during a test cannot distort the result.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(HttpUrl, PartsOfAddresses)
{
    struct Row {
        const char* text;
        bool parses;
        const char* scheme;
        const char* host;
        const char* port;
        const char* path;
    };
    // Scheme and host come out in lower case, a missing port stays empty instead of becoming the
    // scheme's default, and a user part is dropped. Brackets stay on an IPv6 host, and query and
    // fragment stay in the path. The refused rows lack a host or a scheme, contain a space or
    // backslash, have letters in the port, or leave a bracket open.
    const Row rows[] = {
        {"https://Relay.Example.com/base/", true, "https", "relay.example.com", "", "/base/"},
        {"HTTP://127.0.0.1:8080", true, "http", "127.0.0.1", "8080", ""},
        {"http://[::1]:9/x?y#z", true, "http", "[::1]", "9", "/x?y#z"},
        {"https://user@host.example/p", true, "https", "host.example", "", "/p"},
        {"https:///nohost", false, "", "", "", ""},
        {"relay.example.com", false, "", "", "", ""},
        {"https://host.example/a b", false, "", "", "", ""},
        {"https://host.example/a\\b", false, "", "", "", ""},
        {"https://host.example:80x/", false, "", "", "", ""},
        {"https://[::1/", false, "", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto url = kit::HttpUrl::parse(row.text);
        ASSERT_EQ(url.has_value(), row.parses);
        if (url) {
            EXPECT_EQ(url->scheme, row.scheme);
            EXPECT_EQ(url->host, row.host);
            EXPECT_EQ(url->port, row.port);
            EXPECT_EQ(url->path, row.path);
        }
    }
    EXPECT_TRUE(kit::HttpClient::isAllowedAddress("https://relay.example.com/"));
    EXPECT_TRUE(kit::HttpClient::isAllowedAddress("http://localhost:1/"));
    EXPECT_TRUE(kit::HttpClient::isAllowedAddress("http://[::1]:1/"));
    EXPECT_FALSE(kit::HttpClient::isAllowedAddress("http://relay.example.com/"));
    EXPECT_FALSE(kit::HttpClient::isAllowedAddress("http://127.0.0.2/"));
    EXPECT_FALSE(kit::HttpClient::isAllowedAddress("ftp://localhost/"));
}

TEST(CurlHttpClient, PostsAndReadsAReply)
{
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request& request, LoopbackHttpServer::Connection& c) {
            // The request body has 7 bytes, so the reply is {"echo":7}, which is 10 bytes long.
            // The checks on content length and body below rest on these two numbers.
            c.send(LoopbackHttpServer::json(201, "{\"echo\":" + std::to_string(request.body.size()) + "}"));
        });
    kit::CurlHttpClient client;
    kit::HttpRequest request = get(server, "/api/keepsake");
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = "{\"a\":1}";
    std::string body;
    const kit::HttpOutcome outcome = client.fetch(request, 1024, body);
    ASSERT_TRUE(outcome.completed()) << outcome.detail;
    EXPECT_EQ(outcome.head->status, 201);
    EXPECT_EQ(outcome.head->contentType, "application/json");
    EXPECT_EQ(outcome.head->contentLength, std::optional<std::uint64_t>(10));
    EXPECT_EQ(body, "{\"echo\":7}");
    // The server's own record shows what was really sent, independently of what the client
    // reports.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/keepsake");
    EXPECT_EQ(requests[0].body, "{\"a\":1}");
    // The header was set as "Content-Type" and is looked up in lower case, as header names do not
    // depend on case.
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
}

TEST(CurlHttpClient, RefusesPlainHttpBeyondLoopbackWithoutSending)
{
    kit::CurlHttpClient client;
    kit::HttpRequest request;
    // The .invalid domain is reserved and never resolves, so a client that skipped the address
    // check would fail in another way and not with refusedAddress.
    request.url = "http://example.invalid/";
    std::string body;
    EXPECT_EQ(client.fetch(request, 10, body).failure, kit::HttpFailure::refusedAddress);
}

TEST(CurlHttpClient, DoesNotFollowRedirectsNorKeepCookies)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&, LoopbackHttpServer::Connection& c) {
        c.send(LoopbackHttpServer::reply(302, "text/plain", "moved",
                                         "Location: /elsewhere\r\nSet-Cookie: a=b\r\n"));
    });
    kit::CurlHttpClient client;
    std::string body;
    const kit::HttpOutcome first = client.fetch(get(server, "/one"), 100, body);
    // A redirect counts as a completed exchange, and the caller gets to see the 302 itself.
    ASSERT_TRUE(first.completed());
    EXPECT_EQ(first.head->status, 302);
    // The same client object is used again, since a cookie kept from the first reply could only
    // show up in its next request.
    client.fetch(get(server, "/two"), 100, body);
    const auto requests = server.requests();
    // Following the Location header would have made a third request, to /elsewhere.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/two");
    EXPECT_EQ(requests[1].header("cookie"), "");
}

TEST(CurlHttpClient, BrokenRepliesAreFailures)
{
    struct Row {
        const char* name;
        std::function<void(LoopbackHttpServer::Connection&)> script;
        kit::HttpFailure expected;
    };
    // Only a reply that does not start as HTTP is malformed. After a valid head, a body that stops
    // short or a chunk size of "zz", which is not hexadecimal, is a connection failure, and so is
    // a close without a single byte.
    const Row rows[] = {
        {"not HTTP", [](auto& c) { c.send("hello there\r\n\r\n"); }, kit::HttpFailure::malformedReply},
        {"closed mid-body",
         [](auto& c) { c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789"); },
         kit::HttpFailure::connection},
        {"reset",
         [](auto& c) {
             // The head promises 100 bytes and 4 are sent before the reset, so the client cannot
             // take the body for complete.
             c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123");
             c.reset();
         },
         kit::HttpFailure::connection},
        {"bad chunking",
         [](auto& c) {
             c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n");
         },
         kit::HttpFailure::connection},
        {"nothing at all", [](auto&) {}, kit::HttpFailure::connection},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The handler refers to the row, which outlives the server because the server ends with
        // this turn of the loop.
        LoopbackHttpServer server(
            [&row](const LoopbackHttpServer::Request&, LoopbackHttpServer::Connection& c) { row.script(c); });
        kit::CurlHttpClient client;
        std::string body;
        const kit::HttpOutcome outcome = client.fetch(get(server, "/"), 1000, body);
        EXPECT_FALSE(outcome.completed());
        EXPECT_EQ(outcome.failure, row.expected) << outcome.detail;
    }
}

TEST(CurlHttpClient, BoundsTheBodyWhetherDeclaredOrNot)
{
    const std::string big(2000, 'x');
    LoopbackHttpServer server(
        [&big](const LoopbackHttpServer::Request& request, LoopbackHttpServer::Connection& c) {
            // A declared length can be judged from the head alone. Without one the body ends when
            // the connection closes, so the client has to count bytes as they arrive.
            if (request.target == "/declared") {
                c.send(LoopbackHttpServer::reply(200, "text/plain", big));
            } else {
                c.send(LoopbackHttpServer::headWithoutLength(200, "text/plain"));
                c.send(big);
            }
        });
    kit::CurlHttpClient client;
    for (const char* path : {"/declared", "/undeclared"}) {
        SCOPED_TRACE(path);
        std::string body;
        // The limit is inclusive: 1999 is one byte too few for the 2000-byte body, and 2000 is
        // just enough. A body over the limit leaves nothing in the caller's string, not even the
        // part that fitted.
        const kit::HttpOutcome outcome = client.fetch(get(server, path), 1999, body);
        EXPECT_EQ(outcome.failure, kit::HttpFailure::tooLarge);
        EXPECT_TRUE(body.empty());
        EXPECT_TRUE(client.fetch(get(server, path), 2000, body).completed());
        EXPECT_EQ(body.size(), 2000u);
    }
}

TEST(CurlHttpClient, AStalledReplyTimesOutAfterTheIdleTime)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&, LoopbackHttpServer::Connection& c) {
        // Two of ten promised bytes arrive, then four seconds of silence against an idle limit of
        // one second.
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01");
        c.pause(std::chrono::milliseconds(4000));
    });
    kit::CurlHttpClient client;
    std::string body;
    const auto start = Clock::now();
    const kit::HttpOutcome outcome = client.fetch(get(server, "/", 1), 100, body);
    // A timeout, not the short body the server's close would have given after its pause.
    EXPECT_EQ(outcome.failure, kit::HttpFailure::timeout);
    // Shows that the client really waited and did not fail at once. The bound sits a little under
    // one second to allow for timer slack, and there is no upper bound, so a busy machine cannot
    // fail the test here.
    EXPECT_GT(secondsSince(start), 0.9);
}

TEST(CurlHttpClient, ADribblingReplyEndsAtTheOverallTimeout)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&, LoopbackHttpServer::Connection& c) {
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        c.dribble(std::string(1000, 'x'), 1, std::chrono::milliseconds(100));
    });
    kit::CurlHttpClient client;
    kit::HttpRequest request = get(server, "/", 1);
    // Longer than the idle limit of one second, so the two limits stay distinct.
    request.overallTimeout = 1.5;
    std::string body;
    // Every byte comes well within the idle time; only the overall timeout ends the 100-second reply.
    EXPECT_EQ(client.fetch(request, 2000, body).failure, kit::HttpFailure::timeout);
}

TEST(CurlHttpClient, CancellationEndsAFetchTheServerHoldsOpen)
{
    std::promise<void> requestArrived;
    std::once_flag told;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&, LoopbackHttpServer::Connection& c) {
        // A promise can be fulfilled only once and throws the second time, so the flag protects
        // against a repeated request.
        std::call_once(told, [&] { requestArrived.set_value(); });
        c.pause(std::chrono::milliseconds(5000));
    });
    kit::CurlHttpClient client;
    // The flag is shared by the request and the cancelling thread, and is atomic because one
    // thread sets it while the other is inside the fetch.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    kit::HttpRequest request = get(server, "/", 10);
    request.cancelled = cancelled;
    // Cancelled once the server holds the request: mid-fetch, whatever the machine's load.
    std::thread canceller([&] {
        requestArrived.get_future().wait();
        cancelled->store(true);
    });
    std::string body;
    const kit::HttpOutcome outcome = client.fetch(request, 100, body);
    // The thread uses local variables by reference, and destroying a thread that was not joined
    // ends the program, so the join comes before the checks.
    canceller.join();
    // Neither the 10-second idle timeout nor the server's close after its pause: the cancellation.
    EXPECT_EQ(outcome.failure, kit::HttpFailure::cancelled);
}

TEST(CurlHttpClient, AHeadHandlerStopsBeforeTheBody)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&, LoopbackHttpServer::Connection& c) {
        c.send("HTTP/1.1 404 Not Found\r\nContent-Length: 100000\r\n\r\n");
        c.pause(std::chrono::milliseconds(3000));
    });
    kit::CurlHttpClient client;
    kit::HttpClient::Handlers handlers;
    int status = 0;
    std::size_t received = 0;
    handlers.onHead = [&](const kit::HttpResponseHead& head) {
        status = head.status;
        // Returning false ends the exchange as stopped, which is how a caller can turn down a
        // reply after seeing its status.
        return false;
    };
    handlers.onData = [&](std::string_view piece) {
        received += piece.size();
        return true;
    };
    const kit::HttpOutcome outcome = client.send(get(server, "/"), handlers);
    EXPECT_EQ(outcome.failure, kit::HttpFailure::stopped);
    EXPECT_EQ(status, 404);
    // The data handler would have accepted bytes, so zero shows that it was given none.
    EXPECT_EQ(received, 0u);
}

TEST(CurlHttpClient, TlsWithoutAProperHandshakeFails)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&, LoopbackHttpServer::Connection& c) {
        c.send(LoopbackHttpServer::json(200, "{}"));
    });
    kit::CurlHttpClient client;
    kit::HttpRequest request;
    // The server speaks plain HTTP and cannot answer a TLS greeting.
    request.url = "https://127.0.0.1:" + std::to_string(server.port()) + "/";
    request.idleTimeout = 2;
    std::string body;
    const kit::HttpOutcome outcome = client.fetch(request, 100, body);
    EXPECT_FALSE(outcome.completed());
    // Which failure appears depends on whether the server closes the connection or keeps waiting
    // for a readable request.
    EXPECT_TRUE(outcome.failure == kit::HttpFailure::connection ||
                outcome.failure == kit::HttpFailure::timeout);
}

TEST(CurlHttpClient, ASelfSignedCertificateIsRefused)
{
    testing_support::LoopbackTlsServer server;
    kit::CurlHttpClient client;
    kit::HttpRequest request;
    request.url = server.url() + "/api/keepsake";
    request.idleTimeout = 5;
    std::string body;
    // Refused at the handshake (a connection failure), not left to the 5-second idle timeout.
    const kit::HttpOutcome outcome = client.fetch(request, 100, body);
    EXPECT_EQ(outcome.failure, kit::HttpFailure::connection) << outcome.detail;
    EXPECT_FALSE(outcome.head);
    // The client broke off before the handshake was finished, so no request could have been sent
    // over it.
    EXPECT_EQ(server.handshakes(), 0);
}

} // namespace

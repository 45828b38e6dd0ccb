/*
 * Drives the relay client over real HTTP against servers on the loopback interface, and checks how
 * its base address is chosen. Submissions, status queries and downloads each turn a raw reply into
 * a result: submit gives accepted or a fallback reason, status gives working, success, failed or
 * transient, and download returns bytes or throws a DownloadError with a kind. Most tests send one
 * canned reply per row and then read the server's recorded requests, to prove what was sent or
 * that nothing was.
 */
#include "KeepsakeTestSupport.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "support/LoopbackHttpServer.hpp"
#include "support/LoopbackTlsServer.hpp"

#include "tessavin/keepsake/KeepsakeRelayClient.hpp"
#include "tessavin/keepsake/KeepsakeRelayEndpoint.hpp"

#include "kit/foundation/curl/CurlHttpClient.hpp"

#include <atomic>
#include <gtest/gtest.h>

namespace {

using namespace tessavin;
using testing_support::LoopbackHttpServer;
using DownloadKind = KeepsakeRelayClient::DownloadError::Kind;

// Uses the real curl client rather than a fake, so connection, TLS and framing errors are covered
// too. The tag given here is what the submission bodies below must carry.
KeepsakeRelayClient clientFor(const std::string& base)
{
    return KeepsakeRelayClient(base, std::make_shared<kit::CurlHttpClient>(), "kovanti/1.0");
}

// A server that answers every request with one fixed reply.
struct FixedRelay {
    // The reply is moved into the handler, which sends the same bytes whatever the request is. It
    // is raw text including the status line, so a row can also send something that is not HTTP.
    explicit FixedRelay(std::string reply)
        : server([reply = std::move(reply)](const LoopbackHttpServer::Request&,
                                            LoopbackHttpServer::Connection& c) { c.send(reply); })
    {
    }
    // Each call builds a new client for this server's address, so the relay object must stay alive
    // while that client is in use.
    KeepsakeRelayClient client() const { return clientFor(server.url()); }
    LoopbackHttpServer server;
};

TEST(KeepsakeRelayEndpointTest, Rows)
{
    using Variables = kit::Environment::Variables;
    // Here info is the build setting and environment the variable's value. An empty optional means
    // not set, which differs from an empty string; in expected it means that no endpoint is
    // accepted.
    struct Row {
        const char* name;
        std::optional<std::string> info;
        std::optional<std::string> environment;
        std::optional<std::string> expected;
    };
    // Only https is accepted in general. Plain http needs a loopback host and must come from the
    // environment, so the same kind of address in the build setting is refused. A set variable
    // replaces the build setting even when empty, which turns the relay off.
    const Row rows[] = {
        {"trimmed", std::string(" https://relay.example/ \n"), std::nullopt, "https://relay.example/"},
        {"capital scheme", std::string("HTTPS://relay.example"), std::nullopt, "HTTPS://relay.example"},
        {"loopback http from the environment", std::nullopt, "http://127.0.0.1:8080",
         "http://127.0.0.1:8080"},
        {"loopback http v6", std::nullopt, "http://[::1]:8080/", "http://[::1]:8080/"},
        {"loopback http from the build setting", std::string("http://localhost:8080"), std::nullopt,
         std::nullopt},
        {"http elsewhere", std::nullopt, "http://relay.example", std::nullopt},
        {"no host", std::nullopt, "https://", std::nullopt},
        {"other scheme", std::nullopt, "ftp://relay.example", std::nullopt},
        {"empty environment wins", std::string("https://relay.example"), "", std::nullopt},
        {"environment wins", std::string("https://a.example"), "https://b.example", "https://b.example"},
        {"nothing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Variables variables;
        // The key is left out when the row has no value, so "nothing" and "empty environment wins"
        // exercise different cases.
        if (row.environment) {
            variables[KeepsakeRelayEndpoint::environmentKey] = *row.environment;
        }
        EXPECT_EQ(KeepsakeRelayEndpoint::resolve(row.info, kit::Environment(variables)), row.expected);
    }
}

TEST(KeepsakeRelayEndpointTest, TheBuildSettingComesFromTheBuildInfoResource)
{
    testing_support::TemporaryFolder folder;
    const kit::Resources resources({folder.path()});
    // An absent file and a value of the wrong type both count as no setting, not as an error.
    EXPECT_FALSE(KeepsakeRelayEndpoint::infoValue(resources));
    testing_support::TemporaryFolder::write(folder / "build-info.json", R"({"VelmoraKeepsakeEndpoint":7})");
    EXPECT_FALSE(KeepsakeRelayEndpoint::infoValue(resources));
    testing_support::TemporaryFolder::write(folder / "build-info.json",
                                            R"({"VelmoraKeepsakeEndpoint":"https://relay.example"})");
    EXPECT_EQ(KeepsakeRelayEndpoint::infoValue(resources),
              std::optional<std::string>("https://relay.example"));
    EXPECT_EQ(KeepsakeRelayClient::clientTagFor("1.0.0"), "kovanti/1.0.0");
    // An empty version still gives a usable tag, ending in "dev".
    EXPECT_EQ(KeepsakeRelayClient::clientTagFor(""), "kovanti/dev");
}

TEST(KeepsakeRelayClientTest, RequestLocations)
{
    // Joining puts exactly one slash between base and path, whichever side brings one, and keeps
    // the base's own path: "/base" plus "api/keepsake" gives "/base/api/keepsake".
    const KeepsakeRelayClient withSlash = clientFor("https://relay.example/base/");
    const KeepsakeRelayClient without = clientFor("https://relay.example/base");
    EXPECT_EQ(withSlash.url("api/keepsake"),
              std::optional<std::string>("https://relay.example/base/api/keepsake"));
    EXPECT_EQ(without.url("api/keepsake"), withSlash.url("api/keepsake"));
    EXPECT_EQ(without.url("/models/a.glb"), without.url("models/a.glb"));
    // A raw space makes the address invalid, and the result is empty rather than an encoded guess.
    EXPECT_FALSE(without.url("models/a b.glb"));
}

TEST(KeepsakeRelayClientTest, SubmissionSendsExactlyTheThreeFields)
{
    FixedRelay relay(LoopbackHttpServer::json(201, R"({"id":"task-1"})"));
    // Outer whitespace goes first and the rest is cut to 200 characters, so the 250 letters arrive
    // as 200 with no leading spaces.
    const std::string sentence = "  " + std::string(250, 'w') + "\n";
    EXPECT_EQ(relay.client().submit(sentence, "fr"), KeepsakeSubmit::accepted("task-1"));
    EXPECT_EQ(relay.client().submit("读书", "zh"), KeepsakeSubmit::accepted("task-1"));
    EXPECT_EQ(relay.client().submit("x", ""), KeepsakeSubmit::accepted("task-1"));
    const auto requests = relay.server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/keepsake");
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    EXPECT_EQ(requests[0].header("accept"), "application/json");
    // Compared as exact text, so key order and spacing count as well as the values. The
    // unsupported "fr" is sent as "en", as is the empty language in the third request.
    EXPECT_EQ(requests[0].body,
              R"({"client":"kovanti/1.0","lang":"en","text":")" + std::string(200, 'w') + "\"}");
    EXPECT_EQ(requests[1].body, R"({"client":"kovanti/1.0","lang":"zh","text":"读书"})");
    EXPECT_EQ(requests[2].body, R"({"client":"kovanti/1.0","lang":"en","text":"x"})");
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("cookie"), "");
    }
}

TEST(KeepsakeRelayClientTest, SubmissionReplyRows)
{
    const std::string longID(129, 'a');
    // An id may have up to 128 characters, including non-ASCII letters, but no space or slash. A
    // refusal passes on the relay's own error code when it is well formed; otherwise the status
    // picks the word, 429 giving "rate-limit" and 503 "unavailable". A 400 gives "bad-request"
    // whatever its body says. Redirects are reported, not followed, and a body of about 70,000
    // bytes is refused although its id is valid.
    const std::pair<std::string, KeepsakeSubmit> rows[] = {
        {LoopbackHttpServer::json(201, R"({"id":"Ab-9_x"})"), KeepsakeSubmit::accepted("Ab-9_x")},
        {LoopbackHttpServer::json(200, R"({"id":"任务7"})"), KeepsakeSubmit::accepted("任务7")},
        {LoopbackHttpServer::json(202, R"({"id":")" + std::string(128, 'a') + "\"}"),
         KeepsakeSubmit::accepted(std::string(128, 'a'))},
        {LoopbackHttpServer::json(201, R"({"id":"has space"})"), KeepsakeSubmit::fallback("bad-response")},
        {LoopbackHttpServer::json(201, R"({"id":"a/b"})"), KeepsakeSubmit::fallback("bad-response")},
        {LoopbackHttpServer::json(201, R"({"id":")" + longID + "\"}"),
         KeepsakeSubmit::fallback("bad-response")},
        {LoopbackHttpServer::json(201, R"({"id":7})"), KeepsakeSubmit::fallback("bad-response")},
        {LoopbackHttpServer::json(202, ""), KeepsakeSubmit::fallback("bad-response")},
        // The body is read as JSON whatever it is labelled, or when it carries no label at all.
        {LoopbackHttpServer::reply(201, "text/plain", R"({"id":"task"})"), KeepsakeSubmit::accepted("task")},
        {LoopbackHttpServer::reply(201, "", R"({"id":"task"})"), KeepsakeSubmit::accepted("task")},
        {LoopbackHttpServer::reply(429, "text/html", R"({"error":"quota-day"})"),
         KeepsakeSubmit::fallback("quota-day")},
        {LoopbackHttpServer::reply(201, "text/plain", "id=task"), KeepsakeSubmit::fallback("bad-response")},
        {LoopbackHttpServer::json(429, R"({"error":"quota-day"})"), KeepsakeSubmit::fallback("quota-day")},
        {LoopbackHttpServer::json(429, ""), KeepsakeSubmit::fallback("rate-limit")},
        {LoopbackHttpServer::json(429, R"({"error":"Bad <script>"})"),
         KeepsakeSubmit::fallback("rate-limit")},
        {LoopbackHttpServer::json(429, R"({"error":")" + std::string(65, 'a') + "\"}"),
         KeepsakeSubmit::fallback("rate-limit")},
        {LoopbackHttpServer::json(503, R"({"error":"maintenance"})"),
         KeepsakeSubmit::fallback("maintenance")},
        {LoopbackHttpServer::json(503, R"({"error":3})"), KeepsakeSubmit::fallback("unavailable")},
        {LoopbackHttpServer::json(400, R"({"error":"x"})"), KeepsakeSubmit::fallback("bad-request")},
        {LoopbackHttpServer::json(500, "{}"), KeepsakeSubmit::fallback("http-500")},
        {LoopbackHttpServer::reply(302, "text/plain", "", "Location: /elsewhere\r\n"),
         KeepsakeSubmit::fallback("http-302")},
        {"this is not http\r\n\r\n", KeepsakeSubmit::fallback("offline")},
        {LoopbackHttpServer::json(201, R"({"id":"task","pad":")" + std::string(70'000, 'p') + "\"}"),
         KeepsakeSubmit::fallback("bad-response")},
    };
    for (const auto& [reply, expected] : rows) {
        // Cuts the trace to the head of the reply, as one row is about 70,000 bytes long.
        SCOPED_TRACE(reply.substr(0, 80));
        FixedRelay relay(reply);
        EXPECT_EQ(relay.client().submit("read", "en"), expected);
    }
}

TEST(KeepsakeRelayClientTest, NoRelayIsOffline)
{
    int port = 0;
    {
        // Started only to obtain a port number. Leaving the block destroys the server, so the
        // calls below meet a port where it no longer listens.
        FixedRelay closed("");
        port = closed.server.port();
    }
    EXPECT_EQ(clientFor("http://127.0.0.1:" + std::to_string(port)).submit("read", "en"),
              KeepsakeSubmit::fallback("offline"));
    // The same lost connection is final for a submission but transient for a status query, since
    // the task may still be running on the relay.
    EXPECT_EQ(clientFor("http://127.0.0.1:" + std::to_string(port)).status("t"), KeepsakeStatus::transient());
}

TEST(KeepsakeRelayClientTest, ARelayWithASelfSignedCertificateIsOffline)
{
    // No trusted authority vouches for a self-signed certificate, so curl must break off during
    // the handshake. The zero count confirms that the sentence was never sent over that
    // connection.
    testing_support::LoopbackTlsServer server;
    const KeepsakeRelayClient client = clientFor(server.url());
    EXPECT_EQ(client.submit("read", "en"), KeepsakeSubmit::fallback("offline"));
    EXPECT_EQ(server.handshakes(), 0);
}

TEST(KeepsakeRelayClientTest, StatusReplyRows)
{
    // Transient marks replies that say nothing certain about the task: unknown or misspelt states,
    // unreadable or oversized bodies, 429 and 502. Failed is kept for definite answers, such as
    // 404 and 410 for an unknown task, or success without a model path. Progress counts only as a
    // JSON integer; "40" and 40.5 still mean working, but with no figure.
    const std::pair<std::string, KeepsakeStatus> rows[] = {
        {LoopbackHttpServer::json(200, R"({"status":"running","progress":40})"), KeepsakeStatus::working(40)},
        {LoopbackHttpServer::json(200, R"({"status":"queued"})"), KeepsakeStatus::working(std::nullopt)},
        {LoopbackHttpServer::json(200, R"({"status":"running","progress":"40"})"),
         KeepsakeStatus::working(std::nullopt)},
        {LoopbackHttpServer::json(200, R"({"status":"running","progress":40.5})"),
         KeepsakeStatus::working(std::nullopt)},
        {LoopbackHttpServer::json(200, R"({"status":"success","model":"m/a.glb"})"),
         KeepsakeStatus::success("m/a.glb")},
        {LoopbackHttpServer::json(200, R"({"status":"success","model":""})"),
         KeepsakeStatus::failed("no-model")},
        {LoopbackHttpServer::json(200, R"({"status":"success"})"), KeepsakeStatus::failed("no-model")},
        {LoopbackHttpServer::json(200, R"({"status":"Success","model":"m"})"), KeepsakeStatus::transient()},
        {LoopbackHttpServer::json(200, R"({"status":"refused"})"), KeepsakeStatus::failed("refused")},
        {LoopbackHttpServer::json(200, R"({"status":"failed"})"), KeepsakeStatus::failed("failed")},
        {LoopbackHttpServer::json(200, R"({"status":"pondering"})"), KeepsakeStatus::transient()},
        {LoopbackHttpServer::json(200, R"({"status":7})"), KeepsakeStatus::transient()},
        {LoopbackHttpServer::json(200, R"(["status"])"), KeepsakeStatus::transient()},
        {LoopbackHttpServer::reply(200, "text/html", R"({"status":"failed"})"),
         KeepsakeStatus::failed("failed")},
        {LoopbackHttpServer::reply(200, "text/plain", R"({"status":"success","model":"m/a.glb"})"),
         KeepsakeStatus::success("m/a.glb")},
        {LoopbackHttpServer::reply(200, "", R"({"status":"running","progress":7})"),
         KeepsakeStatus::working(7)},
        {LoopbackHttpServer::reply(200, "text/plain", "status: success"), KeepsakeStatus::transient()},
        {LoopbackHttpServer::json(200, R"({"status":"failed","pad":")" + std::string(70'000, 'p') + "\"}"),
         KeepsakeStatus::transient()},
        {LoopbackHttpServer::json(404, ""), KeepsakeStatus::failed("unknown-task")},
        {LoopbackHttpServer::json(410, ""), KeepsakeStatus::failed("unknown-task")},
        {LoopbackHttpServer::json(429, ""), KeepsakeStatus::transient()},
        {LoopbackHttpServer::json(502, ""), KeepsakeStatus::transient()},
        {LoopbackHttpServer::json(418, ""), KeepsakeStatus::failed("http-418")},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: application/json\r\n\r\nzz\r\n",
         KeepsakeStatus::transient()},
    };
    for (const auto& [reply, expected] : rows) {
        SCOPED_TRACE(reply.substr(0, 80));
        FixedRelay relay(reply);
        EXPECT_EQ(relay.client().status("task-1"), expected);
        const auto requests = relay.server.requests();
        // One call makes one request even when the result is transient, so any repeat is left to
        // the caller.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].target, "/api/keepsake/task-1");
    }
}

TEST(KeepsakeRelayClientTest, StatusChecksAndEncodesTheTaskIdentifier)
{
    FixedRelay relay(LoopbackHttpServer::json(200, R"({"status":"queued"})"));
    // These would change the path or query if placed in the address. They are refused before any
    // connection and share the result of a 404, so a caller handles both alike.
    for (const char* bad : {"", "../admin", "%2e%2e", "a/b", "a b", "a?b"}) {
        EXPECT_EQ(relay.client().status(bad), KeepsakeStatus::failed("unknown-task")) << bad;
    }
    // Must come before the valid call below, which adds the first recorded request.
    EXPECT_TRUE(relay.server.requests().empty());
    EXPECT_EQ(relay.client().status("任务"), KeepsakeStatus::working(std::nullopt));
    ASSERT_EQ(relay.server.requests().size(), 1u);
    // Non-ASCII letters are sent as their UTF-8 bytes, each percent-encoded: 任 becomes E4 BB BB
    // and 务 becomes E5 8A A1.
    EXPECT_EQ(relay.server.requests()[0].target, "/api/keepsake/%E4%BB%BB%E5%8A%A1");
}

// Returns the kind of the error that the download throws, and stores its HTTP status when a
// pointer is given.
KeepsakeRelayClient::DownloadError::Kind downloadFailure(const KeepsakeRelayClient& client,
                                                         const std::string& path, int* status = nullptr)
{
    try {
        client.download(path);
    } catch (const KeepsakeRelayClient::DownloadError& error) {
        if (status != nullptr) {
            *status = error.status();
        }
        return error.kind();
    }
    // An unexpected success is recorded as a failure here, so the returned kind is only a filler:
    // a caller that expects network still fails.
    ADD_FAILURE() << "the download succeeded";
    return DownloadKind::network;
}

TEST(KeepsakeRelayClientTest, RefusedModelPathsSendNothing)
{
    // The server would answer any path with a valid model, so each refusal must come from the
    // client's own check of the path.
    FixedRelay relay(LoopbackHttpServer::reply(200, "model/gltf-binary", keepsake_testing::tinyGlb()));
    // Covers climbing out with dots, plain or percent-encoded, naming another host with a full
    // address or a double slash, backslashes and control characters in either form, broken escapes
    // such as "%zz" and "%2", and raw whitespace.
    for (const char* path :
         {"../x.glb", "a/../../x.glb", "https://evil.example/x.glb", "//evil.example/x.glb", "%2e%2e/x.glb",
          "a/%2E%2E/x.glb", "a\\b.glb", "a%5Cb.glb", "a%0a.glb", "a%zz.glb", "a%2", "a b.glb", "a\tb.glb"}) {
        EXPECT_EQ(downloadFailure(relay.client(), path), DownloadKind::refusedPath) << path;
    }
    EXPECT_TRUE(relay.server.requests().empty());
}

TEST(KeepsakeRelayClientTest, DownloadRows)
{
    // The limit is 8 MiB, 8 x 1024 x 1024 = 8,388,608 bytes, and is inclusive: this body is
    // accepted and the one below, a single byte longer, is not.
    const std::string exact = keepsake_testing::tinyGlb(8'388'608);
    const std::string over(8'388'609, 'g');
    // Whether the client hung up on the head of a body declared too large while the server held the rest
    // back, however long a loaded machine takes it; a client that read on would wait out the pause.
    std::atomic<bool> leftAtTheHead{false};
    // The handler captures by reference, so the bodies and the flag are declared before the server
    // and outlive it. The flag is atomic because the handler sets it while the test's own thread
    // is busy in the client.
    LoopbackHttpServer server(
        [&](const LoopbackHttpServer::Request& request, LoopbackHttpServer::Connection& c) {
            const std::string& target = request.target;
            if (target == "/m/ok.glb") {
                c.send(LoopbackHttpServer::reply(200, "model/gltf-binary", keepsake_testing::tinyGlb()));
            } else if (target == "/m/exact.glb") {
                c.send(LoopbackHttpServer::reply(200, "model/gltf-binary", exact));
            } else if (target == "/m/declared.glb") {
                // Declares one byte over the limit but sends only four, so only the header can
                // tell the client to stop.
                c.send("HTTP/1.1 200 OK\r\nContent-Length: 8388609\r\nConnection: close\r\n\r\nglTF");
                leftAtTheHead = c.pause(std::chrono::seconds(30));
            } else if (target == "/m/undeclared.glb") {
                // With no declared length, the client can find the excess only by counting bytes
                // as they arrive.
                c.send(LoopbackHttpServer::headWithoutLength(200, "model/gltf-binary"));
                c.send(over);
            } else if (target == "/m/text.glb") {
                c.send(LoopbackHttpServer::reply(200, "text/plain", std::string(40, 'x')));
            } else if (target == "/m/cut.glb") {
                // Promises 100 bytes and ends after four. The short body must count as a network
                // error, not be judged as a model.
                c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nglTF");
            } else {
                c.send(LoopbackHttpServer::reply(404, "text/plain", "nope"));
            }
        });
    // The base ends in a slash and the paths below come with and without a leading one, so the
    // joining rule is tested on real requests too.
    const KeepsakeRelayClient client = clientFor(server.url() + "/");
    EXPECT_EQ(client.download("m/ok.glb"), keepsake_testing::tinyGlb());
    EXPECT_EQ(client.download("/m/exact.glb").size(), 8'388'608u);
    int status = 0;
    EXPECT_EQ(downloadFailure(client, "m/missing.glb", &status), DownloadKind::http);
    EXPECT_EQ(status, 404);
    EXPECT_EQ(downloadFailure(client, "m/declared.glb"), DownloadKind::tooLarge);
    EXPECT_EQ(downloadFailure(client, "m/undeclared.glb"), DownloadKind::tooLarge);
    // The server answers one connection at a time: the declared one's pause is over.
    EXPECT_TRUE(leftAtTheHead) << "refused on the head, not after reading";
    // Status 200 is not enough: the reply must also be recognised as a model.
    EXPECT_EQ(downloadFailure(client, "m/text.glb"), DownloadKind::notGLB);
    EXPECT_EQ(downloadFailure(client, "m/cut.glb"), DownloadKind::network);
    const auto requests = server.requests();
    // Seven downloads give seven requests, so neither the cut-off body nor the refused ones were
    // fetched again.
    ASSERT_EQ(requests.size(), 7u);
    // The leading slash in the path did not become a double one after the base.
    EXPECT_EQ(requests[1].target, "/m/exact.glb");
}

} // namespace

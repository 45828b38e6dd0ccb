/*
 * Runs the three exchanges with the relay over a shared HTTP transport. A submission yields a task
 * identifier, status requests with that identifier eventually yield a model path, and download
 * turns the path into bytes. Submissions and status requests collect a small bounded body and
 * leave its meaning to KeepsakeRelayReplies, while a download streams through handlers so that it
 * can stop early. Transport failures become result values in the first two and a DownloadError in
 * the last.
 */
#include "tessavin/keepsake/KeepsakeRelayClient.hpp"

#include "tessavin/keepsake/KeepsakeModel.hpp"
#include "tessavin/keepsake/KeepsakeTrigger.hpp"

#include "kit/foundation/HttpUrl.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace tessavin {

namespace {

namespace Replies = KeepsakeRelayReplies;

} // namespace

// Returns string literals, so nothing is allocated and the pointer stays valid after the exception
// is gone. The HTTP status is not in the text; it has to be read from status().
const char* KeepsakeRelayClient::DownloadError::what() const noexcept
{
    switch (kind_) {
    case Kind::http:
        return "keepsake download: unexpected HTTP status";
    case Kind::refusedPath:
        return "keepsake download: model path refused";
    case Kind::tooLarge:
        return "keepsake download: model too large";
    case Kind::notGLB:
        return "keepsake download: not a glTF binary";
    case Kind::network:
        return "keepsake download: network failure";
    }
    return "keepsake download failed";
}

KeepsakeRelayClient::KeepsakeRelayClient(std::string baseURL, std::shared_ptr<kit::HttpClient> http,
                                         std::string clientTag)
    : baseURL_(std::move(baseURL)), http_(std::move(http)), clientTag_(std::move(clientTag))
{
}

std::string KeepsakeRelayClient::clientTagFor(std::string_view shortVersion)
{
    return "kovanti/" + std::string(shortVersion.empty() ? std::string_view("dev") : shortVersion);
}

// Exactly one slash ends up at the joint: a base ending in "/relay" and the path "/models/a.glb"
// give "/relay/models/a.glb". Only one leading slash is dropped from the path.
std::optional<std::string> KeepsakeRelayClient::url(std::string_view path) const
{
    std::string text = baseURL_;
    if (!text.ends_with('/')) {
        text.push_back('/');
    }
    if (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    text.append(path);
    if (!kit::HttpUrl::parse(text)) {
        return std::nullopt;
    }
    return text;
}

std::string KeepsakeRelayClient::submissionBody(std::string_view text, std::string_view lang) const
{
    kit::JsonWriter writer;
    // Any language other than exactly "zh" goes out as "en", so "zh-Hans" is sent as "en" too.
    writer.set("client", clientTag_)
        .set("lang", std::string(lang == "zh" ? "zh" : "en"))
        .set("text", KeepsakeTrigger::relayText(text));
    return kit::encodeJson(writer.json(), kit::JsonStyle::compact);
}

// Applies the same overall limit to each exchange, while the idle limit is the caller's choice.
// The method keeps HttpRequest's default, which submit replaces with POST.
kit::HttpRequest KeepsakeRelayClient::request(std::string url, double idleTimeout,
                                              const Cancellation& cancelled) const
{
    kit::HttpRequest request;
    request.url = std::move(url);
    request.idleTimeout = idleTimeout;
    request.overallTimeout = overallTimeout;
    request.cancelled = cancelled;
    return request;
}

KeepsakeSubmit KeepsakeRelayClient::submit(std::string_view text, std::string_view lang,
                                           const Cancellation& cancelled) const
{
    const std::optional<std::string> location = url("api/keepsake");
    if (!location) {
        return KeepsakeSubmit::fallback("offline");
    }
    kit::HttpRequest post = request(*location, requestTimeout, cancelled);
    post.method = "POST";
    post.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    try {
        post.body = submissionBody(text, lang);
    } catch (const kit::JsonEncodingError&) {
        post.body.reset(); // a sentence JSON cannot hold goes without a body; the relay refuses it
    }
    std::string body;
    const kit::HttpOutcome outcome = http_->fetch(post, Replies::maximumReplyBytes, body);
    // A reply that overran the size limit still brought a status line, so it counts as an answer:
    // an oversized 404 page becomes "http-404", not "offline".
    const bool answered =
        outcome.completed() || (outcome.failure == kit::HttpFailure::tooLarge && outcome.head);
    if (!answered) {
        return KeepsakeSubmit::fallback("offline");
    }
    return Replies::submission(outcome.head->status, Replies::object(body));
}

KeepsakeStatus KeepsakeRelayClient::status(std::string_view id, const Cancellation& cancelled) const
{
    if (!Replies::isAcceptableTaskID(id)) {
        return KeepsakeStatus::failed("unknown-task");
    }
    const std::optional<std::string> location = url("api/keepsake/" + Replies::percentEncodedSegment(id));
    if (!location) {
        return KeepsakeStatus::failed("unknown-task");
    }
    std::string body;
    const kit::HttpOutcome outcome =
        http_->fetch(request(*location, requestTimeout, cancelled), Replies::maximumReplyBytes, body);
    // As in submit, an oversized reply is judged by its status. No answer at all is transient
    // rather than failed, because a lost connection says nothing about the task itself.
    const bool answered =
        outcome.completed() || (outcome.failure == kit::HttpFailure::tooLarge && outcome.head);
    if (!answered) {
        return KeepsakeStatus::transient();
    }
    return Replies::status(outcome.head->status, Replies::object(body));
}

std::string KeepsakeRelayClient::download(std::string_view modelPath, const Cancellation& cancelled) const
{
    using Kind = DownloadError::Kind;
    if (!Replies::isAcceptableModelPath(modelPath)) {
        throw DownloadError(Kind::refusedPath);
    }
    const std::optional<std::string> location = url(modelPath);
    if (!location) {
        throw DownloadError(Kind::refusedPath);
    }
    // The handlers can only return false to stop the transfer, so they leave the reason here and
    // it is thrown once send has returned.
    std::optional<DownloadError> refusal;
    std::string bytes;
    kit::HttpClient::Handlers handlers;
    handlers.onHead = [&](const kit::HttpResponseHead& head) {
        if (head.status != 200) {
            refusal = DownloadError(Kind::http, head.status);
            return false;
        }
        // Refuses early when the head already declares too much. The declared length is optional,
        // so onData counts the bytes as well.
        if (head.contentLength && *head.contentLength > KeepsakeModel::maximumBytes) {
            refusal = DownloadError(Kind::tooLarge);
            return false;
        }
        // The check above caps this reservation at 8 MiB, and without a declared length nothing is
        // reserved.
        bytes.reserve(static_cast<std::size_t>(head.contentLength.value_or(0)));
        return true;
    };
    handlers.onData = [&](std::string_view piece) {
        // The subtraction cannot underflow, because bytes never grows past the maximum. With
        // 8,388,600 bytes held, a piece of 8 is taken and a piece of 9 is refused.
        if (piece.size() > KeepsakeModel::maximumBytes - bytes.size()) {
            refusal = DownloadError(Kind::tooLarge);
            return false;
        }
        bytes.append(piece);
        return true;
    };
    const kit::HttpOutcome outcome = http_->send(request(*location, downloadTimeout, cancelled), handlers);
    // Looked at before the outcome, so that a transfer stopped by a handler reports its own reason
    // and not a network failure.
    if (refusal) {
        throw *refusal;
    }
    if (!outcome.completed()) {
        throw DownloadError(Kind::network);
    }
    // This is the looser check: the chunks are not walked, and a declared length below the number
    // of bytes received is accepted.
    if (!KeepsakeModel::isValidGLB(bytes)) {
        throw DownloadError(Kind::notGLB);
    }
    return bytes;
}

} // namespace tessavin

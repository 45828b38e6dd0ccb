/*
 * Turns an HTTP status and a reply body into a submission or status outcome, and vets the
 * identifiers, reason codes and paths the relay supplies. The body first goes through object, and
 * the interpreters then take its optional result, so a missing or malformed body needs no separate
 * path. The HTTP status is weighed first, and the reply's members matter only for certain
 * statuses. Nothing here keeps state between calls.
 */
#include "tessavin/keepsake/KeepsakeRelayReplies.hpp"

#include "kit/foundation/UnicodeScalars.hpp"
#include "kit/foundation/UnicodeText.hpp"

#include <algorithm>
#include <cctype>

namespace tessavin {

namespace {

constexpr std::size_t maximumTaskIDCharacters = 128;
constexpr std::size_t maximumReasonBytes = 64;

// The pointer leads into reply and is valid only while reply lives unchanged. Null means there is
// no object or no such key; a key holding JSON null still gives a pointer.
const kit::Json* member(const std::optional<kit::Json>& reply, const char* key)
{
    if (!reply || !reply->is_object()) {
        return nullptr;
    }
    auto found = reply->find(key);
    return found == reply->end() ? nullptr : &*found;
}

std::optional<std::string> textMember(const std::optional<kit::Json>& reply, const char* key)
{
    const kit::Json* value = member(reply, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

// The relay's own "error" text wins if it has the form of a reason code. "daily-cap" is kept as it
// stands, while "Daily cap!" gives the fallback because of its capital, space and exclamation
// mark.
std::string relayReasonOr(const std::optional<kit::Json>& reply, const char* fallback)
{
    std::optional<std::string> error = textMember(reply, "error");
    return error && KeepsakeRelayReplies::isReasonCode(*error) ? *error : std::string(fallback);
}

std::string httpReason(int status)
{
    return "http-" + std::to_string(status);
}

// Looks for ".." anywhere, not just as a whole segment, so "a..b.glb" is refused as well.
bool hasForbiddenPathPart(std::string_view path)
{
    if (path.find("://") != std::string_view::npos || path.find("..") != std::string_view::npos ||
        path.starts_with("//")) {
        return true;
    }
    return std::any_of(path.begin(), path.end(), [](char c) {
        // Without the cast, a platform with signed char would see bytes from 0x80 up as negative
        // and refuse them as control characters.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '\\';
    });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes in a single pass: "%252e" becomes "%2e" and is not decoded again. A stray or cut-off "%"
// makes the whole text none.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // The "%" and its two digits need three characters, so this keeps the reads at i + 1 and i
        // + 2 in range.
        if (text.size() - i < 3) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

} // namespace

std::optional<kit::Json> KeepsakeRelayReplies::object(std::string_view body)
{
    if (body.empty() || body.size() > maximumReplyBytes) {
        return std::nullopt;
    }
    try {
        kit::Json json = kit::parseJson(body);
        if (!json.is_object()) {
            return std::nullopt;
        }
        return json;
    } catch (const kit::JsonDecodingError&) {
        return std::nullopt;
    }
}

bool KeepsakeRelayReplies::isAcceptableTaskID(std::string_view id)
{
    // The limit counts grapheme clusters, what a reader sees as characters, so an accepted
    // identifier can be longer than 128 bytes.
    if (id.empty() || kit::unicode::graphemeClusters(id).size() > maximumTaskIDCharacters) {
        return false;
    }
    const std::u32string scalars = kit::unicode::decodeUtf8(id);
    if (kit::unicode::encodeUtf8(scalars) != id) {
        return false; // ill-formed bytes
    }
    return std::all_of(scalars.begin(), scalars.end(), [](char32_t scalar) {
        return scalar == U'-' || scalar == U'_' || kit::unicode::isLetterOrNumber(scalar);
    });
}

bool KeepsakeRelayReplies::isReasonCode(std::string_view text)
{
    return !text.empty() && text.size() <= maximumReasonBytes &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// Success needs both a matching status and a usable identifier: a 202 with the id "a b" gives
// "bad-response". The relay's own reason is considered only for 429 and 503, so a 500 gives
// "http-500" whatever its body says.
KeepsakeSubmit KeepsakeRelayReplies::submission(int status, const std::optional<kit::Json>& reply)
{
    if (status == 200 || status == 201 || status == 202) {
        std::optional<std::string> id = textMember(reply, "id");
        if (id && isAcceptableTaskID(*id)) {
            return KeepsakeSubmit::accepted(*id);
        }
        return KeepsakeSubmit::fallback("bad-response");
    }
    if (status == 429) {
        return KeepsakeSubmit::fallback(relayReasonOr(reply, "rate-limit"));
    }
    if (status == 503) {
        return KeepsakeSubmit::fallback(relayReasonOr(reply, "unavailable"));
    }
    if (status == 400) {
        return KeepsakeSubmit::fallback("bad-request");
    }
    return KeepsakeSubmit::fallback(httpReason(status));
}

// Separates answers that settle the task from those that leave it open. Rate limits, server errors
// and a 200 without a readable state are transient; a status such as 403 is final and becomes
// "http-403".
KeepsakeStatus KeepsakeRelayReplies::status(int status, const std::optional<kit::Json>& reply)
{
    if (status == 404 || status == 410) {
        return KeepsakeStatus::failed("unknown-task");
    }
    if (status == 429 || (status >= 500 && status <= 599)) {
        return KeepsakeStatus::transient();
    }
    if (status != 200) {
        return KeepsakeStatus::failed(httpReason(status));
    }
    const std::optional<std::string> state = textMember(reply, "status");
    if (!state) {
        return KeepsakeStatus::transient();
    }
    if (*state == "queued" || *state == "running") {
        const kit::Json* progress = member(reply, "progress");
        std::optional<std::int64_t> value;
        // Progress is a mere extra: a fraction such as 41.5, or an integer that fromJson rejects,
        // leaves value empty and the task still counts as working. That is why the catch block
        // does nothing.
        if (progress != nullptr && progress->is_number_integer()) {
            try {
                value = kit::fromJson<std::int64_t>(*progress, "progress");
            } catch (const kit::JsonDecodingError&) {
            }
        }
        return KeepsakeStatus::working(value);
    }
    if (*state == "success") {
        std::optional<std::string> model = textMember(reply, "model");
        // The path is passed on unvetted here; KeepsakeRelayClient::download applies
        // isAcceptableModelPath before it uses one.
        return model && !model->empty() ? KeepsakeStatus::success(*model)
                                        : KeepsakeStatus::failed("no-model");
    }
    if (*state == "refused") {
        return KeepsakeStatus::failed("refused");
    }
    if (*state == "failed") {
        return KeepsakeStatus::failed("failed");
    }
    // A state word not handled above is read as undecided, so it does not end the task.
    return KeepsakeStatus::transient();
}

bool KeepsakeRelayReplies::isAcceptableModelPath(std::string_view path)
{
    if (hasForbiddenPathPart(path)) {
        return false;
    }
    // The second look catches what escapes hide: "%2e%2e/x" passes the first check but decodes to
    // "../x" and is refused. A path with a malformed escape such as "a%2" is refused too.
    std::optional<std::string> decoded = percentDecoded(path);
    return decoded && !hasForbiddenPathPart(*decoded);
}

// Task identifiers may contain letters outside ASCII, and these are escaped byte by byte: "é" in
// UTF-8 is C3 A9 and becomes "%C3%A9".
std::string KeepsakeRelayReplies::percentEncodedSegment(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Three output characters per input byte is the worst case, so the string does not have to
    // grow in the loop.
    out.reserve(text.size() * 3);
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(digits[u >> 4]);
            out.push_back(digits[u & 0x0F]);
        }
    }
    return out;
}

} // namespace tessavin

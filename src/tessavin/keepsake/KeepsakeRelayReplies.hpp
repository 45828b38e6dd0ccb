#pragma once

#include "kit/foundation/Json.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessavin {

/// The outcome of a submission: the relay's task identifier, or the reason the keepsake goes to the library.
struct KeepsakeSubmit {
    enum class Kind { accepted, fallback };
    Kind kind = Kind::fallback;
    std::string value; ///< the task identifier, or the reason code

    static KeepsakeSubmit accepted(std::string id) { return {Kind::accepted, std::move(id)}; }
    static KeepsakeSubmit fallback(std::string reason) { return {Kind::fallback, std::move(reason)}; }
    friend bool operator==(const KeepsakeSubmit&, const KeepsakeSubmit&) = default;
};

/// The outcome of a status request.
struct KeepsakeStatus {
    enum class Kind { working, success, failed, transient };
    Kind kind = Kind::transient;
    std::optional<std::int64_t> progress; ///< `working` only
    std::string value;                    ///< the model path (`success`) or the reason code (`failed`)

    static KeepsakeStatus working(std::optional<std::int64_t> progress)
    {
        return {Kind::working, progress, {}};
    }
    static KeepsakeStatus success(std::string path) { return {Kind::success, std::nullopt, std::move(path)}; }
    static KeepsakeStatus failed(std::string reason)
    {
        return {Kind::failed, std::nullopt, std::move(reason)};
    }
    static KeepsakeStatus transient() { return {}; }
    friend bool operator==(const KeepsakeStatus&, const KeepsakeStatus&) = default;
};

/// How the relay's replies are read. Everything here is pure so it can be checked (and fuzzed) without
/// a network: the transport hands over the status and the bounded body.
namespace KeepsakeRelayReplies {

/// Submission and status replies are read only up to this size; a longer one counts as no object.
inline constexpr std::size_t maximumReplyBytes = 64 * 1024;

/// The top-level object of a reply's body; none when the body is empty, too long, not JSON, or not an
/// object. Relays label JSON loosely (text/plain, or nothing at all), so the Content-Type decides nothing.
std::optional<kit::Json> object(std::string_view body);

/// A task identifier the relay may give: 1 to 128 characters, each a letter, a number, "-" or "_".
bool isAcceptableTaskID(std::string_view id);
/// A reason code we store as it stands: 1 to 64 of a–z, 0–9 and "-".
bool isReasonCode(std::string_view text);

/// The submission's outcome for an HTTP status and the reply's object.
KeepsakeSubmit submission(int status, const std::optional<kit::Json>& reply);
/// The status request's outcome for an HTTP status and the reply's object.
KeepsakeStatus status(int status, const std::optional<kit::Json>& reply);

/// A model path below the relay: no "://", "..", leading "//", backslash or control character, neither
/// as written nor after percent-decoding (which must itself be well formed).
bool isAcceptableModelPath(std::string_view path);
/// Every byte outside A–Z a–z 0–9 "-" "." "_" "~" as %XX, so the text is one path segment.
std::string percentEncodedSegment(std::string_view text);

} // namespace KeepsakeRelayReplies

} // namespace tessavin

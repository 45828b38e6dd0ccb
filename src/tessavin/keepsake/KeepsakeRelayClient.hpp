#pragma once

#include "tessavin/keepsake/KeepsakeRelayReplies.hpp"

#include "kit/foundation/HttpClient.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessavin {

/// The client of the keepsake relay: submit a sentence, ask for a task's status, download the model.
/// A value any number of threads may use at once; each call runs one exchange on the calling thread.
/// Setting the `cancelled` flag ends a call within about 0.1 s, reported like any failed request.
class KeepsakeRelayClient {
  public:
    using Cancellation = std::shared_ptr<const std::atomic<bool>>;

    /// Why a download gave no model.
    class DownloadError : public std::exception {
      public:
        enum class Kind { http, refusedPath, tooLarge, notGLB, network };
        explicit DownloadError(Kind kind, int status = 0) : kind_(kind), status_(status) {}
        Kind kind() const { return kind_; }
        int status() const { return status_; } ///< for `http`
        const char* what() const noexcept override;

      private:
        Kind kind_;
        int status_;
    };

    static constexpr double defaultRequestTimeout = 20;
    static constexpr double downloadTimeout = 60;
    static constexpr double overallTimeout = 120;

    /// `http` is the owner's transport (the application hands its libcurl client, tests a scripted one).
    KeepsakeRelayClient(std::string baseURL, std::shared_ptr<kit::HttpClient> http, std::string clientTag);

    /// "kovanti/" followed by the short version, or "dev" without one.
    static std::string clientTagFor(std::string_view shortVersion);

    const std::string& baseURL() const { return baseURL_; }
    const std::string& clientTag() const { return clientTag_; }

    /// Idle timeout of submissions and status requests, in seconds.
    double requestTimeout = defaultRequestTimeout;

    KeepsakeSubmit submit(std::string_view text, std::string_view lang,
                          const Cancellation& cancelled = {}) const;
    /// An identifier the relay could not have given is "unknown-task" at once; nothing is sent.
    KeepsakeStatus status(std::string_view id, const Cancellation& cancelled = {}) const;
    /// The model's bytes, checked to be a glTF binary of at most 8 MiB; throws DownloadError.
    std::string download(std::string_view modelPath, const Cancellation& cancelled = {}) const;

    /// The base address, "/" unless it ends with one, then the path without one leading "/"; none when
    /// that is no address a request could go to.
    std::optional<std::string> url(std::string_view path) const;

    /// The submission body: {"client", "lang", "text"} compact, keys sorted.
    std::string submissionBody(std::string_view text, std::string_view lang) const;

  private:
    kit::HttpRequest request(std::string url, double idleTimeout, const Cancellation& cancelled) const;

    std::string baseURL_;
    std::shared_ptr<kit::HttpClient> http_;
    std::string clientTag_;
};

} // namespace tessavin

#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace tessavin {

/// The record store's error: a Chinese description for the user and an English label for the log.
class SessionStoreError : public std::exception {
  public:
    enum class Kind {
        unreadableFile,      ///< url, reason
        unsupportedVersion,  ///< version
        recoveryFileChanged, ///< url
        writesBlocked,       ///< url of the primary
        readOnly,            ///< url of the primary (not shown)
        primaryChanged,      ///< url of the primary, conflict copy
    };

    static SessionStoreError unreadableFile(std::filesystem::path url, std::string reason);
    static SessionStoreError unsupportedVersion(std::int64_t version);
    static SessionStoreError recoveryFileChanged(std::filesystem::path url);
    static SessionStoreError writesBlocked(std::filesystem::path url);
    static SessionStoreError readOnly(std::filesystem::path url);
    static SessionStoreError primaryChanged(std::filesystem::path url, std::filesystem::path conflictCopy);

    Kind kind() const { return kind_; }
    const std::filesystem::path& url() const { return url_; }
    const std::string& reason() const { return reason_; }
    std::int64_t version() const { return version_; }
    const std::filesystem::path& conflictCopy() const { return conflictCopy_; }

    /// What the user reads (Chinese; the application translates it).
    const std::string& description() const { return description_; }
    /// What the log says: "unreadableFile", "unsupportedVersion(5)" …
    const std::string& logLabel() const { return logLabel_; }
    /// The log label.
    const char* what() const noexcept override { return logLabel_.c_str(); }

  private:
    explicit SessionStoreError(Kind kind) : kind_(kind) {}
    void finish();

    Kind kind_;
    std::filesystem::path url_;
    std::string reason_;
    std::int64_t version_ = 0;
    std::filesystem::path conflictCopy_;
    std::string description_;
    std::string logLabel_;
};

} // namespace tessavin

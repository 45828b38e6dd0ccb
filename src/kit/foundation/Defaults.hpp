#pragma once

#include "kit/foundation/Environment.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/Signal.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A preferences suite: typed values under text keys, kept in one JSON file per suite.
//
// File: <folder>/<fileNameForSuite(suite)>, where folder is normally folderFor(environment), i.e.
// $XDG_CONFIG_HOME/Velmora (default ~/.config/Velmora). The file is one JSON object, keys sorted:
//   Boolean  -> true / false
//   number   -> a JSON number; a non-finite one as {"$type": "number", "value": "nan" | "inf" | "-inf"}
//   text     -> a JSON string
//   data     -> {"$type": "data", "base64": "<standard base64>"}
// Any other JSON value is kept as it is when the file is rewritten; it counts for contains() and reads as
// absent through every typed getter. A value of the wrong type reads as absent for that type, so a caller
// can tell "absent" from "present with another type" with contains().
//
// Every change rewrites the whole file atomically and compactly (FileSystem::writeAtomically). The file is
// checked on each read and re-read when another process (or another Defaults on the same suite) changed it.
// A file that is not a JSON object (nested deeper than 512 levels, larger than maximumFileBytes, not JSON
// at all) is moved aside to "<file>.corrupt-<n>" (never deleted), logged, and the
// suite reads as empty. When the file cannot be read or moved aside, the suite reads as empty and changes
// are kept in memory only, so bytes we could not read are never overwritten.
//
// Safe from any thread; `changed` is emitted on the thread that made the change, after it is stored.
class Defaults {
  public:
    // The largest suite file that is read: preferences are a few kilobytes, and a parsed document takes
    // many times its size in memory. A larger file is moved aside unread, like one that is not an object.
    static constexpr std::uintmax_t maximumFileBytes = std::uintmax_t{4} << 20;

    // Throws std::invalid_argument when the suite name has no file name (empty or too long).
    Defaults(std::string suiteName, std::filesystem::path folder,
             std::shared_ptr<FileSystem> fileSystem = nullptr);
    // The suite in the usual folder of the given environment.
    Defaults(std::string suiteName, const Environment& environment);
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    static std::filesystem::path folderFor(const Environment& environment);
    // The file name of a suite: each byte outside [A-Za-z0-9._-], "%" itself and a leading "." become
    // "%XX" (upper-case hex), then ".json" is appended. The mapping is one-to-one, never yields "/", "..",
    // or a hidden file. Empty names and names whose file name would exceed 250 bytes have none.
    static std::optional<std::string> fileNameForSuite(std::string_view suiteName);

    const std::string& suiteName() const { return suiteName_; }
    const std::filesystem::path& filePath() const { return path_; }

    bool contains(std::string_view key) const;
    std::optional<bool> boolValue(std::string_view key) const;
    std::optional<double> doubleValue(std::string_view key) const;
    std::optional<std::string> stringValue(std::string_view key) const;
    std::optional<std::string> dataValue(std::string_view key) const;
    // A dictionary stored under the key: a JSON object that is not one of the tagged forms above.
    // Its members are handed back as stored (non-finite numbers in tagged form).
    std::optional<nlohmann::json> objectValue(std::string_view key) const;
    // Every stored key, sorted.
    std::vector<std::string> keys() const;

    void setBool(std::string_view key, bool value);
    void setDouble(std::string_view key, double value);
    // Throws std::invalid_argument when the key or the text is not valid UTF-8 (JSON could not hold it).
    void setString(std::string_view key, std::string_view value);
    void setData(std::string_view key, std::string_view bytes);
    // Throws std::invalid_argument when the value is not a JSON object, is a tagged form, or holds a
    // number that is not finite (JSON could not hold it; store such numbers with setDouble).
    void setObject(std::string_view key, const nlohmann::json& value);
    void remove(std::string_view key);

    // Whether changes reach the file (false after an unreadable file that could not be moved aside).
    bool isPersistent() const;

    // Emitted with the key after every set or remove that changed the stored value.
    Signal<std::string> changed;

  private:
    struct State;
    void reloadIfChanged() const;
    void load() const;
    // Moves the unusable file aside (logging the reason) and leaves the suite empty, or in memory only
    // when the file cannot be moved.
    void setAside(const std::string& reason) const;
    // Stores the value (nullptr removes the key), writes the file and emits `changed` when it differs.
    void change(std::string_view key, const nlohmann::json* value);

    std::string suiteName_;
    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::shared_ptr<FileSystem> fileSystem_;
    mutable std::mutex mutex_;
    std::unique_ptr<State> state_;
};

} // namespace kit

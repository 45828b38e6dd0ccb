#include "tessavin/keepsake/KeepsakeStore.hpp"

#include "tessavin/keepsake/KeepsakeModel.hpp"
#include "tessavin/store/PersistenceLog.hpp"

#include "kit/foundation/FileError.hpp"
#include "kit/foundation/LocalFileSystem.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>

namespace tessavin {

namespace {

constexpr int maximumSetAsideCandidates = 10000;

KeepsakeStore::Loaded readOnlyLoad()
{
    return KeepsakeStore::Loaded{KeepsakeIndex(KeepsakeIndex::distantFuture, {}), std::nullopt, false};
}

// The integer "schemaVersion" of an object; none when the bytes are not such an object.
std::optional<std::int64_t> probeVersion(const std::string& bytes)
{
    try {
        kit::Json json = kit::parseJson(bytes);
        if (!json.is_object()) {
            return std::nullopt;
        }
        auto found = json.find("schemaVersion");
        if (found == json.end()) {
            return std::nullopt;
        }
        return kit::fromJson<std::int64_t>(*found, "schemaVersion");
    } catch (const kit::JsonDecodingError&) {
        return std::nullopt;
    }
}

std::string candidateName(std::string_view tag, std::int64_t seconds, int n)
{
    std::string name = "index." + std::string(tag) + "-" + std::to_string(seconds);
    if (n > 0) {
        name += "-" + std::to_string(n);
    }
    return name + ".json";
}

std::int64_t wholeUnixSeconds(kit::Date now)
{
    const double seconds = std::trunc(now.unixTime());
    return std::isfinite(seconds) ? static_cast<std::int64_t>(seconds) : 0;
}

} // namespace

KeepsakeStore::KeepsakeStore(const std::filesystem::path& dataDirectory,
                             std::shared_ptr<kit::FileSystem> fileSystem)
    : directory_(dataDirectory / "keepsakes"),
      fileSystem_(fileSystem ? std::move(fileSystem) : kit::LocalFileSystem::shared())
{
}

KeepsakeStore::Loaded KeepsakeStore::load(kit::Date now) const
{
    std::string bytes;
    try {
        bytes = fileSystem_->read(indexURL());
    } catch (const kit::FileError& error) {
        if (error.code() == ENOENT) {
            return Loaded{KeepsakeIndex(now, {}), std::nullopt, true};
        }
        PersistenceLog::logger().error("keepsake index could not be read (" + error.reason() +
                                       "); keepsakes open read-only");
        return readOnlyLoad();
    } catch (const std::exception& error) {
        PersistenceLog::logger().error(std::string("keepsake index could not be read (") + error.what() +
                                       "); keepsakes open read-only");
        return readOnlyLoad();
    }

    const std::optional<std::int64_t> version = probeVersion(bytes);
    if (version && *version > KeepsakeIndex::currentSchemaVersion) {
        // A newer program's index is kept byte for byte beside a fresh one: left in place it would hold
        // this program read-only for good, and no later round would ever get a keepsake.
        return setAside(bytes, "future-v" + std::to_string(*version), now);
    }
    if (version && *version == KeepsakeIndex::currentSchemaVersion) {
        try {
            return Loaded{KeepsakeIndex::decode(bytes), std::nullopt, true};
        } catch (const kit::JsonDecodingError&) {
        }
    }
    return setAside(bytes, "unreadable", now);
}

KeepsakeStore::Loaded KeepsakeStore::setAside(const std::string& bytes, const std::string& tag,
                                              kit::Date now) const
{
    const std::int64_t seconds = wholeUnixSeconds(now);
    for (int n = 0; n < maximumSetAsideCandidates; ++n) {
        const std::filesystem::path candidate = directory_ / candidateName(tag, seconds, n);
        if (fileSystem_->exists(candidate)) {
            continue;
        }
        try {
            fileSystem_->moveNew(indexURL(), candidate);
        } catch (const kit::FileError& moveError) {
            if (moveError.code() == EEXIST) {
                continue;
            }
            try {
                fileSystem_->writeNew(candidate, bytes);
            } catch (const kit::FileError& copyError) {
                if (copyError.code() == EEXIST) {
                    continue;
                }
                break;
            }
        }
        PersistenceLog::logger().error("keepsake index " + tag + " preserved aside; starting empty");
        return Loaded{KeepsakeIndex(now, {}), candidate, true};
    }
    // Neither moved nor copied: the index on disk is the only copy of those keepsakes, so it must not
    // be replaced.
    PersistenceLog::logger().error("keepsake index " + tag +
                                   " could not be preserved aside; keepsakes open read-only");
    return readOnlyLoad();
}

void KeepsakeStore::save(const KeepsakeIndex& index) const
{
    fileSystem_->createDirectories(directory_);
    const std::string bytes = index.encoded();
    fileSystem_->writeAtomically(indexURL(), bytes);
}

std::string KeepsakeStore::modelFileName(const kit::UUID& id)
{
    std::string text = id.uuidString();
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text + ".glb";
}

std::optional<std::filesystem::path> KeepsakeStore::modelURL(std::string_view file) const
{
    if (!KeepsakeModel::isPlainFileName(file)) {
        return std::nullopt;
    }
    return directory_ / std::string(file);
}

} // namespace tessavin

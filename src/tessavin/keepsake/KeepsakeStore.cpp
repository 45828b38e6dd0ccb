/*
 * Loads and saves the keepsake index and names the model files beside it. Loading reads the bytes,
 * probes their schema version and decodes them only when that version is the current one. Bytes
 * that cannot be used go through setAside, which preserves them under a free name before an empty
 * index takes over. When reading or preserving fails, the result is marked not writable, and the
 * caller has to respect that flag because save does not check it.
 */
#include "tessavin/keepsake/KeepsakeStore.hpp"

#include "tessavin/keepsake/KeepsakeModel.hpp"
#include "tessavin/store/PersistenceLog.hpp"

#include "kit/foundation/FileError.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/Outcome.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>

namespace tessavin {

namespace {

// Bounds the search for a free name: numbers 0 to 9999 are tried before setAside gives up.
constexpr int maximumSetAsideCandidates = 10000;

KeepsakeStore::Loaded readOnlyLoad()
{
    // With a start in the distant future, KeepsakeTrigger::newRounds finds no round late enough,
    // so no keepsake is begun that could not be saved.
    return KeepsakeStore::Loaded{KeepsakeIndex(KeepsakeIndex::distantFuture, {}), std::nullopt, false};
}

// The integer "schemaVersion" of an object, or why the bytes are not such an object.
kit::Outcome<std::int64_t> probeVersion(const std::string& bytes)
{
    using Outcome = kit::Outcome<std::int64_t>;
    try {
        kit::Json json = kit::parseJson(bytes);
        if (!json.is_object()) {
            return Outcome::failure("not a JSON object");
        }
        auto found = json.find("schemaVersion");
        if (found == json.end()) {
            return Outcome::failure("no schemaVersion");
        }
        return kit::fromJson<std::int64_t>(*found, "schemaVersion");
    } catch (const kit::JsonDecodingError& error) {
        // A decoding error becomes a reason, so load can set the bytes aside and log why.
        return Outcome::failure(error.what());
    }
}

std::string candidateName(std::string_view tag, std::int64_t seconds, int n)
{
    // For tag "unreadable" and second 1700, n = 0 gives "index.unreadable-1700.json" and n = 2
    // gives "index.unreadable-1700-2.json".
    std::string name = "index." + std::string(tag) + "-" + std::to_string(seconds);
    if (n > 0) {
        name += "-" + std::to_string(n);
    }
    return name + ".json";
}

std::int64_t wholeUnixSeconds(kit::Date now)
{
    // The fraction is dropped, so 12.9 gives 12. NaN and infinity give 0, because converting them
    // to an integer is undefined.
    const double seconds = std::trunc(now.unixTime());
    return std::isfinite(seconds) ? static_cast<std::int64_t>(seconds) : 0;
}

} // namespace

// Nothing is created on disk here; the folder is made by the first save.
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
        // Only a missing file proves there is nothing to lose. After any other error a good index
        // may still be there, so it must stay untouched.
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

    // The version is checked before the full decode, so an index of another version is reported as
    // such and not as a malformed one.
    const kit::Outcome<std::int64_t> version = probeVersion(bytes);
    if (!version) {
        return setAside(bytes, "unreadable", version.reason(), now);
    }
    const std::string schema = "schemaVersion " + std::to_string(*version);
    if (*version > KeepsakeIndex::currentSchemaVersion) {
        // A newer program's index is kept byte for byte beside a fresh one: left in place it would hold
        // this program read-only for good, and no later round would ever get a keepsake.
        return setAside(bytes, "future-v" + std::to_string(*version),
                        schema + " is newer than this program's", now);
    }
    if (*version < KeepsakeIndex::currentSchemaVersion) {
        return setAside(bytes, "unreadable", schema + " is older than any this program reads", now);
    }
    try {
        return Loaded{KeepsakeIndex::decode(bytes), std::nullopt, true};
    } catch (const kit::JsonDecodingError& error) {
        return setAside(bytes, "unreadable", error.what(), now);
    }
}

KeepsakeStore::Loaded KeepsakeStore::setAside(const std::string& bytes, const std::string& tag,
                                              const std::string& why, kit::Date now) const
{
    const std::int64_t seconds = wholeUnixSeconds(now);
    for (int n = 0; n < maximumSetAsideCandidates; ++n) {
        const std::filesystem::path candidate = directory_ / candidateName(tag, seconds, n);
        if (fileSystem_->exists(candidate)) {
            continue;
        }
        try {
            // Moving is tried first because it also clears index.json for the fresh index.
            fileSystem_->moveNew(indexURL(), candidate);
        } catch (const kit::FileError& moveError) {
            // The name was taken after the check above, so the next number is tried.
            if (moveError.code() == EEXIST) {
                continue;
            }
            try {
                // A copy preserves the bytes as well; the old index then stays in place until the
                // next save replaces it.
                fileSystem_->writeNew(candidate, bytes);
            } catch (const kit::FileError& copyError) {
                if (copyError.code() == EEXIST) {
                    continue;
                }
                // This leaves the loop over names, not just the handler, and so ends in the
                // read-only result below.
                break;
            }
        }
        PersistenceLog::logger().error("keepsake index " + tag + " preserved aside; starting empty (" + why +
                                       ")");
        return Loaded{KeepsakeIndex(now, {}), candidate, true};
    }
    // Neither moved nor copied: the index on disk is the only copy of those keepsakes, so it must not
    // be replaced.
    PersistenceLog::logger().error("keepsake index " + tag + " (" + why +
                                   ") could not be preserved aside; keepsakes open read-only");
    return readOnlyLoad();
}

void KeepsakeStore::save(const KeepsakeIndex& index) const
{
    fileSystem_->createDirectories(directory_);
    // Encoding finishes before the write begins, so an encoding error leaves the previous index as
    // it was.
    const std::string bytes = index.encoded();
    fileSystem_->writeAtomically(indexURL(), bytes);
}

std::string KeepsakeStore::modelFileName(const kit::UUID& id)
{
    std::string text = id.uuidString();
    for (char& c : text) {
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text + ".glb";
}

std::optional<std::filesystem::path> KeepsakeStore::modelURL(std::string_view file) const
{
    // The check must come before the join: joining an absolute path would discard the folder
    // altogether.
    if (!KeepsakeModel::isPlainFileName(file)) {
        return std::nullopt;
    }
    return directory_ / std::string(file);
}

} // namespace tessavin

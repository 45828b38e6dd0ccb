/*
 * Loads and saves the list of eyes-closed intervals as one JSON file with a backup beside it.
 * Loading and saving both go through decode, so they apply the same date check. Bytes are decoded
 * before they are written to either file.
 */
#include "tessavin/headband/EyeObservationStore.hpp"

#include "kit/foundation/CorruptFileError.hpp"
#include "kit/foundation/Json.hpp"

namespace tessavin {

EyeObservationStore::EyeObservationStore(std::filesystem::path url, kit::FileSystem& files,
                                         std::function<kit::UUID()> makeID)
    : url_(std::move(url)), files_(&files), makeID_(std::move(makeID))
{
}

// Swaps a final .json for the given ending in the same folder: eye-observations.json with
// backup.json gives eye-observations.backup.json.
std::filesystem::path EyeObservationStore::companion(std::string_view extension) const
{
    auto stem = url_.filename().string();
    if (stem.ends_with(".json"))
        stem.resize(stem.size() - 5);
    return url_.parent_path() / (stem + "." + std::string(extension));
}

std::filesystem::path EyeObservationStore::backupURL() const
{
    return companion("backup.json");
}

std::vector<EyeClosureInterval> EyeObservationStore::decode(std::string_view bytes) const
{
    auto intervals = kit::fromJson<std::vector<EyeClosureInterval>>(kit::parseJson(bytes));
    for (const auto& interval : intervals) {
        if (!interval.isConsistent())
            throw kit::CorruptFileError(url_);
    }
    return intervals;
}

std::vector<EyeClosureInterval> EyeObservationStore::load() const
{
    const bool mainExists = files_->exists(url_);
    const auto backup = backupURL();
    if (!mainExists && !files_->exists(backup))
        return {};
    try {
        // A missing main file fails here too and so leads to the backup; without a backup the
        // error goes on to the caller.
        return decode(files_->read(url_));
    } catch (const std::exception&) {
        if (!files_->exists(backup))
            throw;
    }
    const std::string backupBytes = files_->read(backup);
    // Decoded before anything is written, so a bad backup throws and leaves both files as they
    // were.
    auto intervals = decode(backupBytes);
    if (mainExists)
        files_->copy(url_, companion("unreadable-" + makeID_().uuidString() + ".json"));
    files_->writeAtomically(url_, backupBytes);
    return intervals;
}

void EyeObservationStore::save(const std::vector<EyeClosureInterval>& intervals) const
{
    files_->createDirectories(url_.parent_path());
    const std::string bytes = kit::encodeJson(kit::toJson(intervals), kit::JsonStyle::pretty);
    decode(bytes); // a list that fails its own check is never written
    if (files_->exists(url_)) {
        const std::string previous = files_->read(url_);
        decode(previous); // an unreadable file is never overwritten
        // The backup goes first: if the write below fails, the previous list is still in the
        // backup.
        files_->writeAtomically(backupURL(), previous);
    }
    files_->writeAtomically(url_, bytes);
}

} // namespace tessavin

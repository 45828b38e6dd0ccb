/*
 * Completes a keepsake with a ready-made model from the library. useLibrary gets the bytes from
 * libraryModel, saves them through writeModel, and only then updates the record and commits.
 * Trouble with finding, reading or writing the model is logged and leaves the record failed.
 */
#include "tessavin/keepsake/KeepsakeKeeper.hpp"

#include "tessavin/keepsake/KeepsakeModel.hpp"
#include "tessavin/store/PersistenceLog.hpp"

namespace tessavin {

void KeepsakeKeeper::Core::useLibrary(const kit::UUID& id, const std::string& reason)
{
    KeepsakeRecord* record = index_.find(id);
    // A ready record is left untouched, so a repeated call cannot replace a finished model.
    if (record == nullptr || record->state == KeepsakeState::ready) {
        return;
    }
    std::string itemID;
    const kit::Outcome<std::string> bytes = libraryModel(*record, itemID);
    const std::string file = KeepsakeStore::modelFileName(id);
    bool written = false;
    if (bytes) {
        try {
            writeModel(*bytes, file);
            written = true;
        } catch (const std::exception& error) {
            PersistenceLog::logger().error(std::string("library keepsake model not written: ") +
                                           error.what());
        }
    } else {
        PersistenceLog::logger().error("library keepsake model unusable: " + bytes.reason());
    }
    // Looked up afresh instead of trusting the pointer from before the file work; if the record is
    // gone, nothing is committed.
    record = index_.find(id);
    if (record == nullptr) {
        return;
    }
    // Source and reason are stored on failure too, while the library identifier and file name are
    // set only once the file is written.
    record->source = KeepsakeSource::tripoLibrary;
    record->fallbackReason = reason;
    if (written) {
        record->state = KeepsakeState::ready;
        record->libraryID = itemID;
        record->modelFile = file;
    } else {
        record->state = KeepsakeState::failed;
    }
    commit();
}

// Problems come back as a failed Outcome, including exceptions from the file system; itemID is
// filled only on success.
kit::Outcome<std::string> KeepsakeKeeper::Core::libraryModel(const KeepsakeRecord& record,
                                                             std::string& itemID)
{
    using Outcome = kit::Outcome<std::string>;
    if (!library_ || !library_->fileURL) {
        return Outcome::failure("no keepsake library");
    }
    const std::optional<KeepsakeLibrary::Item> item = library_->library.select(record.sentence);
    if (!item) {
        return Outcome::failure("the library has no model for the sentence");
    }
    const std::optional<std::filesystem::path> location = library_->fileURL(item->file);
    if (!location) {
        return Outcome::failure(item->file + " not found");
    }
    try {
        // A file far past the limit is refused before it is read into memory.
        const std::optional<kit::FileAttributes> attributes = store_.fileSystem().attributes(*location);
        // Exactly maximumBytes still passes. When no attributes are available the size check is
        // skipped and the read decides.
        if (attributes && attributes->size > KeepsakeModel::maximumBytes) {
            return Outcome::failure(item->file + " is larger than " +
                                    std::to_string(KeepsakeModel::maximumBytes) + " bytes");
        }
        std::string bytes = store_.fileSystem().read(*location);
        if (!KeepsakeModel::isValidGLB(bytes)) {
            return Outcome::failure(item->file + " is not a GLB model");
        }
        itemID = item->id;
        return bytes;
    } catch (const std::exception& error) {
        return Outcome::failure(item->file + ": " + error.what());
    }
}

void KeepsakeKeeper::Core::writeModel(const std::string& bytes, const std::string& file)
{
    const std::optional<std::filesystem::path> location = store_.modelURL(file);
    if (!location) {
        // useLibrary catches this like any write error, so a refused name also ends in a failed
        // record.
        throw std::invalid_argument("keepsake model name leaves its folder");
    }
    // The folder is created first so that the write has somewhere to go.
    store_.fileSystem().createDirectories(store_.directory());
    store_.fileSystem().writeAtomically(*location, bytes);
}

} // namespace tessavin

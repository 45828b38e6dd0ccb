/*
 * Loads and saves the ledger file while guarding content it cannot use. load reads the bytes,
 * looks at the schema version first and decodes the full ledger only for version 1. Damaged bytes
 * go to keepAside, and its result decides whether the caller may start a new ledger or must leave
 * the file alone. save does not consult that result, so callers have to respect what load returned
 * before they write.
 */
#include "tessavin/collection/CollectionLedgerStore.hpp"

#include "kit/foundation/FileError.hpp"
#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/Outcome.hpp"
#include "tessavin/world/VelmoraInstance.hpp"

#include <cerrno>
#include <cmath>

namespace tessavin {

namespace {

const kit::Log& collectionLog()
{
    static const kit::Log log(std::string(VelmoraInstance::formalBundleIdentifier), "collection");
    return log;
}

/// The schema version when the bytes are a JSON object with an integer "schemaVersion"; else why not.
kit::Outcome<std::int64_t> schemaVersionOf(const kit::Json& json)
{
    try {
        return kit::JsonReader(json).required<std::int64_t>("schemaVersion");
    } catch (const kit::JsonDecodingError& error) {
        return kit::Outcome<std::int64_t>::failure(error.what());
    }
}

std::string copyName(kit::Date now, int attempt)
{
    const double seconds = std::floor(now.unixTime());
    // Casting an infinite or NaN value to an integer is undefined, hence the "0" stand-by.
    // Otherwise the fraction is dropped: 12.9 gives "12".
    const std::string stamp = std::isfinite(seconds) ? std::to_string(static_cast<long long>(seconds)) : "0";
    return "ledger.unreadable-" + stamp + (attempt > 1 ? "-" + std::to_string(attempt) : "") + ".json";
}

} // namespace

CollectionLedgerStore::CollectionLedgerStore(const std::filesystem::path& dataDirectory,
                                             std::shared_ptr<kit::FileSystem> fileSystem)
    : url_(dataDirectory / "collection" / "ledger.json"), fileSystem_(std::move(fileSystem))
{
}

CollectionLedgerStore::Loaded CollectionLedgerStore::load(kit::Date now) const
{
    std::string bytes;
    try {
        bytes = fileSystem_->read(url_);
    } catch (const kit::FileError& error) {
        if (error.code() == ENOENT)
            return Loaded::none();
        collectionLog().error(std::string("ledger cannot be read, left untouched this run: ") + error.what());
        return Loaded::keepOff();
    }
    std::string damage;
    try {
        const kit::Json json = kit::parseJson(bytes);
        const kit::Outcome<std::int64_t> version = schemaVersionOf(json);
        // Tested before the full decode: a newer layout might not decode as version 1 and would
        // then pass for damage, which lets a new ledger replace it.
        if (version && *version >= 2)
            return Loaded::keepOff();
        // Version 1 alone is not enough: if another member is missing or mistyped, the decoding
        // error lands in the catch below and the file counts as damaged.
        if (version && *version == 1)
            return Loaded::read(kit::fromJson<CollectionLedger>(json));
        damage = version
                     ? "schemaVersion " + std::to_string(*version) + " is older than any this program reads"
                     : version.reason();
    } catch (const kit::JsonDecodingError& error) {
        // Damaged: handled below like a wrong version.
        damage = error.what();
    }
    if (keepAside(bytes, damage, now))
        return Loaded::none();
    collectionLog().error("damaged ledger (" + damage +
                          ") could not be copied aside; it stays untouched this run");
    return Loaded::keepOff();
}

bool CollectionLedgerStore::keepAside(const std::string& bytes, const std::string& damage,
                                      kit::Date now) const
{
    const std::filesystem::path folder = url_.parent_path();
    // Gives up after 100 names; load then answers keepOff, so the original stays in place.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::filesystem::path copy = folder / copyName(now, attempt);
        try {
            fileSystem_->writeNew(copy, bytes);
            collectionLog().notice("damaged ledger copied to " + copy.filename().string() + " (" + damage +
                                   ")");
            return true;
        } catch (const kit::FileError& error) {
            // Only a taken name is worth another attempt. Any other write error ends the search,
            // and the bytes count as not kept.
            if (error.code() != EEXIST)
                return false;
        }
        // The name is taken: the same bytes mean the copy is already kept.
        try {
            if (fileSystem_->read(copy) == bytes)
                return true;
        } catch (const kit::FileError&) {
            // Unreadable copy: try the next name.
        }
    }
    return false;
}

void CollectionLedgerStore::save(const CollectionLedger& ledger) const
{
    // The folder has to exist before the write, as on a first run nothing else here creates it.
    fileSystem_->createDirectories(url_.parent_path());
    fileSystem_->writeAtomically(url_, kit::encodeJson(kit::toJson(ledger), kit::JsonStyle::pretty) + "\n");
}

} // namespace tessavin

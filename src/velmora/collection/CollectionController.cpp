/*
 * Keeps the shown collection in step with the session, the ecosystem and the keepsake index, and
 * remembers in a ledger on disk what has been observed and announced. A refresh rereads the index
 * when its file has changed, loads the ledger once, and rebuilds only when a hash of the inputs
 * differs from the last one. Saves merge with the file first; one that fails or falls in read-only
 * mode is left for a later refresh. Announcements run on a separate tick that depends on the
 * ledger a refresh has loaded or made. The rest finds models and labels for keepsakes.
 */
#include "velmora/collection/CollectionController.hpp"

#include "kit/foundation/Environment.hpp"
#include "kit/foundation/FileError.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Log.hpp"
#include "tessavin/collection/CollectionKeepsakeIndex.hpp"
#include "tessavin/collection/SeaCollection.hpp"
#include "velmora/AppIdentity.hpp"

#include <algorithm>
#include <functional>
#include <sstream>

namespace velmora {

using tessavin::CollectionLedger;
using tessavin::CollectionLedgerStore;
namespace SeaCollection = tessavin::SeaCollection;

namespace {

const kit::Log& collectionLog()
{
    static const kit::Log log(std::string(AppIdentity::bundleIdentifier()), "collection");
    return log;
}

/// Mixes one value into a running hash (the boost combine step).
template <class T> void mix(std::size_t& hash, const T& value)
{
    hash ^= std::hash<T>{}(value) + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2);
}

} // namespace

CollectionController::CollectionController(Services services)
    : services_(std::move(services)), store_(services_.dataDirectory, services_.fileSystem)
{
}

// Accepts a single path component. A slash would lead into another directory or, at the front,
// replace the directory the name is appended to; ".." is refused anywhere, so "a..b" fails too.
bool CollectionController::isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

void CollectionController::refresh(const tessavin::SessionSnapshot& snapshot,
                                   const tessavin::WorldEcosystemState& ecosystem, bool readOnly,
                                   kit::Date now, double uptime)
{
    if (showsSample.get())
        return;
    // Must come before signatureOf(), which hashes the index stamp; otherwise a changed index
    // would go unnoticed until the next refresh.
    checkIndex(uptime);
    loadLedgerOnce(now);
    const std::size_t signature = signatureOf(snapshot, ecosystem, readOnly);
    // Comes before the early return, so a pending save is retried even when the inputs stay the
    // same. The merge inside it may also clear signature_, which makes this same call rebuild.
    if (unsaved_ && !readOnly)
        save(false, now);
    if (signature_ == signature)
        return;
    // Stored before rebuild(), because the save in there may clear it to ask for another rebuild;
    // storing it afterwards would lose that request.
    signature_ = signature;
    rebuild(snapshot, ecosystem, readOnly, now);
}

void CollectionController::checkIndex(double uptime)
{
    // The first refresh always gets past this, since the ledger is loaded only after it. Later
    // ones wait until strictly more than the interval has gone by.
    if (loaded_ && lastIndexCheck_ && !(uptime - *lastIndexCheck_ > indexCheckInterval))
        return;
    lastIndexCheck_ = uptime;
    std::string stamp = indexStampNow();
    if (stamp == indexStamp_)
        return;
    indexStamp_ = std::move(stamp);
    // An index that cannot be read gives an empty list. The stamp is already stored, so the file
    // is not read again until it changes.
    keepsakes_ =
        tessavin::CollectionKeepsakeIndex::read(services_.dataDirectory, *services_.fileSystem).value_or({});
}

std::string CollectionController::indexStampNow() const
{
    try {
        const auto attributes =
            services_.fileSystem->attributes(tessavin::CollectionKeepsakeIndex::url(services_.dataDirectory));
        // A size of -1 fits no real file, so the stamp changes when the file appears or vanishes.
        // A real one looks like "5.20-300": seconds, nanoseconds, size.
        if (!attributes)
            return "0.0--1";
        std::ostringstream stamp;
        stamp << attributes->modifiedSeconds << "." << attributes->modifiedNanoseconds << "-"
              << attributes->size;
        return stamp.str();
    } catch (const kit::FileError&) {
        return "0.0--1";
    }
}

void CollectionController::loadLedgerOnce(kit::Date now)
{
    if (loaded_)
        return;
    // Set before loading, so the load is tried once only. A ledger from the future blocks writing
    // so that it is not overwritten; with any other result ledger_ stays empty and rebuild() makes
    // a first one.
    loaded_ = true;
    const auto loaded = store_.load(now);
    if (loaded.kind == CollectionLedgerStore::Loaded::Kind::ledger)
        ledger_ = loaded.ledger;
    else if (loaded.kind == CollectionLedgerStore::Loaded::Kind::future)
        ledgerWritable_ = false;
}

// Hashes counts and a few telling values instead of the full contents, which keeps frequent
// refreshes cheap. Anything new that the collection depends on has to be mixed in here, or a
// change to it will not cause a rebuild.
std::size_t CollectionController::signatureOf(const tessavin::SessionSnapshot& snapshot,
                                              const tessavin::WorldEcosystemState& ecosystem,
                                              bool readOnly) const
{
    std::size_t hash = 0;
    mix(hash, snapshot.dayKey);
    mix(hash, snapshot.phase == tessavin::SessionPhase::ended);
    mix(hash, snapshot.workSessions.size());
    std::size_t completed = 0;
    std::size_t returnedOrEnded = 0;
    for (const auto& round : snapshot.workSessions) {
        completed += round.isCompletedRound() ? 1 : 0;
        // The condition covers both tests, so a round that has returned and also has an end reason
        // counts once.
        returnedOrEnded += round.returnedAt || round.endReason ? 1 : 0;
    }
    mix(hash, completed);
    mix(hash, returnedOrEnded);
    mix(hash, snapshot.totalWorldEvents());
    mix(hash, snapshot.lifeEvents.size());
    mix(hash, snapshot.eveningReviews.size());
    // Lies below any real time, so having no reviews still hashes a fixed value. The latest time
    // reveals an edited review when the count stays the same.
    double latestReview = -1e300;
    std::size_t steps = 0;
    for (const auto& review : snapshot.eveningReviews) {
        latestReview = std::max(latestReview, review.updatedAt.seconds);
        steps += review.tomorrowFirstStep.empty() ? 0 : 1;
    }
    mix(hash, latestReview);
    mix(hash, steps);
    mix(hash, ecosystem.settlements.size());
    mix(hash, ecosystem.discoveries.size());
    mix(hash, indexStamp_);
    mix(hash, readOnly);
    return hash;
}

void CollectionController::rebuild(const tessavin::SessionSnapshot& snapshot,
                                   const tessavin::WorldEcosystemState& ecosystem, bool readOnly,
                                   kit::Date now)
{
    const tessavin::CollectionInputs inputs{snapshot, ecosystem, keepsakes_, std::nullopt,
                                            services_.calendar};
    CollectionLedger observed = SeaCollection::observe(ledger_, inputs, snapshot.dayKey);
    // Writes only when something new was observed; the first ledger always counts as new. ledger_
    // is replaced first because save() writes from it.
    if (!ledger_ || observed != *ledger_) {
        ledger_ = observed;
        save(readOnly, now);
    }
    // Reads ledger_ and not observed, since the save above may have merged in days from the file.
    collection.set(SeaCollection::build(inputs, *ledger_));
}

// Needs ledger_ to be set, which save() checks. Returns false only for a file from the future; if
// there is no usable ledger on disk it returns true, so the save goes ahead.
bool CollectionController::mergeWithFile(kit::Date now)
{
    // Another instance may have written the file since we read it: its days and announcements win.
    const auto onDisk = store_.load(now);
    if (onDisk.kind == CollectionLedgerStore::Loaded::Kind::future) {
        ledgerWritable_ = false;
        collectionLog().notice("collection ledger on disk is newer or unreadable; it is no longer written");
        return false;
    }
    if (onDisk.kind == CollectionLedgerStore::Loaded::Kind::ledger) {
        CollectionLedger merged = ledger_->mergedUnder(*onDisk.ledger);
        if (merged != *ledger_) {
            ledger_ = std::move(merged);
            signature_.reset(); // rebuild the shown collection from the merged days
        }
    }
    return true;
}

void CollectionController::save(bool readOnly, kit::Date now)
{
    if (!ledgerWritable_ || !ledger_)
        return;
    // Only notes that a save is due; the first refresh that is not read-only carries it out.
    if (readOnly) {
        unsaved_ = true;
        return;
    }
    if (!mergeWithFile(now))
        return;
    try {
        store_.save(*ledger_);
        unsaved_ = false;
        // Cleared on success so that the next run of failures is logged again.
        saveFailureLogged_ = false;
    } catch (const std::exception& error) {
        // Kept for the next refresh to retry; one line per run of failures.
        unsaved_ = true;
        if (!saveFailureLogged_)
            collectionLog().error(std::string("collection ledger not saved: ") + error.what());
        saveFailureLogged_ = true;
    }
}

// Moves between waiting, counting quiet time and showing. If the first eligible tick comes at
// uptime 50, the announcement appears at the first tick that is announcementQuiet or more past 50;
// a tick in between that is not eligible starts the wait over.
void CollectionController::tickAnnouncements(bool eligible, bool readOnly, kit::Date now, double uptime)
{
    // Checked before eligibility, so an announcement on screen runs its full time even if the app
    // turns read-only meanwhile.
    if (announcementEnds_) {
        if (uptime >= *announcementEnds_)
            dismissAnnouncement();
        return;
    }
    if (!eligible || readOnly || !ledgerWritable_ || !ledger_) {
        announceEligibleSince_.reset();
        return;
    }
    const auto pending = SeaCollection::pendingAnnouncements(*ledger_);
    if (pending.empty()) {
        announceEligibleSince_.reset();
        return;
    }
    if (!announceEligibleSince_) {
        announceEligibleSince_ = uptime;
        return;
    }
    if (uptime - *announceEligibleSince_ < announcementQuiet)
        return;
    CollectionLedger marked = *ledger_;
    // Marked and saved before being shown, so later ticks do not find the same milestones pending.
    // If the save fails they stay marked in memory and the write is retried.
    SeaCollection::markAnnounced(pending, marked);
    ledger_ = std::move(marked);
    save(false, now);
    announcement.set(pending);
    announcementEnds_ = uptime + announcementShown;
    announceEligibleSince_.reset();
}

void CollectionController::dismissAnnouncement()
{
    announcement.set({});
    announcementEnds_.reset();
}

std::optional<CollectionPreviewSource>
CollectionController::previewSource(const tessavin::CollectionKeepsake& keepsake) const
{
    if (!keepsake.isReady())
        return std::nullopt;
    // The keepsake's own file comes first. A missing or unsuitable name falls through to the
    // library, which serves only the sample.
    if (keepsake.modelFile && isPlainName(*keepsake.modelFile)) {
        return CollectionPreviewSource::keepsake(
            tessavin::CollectionKeepsakeIndex::directory(services_.dataDirectory) / *keepsake.modelFile);
    }
    if (!showsSample.get() || !keepsake.libraryID || !libraryLabels().count(*keepsake.libraryID))
        return std::nullopt;
    if (const auto url = libraryURL(*keepsake.libraryID, "glb"))
        return CollectionPreviewSource::keepsake(*url);
    return std::nullopt;
}

std::optional<std::filesystem::path> CollectionController::libraryURL(const std::string& name,
                                                                      std::string_view extension) const
{
    if (!isPlainName(name))
        return std::nullopt;
    return services_.resources.url("Keepsakes/" + name, extension);
}

// Broken JSON, or a single item that is not an object, gives an empty map. An item that merely
// lacks its id or one of the two texts is skipped alone, and of two items with the same id the
// later one wins.
std::map<std::string, CollectionController::Label>
CollectionController::parseLibraryLabels(std::string_view bytes)
{
    std::map<std::string, Label> labels;
    kit::Json library;
    try {
        library = kit::parseJson(bytes);
    } catch (const kit::JsonDecodingError&) {
        return labels;
    }
    if (!library.is_object() || !library.contains("items") || !library["items"].is_array())
        return labels;
    const kit::Json& items = library["items"];
    if (!std::all_of(items.begin(), items.end(), [](const kit::Json& item) { return item.is_object(); }))
        return labels;
    for (const kit::Json& item : items) {
        const auto id = item.find("id");
        const auto label = item.find("label");
        if (id == item.end() || !id->is_string() || label == item.end() || !label->is_object())
            continue;
        const auto zh = label->find("zh");
        const auto en = label->find("en");
        if (zh == label->end() || en == label->end() || !zh->is_string() || !en->is_string())
            continue;
        labels.insert_or_assign(id->get<std::string>(),
                                Label{zh->get<std::string>(), en->get<std::string>()});
    }
    return labels;
}

const std::map<std::string, CollectionController::Label>& CollectionController::libraryLabels() const
{
    // Read once and kept, even when the file is missing, so the returned reference stays valid as
    // long as the controller.
    if (!libraryLabels_) {
        const auto bytes = services_.resources.readText("Keepsakes/library.json");
        libraryLabels_ = bytes ? parseLibraryLabels(*bytes) : std::map<std::string, Label>{};
    }
    return *libraryLabels_;
}

std::optional<std::string>
CollectionController::libraryLabel(const std::optional<std::string>& libraryID) const
{
    if (!libraryID || libraryID->empty())
        return std::nullopt;
    const auto& labels = libraryLabels();
    const auto found = labels.find(*libraryID);
    if (found == labels.end())
        return std::nullopt;
    // Without a language hook the Chinese label is used, as it is for any language other than
    // exactly "en".
    const std::string language = services_.language ? services_.language() : std::string("zh-Hans");
    return language == "en" ? found->second.en : found->second.zh;
}

} // namespace velmora

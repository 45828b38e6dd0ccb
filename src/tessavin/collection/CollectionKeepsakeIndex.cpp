/*
 * Loads the keepsake index from disk and turns its records into keepsake values. read fetches the
 * bytes and hands them to decode, which parses them, checks the overall shape and then converts
 * the records one by one. Problems are handled at two levels: a wrong shape fails the whole index,
 * while a record with an unusable id, day or creation date is dropped alone. Failures travel as an
 * Outcome with a reason, and only read logs them.
 */
#include "tessavin/collection/CollectionKeepsakeIndex.hpp"

#include "kit/foundation/FileError.hpp"
#include "kit/foundation/Iso8601.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Log.hpp"
#include "tessavin/world/VelmoraInstance.hpp"
#include "tessavin/world/WorldEcho.hpp"

#include <algorithm>
#include <cerrno>
#include <set>

namespace tessavin::CollectionKeepsakeIndex {

namespace {

// The pointer refers into `record`, so it is valid only while that JSON value lives unchanged. A
// member of another type is treated like a missing one.
const std::string* textMember(const kit::Json& record, const char* key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

std::optional<std::string> optionalText(const kit::Json& record, const char* key)
{
    const std::string* text = textMember(record, key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<kit::Date> dateMember(const kit::Json& record, const char* key)
{
    const std::string* text = textMember(record, key);
    return text ? kit::iso8601::parseDateTime(*text) : std::nullopt;
}

bool isVersionOne(const kit::Json& index)
{
    const auto version = index.find("schemaVersion");
    if (version == index.end() || !version->is_number())
        return false;
    // Compared as a double, so 1 and 1.0 both pass while 1.5 does not; reading an integer could
    // cut 1.5 down to 1.
    return version->get<double>() == 1.0;
}

bool isArrayOfObjects(const kit::Json& index)
{
    const auto records = index.find("records");
    // One entry that is not an object rejects the whole index, since keepsakeOf looks up members
    // by name in each record. An empty list passes.
    return records != index.end() && records->is_array() &&
           std::all_of(records->begin(), records->end(), [](const kit::Json& r) { return r.is_object(); });
}

/// The keepsake of one record, or none when a required member is unusable or the id repeats.
std::optional<CollectionKeepsake> keepsakeOf(const kit::Json& record, std::set<kit::UUID>& seen)
{
    const std::string* idText = textMember(record, "id");
    const std::optional<kit::UUID> id = idText ? kit::UUID::parse(*idText) : std::nullopt;
    // insert reports false for an id already in the set, so the first record with an id wins. The
    // id stays in the set even if its record is then dropped for its day or date.
    if (!id || !seen.insert(*id).second)
        return std::nullopt;
    const std::string* dayKey = textMember(record, "dayKey");
    if (!dayKey || !WorldEcho::civilDay(*dayKey))
        return std::nullopt;
    const std::optional<kit::Date> createdAt = dateMember(record, "createdAt");
    if (!createdAt)
        return std::nullopt;
    CollectionKeepsake keepsake;
    keepsake.id = *id;
    keepsake.dayKey = *dayKey;
    keepsake.createdAt = *createdAt;
    // From here on a missing or non-text member no longer drops the record: it gets a fallback
    // text or stays unset.
    keepsake.sentence = optionalText(record, "sentence").value_or("");
    keepsake.source = CollectionKeepsake::Source::from(optionalText(record, "source").value_or(""));
    keepsake.state = CollectionKeepsake::State::from(optionalText(record, "state").value_or(""));
    keepsake.libraryID = optionalText(record, "libraryID");
    keepsake.modelFile = optionalText(record, "modelFile");
    keepsake.relaySubmittedAt = dateMember(record, "relaySubmittedAt");
    return keepsake;
}

} // namespace

std::filesystem::path directory(const std::filesystem::path& dataDirectory)
{
    return dataDirectory / "keepsakes";
}

std::filesystem::path url(const std::filesystem::path& dataDirectory)
{
    return directory(dataDirectory) / "index.json";
}

kit::Outcome<std::vector<CollectionKeepsake>> read(const std::filesystem::path& dataDirectory,
                                                   const kit::FileSystem& fileSystem)
{
    const auto unusable = [](const std::string& reason) {
        kit::Log(std::string(VelmoraInstance::formalBundleIdentifier), "collection")
            .error("keepsake index unusable (" + reason + "); the collection shows no keepsakes");
        return kit::Outcome<std::vector<CollectionKeepsake>>::failure(reason);
    };
    std::string bytes;
    try {
        bytes = fileSystem.read(url(dataDirectory));
    } catch (const kit::FileError& error) {
        // A missing file is a success with an empty list, so callers can tell it from a failure.
        if (error.code() == ENOENT) {
            return std::vector<CollectionKeepsake>{}; // none kept yet
        }
        return unusable("index.json cannot be read: " + error.reason());
    }
    auto keepsakes = decode(bytes);
    return keepsakes ? std::move(keepsakes) : unusable("index.json: " + keepsakes.reason());
}

kit::Outcome<std::vector<CollectionKeepsake>> decode(std::string_view bytes)
{
    using Keepsakes = kit::Outcome<std::vector<CollectionKeepsake>>;
    kit::Json index;
    try {
        index = kit::parseJson(bytes);
    } catch (const kit::JsonDecodingError& error) {
        return Keepsakes::failure(std::string("not JSON: ") + error.what());
    }
    if (!index.is_object() || !isVersionOne(index) || !isArrayOfObjects(index))
        return Keepsakes::failure("not an index of version 1 with a list of records");
    std::vector<CollectionKeepsake> keepsakes;
    std::set<kit::UUID> seen;
    // The checks above guarantee that "records" exists and holds only objects, so the non-const
    // operator[] adds no member here.
    for (const kit::Json& record : index["records"]) {
        if (auto keepsake = keepsakeOf(record, seen))
            keepsakes.push_back(std::move(*keepsake));
    }
    return keepsakes;
}

} // namespace tessavin::CollectionKeepsakeIndex

/*
 * Keeps one suite of preferences as a JSON object in memory and in one file named after the suite.
 * A getter takes the mutex, has the file read again if its attributes differ from the remembered
 * signature, and then looks up the key. The setters turn their value into JSON and pass it to
 * `change`, which updates memory, rewrites the whole file and announces the key. A file that
 * cannot be handled stops the saving but not the use: values then live in memory only. The loading
 * methods expect their caller to hold the mutex.
 */
#include "kit/foundation/Defaults.hpp"

#include "kit/foundation/Base64.hpp"
#include "kit/foundation/FileError.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/Log.hpp"

#include <cerrno>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kit {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const Log& log()
{
    static const Log instance("kit.foundation", "defaults");
    return instance;
}

constexpr std::size_t maximumFileName = 250;
constexpr const char* typeTag = "$type";

bool isTagged(const json& value, std::string_view type)
{
    if (!value.is_object()) {
        return false;
    }
    auto tag = value.find(typeTag);
    return tag != value.end() && tag->is_string() && tag->get_ref<const std::string&>() == type;
}

// Serializing is the test: dump throws on invalid UTF-8. It must run before the text reaches the
// stored values, because there the same exception would escape from the write in `change` and make
// each later save of the suite fail as well.
void requireUtf8(std::string_view text, const char* what)
{
    try {
        (void)json(std::string(text)).dump();
    } catch (const json::exception&) {
        throw std::invalid_argument(std::string("Defaults: ") + what + " is not valid UTF-8");
    }
}

// Walks arrays and objects to the leaves. JSON has no NaN or infinity and dump writes them as
// null, so such a number would be lost at the next load.
bool allNumbersFinite(const json& value)
{
    if (value.is_number_float()) {
        return std::isfinite(value.get<double>());
    }
    if (value.is_structured()) {
        for (const auto& member : value) {
            if (!allNumbersFinite(member)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

struct Defaults::State {
    json values = json::object();
    // False until the first access: constructing a Defaults does not touch the file.
    bool loaded = false;
    // Turns false when the file cannot be examined, read or moved aside. Only `load` sets it back,
    // and `reloadIfChanged` does not load while it is false, so it then stays false for the life
    // of the object.
    bool persistent = true;
    // The last write failed: the file lacks values this process holds, so the next change writes even when
    // it changes nothing in memory.
    bool fileBehind = false;
    // What the file looked like when last read or written; a difference means someone else wrote it.
    std::optional<FileAttributes> signature;
};

// Bytes outside the plain set become % and two hex digits, so "a/b" gives "a%2Fb.json" and no
// suite name can lead into another folder. The percent sign is escaped as well, which keeps
// different suites in different files. A dot is escaped only in first place: ".x" gives
// "%2Ex.json".
std::optional<std::string> Defaults::fileNameForSuite(std::string_view suiteName)
{
    if (suiteName.empty()) {
        return std::nullopt;
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string name;
    for (std::size_t i = 0; i < suiteName.size(); ++i) {
        auto byte = static_cast<unsigned char>(suiteName[i]);
        bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                     (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || (byte == '.' && i > 0);
        if (plain) {
            name += static_cast<char>(byte);
        } else {
            name += '%';
            name += hex[byte >> 4];
            name += hex[byte & 15];
        }
    }
    name += ".json";
    // The limit includes ".json": 245 plain characters fit, but only 81 escaped bytes (81 * 3 + 5
    // = 248; one more makes 251).
    if (name.size() > maximumFileName) {
        return std::nullopt;
    }
    return name;
}

fs::path Defaults::folderFor(const Environment& environment)
{
    return environment.configHome() / "Velmora";
}

// A null file system means the shared local one. An empty or too long suite name throws here,
// before any file is touched.
Defaults::Defaults(std::string suiteName, fs::path folder, std::shared_ptr<FileSystem> fileSystem)
    : suiteName_(std::move(suiteName)), folder_(std::move(folder)),
      fileSystem_(fileSystem ? std::move(fileSystem) : LocalFileSystem::shared()),
      state_(std::make_unique<State>())
{
    auto fileName = fileNameForSuite(suiteName_);
    if (!fileName) {
        throw std::invalid_argument("Defaults: the suite name \"" + suiteName_ + "\" cannot name a file");
    }
    path_ = folder_ / *fileName;
}

Defaults::Defaults(std::string suiteName, const Environment& environment)
    : Defaults(std::move(suiteName), folderFor(environment))
{
}

Defaults::~Defaults() = default;

void Defaults::load() const
{
    State& state = *state_;
    // Everything is reset first, so each early return below leaves a defined state: an empty suite
    // that counts as loaded.
    state.loaded = true;
    state.values = json::object();
    state.persistent = true;
    state.signature.reset();
    std::optional<FileAttributes> attributes;
    try {
        attributes = fileSystem_->attributes(path_);
    } catch (const FileError& error) {
        log().error("preferences suite " + suiteName_ +
                    " cannot be examined; changes stay in memory: " + error.what());
        state.persistent = false;
        return;
    }
    if (!attributes) {
        return; // a suite nobody has written yet
    }
    // A file too large to be preferences is set aside unread: parsing it would take seconds and many
    // times its size in memory.
    if (attributes->size > maximumFileBytes) {
        setAside("is " + std::to_string(attributes->size) + " bytes, larger than the " +
                 std::to_string(maximumFileBytes) + "-byte limit");
        return;
    }
    std::string bytes;
    try {
        bytes = fileSystem_->read(path_);
    } catch (const FileError& error) {
        log().error("preferences suite " + suiteName_ +
                    " cannot be read; changes stay in memory: " + error.what());
        state.persistent = false;
        return;
    }
    // The shared reader refuses nesting that would overflow any recursive walk (the rewrite's included)
    // and a file that grew past the limit since it was examined.
    try {
        Json parsed = parseJson(bytes, maximumFileBytes);
        if (parsed.is_object()) {
            state.values = std::move(parsed);
            // These attributes were taken before the read. If another process writes in between,
            // the signature no longer matches the file and the next access reads it again.
            state.signature = attributes;
            return;
        }
        setAside("was not a JSON object");
    } catch (const JsonDecodingError& error) {
        setAside(std::string("was not a JSON object (") + error.what() + ")");
    }
}

// On success the signature stays empty, which matches the file now missing from path_, so the next
// access does not load again and the next change creates a new file. On failure saving is turned
// off, so that the bytes still at path_ are not overwritten.
void Defaults::setAside(const std::string& reason) const
{
    State& state = *state_;
    // Keep the user's bytes: move them aside under a name no suite file can have, then start empty.
    for (int n = 1; n <= 1000; ++n) {
        fs::path aside = path_;
        aside += ".corrupt-" + std::to_string(n);
        try {
            fileSystem_->moveNew(path_, aside);
            log().error("preferences suite " + suiteName_ + " " + reason + "; kept it as " + aside.string() +
                        " and started empty");
            return;
        } catch (const FileError& error) {
            // EEXIST means only that this number is taken: with ".corrupt-1" present the loop goes
            // on to ".corrupt-2". Other errors would not be cured by another name, so they end the
            // attempt.
            if (error.code() != EEXIST) {
                log().error("preferences suite " + suiteName_ + " " + reason +
                            " and cannot be moved aside; changes stay in memory: " + error.what());
                state.persistent = false;
                return;
            }
        }
    }
    log().error("preferences suite " + suiteName_ + " " + reason +
                "; too many kept copies, changes stay in memory");
    state.persistent = false;
}

void Defaults::reloadIfChanged() const
{
    State& state = *state_;
    if (!state.loaded) {
        load();
        return;
    }
    if (!state.persistent) {
        return; // keep what is in memory; a file we could not handle is not read again behind the user's back
    }
    std::optional<FileAttributes> now;
    try {
        now = fileSystem_->attributes(path_);
    } catch (const FileError&) {
        return; // keep the values we have
    }
    const auto& before = state.signature;
    // Two absent files count as the same. A file that appeared or vanished counts as changed, and
    // one that vanished empties the values through `load`. Comparing the inode catches a file
    // replaced by another of equal size and time.
    bool same = (!now && !before) || (now && before && now->size == before->size &&
                                      now->modifiedSeconds == before->modifiedSeconds &&
                                      now->modifiedNanoseconds == before->modifiedNanoseconds &&
                                      now->inode == before->inode && now->device == before->device);
    if (!same) {
        load();
    }
}

bool Defaults::contains(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    return state_->values.contains(key);
}

std::optional<bool> Defaults::boolValue(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    auto found = state_->values.find(key);
    // A value of another type reads as absent; nothing is converted, so a stored 1 is not true.
    if (found == state_->values.end() || !found->is_boolean()) {
        return std::nullopt;
    }
    return found->get<bool>();
}

std::optional<double> Defaults::doubleValue(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    auto found = state_->values.find(key);
    if (found == state_->values.end()) {
        return std::nullopt;
    }
    // Integers are accepted too, since a file written by hand or by another program may hold 3
    // instead of 3.0.
    if (found->is_number()) {
        return found->get<double>();
    }
    // The counterpart of `setDouble` for values that are not finite; an unknown word reads as
    // absent.
    if (isTagged(*found, "number")) {
        auto text = found->find("value");
        if (text != found->end() && text->is_string()) {
            const auto& word = text->get_ref<const std::string&>();
            if (word == "nan") {
                return std::numeric_limits<double>::quiet_NaN();
            }
            if (word == "inf") {
                return std::numeric_limits<double>::infinity();
            }
            if (word == "-inf") {
                return -std::numeric_limits<double>::infinity();
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> Defaults::stringValue(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    auto found = state_->values.find(key);
    if (found == state_->values.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::optional<std::string> Defaults::dataValue(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    auto found = state_->values.find(key);
    if (found == state_->values.end() || !isTagged(*found, "data")) {
        return std::nullopt;
    }
    auto text = found->find("base64");
    if (text == found->end() || !text->is_string()) {
        return std::nullopt;
    }
    return base64Decode(text->get_ref<const std::string&>());
}

std::optional<json> Defaults::objectValue(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    auto found = state_->values.find(key);
    // Tagged objects belong to `doubleValue` and `dataValue` and are hidden here.
    if (found == state_->values.end() || !found->is_object() || found->contains(typeTag)) {
        return std::nullopt;
    }
    return *found;
}

// Lists entries of every type, in the sorted order nlohmann's default object keeps.
std::vector<std::string> Defaults::keys() const
{
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    std::vector<std::string> result;
    result.reserve(state_->values.size());
    for (const auto& item : state_->values.items()) {
        result.push_back(item.key());
    }
    return result;
}

// Loads the suite if nothing has yet, so the answer rests on a real attempt. A failed save does
// not make it false, as later changes still try to write.
bool Defaults::isPersistent() const
{
    std::lock_guard lock(mutex_);
    reloadIfChanged();
    return state_->persistent;
}

// The one path for all changes; a null `value` removes the key. The file is looked at first, so
// changes another process saved to other keys are taken in before the whole object is written
// back.
void Defaults::change(std::string_view key, const json* value)
{
    requireUtf8(key, "the key");
    bool differs = true;
    {
        std::lock_guard lock(mutex_);
        reloadIfChanged();
        State& state = *state_;
        auto found = state.values.find(key);
        if (value == nullptr) {
            differs = found != state.values.end();
            if (differs) {
                state.values.erase(found);
            }
        } else {
            differs = found == state.values.end() || *found != *value;
            if (differs) {
                state.values[std::string(key)] = *value;
            }
        }
        // Setting an equal value or removing an absent key costs no write, unless an earlier save
        // failed and the file still has to catch up.
        if (!differs && !state.fileBehind) {
            return;
        }
        if (state.persistent) {
            try {
                fileSystem_->createDirectories(folder_);
                // Compact: an indented rewrite grows with the square of the nesting.
                fileSystem_->writeAtomically(path_, state.values.dump() + "\n");
                // Remembers our own write, so the next access does not take it for someone else's
                // and parse the file again.
                state.signature = fileSystem_->attributes(path_);
                state.fileBehind = false;
            } catch (const FileError& error) {
                // The value stays in memory for this process; the file keeps its last whole state.
                // The signature still describes the untouched file, so it is not re-read over this value.
                log().error("preferences suite " + suiteName_ + " not saved: " + error.what());
                state.fileBehind = true;
            }
        } else {
            log().error("preferences suite " + suiteName_ + ": change to " + std::string(key) +
                        " kept in memory only");
        }
    }
    // Emitted after the mutex is released, so a listener may read or change this suite from its
    // handler. It also fires when saving failed, because the value in memory did change, but not
    // when only the file caught up.
    if (differs) {
        changed.emit(std::string(key));
    }
}

void Defaults::setBool(std::string_view key, bool value)
{
    json stored = value;
    change(key, &stored);
}

void Defaults::setDouble(std::string_view key, double value)
{
    json stored;
    if (std::isfinite(value)) {
        stored = value;
    } else {
        // Negative infinity is stored as {"$type":"number","value":"-inf"}. As text, NaN also
        // equals itself, so setting it twice is seen as no change.
        stored =
            json{{typeTag, "number"}, {"value", std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf")}};
    }
    change(key, &stored);
}

void Defaults::setString(std::string_view key, std::string_view value)
{
    requireUtf8(value, "the text");
    json stored = std::string(value);
    change(key, &stored);
}

void Defaults::setData(std::string_view key, std::string_view bytes)
{
    // Base64 because the bytes may be anything, while JSON text must be valid UTF-8: "abc" is
    // stored as "YWJj".
    json stored = {{typeTag, "data"}, {"base64", base64Encode(bytes)}};
    change(key, &stored);
}

void Defaults::setObject(std::string_view key, const json& value)
{
    // Only the top level is checked for the tag; nested objects may use it, since the getters look
    // for it only on the entry itself. All checks here run before `change`, so a refused object
    // leaves memory and file as they were.
    if (!value.is_object() || value.contains(typeTag)) {
        throw std::invalid_argument("Defaults: an object value must be a JSON object without \"$type\"");
    }
    try {
        (void)value.dump();
    } catch (const json::exception&) {
        throw std::invalid_argument("Defaults: the object holds text that is not valid UTF-8");
    }
    if (!allNumbersFinite(value)) {
        throw std::invalid_argument("Defaults: the object holds a number that is not finite");
    }
    change(key, &value);
}

void Defaults::remove(std::string_view key)
{
    change(key, nullptr);
}

} // namespace kit

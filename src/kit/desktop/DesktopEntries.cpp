/*
 * Reads .desktop files into a list and finds entries in it by file name or by window class. load()
 * takes data folders in order of precedence, as standardDataFolders() returns them, and keeps the
 * first entry that parses under each file name. Files that are too large, can't be read or lack
 * the main group are passed over without an error. The lookups return pointers into the list, or
 * null, so a result must not outlive the object.
 */
#include "kit/desktop/DesktopEntries.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace kit {
namespace {

// In bytes; a file of exactly this size is still read.
constexpr std::uintmax_t largestEntry = 256 * 1024;

std::string lower(std::string_view text)
{
    std::string out(text);
    // Taking unsigned char matters: tolower is undefined for the negative values a plain char can
    // hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    // Dropping '\r' at the end lets files with CRLF line ends parse like the others.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::string> readSmallFile(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > largestEntry) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// Returns nothing only when the main group never appears; an entry without a Name still comes
// back, its name empty. When a key is repeated, the last value wins.
std::optional<DesktopEntries::Entry> DesktopEntries::parse(std::string fileID, std::string_view text)
{
    Entry entry{std::move(fileID), {}, {}};
    bool inEntryGroup = false;
    bool sawGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.starts_with('[')) {
            // Another group's header switches reading off, so a Name in a later group can't
            // replace the entry's own.
            inEntryGroup = line == "[Desktop Entry]";
            sawGroup = sawGroup || inEntryGroup;
            continue;
        }
        // Only the first '=' splits the line: "Name=A=B" gives the value "A=B".
        const auto equals = line.find('=');
        if (!inEntryGroup || equals == std::string_view::npos) {
            continue;
        }
        const auto key = trimmed(line.substr(0, equals));
        const auto value = std::string(trimmed(line.substr(equals + 1)));
        // The key must match exactly, so translated names such as "Name[de]" are ignored.
        if (key == "Name") {
            entry.name = value;
        } else if (key == "StartupWMClass") {
            entry.startupWMClass = value;
        }
    }
    if (!sawGroup) {
        return std::nullopt;
    }
    return entry;
}

DesktopEntries DesktopEntries::load(const std::vector<std::filesystem::path>& dataFolders)
{
    DesktopEntries entries;
    std::set<std::string> seen;
    for (const auto& folder : dataFolders) {
        std::error_code error;
        // A folder that can't be opened sets the error and ends the loop before its first turn.
        // Only files directly in the folder are visited, not those in subfolders.
        for (std::filesystem::directory_iterator it(folder / "applications", error), end; !error && it != end;
             it.increment(error)) {
            const auto& path = it->path();
            const auto fileID = path.filename().string();
            if (path.extension() != ".desktop" || seen.contains(fileID)) {
                continue;
            }
            const auto text = readSmallFile(path);
            if (!text) {
                continue;
            }
            if (auto entry = parse(fileID, *text)) {
                // Marked only after parsing succeeds, so a broken file in an earlier folder
                // doesn't hide a good one of the same name in a later folder.
                seen.insert(fileID);
                entries.entries_.push_back(std::move(*entry));
            }
        }
    }
    return entries;
}

std::vector<std::filesystem::path> DesktopEntries::standardDataFolders()
{
    std::vector<std::filesystem::path> folders;
    const char* home = std::getenv("HOME");
    // The user's folder goes first so that its entries win in load(). A variable that is set but
    // empty counts as unset, here and for the list below.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome != nullptr && *dataHome != '\0') {
        folders.emplace_back(dataHome);
    } else if (home != nullptr) {
        folders.push_back(std::filesystem::path(home) / ".local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        const auto colon = list.find(':');
        // Empty parts are dropped: "/a::/b" gives /a and /b.
        if (const auto part = list.substr(0, colon); !part.empty()) {
            folders.emplace_back(std::string(part));
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return folders;
}

const DesktopEntries::Entry* DesktopEntries::byFileID(std::string_view fileID) const
{
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.fileID == fileID; });
    return found == entries_.end() ? nullptr : &*found;
}

const DesktopEntries::Entry* DesktopEntries::byWindowClass(std::string_view instance,
                                                           std::string_view windowClass) const
{
    // The class is tried in full before the instance. For each name, a StartupWMClass match
    // anywhere in the list beats a file name match.
    const std::string names[] = {lower(windowClass), lower(instance)};
    for (const auto& name : names) {
        // An empty name would match every entry that has no StartupWMClass.
        if (name.empty()) {
            continue;
        }
        for (const auto& entry : entries_) {
            if (lower(entry.startupWMClass) == name) {
                return &entry;
            }
        }
        for (const auto& entry : entries_) {
            if (lower(entry.fileID) == name + ".desktop") {
                return &entry;
            }
        }
    }
    return nullptr;
}

} // namespace kit

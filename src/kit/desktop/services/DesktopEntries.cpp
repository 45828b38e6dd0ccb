/*
 * Reads desktop entry files into one list and finds entries in it by ID or window class. Loading
 * walks the applications folder of each data folder, derives an ID from each file's relative path,
 * then reads and parses the file. Folder order matters: the first file that parses under an ID
 * keeps it, and lookups return the first match in list order. The static helpers for IDs, reading
 * and parsing hold no state, so they work without a loaded list.
 */
#include "kit/desktop/services/DesktopEntries.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace kit {
namespace {

// A desktop entry is a few kilobytes; anything far larger is not one and is not read whole.
constexpr std::uintmax_t largestEntry = 1 << 20;

std::string lower(std::string_view text)
{
    std::string out(text);
    // std::tolower is undefined for negative values other than EOF, so each byte is passed as
    // unsigned char; UTF-8 text has bytes that would be negative as plain char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    // The carriage return is cut as well, because lines are split at the newline only and a CRLF
    // file leaves one at the end of each line.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The escapes a string value of a desktop entry may hold.
std::string unescaped(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (const char next = value[++i]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        default:
            // Any other escaped character stands for itself, so a doubled backslash becomes one
            // and a backslash before a semicolon leaves just the semicolon.
            text += next;
            break;
        }
    }
    return text;
}

// Whether the field was set decides, not whether it holds text: an empty first "Name=" still
// blocks a later one.
void keepFirst(std::optional<std::string>& field, std::string_view value)
{
    if (!field) {
        field = unescaped(value);
    }
}

} // namespace

std::optional<std::string> DesktopEntries::readEntryFile(const std::filesystem::path& path)
{
    std::error_code error;
    // The size is checked before the file is opened, so an oversized one costs no reading. A
    // missing file sets the error code here instead of throwing.
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > largestEntry || !std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // An empty file gives an empty string rather than none; parse() then rejects it for having no
    // entry group.
    return text.str();
}

std::optional<DesktopEntries::Entry> DesktopEntries::parse(std::string fileID, std::string_view text)
{
    std::optional<std::string> name, startupWMClass, type;
    bool inEntryGroup = false;
    bool sawGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trimmed(text.substr(0, end));
        // Dropping the line just taken moves the loop on. A last line without a newline leaves the
        // text empty, which ends it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        if (line.starts_with('[')) {
            // Each group header switches reading on or off, so a Name inside another group, such
            // as an action's, is not taken for the entry's own.
            inEntryGroup = line == "[Desktop Entry]";
            sawGroup = sawGroup || inEntryGroup;
            continue;
        }
        const auto equals = line.find('=');
        if (!inEntryGroup || equals == std::string_view::npos) {
            continue;
        }
        // Keys must match exactly, which passes over localised ones: "Name[de]" is not "Name". The
        // split is at the first equals sign, so further ones stay in the value.
        const auto key = trimmed(line.substr(0, equals));
        const auto value = trimmed(line.substr(equals + 1));
        if (key == "Name") {
            keepFirst(name, value);
        } else if (key == "StartupWMClass") {
            keepFirst(startupWMClass, value);
        } else if (key == "Type") {
            keepFirst(type, value);
        }
    }
    if (!sawGroup) {
        return std::nullopt;
    }
    return Entry{std::move(fileID), name.value_or(""), startupWMClass.value_or(""), type.value_or("")};
}

std::string DesktopEntries::fileID(const std::filesystem::path& relativePath)
{
    std::string id = relativePath.lexically_normal().generic_string();
    std::replace(id.begin(), id.end(), '/', '-');
    return id;
}

std::string DesktopEntries::canonicalFileID(std::string_view identifier)
{
    constexpr std::string_view ending = ".desktop";
    std::string id(identifier);
    // An empty identifier stays empty, so callers can still tell that none was given, while
    // "org.gnome.Maps" becomes "org.gnome.Maps.desktop".
    if (!id.empty() && !id.ends_with(ending)) {
        id += ending;
    }
    return id;
}

DesktopEntries DesktopEntries::load(const std::vector<std::filesystem::path>& dataFolders)
{
    DesktopEntries entries;
    std::set<std::string> seen;
    for (const auto& folder : dataFolders) {
        const auto applications = folder / "applications";
        std::error_code error;
        // Links to folders are not followed: a loop of them would never end.
        for (std::filesystem::recursive_directory_iterator it(applications, error), end; !error && it != end;
             it.increment(error)) {
            const auto& path = it->path();
            if (path.extension() != ".desktop" || it->is_directory(error)) {
                error.clear();
                continue;
            }
            const auto id = fileID(path.lexically_relative(applications));
            // Checked before reading, so a file overridden by an earlier folder is never opened.
            if (seen.contains(id)) {
                continue;
            }
            const auto text = readEntryFile(path);
            if (!text) {
                continue;
            }
            if (auto entry = parse(id, *text)) {
                // The ID is claimed only once the file has parsed; a malformed file in an earlier
                // folder therefore does not hide a good one in a later folder.
                seen.insert(id);
                entries.entries_.push_back(std::move(*entry));
            }
        }
    }
    return entries;
}

std::vector<std::filesystem::path> DesktopEntries::standardDataFolders(const Environment& environment)
{
    std::vector<std::filesystem::path> folders{environment.dataHome()};
    const std::string dirs = environment.nonEmpty("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share");
    std::string_view list = dirs;
    while (!list.empty()) {
        const auto colon = list.find(':');
        // Empty and relative parts are dropped, as neither is an absolute path:
        // "/opt/share::share:/usr/share" adds "/opt/share" and "/usr/share".
        if (const std::filesystem::path part(list.substr(0, colon)); part.is_absolute()) {
            folders.push_back(part);
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return folders;
}

const DesktopEntries::Entry* DesktopEntries::byFileID(std::string_view fileID) const
{
    const std::string id = canonicalFileID(fileID);
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.fileID == id; });
    // The pointer leads into this object's own list, so it is valid only while that object lives
    // and its list is unchanged.
    return found == entries_.end() ? nullptr : &*found;
}

const DesktopEntries::Entry* DesktopEntries::byWindowClass(std::string_view instance,
                                                           std::string_view windowClass) const
{
    // The class is tried in full before the instance, so a match on the class wins even over an
    // earlier entry that matches the instance.
    const std::string names[] = {lower(windowClass), lower(instance)};
    for (const auto& name : names) {
        // Entries that declare no window class hold an empty string, which an empty name would
        // match.
        if (name.empty()) {
            continue;
        }
        // Two passes let a declared window class anywhere in the list beat a match on the file
        // name: for "maps", an entry declaring "Maps" is chosen before "maps.desktop".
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

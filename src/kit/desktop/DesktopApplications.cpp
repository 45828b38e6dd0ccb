#include "kit/desktop/DesktopApplications.hpp"

#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace kit {
namespace {

constexpr std::string_view entrySuffix = ".desktop";
constexpr std::string_view entryGroup = "[Desktop Entry]";
// A desktop entry is a few kilobytes; anything far larger is not one and is not read whole.
constexpr std::uintmax_t largestEntry = 1 << 20;

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The escapes a string value of a desktop entry may hold.
std::string unescaped(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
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
            text += next;
            break;
        }
    }
    return text;
}

struct EntryFields {
    bool hasGroup = false;
    std::optional<std::string> type;
    std::optional<std::string> name;
};

// The unlocalised keys of the main group; other groups and comments are passed over.
EntryFields readEntry(std::istream& stream)
{
    EntryFields fields;
    bool inGroup = false;
    std::string line;
    while (std::getline(stream, line)) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#') {
            continue;
        }
        if (text.front() == '[') {
            inGroup = text == entryGroup;
            fields.hasGroup = fields.hasGroup || inGroup;
            continue;
        }
        const auto equals = text.find('=');
        if (!inGroup || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trimmed(text.substr(0, equals));
        const std::string value = unescaped(trimmed(text.substr(equals + 1)));
        if (key == "Type" && !fields.type) {
            fields.type = value;
        } else if (key == "Name" && !fields.name) {
            fields.name = value;
        }
    }
    return fields;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::vector<std::string> splitPaths(std::string_view list)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= list.size()) {
        const auto colon = list.find(':', start);
        const auto end = colon == std::string_view::npos ? list.size() : colon;
        if (end > start) {
            parts.emplace_back(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

} // namespace

DesktopApplications::DesktopApplications(Environment environment) : environment_(std::move(environment))
{
}

std::vector<std::filesystem::path> DesktopApplications::applicationFolders() const
{
    std::vector<std::filesystem::path> folders{environment_.dataHome() / "applications"};
    const auto dirs = environment_.nonEmpty("XDG_DATA_DIRS").value_or("/usr/local/share:/usr/share");
    for (const auto& dir : splitPaths(dirs)) {
        const std::filesystem::path folder(dir);
        if (folder.is_absolute()) {
            folders.push_back(folder / "applications");
        }
    }
    return folders;
}

std::filesystem::path DesktopApplications::chooserFolder() const
{
    const auto own = environment_.dataHome() / "applications";
    std::error_code error;
    return std::filesystem::is_directory(own, error) ? own : std::filesystem::path("/usr/share/applications");
}

std::string DesktopApplications::desktopFileID(const std::filesystem::path& location) const
{
    const auto file = location.lexically_normal();
    for (const auto& folder : applicationFolders()) {
        const auto relative = file.lexically_relative(folder.lexically_normal());
        if (relative.empty() || *relative.begin() == "..") {
            continue;
        }
        std::string id = relative.generic_string();
        for (auto& c : id) {
            c = c == '/' ? '-' : c;
        }
        return id;
    }
    return file.filename().string();
}

std::optional<DesktopApplication>
DesktopApplications::application(const std::filesystem::path& location) const
{
    std::string id = desktopFileID(location);
    if (!endsWith(id, entrySuffix)) {
        return std::nullopt;
    }
    id.resize(id.size() - entrySuffix.size());
    std::error_code error;
    const auto size = std::filesystem::file_size(location, error);
    if (id.empty() || error || size > largestEntry || !std::filesystem::is_regular_file(location, error)) {
        return std::nullopt;
    }
    std::ifstream stream(location, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    const EntryFields fields = readEntry(stream);
    if (!fields.hasGroup || fields.type != "Application") {
        return std::nullopt;
    }
    const std::string name = fields.name && !fields.name->empty() ? *fields.name : id;
    return DesktopApplication{id, name, location};
}

} // namespace kit

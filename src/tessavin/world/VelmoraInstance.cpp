/*
 * Works out the identity a program runs under and derives the record path, folder name and
 * preferences suite from it. `running` picks the identifier from the build flag and the
 * environment, then `resolve` fills the instance. Each of the two environment overrides replaces
 * its own location and leaves the identifier alone. Folder names are built from bytes, with UTF-8
 * decoded just to find the characters to replace.
 */
#include "tessavin/world/VelmoraInstance.hpp"

#include "kit/foundation/Defaults.hpp"

#include <cstdint>

namespace tessavin {

namespace {

// The code points with Unicode's White_Space property (a fixed list since Unicode 6.3).
bool isWhiteSpace(std::uint32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Length and value of the well-formed UTF-8 sequence at `i`; {1, none} for an ill-formed byte, which is
// kept as it is (Linux file names may hold any byte but "/" and NUL).
std::pair<std::size_t, std::optional<std::uint32_t>> decodeAt(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return {1, lead};
    }
    // The lead byte gives the length and the top bits; `minimum` is the smallest value that needs
    // that many bytes.
    std::size_t length = 0;
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return {1, std::nullopt};
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end can't cause
    // a read past the text.
    if (i + length > text.size()) {
        return {1, std::nullopt};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return {1, std::nullopt};
        }
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 41 = 233,
        // or U+00E9.
        value = value << 6 | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past the Unicode range are ill-formed. C0 AF, for
    // instance, would yield 0x2F ("/"), but that is below the two-byte minimum of 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {1, std::nullopt};
    }
    return {length, value};
}

// The record file a `VELMORA_DATA_PATH` value names, made safe to build sibling names from.
std::filesystem::path recordPath(const std::string& value)
{
    std::filesystem::path path(value);
    if (path.is_relative()) {
        std::error_code ignored;
        const std::filesystem::path here = std::filesystem::current_path(ignored);
        // If the working folder can't be read, the path is taken from the root, so the result is
        // absolute either way.
        path = (here.empty() ? std::filesystem::path("/") : here) / path;
    }
    path = path.lexically_normal();
    const std::string name = path.filename().string();
    // Normalizing first exposes values that name a folder: "/data/dir/.." becomes "/data/", whose
    // file name is empty, and so ends up as "/data/session.json".
    if (name.empty() || name == "." || name == "..") {
        path = path.parent_path() / VelmoraInstance::recordFileName;
        path = path.lexically_normal();
    }
    return path;
}

} // namespace

std::string VelmoraInstance::developmentIdentifier()
{
    return std::string(formalBundleIdentifier) + ".dev";
}

std::string VelmoraInstance::runningIdentifier(bool releasedBuild, const kit::Environment& environment)
{
    const std::optional<std::string> marker = environment.nonEmpty(developmentMarker);
    // An unset or empty marker and "0" all leave a released build formal; another value, even
    // "false", makes it a development instance.
    if (releasedBuild && (!marker || *marker == "0")) {
        return std::string(formalBundleIdentifier);
    }
    return developmentIdentifier();
}

bool VelmoraInstance::builtAsReleased()
{
#ifdef SORELLE_RELEASED_BUILD
    return true;
#else
    return false;
#endif
}

VelmoraInstance VelmoraInstance::running(const kit::Environment& environment)
{
    return resolve(runningIdentifier(builtAsReleased(), environment), environment, environment.dataHome());
}

VelmoraInstance VelmoraInstance::resolve(const std::optional<std::string>& bundleIdentifier,
                                         const kit::Environment& environment,
                                         const std::filesystem::path& dataHome)
{
    VelmoraInstance instance;
    // An empty identifier is stored as none, so the steps below need to test for presence alone.
    if (bundleIdentifier && !bundleIdentifier->empty()) {
        instance.bundleIdentifier = bundleIdentifier;
    }
    if (const auto path = environment.nonEmpty("VELMORA_DATA_PATH")) {
        instance.dataURL = recordPath(*path);
        instance.dataPathOverridden = true;
    } else {
        instance.dataURL = dataHome / directoryName(instance.bundleIdentifier) / std::string(recordFileName);
    }
    const auto suite = environment.nonEmpty("VELMORA_DEFAULTS_SUITE");
    // A suite name that can't become a file name is treated as if it were unset: the default
    // applies and `defaultsOverridden` stays false.
    if (suite && kit::Defaults::fileNameForSuite(*suite)) {
        instance.defaultsSuiteName = *suite;
        instance.defaultsOverridden = true;
    } else if (instance.bundleIdentifier) {
        instance.defaultsSuiteName = *instance.bundleIdentifier;
    } else {
        instance.defaultsSuiteName = std::string(formalBundleIdentifier) + "." + std::string(unbundledSuffix);
    }
    return instance;
}

std::string VelmoraInstance::directoryName(const std::optional<std::string>& bundleIdentifier)
{
    if (!bundleIdentifier || bundleIdentifier->empty()) {
        return "Velmora-" + std::string(unbundledSuffix);
    }
    std::string_view rest = *bundleIdentifier;
    if (rest == formalBundleIdentifier) {
        return "Velmora";
    }
    // The dot belongs to the prefix, so an identifier that merely begins with the same letters,
    // such as "org.sorelle.velmora.apple", is kept whole.
    const std::string prefix = std::string(formalBundleIdentifier) + ".";
    if (rest.starts_with(prefix)) {
        rest.remove_prefix(prefix.size());
    }
    std::string name = "Velmora-";
    // Steps over whole sequences, so a three-byte space such as U+3000 becomes one "-". Ill-formed
    // bytes have no value and are copied unchanged, and the length is at least 1, so the loop
    // ends.
    for (std::size_t i = 0; i < rest.size();) {
        const auto [length, value] = decodeAt(rest, i);
        const bool replace = value && (*value == '/' || *value == ':' || *value == '\\' || *value == 0 ||
                                       isWhiteSpace(*value));
        name += replace ? std::string_view("-") : rest.substr(i, length);
        i += length;
    }
    return name;
}

// Judged by the identifier alone: overriding the data path or the suite doesn't add a badge.
bool VelmoraInstance::isFormal() const
{
    return bundleIdentifier && *bundleIdentifier == formalBundleIdentifier;
}

std::optional<std::string> VelmoraInstance::badge() const
{
    if (isFormal()) {
        return std::nullopt;
    }
    return "DEV";
}

std::filesystem::path VelmoraInstance::dataDirectory() const
{
    return dataURL.parent_path();
}

} // namespace tessavin

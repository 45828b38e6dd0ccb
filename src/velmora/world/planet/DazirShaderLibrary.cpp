/*
 * Turns the shader pieces into one library for a device, loading a bundled archive when it fits
 * and compiling the text when it does not. make() drives the chain: assembledSource() joins the
 * pieces, sha256() hashes the result, and precompiledURL() compares that digest with the one
 * stored beside the archive. Only a match leads to loading; every other answer, and an archive
 * whose loading throws kit::GpuError, ends in compiling the same text. The helpers at the top
 * check, decode and trim the stored digest, in that order.
 */
#include "velmora/world/planet/DazirShaderLibrary.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/foundation/Resources.hpp"
#include "kit/foundation/Sha256.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuError.hpp"
#include "velmora/world/planet/DazirShaders.hpp"

#include <fstream>
#include <iterator>

namespace velmora::DazirShaderLibrary {

namespace {

const kit::Log& logger()
{
    static const kit::Log log("Velmora", "shaders");
    return log;
}

// Unicode white space and line breaks, as a digest file edited by hand may carry them.
bool isWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Code points of valid UTF-8 text, each with its byte offset.
std::vector<std::pair<std::size_t, char32_t>> codePoints(const std::string& text)
{
    std::vector<std::pair<std::size_t, char32_t>> points;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length, and anything unrecognised counts as four bytes. The loop
        // below then reads that many without a bounds check, so text must have passed validUtf8()
        // first.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. For C2 A0 that leaves 2, and (2 << 6) | 0x20 gives U+00A0.
        char32_t value = length == 1 ? c : (c & (0x7F >> length));
        for (std::size_t k = 1; k < length; ++k) {
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        points.emplace_back(i, value);
        i += length;
    }
    return points;
}

// Works on code points rather than bytes, so a multi-byte space is dropped whole. Text of white
// space alone gives an empty string.
std::string trimmed(const std::string& text)
{
    const auto points = codePoints(text);
    std::size_t first = 0;
    while (first < points.size() && isWhiteSpace(points[first].second)) {
        ++first;
    }
    std::size_t last = points.size();
    while (last > first && isWhiteSpace(points[last - 1].second)) {
        --last;
    }
    if (first == last) {
        return {};
    }
    const std::size_t begin = points[first].first;
    // The end is the byte offset of the first dropped code point, or the text's size when nothing
    // was dropped: "ab\n" has offsets 0, 1 and 2, `last` is 2, and two bytes are kept.
    const std::size_t end = last < points.size() ? points[last].first : text.size();
    return text.substr(begin, end - begin);
}

bool validUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80           ? 1
                                   : (c >> 5) == 0x6  ? 2
                                   : (c >> 4) == 0xE  ? 3
                                   : (c >> 3) == 0x1E ? 4
                                                      : 0;
        // A stray continuation byte such as 0x80 gets length 0 and must be refused here, since the
        // loop could not advance past it. The second test catches a sequence cut off by the end of
        // the text.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

} // namespace

std::string toString(Origin origin)
{
    return origin == Origin::precompiled ? "precompiled" : "source";
}

// Inverse of toString(): the spelling must match exactly, and other text gives nullopt.
std::optional<Origin> parseOrigin(const std::string& text)
{
    if (text == "precompiled") {
        return Origin::precompiled;
    }
    if (text == "source") {
        return Origin::source;
    }
    return std::nullopt;
}

Variant variantFor(const kit::Device& device)
{
    return device.isSoftwareRasterizer() ? Variant::light : Variant::full;
}

std::vector<std::string> sources(Variant variant)
{
    // The world source first, then the content pieces in their fixed order.
    static const std::string weather = DazirShaders::piece("weather");
    static const std::string deepSky = DazirShaders::piece("deep-sky");
    if (variant == Variant::light) {
        // Initialised on the first light request, so a process that only asks for the full variant
        // never reads this piece.
        static const std::string lightOnly = DazirShaders::piece("light-shading");
        // The define has to come before the world source to affect its conditionals. It also
        // changes the digest, so an archive recorded for one variant is stale for the other.
        return {std::string("#define ") + lightShadingDefine + " 1\n" + DazirShaders::source(), weather,
                deepSky, lightOnly};
    }
    return {DazirShaders::source(), weather, deepSky};
}

std::string assembledSource(Variant variant)
{
    std::string text;
    for (const std::string& piece : sources(variant)) {
        text += piece;
    }
    return text;
}

std::string sha256(const std::string& text)
{
    return kit::Sha256::hexDigest(std::string_view(text));
}

// `absent` means there is no archive at all. An archive whose companion is missing, unreadable,
// not UTF-8 or different is `stale`, which make() reports in the log.
Lookup precompiledURL(const kit::Resources& bundle, const std::string& digest)
{
    const auto found = bundle.url(precompiledName, precompiledExtension);
    if (!found) {
        return {Lookup::Kind::absent, {}};
    }
    const std::filesystem::path library = *found;
    std::ifstream file(library.string() + ".sha256", std::ios::binary);
    if (!file) {
        return {Lookup::Kind::stale, {}};
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // This check must stay ahead of trimmed(), whose decoding relies on well-formed sequences.
    if (file.bad() || !validUtf8(text)) {
        return {Lookup::Kind::stale, {}};
    }
    if (trimmed(text) == digest) {
        return {Lookup::Kind::matching, library};
    }
    return {Lookup::Kind::stale, {}};
}

Made make(kit::Device& device, const kit::Resources& bundle, Variant variant)
{
    const std::string source = assembledSource(variant);
    const Lookup lookup = precompiledURL(bundle, sha256(source));
    if (lookup.kind == Lookup::Kind::matching) {
        try {
            // A path argument loads the archive, while the std::string passed at the end compiles
            // source. Only GpuError is caught here; other exceptions reach the caller.
            return {device.makeLibrary(lookup.location), Origin::precompiled, variant};
        } catch (const kit::GpuError&) {
            logger().error("Bundled shader library did not load; compiling the shader source");
        }
    } else if (lookup.kind == Lookup::Kind::stale) {
        logger().notice(
            "Bundled shader library was built from other shader source; compiling the shader source");
    }
    // Outside the try block, so a compile failure goes to the caller instead of being logged and
    // swallowed.
    return {device.makeLibrary(source), Origin::source, variant};
}

} // namespace velmora::DazirShaderLibrary

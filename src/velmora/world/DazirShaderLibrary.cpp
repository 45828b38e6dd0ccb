/*
 * Gives a GPU device its shader library, either loaded prebuilt from the bundle or compiled from
 * GLSL at run time. The make step joins the shader pieces into one text, hashes it, and takes the
 * prebuilt file only when the digest stored beside it equals that hash; otherwise the same text is
 * compiled. Source text and digest therefore always belong together within one call. Messages
 * about a fallback go through a process-wide sink, which a mutex guards.
 */
#include "velmora/world/DazirShaderLibrary.hpp"

#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuError.hpp"
#include "velmora/world/DazirShaders.hpp"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

namespace velmora::DazirShaderLibrary {

namespace {

std::mutex sinkMutex;
LogSink& sinkSlot()
{
    static LogSink sink = [](LogLevel level, const std::string& message) {
        std::fprintf(stderr, "[shaders]%s %s\n", level == LogLevel::error ? " error:" : "", message.c_str());
    };
    return sink;
}

void log(LogLevel level, const std::string& message)
{
    // The sink runs with the mutex held, so messages never interleave, but a sink must not log
    // here or call setLogSink itself: the mutex is not recursive.
    std::lock_guard lock(sinkMutex);
    sinkSlot()(level, message);
}

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Unicode white space beyond ASCII that a text editor might leave around the digest.
std::string trimmed(const std::string& text)
{
    // Returns the byte length of the white space that starts at `at`, or 0 if there is none. `at`
    // must lie inside the string.
    auto leading = [](const std::string& s, std::size_t at) -> std::size_t {
        if (isSpace(static_cast<unsigned char>(s[at]))) {
            return 1;
        }
        static const char* wide[] = {"\xC2\x85", "\xC2\xA0", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE3\x80\x80",
                                     "\xE2\x80\x80", "\xE2\x80\x8A", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE1\x9A\x80"};
        for (const char* w : wide) {
            const std::size_t n = std::char_traits<char>::length(w);
            if (s.compare(at, n, w) == 0) {
                return n;
            }
        }
        return 0;
    };
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t n = leading(text, begin);
        if (n == 0) {
            break;
        }
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        if (isSpace(static_cast<unsigned char>(text[end - 1]))) {
            --end;
            continue;
        }
        bool cut = false;
        // The end has to be found backwards, so endings of two and then three bytes are tried. For
        // "ab\xC2\xA0" the last two bytes match with length 2 and "ab" remains. The bound on n
        // keeps the test from reaching back past `begin`.
        for (std::size_t n = 2; n <= 3 && n <= end - begin; ++n) {
            if (leading(text, end - n) == n) {
                end -= n;
                cut = true;
                break;
            }
        }
        if (!cut) {
            break;
        }
    }
    return text.substr(begin, end - begin);
}

// Checks structure only: the high bits of the lead byte give the length, and the bytes after it
// must be continuation bytes. 0xC2 shifted by 5 is 0x6, so one more byte must follow; a stray 0xA0
// fits no pattern and fails.
bool validUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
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

std::string toString(Origin origin) { return origin == Origin::precompiled ? "precompiled" : "source"; }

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

void setLogSink(LogSink sink)
{
    std::lock_guard lock(sinkMutex);
    sinkSlot() = std::move(sink);
}

std::vector<std::string> sources()
{
    // The world source first, then the content pieces in their fixed order.
    static const std::string deepSky = DazirShaders::piece("deep-sky.glsl");
    // The order is part of the digest, so reordering the pieces makes an existing prebuilt library
    // stale.
    return {DazirShaders::source(), deepSky};
}

std::string assembledSource()
{
    std::string text;
    for (const std::string& piece : sources()) {
        text += piece;
    }
    return text;
}

std::string sha256(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string result;
    // Two lower-case digits per byte, high half first: 0xA7 becomes "a7". The stored digest is
    // compared by exact text, so it must be lower case too.
    for (unsigned int i = 0; i < length; ++i) {
        result += hex[digest[i] >> 4];
        result += hex[digest[i] & 0xF];
    }
    return result;
}

// Absent means there is no regular file at all, while stale means there is one whose digest is
// missing, unreadable or different. The digest file may hold only the digest and surrounding white
// space; a file name after it counts as a mismatch.
Lookup precompiledURL(const std::filesystem::path& bundle, const std::string& digest)
{
    const auto library = bundle / precompiledName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(library, error)) {
        return {Lookup::Kind::absent, {}};
    }
    std::ifstream file(library.string() + ".sha256", std::ios::binary);
    if (!file) {
        return {Lookup::Kind::stale, {}};
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad() || !validUtf8(text)) {
        return {Lookup::Kind::stale, {}};
    }
    if (trimmed(text) == digest) {
        return {Lookup::Kind::matching, library};
    }
    return {Lookup::Kind::stale, {}};
}

Made make(kit::Device& device, const std::filesystem::path& bundle)
{
    const std::string source = assembledSource();
    const Lookup lookup = precompiledURL(bundle, sha256(source));
    if (lookup.kind == Lookup::Kind::matching) {
        try {
            // Only a GpuError leads on to compiling the source; other exceptions reach the caller,
            // as does a failure of the final compile. An absent library falls through without a
            // message.
            return {device.makeLibrary(lookup.location), Origin::precompiled};
        } catch (const kit::GpuError&) {
            log(LogLevel::error, "Bundled shader library did not load; compiling the shader source");
        }
    } else if (lookup.kind == Lookup::Kind::stale) {
        log(LogLevel::defaultLevel, "Bundled shader library was built from other shader source; compiling the shader source");
    }
    return {device.makeLibrary(source), Origin::source};
}

} // namespace velmora::DazirShaderLibrary

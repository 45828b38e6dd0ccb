/*
 * Turns a binary glTF file, or its bytes, into a KeepsakeMesh and reports refused input as a
 * LoadError. load checks the file's kind and size before reading it and hands the bytes to parse,
 * which checks the size again and has chunks split the container into a JSON object and BIN bytes.
 * Both parts are then moved into a KeepsakeGLBDocument, whose mesh() does the geometry work.
 * Nothing is kept between calls.
 */
#include "velmora/world/keepsake/KeepsakeGLB.hpp"

#include "kit/image/ImageDecoder.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"
#include "velmora/world/keepsake/KeepsakeGLBDocument.hpp"

#include <cstring>

namespace velmora {

namespace {

std::string describe(KeepsakeGLB::LoadError::Kind kind, const std::string& payload)
{
    using Kind = KeepsakeGLB::LoadError::Kind;
    // A new Kind needs a case here, otherwise its description and what() come out empty.
    switch (kind) {
    case Kind::malformed:
        return "malformed GLB: " + payload;
    case Kind::requiredExtension:
        return "GLB requires unsupported extension " + payload;
    case Kind::limit:
        return "GLB exceeds the " + payload + " limit";
    case Kind::tooLarge:
        return "GLB file is too large";
    case Kind::notBinaryGLTF:
        return "not a binary glTF file";
    case Kind::unsupportedVersion:
        return "not glTF 2.0";
    case Kind::externalData:
        return "GLB refers to external data";
    case Kind::noGeometry:
        return "GLB has no triangle geometry";
    }
    return {};
}

std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // The casts come before the shifts because a byte promoted to signed int could overflow when
    // shifted by 24. Callers must have checked that four bytes exist at the offset.
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

constexpr std::uint32_t glbMagic = 0x46546C67;
constexpr std::uint32_t jsonChunk = 0x4E4F534A;
constexpr std::uint32_t binChunk = 0x004E4942;

kit::Json parseJsonChunk(std::span<const std::uint8_t> payload)
{
    try {
        kit::Json json =
            kit::parseJson(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
        // An array or a bare number parses too, but falls through to the same error as broken
        // JSON.
        if (json.is_object()) {
            return json;
        }
    } catch (const kit::JsonDecodingError&) {
    }
    throw KeepsakeGLB::LoadError::malformed("JSON chunk does not parse");
}

} // namespace

// The description is built from the members because the parameter has already been moved from, so
// description_ must stay declared last.
KeepsakeGLB::LoadError::LoadError(Kind kind, std::string payload)
    : kind_(kind), payload_(std::move(payload)), description_(describe(kind_, payload_))
{
}

KeepsakeGLB::Chunks KeepsakeGLB::chunks(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 20 || u32(bytes, 0) != glbMagic) {
        throw LoadError::notBinaryGLTF();
    }
    if (u32(bytes, 4) != 2) {
        throw LoadError::unsupportedVersion();
    }
    const std::uint64_t declared = u32(bytes, 8);
    // Twenty bytes are the 12-byte file header plus one 8-byte chunk header. Bytes after the
    // declared length are ignored.
    if (declared < 20 || declared > bytes.size()) {
        throw LoadError::malformed("declared length " + std::to_string(declared) + " of " +
                                   std::to_string(bytes.size()) + " bytes");
    }
    Chunks result;
    bool haveJson = false;
    std::uint64_t offset = 12;
    for (int number = 0; offset < declared; ++number) {
        if (offset + 8 > declared) {
            throw LoadError::malformed("truncated chunk header");
        }
        const std::uint64_t length = u32(bytes, offset);
        const std::uint32_t type = u32(bytes, offset + 4);
        // The header check above keeps this subtraction from wrapping below zero.
        if (length > declared - (offset + 8)) {
            throw LoadError::malformed("chunk runs past the file");
        }
        const auto payload = bytes.subspan(offset + 8, length);
        if (number == 0) {
            if (type != jsonChunk) {
                throw LoadError::malformed("first chunk is not JSON");
            }
            result.json = parseJsonChunk(payload);
            haveJson = true;
        } else if (number == 1 && type == binChunk) {
            result.bin.assign(payload.begin(), payload.end());
        } else if (type == jsonChunk || type == binChunk) {
            // BIN is taken only as the second chunk, so one that follows an unknown chunk is
            // refused here as well. Unknown types after the first chunk are skipped.
            throw LoadError::malformed("repeated chunk");
        }
        // Chunks start on 4-byte boundaries: one ending at 25 puts the next at 28, capped at the
        // declared length when the final padding is absent.
        const std::uint64_t end = offset + 8 + length;
        offset = std::min<std::uint64_t>((end + 3) / 4 * 4, declared);
    }
    if (!haveJson) {
        // A declared length of exactly 12 + nothing cannot happen (L ≥ 20), so a chunk was always read.
        throw LoadError::malformed("first chunk is not JSON");
    }
    return result;
}

KeepsakeMesh KeepsakeGLB::parse(std::span<const std::uint8_t> bytes, const Limits& limits,
                                const kit::ImageDecoder* images)
{
    // A negative limit counts as zero; cast directly, it would become a huge unsigned bound.
    if (static_cast<std::uint64_t>(bytes.size()) >
        static_cast<std::uint64_t>(std::max<std::int64_t>(limits.fileBytes, 0))) {
        throw LoadError::tooLarge();
    }
    Chunks parts = chunks(bytes);
    const KeepsakeGLBDocument document(std::move(parts.json), std::move(parts.bin), limits,
                                       images != nullptr ? *images : kit::ImageDecoder::platform());
    return document.mesh();
}

KeepsakeMesh KeepsakeGLB::load(const std::filesystem::path& file, const Limits& limits,
                               const kit::ImageDecoder* images)
{
    const DazirFileBytes opened(file);
    if (!opened.isRegularFile()) {
        throw LoadError::notBinaryGLTF();
    }
    if (opened.size() > static_cast<std::uint64_t>(std::max<std::int64_t>(limits.fileBytes, 0))) {
        throw LoadError::tooLarge();
    }
    return parse(opened.readAll(), limits, images);
}

} // namespace velmora

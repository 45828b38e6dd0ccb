#pragma once

#include "kit/foundation/Json.hpp"
#include "velmora/world/keepsake/KeepsakeMesh.hpp"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kit {
class ImageDecoder;
}

namespace velmora {

// The bounds of one keepsake model load; the defaults are what every caller passes.
struct KeepsakeGLBLimits {
    std::int64_t fileBytes = 50'331'648;  // file and data size
    std::int64_t vertices = 300'000;      // in the assembled mesh
    std::int64_t indices = 1'800'000;     // in the assembled mesh
    std::int64_t nodes = 4'096;           // entries of "nodes"
    std::int64_t depth = 64;              // node levels walked (roots are level 0)
    std::int64_t imageBytes = 25'165'824; // encoded base-colour image
    std::int64_t imagePixels = 8'192;     // image width or height
    std::int64_t textureSize = 512;       // longest side of the decoded texture

    bool operator==(const KeepsakeGLBLimits&) const = default;
};

// Reads keepsake models: binary glTF 2.0 files whose data all sit in the file's own BIN chunk. A narrow
// subset is accepted (no external data, no sparse accessors, no required extensions, triangle lists only,
// each node reached once) and everything else is refused with a specific error. Keeps no state; calls may
// run on any thread.
class KeepsakeGLB {
  public:
    using Limits = KeepsakeGLBLimits;

    class LoadError : public std::exception {
      public:
        enum class Kind {
            malformed,
            requiredExtension,
            limit,
            tooLarge,
            notBinaryGLTF,
            unsupportedVersion,
            externalData,
            noGeometry
        };

        static LoadError malformed(std::string detail) { return {Kind::malformed, std::move(detail)}; }
        static LoadError requiredExtension(std::string name)
        {
            return {Kind::requiredExtension, std::move(name)};
        }
        static LoadError limit(std::string name) { return {Kind::limit, std::move(name)}; }
        static LoadError tooLarge() { return {Kind::tooLarge, {}}; }
        static LoadError notBinaryGLTF() { return {Kind::notBinaryGLTF, {}}; }
        static LoadError unsupportedVersion() { return {Kind::unsupportedVersion, {}}; }
        static LoadError externalData() { return {Kind::externalData, {}}; }
        static LoadError noGeometry() { return {Kind::noGeometry, {}}; }

        Kind kind() const { return kind_; }
        const std::string& payload() const { return payload_; }
        // The text callers show or log ("malformed GLB: repeated chunk", "GLB exceeds the node limit" …).
        const std::string& description() const { return description_; }
        const char* what() const noexcept override { return description_.c_str(); }
        bool operator==(const LoadError& other) const
        {
            return kind_ == other.kind_ && payload_ == other.payload_;
        }

      private:
        LoadError(Kind kind, std::string payload);
        Kind kind_;
        std::string payload_;
        std::string description_;
    };

    struct Chunks {
        kit::Json json; // the top-level object
        std::vector<std::uint8_t> bin;
    };

    // Reads a file: refused unread when it is not a regular file or is larger than the limit. A file that
    // cannot be opened or read throws kit::FileError.
    static KeepsakeMesh load(const std::filesystem::path& file, const Limits& limits = {},
                             const kit::ImageDecoder* images = nullptr);
    // Parses a file's bytes. `images` decodes the base-colour image; null means the image layer's own
    // decoder.
    static KeepsakeMesh parse(std::span<const std::uint8_t> bytes, const Limits& limits = {},
                              const kit::ImageDecoder* images = nullptr);
    // The container: the JSON chunk's object and the BIN chunk's bytes (empty without one).
    static Chunks chunks(std::span<const std::uint8_t> bytes);
};

} // namespace velmora

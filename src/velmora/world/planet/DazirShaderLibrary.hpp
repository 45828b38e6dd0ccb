#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Device;
class Resources;
class ShaderLibrary;
} // namespace kit

namespace velmora {

// Turns the assembled world shader source into one library per call: the precompiled library shipped with the
// program when its digest companion proves it came from exactly this source, otherwise a run-time compile.
//
// On OpenGL the precompiled library is an archive of the driver's program binaries
// ("DazirShaders.glprograms", written by kit::Device::writeLibraryArchive) with its companion
// "DazirShaders.glprograms.sha256" holding the 64-digit lowercase digest of the assembled source. A binary
// from another driver fails to load and the source is compiled instead.
namespace DazirShaderLibrary {

enum class Origin { precompiled, source };

// Which programs the library holds. `full` is the world as designed, for a GPU. `light` is the same source
// with `DAZIR_LIGHT_SHADING` defined first: a software rasteriser runs every fragment program on the CPU,
// and there the programs take the cheaper branches the source marks with that name (fewer wave bands,
// shorter marches, fewer taps). A GPU never sees the define, so its programs are the full ones byte for
// byte.
enum class Variant { full, light };
inline constexpr const char* lightShadingDefine = "DAZIR_LIGHT_SHADING";
// The variant a device draws with: light on a software rasteriser only.
Variant variantFor(const kit::Device& device);
std::string toString(Origin origin);
std::optional<Origin> parseOrigin(const std::string& text);

struct Lookup {
    enum class Kind { matching, absent, stale };
    Kind kind = Kind::absent;
    std::filesystem::path location; // matching only
    friend bool operator==(const Lookup&, const Lookup&) = default;
};

struct Made {
    std::shared_ptr<kit::ShaderLibrary> library;
    Origin origin = Origin::source;
    Variant variant = Variant::full;
};

inline constexpr const char* precompiledName = "DazirShaders";
inline constexpr const char* precompiledExtension = "glprograms";

// The ordered pieces; joined with nothing between them they are the assembled source. The light variant's
// first piece opens with the line that defines `lightShadingDefine`, and its last is the programs only it
// holds ("light-shading": the clouds' shadow drawn from the sun).
std::vector<std::string> sources(Variant variant = Variant::full);
std::string assembledSource(Variant variant = Variant::full);
// SHA-256 of the UTF-8 bytes, 64 lowercase hexadecimal digits.
std::string sha256(const std::string& text);
Lookup precompiledURL(const kit::Resources& bundle, const std::string& digest);
// Throws kit::ShaderCompileError (the compiler's log, unchanged) when the source does not compile. Messages
// go to the log under subsystem "Velmora", category "shaders".
Made make(kit::Device& device, const kit::Resources& bundle, Variant variant = Variant::full);

} // namespace DazirShaderLibrary
} // namespace velmora

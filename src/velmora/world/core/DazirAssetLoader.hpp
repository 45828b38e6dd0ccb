#pragma once

#include "kit/foundation/Environment.hpp"
#include "velmora/world/core/DazirMesh.hpp"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Where ocean resource files (the world mesh, asset packs, layout tables, textures) are looked for.
struct DazirAssetSearch {
    // Development instances also take resources from VELMORA_DAZIR_ASSET_PATH, from the folder the program
    // was started in and from the source tree it was built from. The released program takes its resources
    // only from beside itself, so a folder it happens to be started in can never change its planet.
    bool developmentInstance = false;
    std::optional<std::string> assetPath;           // VELMORA_DAZIR_ASSET_PATH, when set and not empty
    std::vector<std::filesystem::path> bundleRoots; // the program's resource folders, in search order
    std::filesystem::path workingFolder;            // empty: none
    std::filesystem::path sourceTree;               // the source tree's top folder; empty: none

    // The running process: its resource folders, working folder and build-time source tree, and the asset
    // path the program's environment names (see useEnvironment).
    static DazirAssetSearch process(bool developmentInstance);
    // Every later search takes its asset path from `environment`: the program makes this call as it is
    // assembled, with its own environment, and each call replaces the one before. A process that never makes
    // it (a tool, a test of one part) searches with no asset path unless it hands in its own.
    static void useEnvironment(const kit::Environment& environment);
};

// Finds ocean resources and reads the world mesh file ("dazir-world.oceanmesh"), keeping the parsed mesh
// for a short while so consumers that start together share one read. Safe from any thread.
class DazirAssetLoader {
  public:
    class AssetError : public std::exception {
      public:
        enum class Kind { invalid, unavailable };

        static AssetError invalid(std::string reason) { return AssetError(Kind::invalid, std::move(reason)); }
        static AssetError unavailable() { return AssetError(Kind::unavailable, {}); }

        Kind kind() const { return kind_; }
        // The failed check of an invalid file; empty for a missing one.
        const std::string& reason() const { return reason_; }
        // "Invalid Dazir mesh: <reason>" or "Dazir asset resource was not found".
        const std::string& description() const { return description_; }
        const char* what() const noexcept override { return description_.c_str(); }

      private:
        AssetError(Kind kind, std::string reason);
        Kind kind_;
        std::string reason_;
        std::string description_;
    };

    // The failed checks, as the error texts give them.
    static constexpr std::string_view headerFailure = "header or vertex layout";
    static constexpr std::string_view countsFailure = "counts or byte length";
    static constexpr std::string_view vertexFailure = "non-finite position or material";
    static constexpr std::string_view indexFailure = "index out of bounds";

    static constexpr std::uint32_t maximumVertexCount = 2'000'000;
    static constexpr std::uint32_t maximumIndexCount = 6'000'000;
    static constexpr std::uint32_t vertexStride = 80;
    static constexpr std::size_t headerSize = 24;
    // How long a parsed mesh is kept after its parse.
    static constexpr double cacheSeconds = 30;

    // Runs `step` once, `delaySeconds` from now, on some background thread.
    using ReleaseScheduler = std::function<void(double delaySeconds, std::function<void()> step)>;
    // The default scheduler: a detached thread that sleeps, then runs the step.
    static ReleaseScheduler backgroundScheduler();

    explicit DazirAssetLoader(DazirAssetSearch search,
                              ReleaseScheduler scheduleRelease = backgroundScheduler());

    // The file "<name>.<extension>": the first candidate that exists on disk, in this order:
    //   1. (development) VELMORA_DAZIR_ASSET_PATH: that file itself when both it and the request are
    //      ".oceanmesh", else the file in its folder (the path's parent when it names an .oceanmesh file);
    //   2. the resource folders' "Dazir" subfolder;   3. the resource folders themselves;
    //   4. (development) <working folder>/resources/Dazir;   5. (development) <source tree>/resources/Dazir.
    // A name or extension that is not a plain file-name part (empty name, "/", "..") finds nothing.
    std::optional<std::filesystem::path> resourceURL(std::string_view name, std::string_view extension) const;

    // The world mesh: the cached one while a parse of the last 30 seconds is held, else a fresh parse, which
    // is then held for 30 seconds. Throws AssetError, or kit::FileError when the file cannot be read.
    DazirMesh loadWorld();
    // Finds, reads and checks the world mesh file, uncached.
    DazirMesh parseWorld() const;

    // Reads and checks one world mesh file. The file is read into memory, never mapped: a mapped file that
    // shrinks under the reader would kill the process. Only the header is read before the counts and the
    // file's length are checked, so a wrong or huge file is refused without reading it. A path that is not a
    // regular file (a folder, a pipe, a device) fails with kit::FileError.
    static DazirMesh readWorldFile(const std::filesystem::path& file);
    // Checks the bytes of a world mesh file; throws AssetError naming the first failed check.
    static DazirMesh parseWorld(std::span<const std::uint8_t> bytes);

    // Cache inspection.
    std::int64_t worldCacheGeneration() const;
    bool holdsCachedWorld() const;

  private:
    struct Cache;
    DazirAssetSearch search_;
    ReleaseScheduler scheduleRelease_;
    std::shared_ptr<Cache> cache_;
};

} // namespace velmora

/*
 * Finds resource files in a fixed order of places and reads the world mesh with every count,
 * length, vertex and index checked before it is handed out. A search is a snapshot of the
 * process's folders and its named asset path, taken once and then kept by the loader. Memory and
 * file input go through one parser by way of a small byte source, so both meet the same checks.
 * Loaded meshes are held in a shared, locked cache, and each store schedules its own release,
 * which a generation number cancels if a newer store has come since.
 */
#include "velmora/world/core/DazirAssetLoader.hpp"

#include "kit/foundation/Environment.hpp"
#include "kit/foundation/Resources.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace velmora {

static_assert(std::endian::native == std::endian::little,
              "the world mesh file is little-endian and is read straight into the vertex array");

// The description is built from the member, since the parameter has been moved from by then; this
// relies on reason_ being declared before description_.
DazirAssetLoader::AssetError::AssetError(Kind kind, std::string reason)
    : kind_(kind), reason_(std::move(reason)),
      description_(kind == Kind::invalid ? "Invalid Dazir mesh: " + reason_
                                         : "Dazir asset resource was not found")
{
}

namespace {

constexpr std::string_view worldName = "dazir-world";
constexpr std::string_view worldExtension = "oceanmesh";
constexpr std::uint8_t magic[8] = {'V', 'M', 'O', 'C', 'E', 'A', 'N', '1'};

[[noreturn]] void fail(std::string_view reason)
{
    throw DazirAssetLoader::AssetError::invalid(std::string(reason));
}

// Where the checked bytes come from: a span in memory or an open file. `read` fills as much as it can and
// returns how many bytes it gave; fewer than asked means the source ended.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::size_t read(void* into, std::size_t count) = 0;
};

class SpanSource final : public ByteSource {
  public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t read(void* into, std::size_t count) override
    {
        // The position never passes the end, so the subtraction cannot wrap; at the end it gives 0
        // and the read returns nothing.
        const std::size_t n = std::min(count, bytes_.size() - at_);
        // An empty span may have a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (n > 0) {
            std::memcpy(into, bytes_.data() + at_, n);
        }
        at_ += n;
        return n;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

class FileSource final : public ByteSource {
  public:
    // Keeps only a reference, so the opened file must outlive this source.
    explicit FileSource(const DazirFileBytes& file) : file_(file) {}
    std::size_t read(void* into, std::size_t count) override
    {
        const std::size_t got = file_.read(offset_, into, count);
        offset_ += got;
        return got;
    }

  private:
    const DazirFileBytes& file_;
    std::uint64_t offset_ = 0;
};

std::uint32_t u32(const std::uint8_t* p)
{
    // Built byte by byte, lowest first, so the pointer needs no alignment: 01 02 00 00 gives 513.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// The checks in their order; the first failure ends the read. `length` is the whole source's byte count.
DazirMesh parse(ByteSource& source, std::uint64_t length, bool mayGrow)
{
    std::uint8_t header[DazirAssetLoader::headerSize];
    // The length is tested first, so a source too short for a header is refused without a read.
    if (length < sizeof header || source.read(header, sizeof header) < sizeof header) {
        fail(DazirAssetLoader::headerFailure);
    }
    if (std::memcmp(header, magic, sizeof magic) != 0) {
        fail(DazirAssetLoader::headerFailure);
    }
    const std::uint32_t version = u32(header + 8);
    const std::uint32_t vertexCount = u32(header + 12);
    const std::uint32_t indexCount = u32(header + 16);
    const std::uint32_t stride = u32(header + 20);
    if (version != 1 || stride != DazirAssetLoader::vertexStride || vertexCount < 1 ||
        vertexCount > DazirAssetLoader::maximumVertexCount || indexCount < 1 ||
        indexCount > DazirAssetLoader::maximumIndexCount || indexCount % 3 != 0) {
        fail(DazirAssetLoader::countsFailure);
    }
    const std::uint64_t vertexBytes = std::uint64_t(vertexCount) * DazirAssetLoader::vertexStride;
    const std::uint64_t indexBytes = std::uint64_t(indexCount) * 4;
    // The length must match exactly: 3 vertices and 3 indices need 24 + 240 + 12 = 276 bytes.
    // Testing this before the arrays are sized means a header with false counts cannot cause a
    // large allocation.
    if (length != DazirAssetLoader::headerSize + vertexBytes + indexBytes) {
        fail(DazirAssetLoader::countsFailure);
    }

    DazirMesh mesh;
    mesh.vertices.resize(vertexCount);
    if (source.read(mesh.vertices.data(), vertexBytes) < vertexBytes) {
        fail(DazirAssetLoader::countsFailure); // the file shrank while it was read
    }
    for (const DazirVertex& v : mesh.vertices) {
        const float material = v.properties.x;
        const bool finite = std::isfinite(v.position.x) && std::isfinite(v.position.y) &&
                            std::isfinite(v.position.z) && std::isfinite(v.normal.x) &&
                            std::isfinite(v.normal.y) && std::isfinite(v.normal.z);
        // The range test is written as a negation so that a NaN material fails too, as every
        // comparison with NaN is false. Fractions between 1 and 8 pass.
        if (!finite || !(material >= 1.0f && material <= 8.0f)) {
            fail(DazirAssetLoader::vertexFailure);
        }
    }
    mesh.indices.resize(indexCount);
    if (source.read(mesh.indices.data(), indexBytes) < indexBytes) {
        fail(DazirAssetLoader::countsFailure);
    }
    // After this loop every index can be used on the vertex array without a bounds check.
    for (const std::uint32_t index : mesh.indices) {
        if (index >= vertexCount) {
            fail(DazirAssetLoader::indexFailure);
        }
    }
    // The length was taken before reading, so a file is asked for one byte more; a span in memory
    // has a fixed size and needs no such probe.
    if (mayGrow) {
        std::uint8_t extra;
        if (source.read(&extra, 1) != 0) {
            fail(DazirAssetLoader::countsFailure); // the file grew while it was read
        }
    }
    return mesh;
}

// True when the text can stand as one part of a file name: not empty where required, no folder separator,
// no NUL, and not a step up or a self reference.
bool plainNamePart(std::string_view text, bool mayBeEmpty)
{
    if (text.empty()) {
        return mayBeEmpty;
    }
    return text != "." && text != ".." && text.find('/') == std::string_view::npos &&
           text.find('\0') == std::string_view::npos;
}

// The asset path every search takes, as the program's environment last named it.
struct DecidedAssetPath {
    std::mutex lock;
    std::optional<std::string> path;
};

DecidedAssetPath& decidedAssetPath()
{
    // Created on first use, which the language makes thread-safe, so it does not depend on the
    // order in which other statics are initialized.
    static DecidedAssetPath decided;
    return decided;
}

} // namespace

void DazirAssetSearch::useEnvironment(const kit::Environment& environment)
{
    auto& decided = decidedAssetPath();
    std::lock_guard hold(decided.lock);
    decided.path = environment.nonEmpty("VELMORA_DAZIR_ASSET_PATH");
}

DazirAssetSearch DazirAssetSearch::process(bool developmentInstance)
{
    DazirAssetSearch search;
    search.developmentInstance = developmentInstance;
    {
        auto& decided = decidedAssetPath();
        // The path is copied under the lock, so a later useEnvironment call does not alter a
        // search already made.
        std::lock_guard hold(decided.lock);
        search.assetPath = decided.path;
    }
    search.bundleRoots = kit::Resources::main().roots();
    std::error_code error;
    // The error code form does not throw; if the working folder cannot be determined the path
    // stays empty, and resourceURL skips it.
    search.workingFolder = std::filesystem::current_path(error);
    if (error) {
        search.workingFolder.clear();
    }
    // The build names the source tree; a compiler cache may have made __FILE__ relative, so it is not asked.
    const std::filesystem::path source(SORELLE_ASSET_SOURCE_TREE);
    // A relative path would be resolved against the working folder and could name a different
    // tree, so it is left out.
    if (source.is_absolute()) {
        search.sourceTree = source;
    }
    return search;
}

// Held by shared pointer so that a delayed release can refer to it weakly. The generation goes up
// by one with each stored mesh and never down; the lock guards both other fields.
struct DazirAssetLoader::Cache {
    std::mutex lock;
    std::optional<DazirMesh> cachedWorld;
    std::int64_t worldCacheGeneration = 0;
};

DazirAssetLoader::ReleaseScheduler DazirAssetLoader::backgroundScheduler()
{
    return [](double delaySeconds, std::function<void()> step) {
        // The thread is detached and may outlive the loader, so the step must own, or safely test
        // for, whatever it touches.
        std::thread([delaySeconds, step = std::move(step)] {
            std::this_thread::sleep_for(std::chrono::duration<double>(delaySeconds));
            step();
        }).detach();
    };
}

DazirAssetLoader::DazirAssetLoader(DazirAssetSearch search, ReleaseScheduler scheduleRelease)
    : search_(std::move(search)), scheduleRelease_(std::move(scheduleRelease)),
      cache_(std::make_shared<Cache>())
{
}

std::optional<std::filesystem::path> DazirAssetLoader::resourceURL(std::string_view name,
                                                                   std::string_view extension) const
{
    // Checked before any path is built, so a name such as "../x" cannot lead out of the searched
    // folders.
    if (!plainNamePart(name, false) || !plainNamePart(extension, true)) {
        return std::nullopt;
    }
    const std::string fileName = std::string(name) + "." + std::string(extension);
    auto exists = [](const std::filesystem::path& path) {
        std::error_code error;
        // With the error code, a path that cannot be examined counts as absent and the search goes
        // on to the next place.
        return std::filesystem::exists(path, error);
    };

    if (search_.developmentInstance && search_.assetPath) {
        const std::filesystem::path given(*search_.assetPath);
        // With "maps/planet.oceanmesh" given, a request for another .oceanmesh resource returns
        // that very file whatever name was asked for, while "stack" with "json" looks for
        // "maps/stack.json". A path without that extension is taken as a folder. If the candidate
        // does not exist, the search falls through to the places below.
        const bool namesMesh = given.extension() == ".oceanmesh";
        const std::filesystem::path folder = namesMesh ? given.parent_path() : given;
        const std::filesystem::path candidate =
            (namesMesh && extension == worldExtension) ? given : folder / fileName;
        if (exists(candidate)) {
            return candidate;
        }
    }
    const kit::Resources bundle(search_.bundleRoots);
    if (auto found = bundle.url("Dazir/" + std::string(name), extension)) {
        return found;
    }
    if (auto found = bundle.url(name, extension)) {
        return found;
    }
    if (search_.developmentInstance) {
        for (const auto* top : {&search_.workingFolder, &search_.sourceTree}) {
            if (top->empty()) {
                continue;
            }
            const auto candidate = *top / "resources" / "Dazir" / fileName;
            if (exists(candidate)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

DazirMesh DazirAssetLoader::parseWorld(std::span<const std::uint8_t> bytes)
{
    SpanSource source(bytes);
    return parse(source, bytes.size(), false);
}

DazirMesh DazirAssetLoader::readWorldFile(const std::filesystem::path& file)
{
    const DazirFileBytes opened(file);
    opened.requireRegularFile();
    // The length and all reads come from the one opened file, so replacing the path meanwhile
    // cannot mix two files.
    FileSource source(opened);
    return parse(source, opened.size(), true);
}

DazirMesh DazirAssetLoader::parseWorld() const
{
    const auto file = resourceURL(worldName, worldExtension);
    if (!file) {
        throw AssetError::unavailable();
    }
    return readWorldFile(*file);
}

DazirMesh DazirAssetLoader::loadWorld()
{
    {
        std::lock_guard guard(cache_->lock);
        if (cache_->cachedWorld) {
            // Returns a copy made under the lock, so the caller's mesh is unaffected when the
            // cache is released.
            return *cache_->cachedWorld;
        }
    }
    DazirMesh mesh = parseWorld(); // outside the lock: a slow read never blocks a cache hit
    std::int64_t generation = 0;
    {
        // Two threads that both miss the cache each parse and store; the later store wins and each
        // gets its own generation.
        std::lock_guard guard(cache_->lock);
        cache_->cachedWorld = mesh;
        generation = ++cache_->worldCacheGeneration;
    }
    // A weak pointer lets the cache go with its loader instead of being kept alive until the delay
    // ends. The lock is already released here, so a scheduler that runs the step at once does not
    // deadlock.
    std::weak_ptr<Cache> weak = cache_;
    scheduleRelease_(cacheSeconds, [weak, generation] {
        if (auto cache = weak.lock()) {
            std::lock_guard guard(cache->lock);
            // Only the newest store's step clears the mesh. With stores at 0 and 5 seconds, the
            // step at 30 sees generation 2 instead of 1 and does nothing, and the one at 35 clears
            // it.
            if (cache->worldCacheGeneration == generation) {
                cache->cachedWorld.reset();
            }
        }
    });
    return mesh;
}

std::int64_t DazirAssetLoader::worldCacheGeneration() const
{
    std::lock_guard guard(cache_->lock);
    return cache_->worldCacheGeneration;
}

bool DazirAssetLoader::holdsCachedWorld() const
{
    std::lock_guard guard(cache_->lock);
    // A snapshot only: a release or another thread's load may change the answer as soon as the
    // lock is dropped.
    return cache_->cachedWorld.has_value();
}

} // namespace velmora

// Makes the world's content files deterministically: the world catalog (manifest and asset pack), the echo
// bay layout, the world mesh, the sea stack (manifest and pack) and the growth flora (slots, manifest and
// pack), with a CREDITS text. A file is rewritten
// only when its bytes change, so builds that depend on it do not rerun.
//   dazir_content <output folder>
#include "CatalogContent.hpp"
#include "EchoLayoutContent.hpp"
#include "GrowthFloraContent.hpp"
#include "KeepsakeLayoutContent.hpp"
#include "SeaStackContent.hpp"
#include "WorldMeshContent.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The text of CREDITS.txt. It repeats the names of the other files main writes, so a file added or
// renamed there needs the same change here.
constexpr const char* credits =
    "Dazir world content\n"
    "\n"
    "world-catalog.json, world-catalog.oceanassets, echo-layout-v1.json, keepsake-layout-v1.json,\n"
    "dazir-world.oceanmesh, zaravoded-sea-stack.json, zaravoded-sea-stack.oceanassets, "
    "growth-slots-v1.json,\n"
    "growth-flora.json and growth-flora.oceanassets are made at build time by this repository's own tool\n"
    "(tools/dazir_content) from procedural shapes and fixed tables.\n"
    "No outside models, scans or textures are used; the rock surfaces use the renderer's flat textures.\n";

// A file that is missing or cannot be opened counts as different, so `write` goes on to make it.
// Binary mode here and in `write` keeps line endings untranslated, so the comparison is byte for
// byte.
bool sameBytes(const std::filesystem::path& path, const std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::vector<char> existing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return existing == bytes;
}

// Goes through a neighbouring file and a rename, so `path` itself is not opened for writing:
// "growth-flora.json" is first written as "growth-flora.json.partial". Staying in the same folder
// keeps the rename within one file system.
void write(const std::filesystem::path& path, const std::vector<char>& bytes)
{
    if (sameBytes(path, bytes)) {
        return;
    }
    const std::filesystem::path temporary = path.string() + ".partial";
    {
        // The inner block closes the stream before the rename, so no bytes are still buffered when
        // the file takes its final name. `trunc` drops whatever an earlier, interrupted run left
        // in the partial file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            // Throwing skips the rename, so the previous file stays in place; main turns the
            // exception into exit code 1.
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::filesystem::rename(temporary, path);
}

std::vector<char> textBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means a wrong call, 1 a failure while the files were being made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: dazir_content <output folder>\n");
        return 2;
    }
    try {
        const std::filesystem::path folder(argv[1]);
        std::filesystem::create_directories(folder);
        const dazir_content::Catalog catalog = dazir_content::makeCatalog();
        const std::vector<std::uint8_t> pack = catalog.pack.encoded();
        // Files are replaced one at a time, so an exception part-way leaves the earlier ones new
        // and the later ones as they were.
        write(folder / "world-catalog.json", textBytes(catalog.manifest.encoded() + "\n"));
        write(folder / "world-catalog.oceanassets", std::vector<char>(pack.begin(), pack.end()));
        const velmora::DazirEchoLayout::Table echo = dazir_content::makeEchoLayout();
        write(folder / "echo-layout-v1.json", textBytes(echo.encoded() + "\n"));
        // The keepsake layout is derived from the echo table and the catalog's manifest, so both
        // must be made first, and a change to either can change this file too. The dereference
        // relies on `make` accepting the table.
        write(folder / "keepsake-layout-v1.json",
              textBytes(dazir_content::makeKeepsakeLayout(*velmora::DazirEchoLayout::make(echo),
                                                          dazir_content::landAnchors(catalog.manifest))
                            .encoded() +
                        "\n"));
        const std::vector<std::uint8_t> world =
            dazir_content::encodeWorldMesh(dazir_content::makeWorldMesh());
        write(folder / "dazir-world.oceanmesh", std::vector<char>(world.begin(), world.end()));
        const dazir_content::SeaStack stack = dazir_content::makeSeaStack();
        const std::vector<std::uint8_t> stackPack = stack.pack.encoded();
        write(folder / "zaravoded-sea-stack.json", textBytes(stack.manifest.encoded() + "\n"));
        write(folder / "zaravoded-sea-stack.oceanassets",
              std::vector<char>(stackPack.begin(), stackPack.end()));
        const dazir_content::GrowthFlora flora = dazir_content::makeGrowthFlora();
        const std::vector<std::uint8_t> floraPack = flora.pack.encoded();
        write(folder / "growth-flora.json", textBytes(flora.manifest.encoded() + "\n"));
        write(folder / "growth-flora.oceanassets", std::vector<char>(floraPack.begin(), floraPack.end()));
        write(folder / "growth-slots-v1.json", textBytes(dazir_content::makeGrowthSlots().encoded() + "\n"));
        write(folder / "CREDITS.txt", textBytes(credits));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dazir_content: %s\n", error.what());
        return 1;
    }
    return 0;
}

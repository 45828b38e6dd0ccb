/*
 * Renders real preview models on the headless device and judges the pictures by how many pixels
 * stand out from the studio background. One test loads the catalog and the keepsake folder, draws
 * a still of each model with one shared renderer and tiles the stills into a PNG. The other
 * follows ownership through the interactive path: draw, drop the caller's references, release,
 * then draw again.
 */
#include "velmora/collection/CollectionPreviewMesh.hpp"
#include "velmora/collection/CollectionPreviewAsset.hpp"

#include "../HeadlessGpu.hpp"
#include "../PngWriter.hpp"
#include "kit/ui/Image.hpp"
#include "velmora/collection/CollectionPreviewRenderer.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "TestPaths.hpp"

namespace {

namespace fs = std::filesystem;
using velmora::CollectionPreviewMesh;

// A file that can't be opened gives an empty vector rather than an error, so callers must check
// what they parse from it.
std::vector<std::uint8_t> fileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How much of a still differs from the studio's background.
double coverage(const kit::Image& image)
{
    int drawn = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const kit::Color c = image.pixel(x, y);
            // The differences of the three channels are summed, so 0.01 in each (0.03) counts as
            // drawn, while 0.005 in each (0.015) stays below the limit of about 0.0235.
            if (std::abs(c.red - 0.025) + std::abs(c.green - 0.057) + std::abs(c.blue - 0.074) > 6.0 / 255) {
                ++drawn;
            }
        }
    }
    return double(drawn) / (image.pixelWidth() * image.pixelHeight());
}

// Every catalog creature and every model of the keepsake library loads, fills the preview space and shows
// in its still; the stills go to one contact sheet for a person to look at.
TEST(CollectionPreviewStills, CatalogAndLibraryModelsAllRender)
{
    const fs::path content = SORELLE_DAZIR_CONTENT;
    const auto manifest = velmora::CatalogManifest::parse(fileBytes(content / "world-catalog.json"));
    ASSERT_TRUE(manifest);
    std::vector<CollectionPreviewMesh> meshes;
    std::vector<std::string> names;
    for (const auto& asset : manifest->assets) {
        SCOPED_TRACE(asset.id);
        meshes.push_back(CollectionPreviewMesh::loadCatalog(asset.number, manifest,
                                                            content / "world-catalog.oceanassets"));
        // Exactly one catalog asset is expected to carry a motion flag; any other nonzero flag
        // fails here.
        EXPECT_EQ(meshes.back().motionFlag, asset.id == "gliding_seabird" ? 512 : 0);
        // Names are pushed in step with the meshes, because the render loop labels failures by the
        // shared index.
        names.push_back(asset.id);
    }
    // Directory order is unspecified, so keepsakes may change places on the sheet between
    // machines.
    for (const auto& entry : fs::directory_iterator(fs::path(SORELLE_SOURCE_DIR) / "resources/Keepsakes")) {
        if (entry.path().extension() == ".glb") {
            SCOPED_TRACE(entry.path().filename().string());
            meshes.push_back(CollectionPreviewMesh::loadKeepsake(entry.path()));
            names.push_back(entry.path().stem().string());
        }
    }
    // Keeps the test from passing on a nearly empty set of models.
    ASSERT_GE(meshes.size(), 50u);

    velmora::CollectionPreviewRenderer renderer(headlessDevice());
    constexpr int columns = 8;
    // Rounds up so that a partly filled last row gets its space: 50 models give 57 / 8 = 7 rows.
    const int rows = int(meshes.size() + columns - 1) / columns;
    std::vector<std::uint8_t> sheet(std::size_t(columns) * 360 * rows * 240 * 3, 0);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const auto still = renderer.still(meshes[i]);
        ASSERT_TRUE(still);
        // Of 360 × 240 = 86400 pixels, more than 432 must differ from the background.
        EXPECT_GT(coverage(*still), 0.005);
        // Model 10 goes to column 2, row 1, so its cell starts at (720, 240).
        const int ox = int(i % columns) * 360, oy = int(i / columns) * 240;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 360; ++x) {
                // The fixed row length of 360 relies on stills being 360 × 240; another size would
                // shear the copy or read out of bounds.
                const std::uint32_t p = still->data()[y * 360 + x];
                std::uint8_t* out = &sheet[((std::size_t(oy + y) * columns * 360) + std::size_t(ox + x)) * 3];
                // The sheet holds three bytes a pixel, taken from bits 16 to 23 downwards; the top
                // byte is dropped.
                out[0] = std::uint8_t(p >> 16);
                out[1] = std::uint8_t(p >> 8);
                out[2] = std::uint8_t(p);
            }
        }
    }
    EXPECT_TRUE(png::write(fs::path(SORELLE_TEST_OUTPUT) / "collection-previews/contact-sheet.png",
                           columns * 360, std::uint32_t(rows) * 240, sheet));
}

// The interactive view's renderer keeps its studio scene (and the asset it holds) and its targets from one
// picture to the next; once the view has closed it lets go of them, and a later view draws as before.
TEST(CollectionPreviewStills, AClosedInteractiveViewLeavesNeitherItsSceneNorItsAssetBehind)
{
    const fs::path content = SORELLE_DAZIR_CONTENT;
    const auto manifest = velmora::CatalogManifest::parse(fileBytes(content / "world-catalog.json"));
    ASSERT_TRUE(manifest);
    ASSERT_FALSE(manifest->assets.empty());
    auto asset = std::make_shared<velmora::CollectionPreviewAsset>(
        CollectionPreviewMesh::loadCatalog(manifest->assets.front().number, manifest,
                                           content / "world-catalog.oceanassets"),
        nullptr);
    velmora::CollectionPreviewRenderer renderer(headlessDevice());
    velmora::CollectionModelFrames::Inputs inputs;
    inputs.asset = asset;
    inputs.pixelWidth = 480;
    inputs.pixelHeight = 320;
    const auto first = renderer.picture(inputs);
    ASSERT_TRUE(first);
    const double drawn = coverage(*first);
    EXPECT_GT(drawn, 0.005);
    // A weak reference watches the asset without keeping it alive. Both strong references held
    // here, the local one and the one in the inputs, must go before the check can show that the
    // renderer holds its own.
    const std::weak_ptr<const velmora::CollectionPreviewAsset> held = asset;
    asset.reset();
    inputs.asset.reset();
    EXPECT_FALSE(held.expired()) << "between pictures the view's scene holds its asset";
    renderer.releaseInteractive();
    // Checked straight after the call, so the release has to be finished when it returns.
    EXPECT_TRUE(held.expired()) << "the closed view's scene and asset are gone";

    // The first asset is destroyed by now, so the same model is loaded afresh; size and pose
    // inputs stay as they were, which makes the two coverages comparable.
    inputs.asset = std::make_shared<velmora::CollectionPreviewAsset>(
        CollectionPreviewMesh::loadCatalog(manifest->assets.front().number, manifest,
                                           content / "world-catalog.oceanassets"),
        nullptr);
    const auto again = renderer.picture(inputs);
    ASSERT_TRUE(again);
    EXPECT_NEAR(coverage(*again), drawn, 0.002) << "targets made again, the same picture";
}

} // namespace

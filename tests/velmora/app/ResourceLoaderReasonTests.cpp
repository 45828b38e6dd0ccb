/*
 * Feeds missing or unusable files to the loaders and checks what each one logs. Both tests are
 * driven by a table: a row names the files to write, the load to run, the phrase that identifies
 * the log line and the reason that line must contain. For every row the loop makes a new temporary
 * folder, writes the row's files, starts a log capture and only then loads, so the captured lines
 * come from that load. The first test also checks that the loader gave no value, while the second
 * judges by the log alone.
 */
#include "kit_foundation/TemporaryFolder.hpp"
#include "support/doubles/LogCapture.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/foundation/Resources.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "tessavin/collection/CollectionKeepsakeIndex.hpp"
#include "velmora/keepsakes/KeepsakeBundleLibrary.hpp"
#include "velmora/world/menuplanet/MenuPlanetLegacyObjects.hpp"
#include "velmora/seawords/SeaWordsStage.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A resource the program ships that cannot be used leaves its part empty, and the log says why: the
// reason the file was refused, not only that it was.
TEST(ResourceLoaderReason, AnUnusableResourceIsLoggedWithTheReasonItWasRefused)
{
    struct Row {
        const char* kind;
        const char* file;
        const char* bytes;
        std::function<bool(const kit::Resources&)> loads; // true when the loader gave a value
        const char* logged;                               // the line's words about the failure
        // Matched as a substring of the message found through `logged`, so wording around it may
        // change but these words may not.
        const char* reason;                               // the reason within it
    };
    // A null `file` stands for the missing case: nothing is written, and the loader meets an empty
    // folder.
    const Row rows[] = {
        {"keepsake library of another version", "library.json", R"({"schemaVersion": 2, "items": []})",
         [](const kit::Resources& resources) {
             return velmora::KeepsakeBundleLibrary::load(resources).has_value();
         },
         "built-in keepsake library unavailable", "schemaVersion 2 is not 1"},
        {"keepsake library missing", nullptr, nullptr,
         [](const kit::Resources& resources) {
             return velmora::KeepsakeBundleLibrary::load(resources).has_value();
         },
         "built-in keepsake library unavailable", "library.json not found"},
        {"sea-words corpus of the wrong shape", "sea-words.json", "[]",
         [](const kit::Resources& resources) {
             // The corpus loader returns a corpus rather than an optional, so a refusal shows as
             // an empty word list.
             return !velmora::SeaWordsStage::loadCorpus(resources).words.empty();
         },
         "sea-words corpus unavailable", "expected object, found array"},
    };
    for (const Row& row : rows) {
        // A folder for each row keeps one row's library.json from being found by the next row,
        // which expects none.
        const testing_support::TemporaryFolder folder;
        if (row.file) {
            testing_support::TemporaryFolder::write(folder / row.file, row.bytes);
        }
        const kit::LogCapture log;
        EXPECT_FALSE(row.loads(kit::Resources({folder.path()}))) << row.kind;
        const auto lines = log.matching(row.logged);
        // Exactly one line is wanted, so a failure logged twice fails too. The assertion must also
        // stop here, because front() on an empty list is undefined; it ends the whole test, and
        // later rows do not run.
        ASSERT_EQ(lines.size(), 1u) << row.kind;
        EXPECT_NE(lines.front().message.find(row.reason), std::string::npos)
            << row.kind << ": " << lines.front().message;
    }
}

// The files the program reads at run time from its content and data folders: a refused one leaves its part
// empty, and the log says which file it was and why.
TEST(ResourceLoaderReason, ARefusedContentOrDataFileIsLoggedWithTheReason)
{
    namespace Legacy = velmora::MenuPlanetLegacyObjects;
    // Builds a loader whose bundle roots hold just the row's folder, which is why the rows' paths
    // start with "Dazir/".
    const auto contentLoader = [](const std::filesystem::path& folder) {
        velmora::DazirAssetSearch search;
        search.bundleRoots = {folder};
        return velmora::DazirAssetLoader(search);
    };
    // One record is encoded into the object list of the third row, so that file is a real encoded
    // list and the expected reason concerns its mesh.
    const std::vector<Legacy::Record> records{
        {"tree-001", velmora::MenuPlanetObject::Kind::tree, {0, 0, 1.01f}, {1, 0, 0}, 0.02f, 0.5f, 0}};
    struct Row {
        const char* kind;
        std::vector<std::pair<std::string, std::string>> files; // path below the folder, bytes
        // Returns nothing, so a row passes or fails by its log line and not by what the loader
        // gave back.
        std::function<void(const std::filesystem::path&)> load;
        const char* logged; // the line's words about the failure
        const char* reason; // the reason within it
    };
    // The two catalog rows share `logged` and differ in `reason`: a colon after the file name
    // introduces a broken rule, while "not found" means no file was there.
    const Row rows[] = {
        {"world catalog breaking a rule",
         {{"Dazir/world-catalog.json", R"({"version": 2})"}},
         [&](const std::filesystem::path& folder) {
             (void)velmora::CatalogManifest::load(contentLoader(folder));
         },
         "world catalog unavailable",
         "world-catalog.json: "},
        {"world catalog missing",
         {},
         [&](const std::filesystem::path& folder) {
             (void)velmora::CatalogManifest::load(contentLoader(folder));
         },
         "world catalog unavailable",
         "world-catalog.json not found"},
        {"planet card's object list made for another mesh",
         {{"Dazir/menu-legacy-objects.json", Legacy::encode(records, std::string(64, '0'))},
          {"Dazir/dazir-world.oceanmesh", "mesh"}},
         [&](const std::filesystem::path& folder) { (void)Legacy::load(contentLoader(folder)); },
         "planet card's world objects unavailable",
         "made for another world mesh"},
        {"keepsake index of another version",
         {{"keepsakes/index.json", R"({"schemaVersion": 2, "records": []})"}},
         [](const std::filesystem::path& folder) {
             (void)tessavin::CollectionKeepsakeIndex::read(folder, *kit::LocalFileSystem::shared());
         },
         "keepsake index unusable",
         "not an index of version 1"},
    };
    for (const Row& row : rows) {
        const testing_support::TemporaryFolder folder;
        for (const auto& [path, bytes] : row.files) {
            // Paths here contain a subfolder, which must exist before the file can be written.
            std::filesystem::create_directories((folder / path).parent_path());
            testing_support::TemporaryFolder::write(folder / path, bytes);
        }
        const kit::LogCapture log;
        row.load(folder.path());
        const auto lines = log.matching(row.logged);
        ASSERT_EQ(lines.size(), 1u) << row.kind;
        EXPECT_NE(lines.front().message.find(row.reason), std::string::npos)
            << row.kind << ": " << lines.front().message;
    }
}

} // namespace

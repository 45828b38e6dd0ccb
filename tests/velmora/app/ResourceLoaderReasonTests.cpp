#include "kit_foundation/TemporaryFolder.hpp"
#include "support/doubles/LogCapture.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/foundation/Resources.hpp"
#include "velmora/keepsakes/KeepsakeBundleLibrary.hpp"
#include "velmora/seawords/SeaWordsStage.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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
        const char* reason;                               // the reason within it
    };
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
             return !velmora::SeaWordsStage::loadCorpus(resources).words.empty();
         },
         "sea-words corpus unavailable", "expected object, found array"},
    };
    for (const Row& row : rows) {
        const testing_support::TemporaryFolder folder;
        if (row.file) {
            testing_support::TemporaryFolder::write(folder / row.file, row.bytes);
        }
        const kit::Log::Capture log;
        EXPECT_FALSE(row.loads(kit::Resources({folder.path()}))) << row.kind;
        const auto lines = log.matching(row.logged);
        ASSERT_EQ(lines.size(), 1u) << row.kind;
        EXPECT_NE(lines.front().message.find(row.reason), std::string::npos)
            << row.kind << ": " << lines.front().message;
    }
}

} // namespace

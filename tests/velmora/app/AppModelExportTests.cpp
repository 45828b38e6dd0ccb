/*
 * Drives exportRecords against a scripted save panel and real files in a temporary folder. A test
 * either leaves the panel unanswered or gives it a path with answerSave before exporting, then
 * judges the file on disk and the model's toast. expectExported holds the checks for a finished
 * export, so replacing a file, a read-only window and a model preparing to exit all meet the same
 * standard.
 */
#include "velmora/app/AppModelFixture.hpp"

#include "kit/foundation/LocalFileSystem.hpp"
#include "velmora/l10n/L10n.hpp"

#include <nlohmann/json.hpp>
#include <regex>

namespace {

using app_test::ModelFixture;

std::string readBytes(const std::filesystem::path& path)
{
    return kit::LocalFileSystem::shared()->read(path);
}

// A failed ASSERT returns from this helper only; the calling test carries on after it.
void expectExported(velmora::AppModel& model, const std::filesystem::path& path)
{
    const auto bytes = readBytes(path);
    const auto document = nlohmann::json::parse(bytes);
    ASSERT_TRUE(document.is_object());
    EXPECT_FALSE(document.contains("writtenBy"));
    EXPECT_TRUE(document.contains("tasks"));
    std::vector<std::string> keys;
    for (const auto& item : document.items()) {
        keys.push_back(item.key());
    }
    // nlohmann sorts on parse too, so check the order as written: each key appears after the one before.
    std::size_t at = 0;
    for (const auto& key : keys) {
        // The newline and exactly two spaces tie the match to a top-level key, since nested keys
        // are indented deeper. Searching on from the previous hit makes a key written too early
        // come back as npos.
        const auto found = bytes.find("\n  \"" + key + "\"", at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
    // One match anywhere is enough, for example "2025-03-01T10:00:00Z".
    EXPECT_TRUE(std::regex_search(
        bytes, std::regex(R"re("\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})")re")));
    EXPECT_EQ(model.toast.get(), "已导出工作轮次、生活事件和自评。");
    EXPECT_EQ(model.storageError.get(), std::nullopt);
}

TEST(AppModelExport, TheSavePanelProposesTheNameAndACancelWritesNothing)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    model->exportRecords();
    ASSERT_EQ(fixture.panels->saveRequests().size(), 1u);
    EXPECT_EQ(fixture.panels->saveRequests()[0].suggestedName, velmora::L10n::text("Sorelle-生活记录.json"));
    EXPECT_EQ(fixture.panels->saveRequests()[0].extensions, std::vector<std::string>{"json"});
    EXPECT_EQ(model->toast.get(), std::nullopt);
}

TEST(AppModelExport, AnExistingFileIsReplacedWholeWithSortedKeysAndIsoDates)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    model->mutableEngine().addTask("写信", fixture.clock->now());
    const auto path = fixture.folder / "export.json";
    // The filler is long so that bytes surviving from the old file would show up after the new
    // document.
    kit::LocalFileSystem::shared()->writeAtomically(path, std::string(200000, 'x'));
    fixture.panels->answerSave(path);
    model->exportRecords();
    expectExported(*model, path);
    EXPECT_NE(readBytes(path).find("写信"), std::string::npos); // the save before the export took the task in
    EXPECT_EQ(readBytes(path).find('x' + std::string(10, 'x')), std::string::npos);
}

TEST(AppModelExport, AReadOnlyWindowAndAModelPreparingToExitStillExport)
{
    ModelFixture fixture;
    auto first = fixture.launch();
    auto readOnly = fixture.launch();
    // The first model is still alive and holds the same record path, which makes this one
    // read-only.
    ASSERT_TRUE(readOnly->recordReadOnly);
    fixture.panels->answerSave(fixture.folder / "read-only.json");
    readOnly->exportRecords();
    expectExported(*readOnly, fixture.folder / "read-only.json");

    // The outer optional tells whether the callback ran, the inner one carries its error.
    std::optional<std::optional<std::string>> answer;
    first->saveBeforeExit([&](std::optional<std::string> error) { answer = std::move(error); });
    ASSERT_TRUE(first->isPreparingToExit);
    fixture.panels->answerSave(fixture.folder / "leaving.json");
    first->exportRecords();
    expectExported(*first, fixture.folder / "leaving.json");
    // The callback writes to a local of this test, so wait for it before returning.
    app_test::settle([&] { return answer.has_value(); });
}

TEST(AppModelExport, AFailedWriteSaysSoAndLeavesTheStorageErrorAlone)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    fixture.panels->answerSave(fixture.folder / "no/such/folder/export.json");
    model->exportRecords();
    ASSERT_TRUE(model->toast.get());
    // rfind with position 0 matches only a prefix; the size check below then asks for a reason
    // after it.
    EXPECT_EQ(model->toast.get()->rfind("导出未完成：", 0), 0u) << *model->toast.get();
    EXPECT_GT(model->toast.get()->size(), std::string("导出未完成：").size());
    EXPECT_EQ(model->storageError.get(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(fixture.folder / "no"));
}

} // namespace

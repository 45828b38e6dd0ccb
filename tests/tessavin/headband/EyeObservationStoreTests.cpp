/*
 * Checks how the store keeps a list of intervals in a main file and a backup beside it, using a
 * real temporary folder and a file system that can be told to fail. Saving moves the former main
 * content to the backup, and loading falls back to that backup when the main file is missing or
 * unreadable. The failure cases compare the main file's bytes before and after, because a failed
 * load or save must not cost existing data.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "kit/foundation/CorruptFileError.hpp"
#include "support/doubles/FaultyFileSystem.hpp"
#include "kit/foundation/FileError.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/headband/EyeClosureEstimator.hpp"
#include "tessavin/headband/EyeObservationStore.hpp"

using tessavin::EyeClosureInterval;
using tessavin::EyeObservationStore;
using testing_support::TemporaryFolder;

namespace {

// The id is derived from n alone, so equal arguments give equal intervals and a loaded list can be
// compared whole with the saved one.
EyeClosureInterval interval(std::uint64_t n, double start, double end)
{
    return {kit::UUID::fromRandomWords(n, n), kit::Date{start}, kit::Date{end}, "TP9",
            std::string(tessavin::EyeClosureEstimator::algorithmVersion)};
}

// The store is declared last because members are built in order and it needs the folder and the
// file system. Its id source captures this, so a fixture must stay where it was built and not be
// copied or moved.
struct StoreFixture {
    TemporaryFolder folder;
    kit::FaultyFileSystem files;
    std::uint64_t ids = 0;
    EyeObservationStore store{folder / "data" / "eye-observations.json", files,
                              [this] { return kit::UUID::fromRandomWords(0xABC, ++ids); }};

    std::filesystem::path main() const { return store.url(); }
    std::filesystem::path backup() const { return store.backupURL(); }
    // A data folder that does not exist counts as empty, which lets a test check that nothing has
    // been created without listing a missing folder.
    std::vector<std::string> names() const
    {
        return files.exists(folder / "data") ? files.list(folder / "data") : std::vector<std::string>{};
    }
};

} // namespace

TEST(EyeObservationStore, SavesKeepTheFormerVersionAsBackup)
{
    StoreFixture fixture;
    EXPECT_TRUE(fixture.store.load().empty());
    EXPECT_TRUE(fixture.names().empty()); // loading creates nothing

    const std::vector<EyeClosureInterval> first{interval(1, 700000000.25, 700000012.5)};
    fixture.store.save(first);
    // There is no backup yet, since the first save had no former version to keep.
    EXPECT_EQ(fixture.names(), (std::vector<std::string>{"eye-observations.json"}));
    const auto written = kit::parseJson(fixture.files.read(fixture.main()));
    EXPECT_TRUE(written[0]["startedAt"].is_number());
    EXPECT_EQ(written[0]["algorithmVersion"], "eye-alpha-temporal-0.3");

    auto second = first;
    // An interval that ends at the moment it starts is valid; only an end before the start is
    // refused, as with 700000199 below.
    second.push_back(interval(2, 700000100, 700000100));
    fixture.store.save(second);
    EXPECT_EQ(fixture.store.load(), second);
    // A second store that takes the backup as its main file reads the backup's content through the
    // same checks.
    EXPECT_EQ(EyeObservationStore(fixture.backup(), fixture.files).load(), first);

    // A list refused by its own check is not written.
    auto backwards = second;
    backwards.push_back(interval(3, 700000200, 700000199));
    EXPECT_THROW(fixture.store.save(backwards), kit::CorruptFileError);
    EXPECT_EQ(fixture.store.load(), second);
}

TEST(EyeObservationStore, CorruptOrMissingMainFile)
{
    const std::vector<EyeClosureInterval> good{interval(1, 10, 20)};
    struct Row {
        const char* name;
        std::optional<std::string> mainBytes; // none: missing
        bool withBackup;
        bool loads;
    };
    // Well-formed JSON that breaks the rule on order, so it is refused by the check on the list
    // and not by the parser.
    const std::string endsBeforeStart =
        R"([{"id":"00000000-0000-4000-8000-000000000001","startedAt":20,"endedAt":10,"channel":"TP9",)"
        R"("algorithmVersion":"eye-alpha-temporal-0.3"}])";
    for (const Row& row :
         {Row{"bad JSON, backup", "[{", true, true},
          Row{"ends before it starts, backup", endsBeforeStart, true, true},
          Row{"missing, backup", std::nullopt, true, true}, Row{"bad JSON, no backup", "[{", false, false},
          Row{"ends before it starts, no backup", endsBeforeStart, false, false}}) {
        StoreFixture fixture;
        fixture.files.createDirectories(fixture.main().parent_path());
        if (row.withBackup)
            fixture.files.writeAtomically(fixture.backup(), kit::encodeJson(kit::toJson(good)));
        if (row.mainBytes)
            fixture.files.writeAtomically(fixture.main(), *row.mainBytes);
        if (!row.loads) {
            EXPECT_ANY_THROW(fixture.store.load()) << row.name;
            // The rows that do not load both have main bytes, so the optional may be dereferenced
            // here.
            EXPECT_EQ(fixture.files.read(fixture.main()), *row.mainBytes) << row.name; // byte for byte
            // Saving fails too while an unreadable main file has no backup: even a valid list must
            // not replace bytes that might still be recovered.
            EXPECT_THROW(fixture.store.save(good), std::exception) << row.name;        // never overwritten
            EXPECT_EQ(fixture.files.read(fixture.main()), *row.mainBytes) << row.name;
            continue;
        }
        EXPECT_EQ(fixture.store.load(), good) << row.name;
        // Reading the file directly shows that load wrote the backup's content back to the main
        // file and did not merely return it.
        EXPECT_EQ(kit::fromJson<std::vector<EyeClosureInterval>>(
                      kit::parseJson(fixture.files.read(fixture.main()))),
                  good)
            << row.name;
        const auto names = fixture.names();
        // Each row has a new fixture whose counter starts at 0, so the first id handed out has the
        // second word 1 and the name of the copy is known in advance.
        const std::string copy =
            "eye-observations.unreadable-" + kit::UUID::fromRandomWords(0xABC, 1).uuidString() + ".json";
        const bool copied = std::find(names.begin(), names.end(), copy) != names.end();
        // With a missing main file there is nothing to set aside, so no copy may appear.
        EXPECT_EQ(copied, row.mainBytes.has_value()) << row.name;
        if (copied) {
            EXPECT_EQ(fixture.files.read(fixture.folder / "data" / copy), *row.mainBytes) << row.name;
        }
    }

    // A failing copy of the unreadable file leaves the main file as it was.
    StoreFixture fixture;
    fixture.files.createDirectories(fixture.main().parent_path());
    fixture.files.writeAtomically(fixture.backup(), kit::encodeJson(kit::toJson(good)));
    fixture.files.writeAtomically(fixture.main(), "[{");
    // The unreadable bytes must be set aside before the backup replaces them. If that copy cannot
    // be written, load gives up although a good backup exists.
    fixture.files.fail(kit::FaultyFileSystem::Operation::writeTemporary, ENOSPC);
    EXPECT_THROW(fixture.store.load(), kit::FileError);
    EXPECT_EQ(fixture.files.read(fixture.main()), "[{");
}

TEST(EyeObservationStore, WriteFailuresKeepThePreviousFile)
{
    StoreFixture fixture;
    const std::vector<EyeClosureInterval> first{interval(1, 10, 20)};
    fixture.store.save(first);
    const std::string before = fixture.files.read(fixture.main());

    // The refused saves carry a different interval from the one stored, so an overwritten main
    // file would show in the comparison.
    fixture.files.fail(kit::FaultyFileSystem::Operation::publish, EIO);
    EXPECT_THROW(fixture.store.save({interval(2, 30, 40)}), kit::FileError);
    EXPECT_EQ(fixture.files.read(fixture.main()), before);

    // Save reads the existing main file before it writes, so a failing read stops it. That one
    // read uses up the fault, and the direct read below succeeds.
    fixture.files.fail(kit::FaultyFileSystem::Operation::read, EACCES);
    EXPECT_THROW(fixture.store.save({interval(2, 30, 40)}), kit::FileError);
    EXPECT_EQ(fixture.files.read(fixture.main()), before);

    fixture.files.fail(kit::FaultyFileSystem::Operation::createDirectories, EACCES);
    EXPECT_THROW(fixture.store.save({interval(2, 30, 40)}), kit::FileError);
    EXPECT_EQ(fixture.store.load(), first);
    EXPECT_EQ(kit::CorruptFileError(fixture.main()).description(), "文件已损坏，无法读取。");
}

/*
 * Checks file operations in real temporary folders, both with the plain local file system and with
 * a double that can inject a fault. An atomic write fills a temporary file and then renames it
 * over the target, so after a failure the tests look at the target's bytes, the error's code and
 * path, and any temporary left behind. A fault is armed just before the write that should meet it
 * and is spent by that write, which lets the same object show afterwards that a retry succeeds.
 */
#include "support/doubles/FaultyFileSystem.hpp"
#include "kit/foundation/FileError.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testing_support::TemporaryFolder;

// Uses lstat so that a link would report its own mode and not its target's. The mask 07777 also
// keeps the set-id and sticky bits, so a match with 0600 proves those are clear too. If lstat
// fails, the expectation is recorded and the result is 0.
unsigned modeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Everything in a folder besides the names given: a leftover temporary shows up here.
std::vector<std::string> othersIn(const fs::path& folder, std::vector<std::string> expected)
{
    std::vector<std::string> others;
    // The listing includes hidden names, which matters because temporaries start with a dot. An
    // expected name that is missing is not reported; only extras are.
    for (auto& name : kit::LocalFileSystem().list(folder)) {
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
            others.push_back(name);
        }
    }
    return others;
}

TEST(LocalFileSystem, AtomicWriteReplacesTheFileWithOwnerOnlyModeAndLeavesNothingElse)
{
    TemporaryFolder folder;
    kit::LocalFileSystem files;
    fs::path data = folder / "a/b/c";
    files.createDirectories(data);
    // Each level made on the way gets the private mode, not just the last one.
    for (auto level : {folder / "a", folder / "a/b", data}) {
        EXPECT_EQ(modeOf(level), 0700u) << level;
    }
    files.createDirectories(data); // an existing folder is no error

    fs::path record = data / "session.json";
    files.writeAtomically(record, "first");
    // The count of 15 is 6 letters, the NUL and 8 more characters. Without it the string would
    // stop at "second".
    files.writeAtomically(record, std::string("second\0with nul", 15));
    EXPECT_EQ(files.read(record), std::string("second\0with nul", 15));
    EXPECT_EQ(modeOf(record), 0600u);
    EXPECT_TRUE(othersIn(data, {"session.json"}).empty());

    // Writing nothing leaves an existing empty file; it does not remove the file.
    files.writeAtomically(record, "");
    EXPECT_EQ(files.read(record), "");
}

TEST(LocalFileSystem, FailedAtomicWriteKeepsTheOldFileAndRemovesTheTemporary)
{
    TemporaryFolder folder;
    kit::LocalFileSystem files;
    // A non-empty folder in the target's place makes the final rename fail for real.
    fs::path target = folder / "target";
    files.createDirectories(target / "inside");
    try {
        files.writeAtomically(target, "bytes");
        FAIL() << "the write should have failed";
    } catch (const kit::FileError& error) {
        EXPECT_EQ(error.path(), target);
        // Systems differ in the code they give for renaming a file onto a non-empty folder, so
        // three are accepted.
        EXPECT_TRUE(error.code() == EISDIR || error.code() == ENOTEMPTY || error.code() == EEXIST)
            << error.code();
        EXPECT_NE(std::string(error.what()).find(target.string()), std::string::npos);
        EXPECT_FALSE(error.reason().empty());
    }
    // The temporary had been written by the time the rename failed, so it has to be removed on the
    // error path.
    EXPECT_TRUE(othersIn(folder.path(), {"target"}).empty());

    // A folder that is missing fails before anything is written.
    EXPECT_THROW(files.writeAtomically(folder / "missing/file", "x"), kit::FileError);
}

TEST(FaultyFileSystem, CrashBetweenWriteAndRenameLeavesTheOldFileWhole)
{
    TemporaryFolder folder;
    kit::FaultyFileSystem files;
    fs::path record = folder / "session.json";
    files.writeAtomically(record, "old record");

    files.crashBeforeRename();
    fs::path temporary;
    try {
        files.writeAtomically(record, "new record that never landed");
        FAIL() << "the crash should have stopped the write";
    } catch (const kit::FaultyFileSystem::SimulatedCrash& crash) {
        // The exception carries the path of the leftover, since the writer picks that name and the
        // test cannot know it beforehand.
        temporary = crash.temporary();
    }
    EXPECT_EQ(files.read(record), "old record");
    // As after a real crash, the new bytes sit in a hidden temporary beside the file, not in it.
    EXPECT_EQ(temporary.parent_path(), folder.path());
    EXPECT_EQ(temporary.filename().string().front(), '.');
    EXPECT_EQ(files.read(temporary), "new record that never landed");

    // The next write goes through and does not trip over the leftover.
    files.writeAtomically(record, "newer record");
    EXPECT_EQ(files.read(record), "newer record");
}

TEST(FaultyFileSystem, InjectedFailuresKeepTheOldFileAndCleanUp)
{
    struct Case {
        kit::FaultyFileSystem::Operation operation;
        int error;
    };
    // One fault hits the writing of the temporary, the other its publication. Both come before the
    // target changes, so both must give the same result.
    for (auto [operation, error] : {Case{kit::FaultyFileSystem::Operation::writeTemporary, ENOSPC},
                                    Case{kit::FaultyFileSystem::Operation::publish, EIO}}) {
        TemporaryFolder folder;
        kit::FaultyFileSystem files;
        fs::path record = folder / "session.json";
        files.writeAtomically(record, "old");
        files.fail(operation, error);
        try {
            files.writeAtomically(record, "new");
            FAIL() << "expected a failure";
        } catch (const kit::FileError& failure) {
            EXPECT_EQ(failure.code(), error);
            // The error names the file the caller asked for, not the temporary, which the caller
            // never saw.
            EXPECT_EQ(failure.path(), record);
        }
        EXPECT_EQ(files.read(record), "old");
        // An ordinary failure cleans up after itself, whereas the simulated crash above leaves its
        // temporary behind.
        EXPECT_TRUE(othersIn(folder.path(), {"session.json"}).empty());
        files.writeAtomically(record, "new"); // the fault was for one call only
        EXPECT_EQ(files.read(record), "new");
    }
}

TEST(FaultyFileSystem, AFailureAfterTheRenameLeavesTheNewBytesInPlace)
{
    TemporaryFolder folder;
    kit::FaultyFileSystem files;
    const fs::path record = folder / "session.json";
    const fs::path other = folder / "other.json";
    files.writeAtomically(record, "old");
    // Syncing the folder comes after the rename, so an error here does not mean the old bytes are
    // still there. Callers cannot take a thrown FileError as proof that nothing changed.
    files.failAt(kit::FaultyFileSystem::Operation::syncFolder, record, EIO);
    files.writeAtomically(other, "elsewhere"); // only the chosen path fails
    try {
        files.writeAtomically(record, "new");
        FAIL() << "expected a failure";
    } catch (const kit::FileError& failure) {
        EXPECT_EQ(failure.code(), EIO);
        EXPECT_EQ(failure.path(), record);
    }
    EXPECT_EQ(files.read(record), "new"); // reported as failed, yet landed
    EXPECT_TRUE(othersIn(folder.path(), {"session.json", "other.json"}).empty());
    files.writeAtomically(record, "newer");
    EXPECT_EQ(files.read(record), "newer");
}
TEST(LocalFileSystem, NewOnlyWritesAndMovesNeverReplace)
{
    TemporaryFolder folder;
    kit::LocalFileSystem files;
    fs::path copy = folder / "session.corrupt-0123.json";
    files.writeNew(copy, "kept bytes");
    EXPECT_EQ(modeOf(copy), 0600u);
    try {
        files.writeNew(copy, "other bytes");
        FAIL() << "writeNew replaced a file";
    } catch (const kit::FileError& error) {
        // EEXIST lets a caller tell a taken name from other failures and try another one.
        EXPECT_EQ(error.code(), EEXIST);
    }
    EXPECT_EQ(files.read(copy), "kept bytes");

    fs::path other = folder / "other";
    files.writeAtomically(other, "other");
    // A refused move must leave both files as they were, the source included.
    EXPECT_THROW(files.moveNew(other, copy), kit::FileError);
    EXPECT_EQ(files.read(copy), "kept bytes");
    EXPECT_EQ(files.read(other), "other");

    files.moveNew(other, folder / "moved");
    EXPECT_FALSE(files.exists(other));
    EXPECT_EQ(files.read(folder / "moved"), "other");

    // A copy serves as the source of the replacing move, so the original can still be checked for
    // in the final listing.
    files.copy(copy, folder / "copied");
    files.move(folder / "copied", folder / "moved"); // plain move replaces
    EXPECT_EQ(files.read(folder / "moved"), "kept bytes");
    EXPECT_TRUE(othersIn(folder.path(), {"session.corrupt-0123.json", "moved"}).empty());
}

TEST(LocalFileSystem, AttributesDoNotFollowSymbolicLinks)
{
    TemporaryFolder folder;
    kit::LocalFileSystem files;
    fs::path file = folder / "file";
    files.writeAtomically(file, "12345");
    fs::create_symlink(file, folder / "link");
    fs::create_symlink(folder / "nowhere", folder / "dangling");

    auto plain = files.attributes(file);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isRegularFile);
    EXPECT_FALSE(plain->isSymbolicLink);
    EXPECT_EQ(plain->size, 5u);
    EXPECT_EQ(plain->permissions, 0600u);
    // The file clock may count from a different epoch than the system clock, so the time is
    // converted first. Cutting it to whole seconds loses up to one second, hence the tolerance of
    // 1.0.
    auto written = fs::last_write_time(file);
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::file_clock::to_sys(written).time_since_epoch())
                       .count();
    EXPECT_NEAR(plain->modificationTime(), static_cast<double>(seconds), 1.0);
    // The date form counts from the later reference point, so it is smaller by 978307200.
    EXPECT_NEAR(plain->modificationDate().seconds, plain->modificationTime() - 978307200.0, 1e-6);

    auto link = files.attributes(folder / "link");
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isSymbolicLink);
    EXPECT_FALSE(link->isRegularFile);

    // The link itself is there although its target is not. A check that followed links would
    // answer false.
    EXPECT_TRUE(files.exists(folder / "dangling"));
    EXPECT_FALSE(files.isDirectory(folder / "dangling"));
    EXPECT_FALSE(files.attributes(folder / "absent"));
    // Looking below a regular file is a different system error from a missing name, yet it too
    // reads as absent and does not throw.
    EXPECT_FALSE(files.attributes(file / "below-a-file"));
}

TEST(LocalFileSystem, ReadListAndRemove)
{
    TemporaryFolder folder;
    kit::LocalFileSystem files;
    try {
        (void)files.read(folder / "absent");
        FAIL();
    } catch (const kit::FileError& error) {
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_EQ(error.path(), folder / "absent");
    }
    EXPECT_THROW((void)files.list(folder / "absent"), kit::FileError);

    for (auto name : {"b", "a", ".hidden", "c"}) {
        files.writeAtomically(folder / name, name);
    }
    // Names come back sorted whatever the order of creation; the dot sorts before the letters.
    EXPECT_EQ(files.list(folder.path()), (std::vector<std::string>{".hidden", "a", "b", "c"}));

    files.remove(folder / "a");
    files.remove(folder / "a"); // already gone: no error
    files.createDirectories(folder / "empty");
    // Removal works on an empty folder as well as on files.
    files.remove(folder / "empty");
    EXPECT_EQ(files.list(folder.path()), (std::vector<std::string>{".hidden", "b", "c"}));
    EXPECT_TRUE(files.isDirectory(folder.path()));
    EXPECT_FALSE(files.isDirectory(folder / "b"));
}

} // namespace

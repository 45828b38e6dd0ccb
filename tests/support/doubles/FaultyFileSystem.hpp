#pragma once

#include "kit/foundation/LocalFileSystem.hpp"

#include <map>
#include <mutex>
#include <stdexcept>

namespace kit {

// A test double over the real file system that fails chosen operations on demand, or stops an atomic
// write between writing the temporary file and renaming it, the way a crash or power loss would. A
// `syncFolder` fault fails a write after its rename, so the caller is told "failed" while the new
// bytes are already in place (an fsync of the folder that reports EIO, a folder that cannot be opened
// for it with EMFILE).
class FaultyFileSystem : public LocalFileSystem {
  public:
    enum class Operation {
        list,
        createDirectories,
        read,
        writeTemporary, // the first half of writeAtomically / writeNew / copy
        publish,        // the rename that ends writeAtomically / writeNew / copy
        syncFolder,     // the folder fsync after that rename: the new bytes have landed when it fails
        move,
        remove,
        attributes,
    };

    // Thrown by a simulated crash; the temporary file stays behind as a real crash would leave it.
    class SimulatedCrash : public std::runtime_error {
      public:
        explicit SimulatedCrash(const std::filesystem::path& temporary)
            : std::runtime_error("simulated crash before renaming " + temporary.string()),
              temporary_(temporary)
        {
        }
        const std::filesystem::path& temporary() const noexcept { return temporary_; }

      private:
        std::filesystem::path temporary_;
    };

    // The next `times` calls of the operation throw FileError with the errno (all later calls when times <
    // 0).
    void fail(Operation operation, int error, int times = 1);
    // The same, counted and failed only for the operations on one path (for a write: its target).
    void failAt(Operation operation, const std::filesystem::path& path, int error, int times = 1);
    // Once a planned fault of `trigger` fires, the next `times` calls of `operation` on the same path fail
    // with the errno: a write that lands and reports EIO, whose read-back then fails too.
    void failAfter(Operation trigger, Operation operation, int error, int times = 1);
    // The next atomic write stops after its temporary file is written and synced, before the rename.
    void crashBeforeRename();
    // Forgets every planned fault.
    void heal();

    std::vector<std::string> list(const std::filesystem::path& folder) const override;
    void createDirectories(const std::filesystem::path& folder) override;
    std::string read(const std::filesystem::path& path) const override;
    void writeAtomically(const std::filesystem::path& path, std::string_view bytes) override;
    void writeNew(const std::filesystem::path& path, std::string_view bytes) override;
    void copy(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void move(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void moveNew(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void remove(const std::filesystem::path& path) override;
    std::optional<FileAttributes> attributes(const std::filesystem::path& path) const override;

  private:
    struct Fault {
        int error = 0;
        int remaining = 0;                       // < 0: forever
        std::optional<std::filesystem::path> at; // none: every path
    };

    void check(Operation operation, const std::filesystem::path& path) const;
    void write(const std::filesystem::path& path, std::string_view bytes, bool replace);

    mutable std::mutex mutex_;
    mutable std::map<Operation, Fault> faults_;
    mutable std::map<Operation, std::pair<Operation, Fault>> followUps_; // by trigger
    bool crashPending_ = false;
};

} // namespace kit

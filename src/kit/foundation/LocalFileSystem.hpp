#pragma once

#include "kit/foundation/FileSystem.hpp"

#include <memory>

namespace kit {

// The real file system (POSIX calls).
class LocalFileSystem : public FileSystem {
  public:
    // One instance the whole process can share; it holds no state.
    static std::shared_ptr<LocalFileSystem> shared();

    bool exists(const std::filesystem::path& path) const override;
    bool isDirectory(const std::filesystem::path& path) const override;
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

  protected:
    // The two halves of an atomic write, apart so a test double can stop between them.
    // Writes the bytes to a new hidden temporary file beside `target` (mode 0600) and fsyncs it;
    // on failure nothing is left behind.
    std::filesystem::path writeTemporary(const std::filesystem::path& target, std::string_view bytes);
    // Renames the temporary over the target (or only when the target is absent) and fsyncs the folder;
    // on failure the temporary is removed.
    void publish(const std::filesystem::path& temporary, const std::filesystem::path& target, bool replace);
};

} // namespace kit

/*
 * Builds the corrupt-file error; the base class copies the path into its message before path_
 * takes it.
 */
#include "kit/foundation/CorruptFileError.hpp"

namespace kit {

CorruptFileError::CorruptFileError(std::filesystem::path path)
    : std::runtime_error("the file is corrupt and could not be read: " + path.string()),
      path_(std::move(path))
{
}

std::string CorruptFileError::description() const
{
    return "文件已损坏，无法读取。";
}

} // namespace kit

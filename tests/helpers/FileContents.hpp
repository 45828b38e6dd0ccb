#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace sorelle_test {

/// The whole of a file as text, empty if it cannot be read: the logs and files a program under test
/// writes.
inline std::string contents(const std::filesystem::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace sorelle_test

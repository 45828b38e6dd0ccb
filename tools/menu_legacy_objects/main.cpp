// Makes the planet card's list of the world mesh's own objects from the world mesh file, the same bytes on
// every run. The list is rewritten only when its bytes change.
//   menu_legacy_objects <world mesh file> <list file>
#include "LegacyObjectList.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeWhenChanged(const std::filesystem::path& path, const std::string& text)
{
    if (std::filesystem::exists(path)) {
        const auto existing = readFile(path);
        if (std::string(existing.begin(), existing.end()) == text) {
            return;
        }
    }
    const std::filesystem::path temporary = path.string() + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::filesystem::rename(temporary, path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: menu_legacy_objects <world mesh file> <list file>\n");
        return 2;
    }
    try {
        writeWhenChanged(argv[2], menu_legacy_objects::makeList(readFile(argv[1])));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "menu_legacy_objects: %s\n", error.what());
        return 1;
    }
    return 0;
}

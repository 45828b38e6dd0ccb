// Writes the built-in keepsake library (library.json and one small model per item) into a folder:
//     keepsake_models resources/Keepsakes
#include "KeepsakeCatalogue.hpp"

#include "kit/foundation/LocalFileSystem.hpp"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: keepsake_models <output folder>\n";
        return 2;
    }
    try {
        auto fileSystem = kit::LocalFileSystem::shared();
        const std::filesystem::path folder = argv[1];
        fileSystem->createDirectories(folder);
        for (const auto& [name, bytes] : keepsake_models::libraryFiles()) {
            fileSystem->writeAtomically(folder / name, bytes);
        }
    } catch (const std::exception& error) {
        std::cerr << "keepsake_models: " << error.what() << "\n";
        return 1;
    }
    return 0;
}

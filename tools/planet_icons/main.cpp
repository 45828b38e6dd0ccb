// Renders the application's icon for the hicolor icon theme: the planet mark the tray shows, drawn by the
// same code at each size, the same bytes on every run. Writes
//   <folder>/<n>x<n>/apps/org.sorelle.velmora.app.png
// for every size the theme holds.
//   planet_icons <folder>
#include "kit/ui/Graphics.hpp"
#include "velmora/AppIdentity.hpp"
#include "velmora/menubar/MenuBarPlanetDrawing.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: planet_icons <icon theme folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    using namespace velmora;
    const fs::path top(argv[1]);
    for (const int pixels : MenuBarPlanetDrawing::applicationIconSizes) {
        const std::string size = std::to_string(pixels) + "x" + std::to_string(pixels);
        const fs::path folder = top / size / "apps";
        std::error_code error;
        fs::create_directories(folder, error);
        const fs::path file = folder / (std::string(AppIdentity::bundleIdentifier()) + ".png");
        const auto image = MenuBarPlanetDrawing::iconImage(pixels, MenuBarPlanetDrawing::applicationIconLook);
        if (error || !image || !kit::Graphics::writePNG(*image, file.string())) {
            std::fprintf(stderr, "planet_icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}

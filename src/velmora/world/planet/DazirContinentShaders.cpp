/*
 * Writes the continent layout as GLSL text, so the shader constants and the CPU's table have one
 * source. source() keeps the text that makeSource() composes; makeSource() calls constantArray()
 * for each array, which formats the entries through vector() and sixDecimals(). The arrays follow
 * the order of the layout's entries, so one index picks the same continent in all of them.
 */
#include "velmora/world/planet/DazirContinentShaders.hpp"

#include "velmora/world/planet/DazirContinentLayout.hpp"

#include <charconv>
#include <string_view>

namespace velmora::DazirContinentShaders {

namespace {

// Six decimals with '.' whatever the locale: GLSL reads "0,5" as two tokens.
std::string sixDecimals(float value)
{
    char text[64];
    // The error code needs no check because the text fits: the largest float takes 39 digits, a
    // sign, a point and six decimals, 47 of the 64 characters.
    const auto result =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

std::string vector(kit::Float3 xyz, float w)
{
    return "vec4(" + sixDecimals(xyz.x) + "," + sixDecimals(xyz.y) + "," + sixDecimals(xyz.z) + "," +
           sixDecimals(w) + ")";
}

template <typename Item> std::string constantArray(std::string_view name, Item item)
{
    const std::string count = std::to_string(DazirContinentLayout::entries.size());
    std::string items;
    for (const auto& entry : DazirContinentLayout::entries) {
        items += (items.empty() ? "" : ",") + item(entry);
    }
    return "    const vec4 " + std::string(name) + "[" + count + "]=vec4[" + count + "](" + items + ");\n";
}

} // namespace

std::string makeSource()
{
    using Entry = DazirContinentLayout::Entry;
    std::string text = "\n";
    text += "    // Two continents (DazirContinentLayout). state.x: drawn at all; snow.xy:\n";
    text += "    // snow line above sea for the volcano/highland; snow.z: fresh-snow sheen;\n";
    text += "    // water.x: pool fill 0...1 in basins; water.y: lingering wet ground.\n";
    text += "    struct ContinentShading { vec4 state; vec4 snow; vec4 water; };\n";
    text += "    const int CONTINENT_COUNT=" + std::to_string(DazirContinentLayout::entries.size()) + ";\n";
    // Each w carries a scalar beside its vector: halfWidth with the centre, halfDepth with the x
    // axis, coastPhase with the z axis. A reader of the constants has to unpack them the same way.
    text += constantArray("continentCenter", [](const Entry& e) { return vector(e.center(), e.halfWidth); });
    text +=
        constantArray("continentAxisX", [](const Entry& e) { return vector(e.axes().first, e.halfDepth); });
    text +=
        constantArray("continentAxisZ", [](const Entry& e) { return vector(e.axes().second, e.coastPhase); });
    return text;
}

const std::string& source()
{
    static const std::string text = makeSource();
    return text;
}

} // namespace velmora::DazirContinentShaders

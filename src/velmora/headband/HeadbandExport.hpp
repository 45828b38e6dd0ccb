#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/desktop/FilePanels.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/Json.hpp"

namespace velmora {

// The headband files keep their dates as numbers of seconds since 2001; what the user exports carries them as
// ISO 8601 text instead, pretty-printed with sorted keys and written atomically.
namespace HeadbandExport {

// `array` is a list of records as the headband files store them; every member named in `dateKeys` that holds
// a number becomes ISO 8601 text. Throws kit::FileError or kit::JsonEncodingError.
void write(kit::FileSystem& files, const std::filesystem::path& target, kit::Json array,
           const std::vector<std::string>& dateKeys);

// Asks for a place with a save panel suggesting `suggestedName` and writes the array there; `failed` hears
// the description of a failure. A cancelled panel does nothing.
void offer(kit::FilePanels& panels, kit::FileSystem& files, const std::string& suggestedName, kit::Json array,
           std::vector<std::string> dateKeys, std::function<void(const std::string&)> failed);

// The text shown for a failure: the Chinese description where the error has one.
std::string describe(const std::exception& error);

} // namespace HeadbandExport

} // namespace velmora

#pragma once

#include <map>
#include <string>

namespace keepsake_models {

// The built-in keepsake library as files: "library.json" and one "<id>.glb" per item, the same bytes
// on every run.
std::map<std::string, std::string> libraryFiles();

} // namespace keepsake_models

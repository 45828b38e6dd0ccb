#pragma once

#include "MeshBuilder.hpp"

#include <string>
#include <vector>

namespace keepsake_models {

// A glTF 2.0 binary of one node with one mesh: a primitive per part, each with its own plain material.
// Chunks are 4-byte aligned; no extension, no outside URI.
std::string writeGlb(const std::string& name, const std::vector<MeshPart>& parts);

} // namespace keepsake_models

#pragma once

#include <cstdint>
#include <string>

namespace kit {

// Numbers written into shader text. They never depend on the process locale (a German locale would write
// "0,5", which GLSL reads as two tokens): digits, '.', no grouping, and always a decimal point or exponent
// for floats so GLSL types them as float.
namespace GlslNumber {

std::string integer(std::int64_t value);
// Shortest text that reads back as the same float; non-finite values are refused with std::invalid_argument
// (GLSL has no literal for them).
std::string floating(float value);

} // namespace GlslNumber
} // namespace kit

#pragma once

#include <string>

namespace kit {

// One entry point of a shader library.
struct Function {
    enum class Stage { vertex, fragment, kernel };
    std::string name;
    Stage stage = Stage::vertex;
    friend bool operator==(const Function&, const Function&) = default;
};

} // namespace kit

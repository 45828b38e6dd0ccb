/*
 * Plain settings for a depth test; by default every fragment passes and no depth is written.
 */
#pragma once

#include <string>

namespace kit {

struct DepthStencilDescriptor {
    enum class CompareFunction { never, less, equal, lessEqual, greater, notEqual, greaterEqual, always };
    CompareFunction depthCompareFunction = CompareFunction::always;
    bool depthWriteEnabled = false;
    std::string label;
};

} // namespace kit

#pragma once

namespace velmora {

/// One frame of a stereo generator: left and right.
struct StereoFrame {
    float left = 0;
    float right = 0;
};

} // namespace velmora

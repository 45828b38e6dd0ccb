#pragma once
// What the sheet's sources share: the open width bound, the monospaced font of its readings and the
// analyzer's latest snapshot. One definition here keeps the parts agreeing when they compile together.
#include "kit/ui/Font.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"

#include <limits>

namespace velmora {
namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();

inline kit::Font mono(double size, kit::FontWeight weight = kit::FontWeight::regular)
{
    return kit::Font::system(size, weight, kit::FontDesign::monospaced);
}

inline const tessavin::PhysiologySnapshot& snapshotOf(const HeadbandLiveModel& muse)
{
    return muse.pipeline().analyzer().snapshot();
}

} // namespace
} // namespace velmora

/*
 * Wraps each sound generator in a source node whose callback pulls its frames through the shared
 * render() template.
 */
#include "velmora/audio/AmbientSources.hpp"

#include "velmora/audio/DazirGenerator.hpp"
#include "velmora/audio/RainGenerator.hpp"
#include "velmora/audio/SpaceGenerator.hpp"
#include "velmora/audio/ThunderRumble.hpp"

namespace velmora::AmbientSources {

namespace {
// The generator lives in a heap cell that only the node's callback refers to.
template <typename Generator> std::shared_ptr<kit::SourceNode> makeSource()
{
    auto generator = std::make_shared<Generator>();
    // The captured pointer keeps the generator alive as long as the callback. Every call makes a
    // new generator, so two nodes of one kind never share noise or filter state.
    return std::make_shared<kit::SourceNode>([generator](std::uint32_t frames, kit::AudioBufferList& list) {
        return render(*generator, frames, list);
    });
}
} // namespace

std::shared_ptr<kit::SourceNode> makeDazirSource()
{
    return makeSource<DazirGenerator>();
}

std::shared_ptr<kit::SourceNode> makeSpaceSource()
{
    return makeSource<SpaceGenerator>();
}

std::shared_ptr<kit::SourceNode> makeRainSource()
{
    return makeSource<RainGenerator>();
}

std::shared_ptr<kit::SourceNode> makeThunderSource()
{
    return makeSource<ThunderRumble>();
}

} // namespace velmora::AmbientSources

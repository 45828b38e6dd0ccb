/*
 * Picks the frame source by mode and sends what it yields through the quality gate to become a
 * preview. Gate and sources carry state from tick to tick, so a change of mode resets them
 * together.
 */
#include "tessavin/headband/SensorEngine.hpp"

namespace tessavin {

SensorEngine::SensorEngine(SensorMode mode) : mode_(mode)
{
}

std::array<SensorDeviceAvailability, 2> SensorEngine::deviceAvailability()
{
    const std::string message = "尚未接入 SDK；未连接、未验证实机";
    return {{{"Muse 2", SensorQuality::unavailable, message},
             {"Muse S Athena", SensorQuality::unavailable, message}}};
}

void SensorEngine::setMode(SensorMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    gate_.reset();
    simulator_ = SensorSimulator{};
    replay_.reset();
}

SensorPreview SensorEngine::tick(kit::Date now, double uptime)
{
    switch (mode_) {
    case SensorMode::off:
        return {{}, 0.5, SensorQuality::unavailable, "反馈关闭，世界按自己的节奏运行", "未连接头带", false};
    case SensorMode::synthetic:
        // Copied in at every tick, since `setMode` replaces the simulator and would lose settings
        // made there.
        simulator_.demoIntensity = demoIntensity;
        simulator_.fault = fault;
        return gate_.process(simulator_.next(now, uptime), uptime);
    case SensorMode::replay:
        return gate_.process(replay_.next(now, uptime), uptime);
    }
    return {};
}

void SensorEngine::loadReplay(std::string_view bytes)
{
    // Decoding comes first: if it throws, nothing has changed yet.
    auto adapter = ReplayAdapter::fromData(bytes);
    setMode(SensorMode::replay);
    // Needed when replay was already the mode, because `setMode` then returns early and leaves the
    // gate's state from the former clip.
    gate_.reset();
    replay_ = std::move(adapter);
}

} // namespace tessavin

#include "velmora/protection/ProtectionPresentation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

ProtectionPresentation::ProtectionPresentation(kit::Date created)
{
    values.recoveryPrompt = "离开键盘，看看远处，让呼吸自然发生。";
    values.breathingEpoch = created;
    values.aurora.response = tessavin::AuroraResponse::relative(0.5, 0);
    values.aurora.focusLight = tessavin::FocusLightInput::off;
}

std::string ProtectionPresentation::timeText() const
{
    return timeText(values.remainingSeconds);
}

std::string ProtectionPresentation::timeText(double remainingSeconds)
{
    // The writer keeps the value finite and not negative; a bad one still shows as nothing left, and the
    // bound keeps the minutes inside the integer.
    const double bounded = std::isfinite(remainingSeconds) ? std::clamp(remainingSeconds, 0.0, 1e9) : 0.0;
    const auto seconds = static_cast<long long>(std::ceil(bounded));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

} // namespace velmora

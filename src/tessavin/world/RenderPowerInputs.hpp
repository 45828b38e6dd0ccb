#pragma once

#include "tessavin/records/SessionPhase.hpp"

#include <optional>

namespace tessavin {

/// One ocean view's situation, as its host fills it, from which the render power budget is decided.
struct RenderPowerInputs {
    /// The system's thermal state; raw values 0 … 3, ordered.
    enum class Thermal { nominal = 0, fair = 1, serious = 2, critical = 3 };

    /// The application is active and the window at least partly visible.
    bool visible = true;
    bool keyWindow = false;
    /// The camera is being steered or still moves.
    bool interacting = false;
    SessionPhase phase = SessionPhase::idle;
    /// This view is the world behind a full-screen rest.
    bool restOverlay = false;
    bool onBattery = false;
    bool lowPowerMode = false;
    Thermal thermal = Thermal::nominal;
    bool reducedMotion = false;
    /// The screen is locked or the displays sleep.
    bool away = false;
    /// The user allowed the idle pause (preference "renderIdleHint").
    bool idleHintEnabled = false;
    /// Seconds since the last keyboard or mouse input, when the system reports it.
    std::optional<double> idleSeconds;

    /// The case of a raw value; none outside 0 … 3.
    static std::optional<Thermal> thermalFromRaw(int raw);

    friend bool operator==(const RenderPowerInputs&, const RenderPowerInputs&) = default;
};

} // namespace tessavin

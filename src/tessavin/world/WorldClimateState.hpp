#pragma once

namespace tessavin {

/// The whole weather of the ocean world at one moment, as the renderer and the continents' shading use
/// it. Single-precision fields; equal when every field is equal.
struct WorldClimateState {
    /// Three single-precision lanes: a direction or an RGB colour.
    struct Vector {
        float x = 0;
        float y = 0;
        float z = 0;
        friend bool operator==(const Vector&, const Vector&) = default;
    };

    float cloudCoverage = 0;
    float rain = 0;
    float snow = 0;
    /// Storm strength; feeds the lightning.
    float storm = 0;
    float haze = 0;
    float wind = 0;
    /// Unit vector toward the sun; its y is the sun's height.
    Vector sunDirection{0, 1, 0};
    Vector sunColor{1, 1, 1};
    float sunIntensity = 0;
    float ambient = 0;
    /// Rotation of the cloud field in radians, growing with time.
    float cloudAngle = 0;
    /// Phase of the clouds' change of shape, growing with time.
    float cloudEvolution = 0;

    /// A blend from this state toward `target`: linear for the numbers and the colour, along the sphere
    /// for the sun. A non-finite amount or one of 0 or less gives this state, 1 or more gives `target`.
    WorldClimateState interpolated(const WorldClimateState& target, float amount) const;

    friend bool operator==(const WorldClimateState&, const WorldClimateState&) = default;
};

} // namespace tessavin

#!/usr/bin/env python3
"""Independent check of a few planet card pixels, from the drawing rules alone.

Computes the paper pixels of a card with seed 7, night 0, no scene, no weather, at rotation 0 (pixels off
the planet, away from frame, stars, sun and the rim glow), and prints them as the test's table rows.
"""
import math

P1, P2, P3 = 0x9E3779B185EBCA87, 0xC2B2AE3D27D4EB4F, 0x165667B19E3779F9
M = (1 << 64) - 1


def mix(z):
    z &= M
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & M
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & M
    z ^= z >> 31
    return (z & 0xFFFF) / 65535


def clamped(w):
    return 0 if not (w > 0) else min(w, 1)


def move(c, t, w):
    return [a + w * (b - a) for a, b in zip(c, t)]


def pixel(x, y, seed=7):
    X, Y = x + 0.5, y + 0.5
    fine = mix((y * P2) ^ (x * P1) ^ (seed * P3 & M)) - 0.5
    coarse = mix(((seed * P3 + 0xB7FD306C96AFAFE5) & M) ^ ((y // 2) * P2 & M) ^ ((x // 3) * P1 & M)) - 0.5
    g = 0.024 * fine + 0.014 * coarse
    c = [0.965 + g, 0.946 + g, 0.889 + g]
    c = move(c, [0.73, 0.83, 0.80], clamped(0.27 * math.exp(-((X - 67) / 58) ** 2 - ((Y - 44) / 37) ** 2)))
    c = move(c, [0.86, 0.77, 0.66], clamped(0.18 * math.exp(-((X - 106) / 35) ** 2 - ((Y - 52) / 37) ** 2)))
    dx, dy = (X - 80) / 31.5, (48 - Y) / 31.5
    assert dx * dx + dy * dy > 1.21
    w = clamped(0.16 * math.exp(-((X - 83) / 26) ** 2 - ((Y - 82) / 3) ** 2))
    c = move(c, [0.47, 0.61, 0.59], w)
    return [int(math.floor(clamped(v) * 255 + 0.5)) for v in c]


for x, y in [(0, 0), (20, 40), (140, 80), (83, 82), (3, 93)]:
    r, g, b = pixel(x, y)
    print(f"        {{{x}, {y}, {r}, {g}, {b}}},")

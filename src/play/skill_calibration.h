// The strength levels' Elo on the scale where Fairy-Max 5.0b at 10+0.1 from the start position is
// 2000, as measured by matches; written by tools/calibrate_strength.py --write (make calibrate).
// Provenance: 2026-12-25, Keldra at commit 4bc9ace, 1030 games at 10+0.1 from the start position, concurrency 4.
#pragma once

namespace play {

// A level and its measured Elo; levels in rising order, Elo rising with them.
struct skill_point {
    int level;
    int elo;
};

inline constexpr skill_point SKILL_CALIBRATION[] = {
    {0, 1252}, {5, 1350}, {10, 1785}, {15, 2381}, {18, 2726},
};
inline constexpr int SKILL_CALIBRATION_POINTS = sizeof SKILL_CALIBRATION / sizeof SKILL_CALIBRATION[0];

}  // namespace play

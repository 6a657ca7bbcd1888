// The strength levels' Elo on the scale where Fairy-Max 5.0b at 10+0.1 from the start position is
// 2000, as measured by matches; written by tools/calibrate_strength.py --write (make calibrate).
// Provenance: 2027-01-01, Keldra at commit f89e240, 2401 games at 10+0.1 from the start position, concurrency 7.
#pragma once

namespace play {

// A level and its measured Elo; levels in rising order, Elo rising with them.
struct skill_point {
    int level;
    int elo;
};

inline constexpr skill_point SKILL_CALIBRATION[] = {
    {0, 1356}, {6, 1454}, {9, 1660}, {11, 1918}, {12, 2047}, {13, 2197}, {14, 2292}, {15, 2493}, {16, 2717}, {17, 2885},
};
inline constexpr int SKILL_CALIBRATION_POINTS = sizeof SKILL_CALIBRATION / sizeof SKILL_CALIBRATION[0];

}  // namespace play

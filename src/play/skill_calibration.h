// The strength levels' Elo on the scale where Fairy-Max 5.0b at 10+0.1 from the start position is
// 2000, as measured by matches; written by tools/calibrate_strength.py --write (make calibrate).
// Provenance: a first estimate before any match; make calibrate replaces it.
#pragma once

namespace play {

// A level and its measured Elo; levels in rising order, Elo rising with them.
struct skill_point {
    int level;
    int elo;
};

inline constexpr skill_point SKILL_CALIBRATION[] = {
    {0, 1000}, {5, 1400}, {10, 1800}, {15, 2200}, {20, 2600},
};
inline constexpr int SKILL_CALIBRATION_POINTS = sizeof SKILL_CALIBRATION / sizeof SKILL_CALIBRATION[0];

}  // namespace play

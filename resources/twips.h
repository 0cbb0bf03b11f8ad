#pragma once

#include <cmath>

namespace telmaris {

/// The windows were laid out in twips; at 96 dpi 15 of them are one pixel, rounded to the
/// nearest.
constexpr int pixels(int twips) {
    return (twips + 7) / 15;
}

/// The same twips under a font that needs more room than the one the windows were laid out
/// for: every length grows by the font's own factor, across and down apart.
struct twips_scale {
    double across = 1.0;
    double down = 1.0;
};

inline int pixels_across(int twips, const twips_scale& scale) {
    return static_cast<int>(std::floor(twips * scale.across / 15.0 + 0.5));
}

inline int pixels_down(int twips, const twips_scale& scale) {
    return static_cast<int>(std::floor(twips * scale.down / 15.0 + 0.5));
}

} // namespace telmaris

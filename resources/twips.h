#pragma once

namespace telmaris {

/// The windows were laid out in twips; at 96 dpi 15 of them are one pixel, rounded to the
/// nearest.
constexpr int pixels(int twips) {
    return (twips + 7) / 15;
}

} // namespace telmaris

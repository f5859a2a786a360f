#pragma once
// Colours are linear RGBA floats in 0..1 (a Vector4: r = x, g = y, b = z, a = w).
#include "engine/core/Math.h"

#include <cstdint>

namespace gr {

using Color = Vector4;

namespace Colors {
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};
inline constexpr Color kRed{1, 0, 0, 1};
inline constexpr Color kGreen{0, 1, 0, 1};
inline constexpr Color kBlue{0, 0, 1, 1};
inline constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};

// A colour from 0..255 channels.
inline Color FromBytes(int r, int g, int b, int a = 255) { return Color(r, g, b, a) / 255.0f; }
// A colour from 0xRRGGBB.
inline Color FromHex(std::uint32_t rgb, float a = 1.0f) {
    return Color(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a);
}
inline std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Math::Clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
inline Color Lerp(const Color& a, const Color& b, float t) { return a + (b - a) * Math::Clamp01(t); }
}  // namespace Colors

}  // namespace gr

#pragma once
// The renderer's colour helpers on top of the engine's Color (engine/core/Color.h).
#include "engine/core/Color.h"

#include <cstdint>

namespace gr::Colors {

inline constexpr Color kWhite = Color::White();
inline constexpr Color kBlack = Color::Black();
inline constexpr Color kClear = Color::Clear();
inline constexpr Color kRed = Color::Red();
inline constexpr Color kGreen = Color::Green();
inline constexpr Color kBlue = Color::Blue();
inline constexpr Color kGrey = Color::Gray();

// A colour from 0..255 channels.
inline Color FromBytes(int r, int g, int b, int a = 255) { return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
// A colour from 0xRRGGBB.
inline Color FromHex(std::uint32_t rgb, float a = 1.0f) {
    return Color(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a);
}
// A channel clamped to 0..1 and rounded to a byte.
inline std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Math::Clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
inline Color Lerp(const Color& a, const Color& b, float t) { return Color::Lerp(a, b, t); }
inline Vector3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

}  // namespace gr::Colors

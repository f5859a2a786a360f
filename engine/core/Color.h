#pragma once
// Colours: `Color` holds floats (r, g, b, a, nominally 0..1, in the colour space they were
// authored in), `Color32` the same as bytes. Hex text reads "#RGB", "#RGBA", "#RRGGBB" and
// "#RRGGBBAA" (the '#' is optional); an omitted alpha is opaque.
#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gr {

struct Color32;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    Color(const Color32& c);

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    // Empty for text that is not one of the hex forms above.
    static std::optional<Color> FromHex(std::string_view hex);
    // "#RRGGBBAA", each channel clamped to 0..1 and rounded to a byte.
    std::string ToHex() const;

    // Blend with t clamped to 0..1, every channel including alpha.
    static Color Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, Math::Clamp01(t)); }
    static Color LerpUnclamped(const Color& a, const Color& b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // sRGB transfer curve, per colour channel (alpha unchanged).
    Color GammaToLinear() const;
    Color LinearToGamma() const;

    Vector4 ToVector4() const { return {r, g, b, a}; }
    static Color FromVector4(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

    friend constexpr Color operator+(const Color& x, const Color& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend constexpr Color operator-(const Color& x, const Color& y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    // Tint: channel by channel.
    friend constexpr Color operator*(const Color& x, const Color& y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend constexpr Color operator*(const Color& x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend constexpr Color operator*(float s, const Color& x) { return x * s; }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    // Each channel clamped to 0..1 and rounded to the nearest byte.
    Color32(const Color& c);

    // Packed as 0xRRGGBBAA.
    constexpr std::uint32_t ToRgba() const {
        return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | std::uint32_t(a);
    }
    friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

}  // namespace gr

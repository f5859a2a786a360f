/*
 * Converts colours between floats, bytes, hex text and the two transfer curves. Hex text passes
 * through Color32 in both directions, so eight digits read by FromHex come back from ToHex
 * unchanged except for letter case.
 */
#include "engine/core/Color.h"

#include <cmath>

namespace gr {
namespace {

// Clamping first keeps the result within a byte. 0.5 gives 127.5, which lround takes up to 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Math::Clamp01(v) * 255.0f)); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Straight near black, a power curve above: 0.5 becomes about 0.214. Values over 1 aren't clamped.
float GammaToLinearChannel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float LinearToGammaChannel(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

}  // namespace

Color::Color(const Color32& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

std::optional<Color> Color::FromHex(std::string_view hex) {
    if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
    const std::size_t n = hex.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    // Eight is enough, as the length check above admits no longer text.
    int digits[8];
    for (std::size_t i = 0; i < n; ++i)
        if ((digits[i] = HexDigit(hex[i])) < 0) return std::nullopt;
    // Alpha starts at 255 and keeps it when the text has only three or six digits.
    std::uint8_t ch[4] = {0, 0, 0, 255};
    if (n <= 4) {
        // Times 17 repeats the digit: "a" is 10, and 170 is 0xAA.
        for (std::size_t i = 0; i < n; ++i) ch[i] = static_cast<std::uint8_t>(digits[i] * 17);  // "f" is "ff"
    } else {
        // Two digits per channel, high one first: "80" is 8 * 16 + 0 = 128.
        for (std::size_t i = 0; i < n / 2; ++i) ch[i] = static_cast<std::uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    return Color(Color32(ch[0], ch[1], ch[2], ch[3]));
}

std::string Color::ToHex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const Color32 c(*this);
    const std::uint8_t ch[4] = {c.r, c.g, c.b, c.a};
    std::string s = "#";
    for (auto v : ch) {
        s += kDigits[v >> 4];
        s += kDigits[v & 15];
    }
    return s;
}

Color Color::GammaToLinear() const { return {GammaToLinearChannel(r), GammaToLinearChannel(g), GammaToLinearChannel(b), a}; }
Color Color::LinearToGamma() const { return {LinearToGammaChannel(r), LinearToGammaChannel(g), LinearToGammaChannel(b), a}; }

}  // namespace gr

/*
 * Draws the pictures of a grass field on the CPU. InsideShape decides which points hold grass, and
 * small painter functions give the colour of a point for the picture variants. MakeFieldTextures
 * walks over the cells once, takes the coverage from the first and the colours from the second,
 * and returns the textures ready for use.
 */
#include "content/grass/FieldTextures.h"

#include <cmath>

namespace gr::content::grass {
namespace {

// Signed distance to a rounded square centred on the origin: negative inside, zero on the rim.
// With half 0.9 and radius 0.28, the centre gives -0.62 - 0.28 = -0.9, the side point (0.9, 0)
// gives 0.28 - 0.28 = 0, and the corner (0.9, 0.9) gives about 0.396 - 0.28 = 0.116, which is
// outside.
float BoxSdf(float x, float y, float half, float radius) {
    const float qx = std::fabs(x) - half + radius, qy = std::fabs(y) - half + radius;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A picture variant: the cell colour at (u, v).
using Painter = Color (*)(float u, float v);

// Does not clamp t, so a value above 1 overshoots b; Sunburst caps its own t for that reason.
Color Mix(const Color& a, const Color& b, float t) { return a + (b - a) * t; }
const Color kDeep = Colors::FromHex(0x2f8f3a), kFresh = Colors::FromHex(0x6cc24a), kLime = Colors::FromHex(0xa8d948);
const Color kGold = Colors::FromHex(0xf2c94c), kTeal = Colors::FromHex(0x2bb39a), kRose = Colors::FromHex(0xe86f8e);
const Color kSky = Colors::FromHex(0x5aa9e6), kCream = Colors::FromHex(0xf4efc1);

// Distance from the picture's centre in texture units: 0.5 at the middle of a side, about 0.707 in
// a corner.
float Radius(float u, float v) { return std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)); }

// Nine light and dark pairs per unit of radius: r = 0.05 gives 0.45 and is light, r = 0.1 gives
// 0.9 and is dark.
Color Rings(float u, float v) {
    const float r = Radius(u, v);
    return std::fmod(r * 9.0f, 1.0f) < 0.5f ? kFresh : kDeep;
}
Color Sunburst(float u, float v) {
    const float a = std::atan2(v - 0.5f, u - 0.5f);
    // The angle becomes -6 to 6 turns of the pattern, which makes twelve gold rays with lime
    // between them. Adding 12 keeps the value positive, since fmod keeps the sign of its argument
    // and negative angles would all count as rays.
    const bool ray = std::fmod(a / (2 * Math::kPi) * 12.0f + 12.0f, 1.0f) < 0.5f;
    return Mix(ray ? kGold : kLime, kFresh, std::min(Radius(u, v) * 1.6f, 1.0f));
}
Color Stripes(float u, float v) { return std::fmod((u + v) * 6.0f, 1.0f) < 0.5f ? kLime : kFresh; }
Color Checker(float u, float v) {
    // An 8 by 8 board: the parity of column plus row picks the colour, so neighbours sharing a
    // side differ.
    return ((static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0) ? kTeal : kFresh;
}
Color Bloom(float u, float v) {
    const float r = Radius(u, v);
    return r < 0.14f ? kGold : (r < 0.3f ? kRose : Mix(kFresh, kDeep, (r - 0.3f) * 2.5f));
}
Color Waves(float u, float v) {
    // The inner sine shifts the phase by up to 1.5 as v changes, which bends the upright bands
    // into waves.
    const float w = std::sin(u * 14.0f + std::sin(v * 6.0f) * 1.5f);
    return w > 0.3f ? kSky : (w > -0.3f ? kCream : kFresh);
}

struct Look {
    Painter a, b;
};
Look LookOf(FieldShape s) {
    switch (s) {
        case FieldShape::RoundedSquare: return {Stripes, Checker};
        case FieldShape::Circle: return {Rings, Sunburst};
        case FieldShape::Heart: return {Bloom, Rings};
        case FieldShape::Star: return {Sunburst, Stripes};
        case FieldShape::Hexagon: return {Checker, Waves};
        case FieldShape::Flower: return {Bloom, Waves};
        case FieldShape::Diamond: return {Waves, Stripes};
    }
    // Reached just for a value outside the enum; a new shape needs its own case above.
    return {Stripes, Rings};
}

}  // namespace

const char* ShapeName(FieldShape s) {
    switch (s) {
        case FieldShape::RoundedSquare: return "RoundedSquare";
        case FieldShape::Circle: return "Circle";
        case FieldShape::Heart: return "Heart";
        case FieldShape::Star: return "Star";
        case FieldShape::Hexagon: return "Hexagon";
        case FieldShape::Flower: return "Flower";
        case FieldShape::Diamond: return "Diamond";
    }
    return "Shape";
}

// Points on the rim count as inside. MakeFieldTextures calls this nine times per cell, so its cost
// matters.
bool InsideShape(FieldShape s, float u, float v) {
    // Centred coordinates -1..1 with a small margin so that every shape keeps a rim of ground.
    const float x = (u - 0.5f) * 2.0f, y = (v - 0.5f) * 2.0f;
    const float r = std::sqrt(x * x + y * y);
    // The angle only for the shapes that have petals or points (it is most of the cost).
    const auto angle = [&] { return std::atan2(y, x); };
    switch (s) {
        case FieldShape::RoundedSquare: return BoxSdf(x, y, 0.9f, 0.28f) <= 0.0f;
        case FieldShape::Circle: return r <= 0.92f;
        case FieldShape::Heart: {
            // The scale of 1.15 shrinks the heart to fit the picture, and adding 0.12 to y moves
            // it down by that much.
            const float hx = x * 1.15f, hy = (y + 0.12f) * 1.15f;
            const float q = hx * hx + hy * hy - 1.0f;
            return q * q * q - hx * hx * hy * hy * hy <= 0.0f;
        }
        case FieldShape::Star: {
            // The radius swings between 0.62 - 0.3 and 0.62 + 0.3 (float sums are monotonic):
            // outside that ring the angle cannot change the answer.
            if (r <= 0.62f - 0.3f) return true;
            if (r > 0.62f + 0.3f) return false;
            // Subtracting a quarter turn puts one of the five points straight up: there the cosine
            // is 1 and the reach 0.92, while straight down it is -1 and the reach 0.32.
            const float k = 0.62f + 0.3f * std::cos(5.0f * (angle() - Math::kPi / 2));
            return r <= k;
        }
        case FieldShape::Hexagon: {
            const float ax = std::fabs(x), ay = std::fabs(y);
            // Flat edges at the top and bottom, slanted ones left and right; on the middle line x
            // reaches 0.8 / 0.866, about 0.92.
            return ay <= 0.8f && ax * 0.866f + ay * 0.5f <= 0.8f;
        }
        case FieldShape::Flower:
            // The same shortcut as for the star: the rim swings between 0.5 and 0.9, so the angle
            // is needed just between them.
            if (r <= 0.7f - 0.2f) return true;
            if (r > 0.7f + 0.2f) return false;
            return r <= 0.7f + 0.2f * std::cos(6.0f * angle());
        case FieldShape::Diamond: return std::fabs(x) + std::fabs(y) <= 0.95f;
    }
    return false;
}

std::vector<Texture2DPtr> MakeFieldTextures(FieldShape shape, int side) {
    const Look look = LookOf(shape);
    std::vector<Texture2DPtr> out;
    auto shapeTex = Texture2D::Create(side, side);
    auto a = Texture2D::Create(side, side);
    auto b = Texture2D::Create(side, side);
    shapeTex->name = std::string(ShapeName(shape)) + "Shape";
    a->name = std::string(ShapeName(shape)) + "A";
    b->name = std::string(ShapeName(shape)) + "B";
    constexpr int kSub = 3;  // supersampling for the soft rim
    std::vector<Color> ps(static_cast<std::size_t>(side) * side), pa(ps.size()), pb(ps.size());
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Counts how many of the nine sample points lie inside; a cell with 5 hits gets alpha
            // 5/9, about 0.56. The three textures share this alpha, so their outlines match.
            int in = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                    in += InsideShape(shape, (x + (sx + 0.5f) / kSub) / side, (y + (sy + 0.5f) / kSub) / side);
            const float alpha = static_cast<float>(in) / (kSub * kSub);
            const float u = (x + 0.5f) / side, v = (y + 0.5f) / side;
            const std::size_t i = static_cast<std::size_t>(y) * side + x;
            ps[i] = kFresh.WithAlpha(alpha);
            pa[i] = look.a(u, v).WithAlpha(alpha);
            pb[i] = look.b(u, v).WithAlpha(alpha);
        }
    }
    shapeTex->SetPixels(ps);
    a->SetPixels(pa);
    b->SetPixels(pb);
    // The order here is the order of the result: the shape has to come first, the variants after
    // it.
    for (auto& t : {shapeTex, a, b}) {
        t->SetWrap(WrapMode::Clamp);
        // Sectors read the pixels when they are generated, before anything is drawn; after
        // that the pictures are only drawn.
        t->ReleaseCpuCopyAfterUpload();
        t->Apply();
        out.push_back(t);
    }
    return out;
}


}  // namespace gr::content::grass

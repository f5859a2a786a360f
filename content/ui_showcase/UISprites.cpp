/*
 * Draws the UI sprites in code, without image files. Build gives Make a shading function per
 * sprite, and Make calls it for the pixels of a new texture. Most of these functions measure the
 * signed distance from the pixel to simple shapes (negative inside) and stack coloured layers with
 * Over, from back to front. GetUISprites runs this on the first call for a world and afterwards
 * returns the set kept in its asset registry.
 */
#include "content/ui_showcase/UISprites.h"

#include "engine/render/Texture.h"
#include "engine/scene/DataAsset.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace gr::content {

namespace {

using Vec = Vector2;

// Turns v counter-clockwise by a radians. Rotating the sample point turns the drawn shape the
// other way.
Vec Rotate(Vec v, float a) { return Vec(v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)); }
float Len(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// Turns a distance into an opacity, with the edge itself at one half. For soft = 1.2 the ramp runs
// from 1 at d = -0.6 to 0 at d = 0.6.
float Coverage(float d, float soft = 1) { return Math::Clamp01(0.5f - d / soft); }

// `half` includes the rounding, so r should not exceed the smaller half side. The first term
// measures points outside the inner box, the second those within it. With half 63 and r 40, the
// point (63, 0) gives q = (40, -23) and 40 + 0 - 40 = 0, exactly on the edge.
float RoundedBox(Vec p, Vec half, float r) {
    const Vec q = glm::abs(p) - half + Vec(r);
    return Len(glm::max(q, Vec(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
float Circle(Vec p, float r) { return Len(p) - r; }
// A line with round ends: h is the nearest point's place along a..b, clamped to the ends. The ends
// must differ, or the division is by zero.
float Segment(Vec p, Vec a, Vec b, float r) {
    const Vec pa = p - a, ba = b - a;
    const float h = Math::Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
    return Len(pa - ba * h) - r;
}
// A five-pointed star, point up: outer radius r, inner radius ratio k.
float Star(Vec p, float r, float k) {
    const float n = 5, an = Math::kPi / n;
    // The swapped arguments make zero point up, with angles growing clockwise.
    float a = std::atan2(p.x, p.y);
    // Folds the angle into a 72 degree sector and mirrors that at 36, so that one edge from tip to
    // valley stands for all ten. An angle of -10 degrees becomes 350, then 62, then 10.
    a = std::fmod(a + 2 * Math::kPi, 2 * an);
    if (a > an) a = 2 * an - a;
    const Vec q = Vec(std::sin(a), std::cos(a)) * Len(p);
    const Vec tip(0, r), valley = Vec(std::sin(an), std::cos(an)) * (r * k);
    const Vec e = valley - tip;
    const float h = Math::Clamp01(glm::dot(q - tip, e) / glm::dot(e, e));
    const float dist = Len(q - tip - e * h);
    // The cross product tells the side of the edge: the star's centre gives r * e.x, which is
    // positive, so positive means inside.
    const float side = (q.x - tip.x) * e.y - (q.y - tip.y) * e.x;
    return side > 0 ? -dist : dist;
}
// Keeps the smallest squared distance to an edge and takes the root once at the end. The sign
// flips at each edge crossed by a horizontal ray from p, so the winding order does not matter and
// concave outlines work. Needs at least one vertex, and neighbouring vertices must differ because
// of the division by dot(e, e).
float Polygon(Vec p, const std::vector<Vec>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec e = v[j] - v[i], w = p - v[i];
        const Vec b = w - e * Math::Clamp01(glm::dot(w, e) / glm::dot(e, e));
        d = std::min(d, glm::dot(b, b));
        // One comparison includes the end point and the other does not, so a vertex level with p
        // is not counted twice.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Paints a layer over `dst`: colour c where the distance is below zero, with smooth edges.
void Over(Color& dst, float d, Color c, float soft = 1.2f) {
    // Colours are stored unmultiplied, hence the weighting by alpha and the division by outA. A
    // layer of alpha 0.5 over an opaque one gives an even mix with outA = 1; over a clear pixel it
    // keeps its own colour at alpha 0.5.
    const float a = Coverage(d, soft) * c.a;
    const float outA = a + dst.a * (1 - a);
    // Both are fully clear here, and dividing by outA would be a division by zero.
    if (outA <= 0) return;
    const float k = dst.a * (1 - a);
    dst = Color((c.r * a + dst.r * k) / outA, (c.g * a + dst.g * k) / outA, (c.b * a + dst.b * k) / outA, outA);
}

Color Hex(std::uint32_t rgb, float a = 1) { return Colors::FromHex(rgb, a); }

// Creates a square texture and registers a sprite covering all of it. For size 128 the shading
// function sees coordinates from -63.5 to 63.5. `border` holds the widths of the edges that sliced
// images keep unstretched.
Sprite* Make(World& world, const char* name, int size, Vector4 border, const std::function<Color(Vec)>& shade) {
    auto tex = Texture2D::Create(size, size);
    tex->name = name;
    tex->SetWrap(WrapMode::Clamp);
    std::vector<Color> px(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Coordinates in pixels from the centre, y up.
            const Vec p(static_cast<float>(x) + 0.5f - size * 0.5f, static_cast<float>(y) + 0.5f - size * 0.5f);
            px[static_cast<std::size_t>(y) * size + x] = shade(p);
        }
    tex->SetPixels(px);
    tex->ReleaseCpuCopyAfterUpload();  // only drawn (a tinted copy reads it back if made later)
    tex->Apply();
    auto* s = world.Assets().Create<Sprite>(std::string("ui sprite ") + name);
    s->texture = tex;
    s->textureSize = Vector2(static_cast<float>(size));
    s->rect = Rect(0, 0, static_cast<float>(size), static_cast<float>(size));
    s->border = border;
    return s;
}

// Sprites live in the asset registry; this marks that they were built for a world.
class UISpriteSet : public DataAsset {
public:
    UISprites sprites;
};

UISprites Build(World& world) {
    UISprites s;
    // The border has to contain the rounded corners: they begin 63 - 40 = 23 from the centre, and
    // the stretched middle ends at 64 - 44 = 20.
    s.panel = Make(world, "panel", 128, Vector4(44), [](Vec p) {
        Color c(1, 1, 1, 0);
        Over(c, RoundedBox(p, Vec(63), 40), Color(1, 1, 1, 1));
        return c;
    });
    s.panelSmall = Make(world, "panel small", 64, Vector4(26), [](Vec p) {
        Color c(1, 1, 1, 0);
        Over(c, RoundedBox(p, Vec(31), 24), Color(1, 1, 1, 1));
        return c;
    });
    s.shadow = Make(world, "shadow", 128, Vector4(60), [](Vec p) {
        const float d = RoundedBox(p, Vec(34), 24);
        // Opacity is full up to 6 inside the box and gone 24 outside it, at 34 + 24 = 58 from the
        // centre, so the fade ends before the texture does. The next line smooths the ramp.
        const float a = Math::Clamp01(1 - (d + 6) / 30);
        return Color(0, 0, 0, a * a * (3 - 2 * a));
    });
    s.circle = Make(world, "circle", 128, Vector4(0), [](Vec p) {
        Color c(1, 1, 1, 0);
        Over(c, Circle(p, 62), Color(1, 1, 1, 1));
        return c;
    });
    s.gradient = Make(world, "gradient", 64, Vector4(0), [](Vec p) {
        const float t = Math::Clamp01(p.y / 64 + 0.5f);
        const Color top = Hex(0x7EC8F2), mid = Hex(0xB9E6F5), low = Hex(0x8FD46A);
        // Both branches give `mid` at t = 0.45, so the two blends join without a step.
        Color c = t > 0.45f ? Colors::Lerp(mid, top, (t - 0.45f) / 0.55f) : Colors::Lerp(low, mid, Math::SmoothStep01(t / 0.45f));
        c.a = 1;
        return c;
    });
    s.shine = Make(world, "shine", 64, Vector4(0, 0, 0, 0), [](Vec p) {
        const float t = Math::Clamp01(p.y / 64 + 0.5f);
        return Color(1, 1, 1, 0.55f * Math::SmoothStep01((t - 0.35f) / 0.65f));
    });
    s.star = Make(world, "star", 128, Vector4(0), [](Vec p) {
        Color c(0, 0, 0, 0);
        // Moves the star down by 4, so that its tip with the rim reaches 62 + 4 - 4 = 62 and stays
        // within the 64 available.
        p.y += 4;
        // Subtracting from a distance grows a shape and adding shrinks it, which leaves a rim 8
        // wide between these two layers.
        Over(c, Star(p, 62, 0.5f) - 4, Hex(0xC9780C));
        Over(c, Star(p, 62, 0.5f) + 4, Hex(0xFFC21F));
        Over(c, Star(p + Vec(6, -8), 40, 0.5f) + 2, Hex(0xFFE070));
        return c;
    });
    s.coin = Make(world, "coin", 128, Vector4(0), [](Vec p) {
        Color c(0, 0, 0, 0);
        Over(c, Circle(p + Vec(0, 5), 58), Hex(0xB8710A));
        Over(c, Circle(p, 58), Hex(0xF5A623));
        Over(c, Circle(p, 46), Hex(0xFFC93C));
        // The absolute value turns the disc into a ring, 5 wide, along its outline.
        Over(c, std::abs(Circle(p, 46)) - 2.5f, Hex(0xD98E12));
        // A raised dollar-like S of two arcs and a bar.
        const float bar = Segment(p, Vec(0, -34), Vec(0, 34), 5);
        const float s1 = std::abs(Circle(p - Vec(0, 11), 13)) - 5.5f;
        const float s2 = std::abs(Circle(p + Vec(0, 11), 13)) - 5.5f;
        // Taking the maximum with 100 puts a point outside, while -100 leaves the ring unchanged.
        // This cuts away the upper ring's quarter right of and below its centre.
        const float s1cut = std::max(s1, std::min(p.x, -(p.y - 11)) > 0 ? 100.0f : -100.0f);
        const float s2cut = std::max(s2, std::max(p.x, p.y + 11) < 0 ? 100.0f : -100.0f);
        Over(c, std::min({bar, s1cut, s2cut}), Hex(0xB8710A));
        return c;
    });
    s.carrot = Make(world, "carrot", 128, Vector4(0), [](Vec p) {
        Color c(0, 0, 0, 0);
        // Sampling at -0.6 radians tilts the carrot by +0.6, so its tip points down and to the
        // right.
        const Vec q = Rotate(p, -0.6f);
        const std::vector<Vec> body{{-24, 30}, {24, 30}, {4, -60}, {-4, -60}};
        for (float a : {-0.5f, 0.0f, 0.5f}) {
            // The leaves fan out around (0, 34). They are painted first, so that the body covers
            // their feet.
            const Vec leaf = Rotate(q - Vec(0, 34), a);
            Over(c, RoundedBox(leaf - Vec(0, 16), Vec(7, 20), 7) - 2, Hex(0x2E8B2E));
            Over(c, RoundedBox(leaf - Vec(0, 16), Vec(7, 20), 7) + 2, Hex(0x5CC443));
        }
        Over(c, Polygon(q, body) - 8, Hex(0xC4520E));
        Over(c, Polygon(q, body) - 4, Hex(0xFF8A1F));
        // The grooves start nearer the middle as the body narrows: at x = -12.4 for y = 8 and at
        // -7.2 for y = -34.
        for (float y : {8.0f, -14.0f, -34.0f}) Over(c, Segment(q, Vec(-14 + std::abs(y) * 0.2f, y), Vec(-2, y - 3), 2.2f), Hex(0xD9650F));
        return c;
    });
    s.check = Make(world, "check", 128, Vector4(0), [](Vec p) {
        Color c(0, 0, 0, 0);
        // The minimum joins both strokes into one shape, so they share a single smooth edge at the
        // corner.
        const float d = std::min(Segment(p, Vec(-38, 2), Vec(-10, -28), 12), Segment(p, Vec(-10, -28), Vec(40, 32), 12));
        Over(c, d, Color(1, 1, 1, 1));
        return c;
    });
    s.lock = Make(world, "lock", 128, Vector4(0), [](Vec p) {
        Color c(0, 0, 0, 0);
        // The maximum keeps the part of the ring above y = 14; the legs go on from there at the
        // same width, and the body painted later hides their ends.
        const float shackle = std::max(std::abs(Circle(p - Vec(0, 14), 26)) - 8, -(p.y - 14));
        const float legs = std::min(Segment(p, Vec(-26, 14), Vec(-26, -4), 8), Segment(p, Vec(26, 14), Vec(26, -4), 8));
        Over(c, std::min(shackle, legs) - 3, Hex(0x3B4252));
        Over(c, std::min(shackle, legs), Hex(0xC8CED8));
        Over(c, RoundedBox(p + Vec(0, 24), Vec(40, 30), 10) - 3, Hex(0x3B4252));
        Over(c, RoundedBox(p + Vec(0, 24), Vec(40, 30), 10), Hex(0xFFC93C));
        Over(c, std::min(Circle(p + Vec(0, 18), 7), Segment(p, Vec(0, -18), Vec(0, -36), 4)), Hex(0x8A5A00));
        return c;
    });
    s.saw = Make(world, "saw", 128, Vector4(0), [](Vec p) {
        Color c(0, 0, 0, 0);
        // A blade with twelve teeth around a hub.
        const float a = std::atan2(p.y, p.x);
        const float tooth = 0.5f + 0.5f * std::cos(a * 12);
        // The radius runs from 48 to 58, and squaring makes the teeth narrower than the gaps. The
        // distances below are measured along the radius, so they are approximate on the teeth's
        // flanks.
        const float r = 48 + 10 * tooth * tooth;
        Over(c, Len(p) - r - 3, Hex(0x4A5566));
        Over(c, Len(p) - r, Hex(0xD7DEE8));
        Over(c, Circle(p, 34), Hex(0xAEB8C6));
        Over(c, Circle(p, 16) - 3, Hex(0x4A5566));
        Over(c, Circle(p, 16), Hex(0xE84A4A));
        return c;
    });
    s.paw = Make(world, "paw", 128, Vector4(0), [](Vec p) {
        Color c(0, 0, 0, 0);
        const Color dark = Hex(0x6B3E26), fill = Hex(0xA8673F);
        const float pad = RoundedBox(p + Vec(0, 18), Vec(30, 22), 20);
        float toes = 1e9f;
        for (Vec t : {Vec(-38, 16), Vec(-14, 38), Vec(14, 38), Vec(38, 16)}) toes = std::min(toes, Circle(p - t, 13));
        Over(c, std::min(pad, toes) - 3, dark);
        Over(c, std::min(pad, toes), fill);
        return c;
    });
    s.gem = Make(world, "gem", 128, Vector4(0), [](Vec p) {
        Color c(0, 0, 0, 0);
        const std::vector<Vec> outline{{-50, 18}, {-26, 46}, {26, 46}, {50, 18}, {0, -54}};
        Over(c, Polygon(p, outline) - 3, Hex(0x1E5BB8));
        Over(c, Polygon(p, outline), Hex(0x3D8BFF));
        Over(c, Polygon(p, {{-26, 46}, {26, 46}, {14, 18}, {-14, 18}}), Hex(0x8CC2FF));
        // Adding 18 shrinks the triangle evenly, leaving a margin of the gem's main colour around
        // this facet.
        Over(c, Polygon(p, {{-50, 18}, {50, 18}, {0, -54}}) + 18, Hex(0x2F74E0));
        return c;
    });
    s.crown = Make(world, "crown", 128, Vector4(0), [](Vec p) {
        Color c(0, 0, 0, 0);
        const std::vector<Vec> shape{{-50, -34}, {50, -34}, {54, 30}, {26, 2}, {0, 40}, {-26, 2}, {-54, 30}};
        Over(c, Polygon(p, shape) - 4, Hex(0xB8710A));
        Over(c, Polygon(p, shape), Hex(0xFFC21F));
        for (Vec t : {Vec(-54, 34), Vec(0, 44), Vec(54, 34)}) {
            Over(c, Circle(p - t, 9) - 3, Hex(0xB8710A));
            Over(c, Circle(p - t, 9), Hex(0xFF5A5A));
        }
        Over(c, RoundedBox(p + Vec(0, 26), Vec(50, 8), 4), Hex(0xE89A10));
        return c;
    });
    s.hat = Make(world, "hat", 128, Vector4(0), [](Vec p) {
        Color c(0, 0, 0, 0);
        const float brim = RoundedBox(p + Vec(0, 26), Vec(58, 9), 9);
        const float top = RoundedBox(p - Vec(0, 8), Vec(32, 30), 16);
        Over(c, std::min(brim, top) - 3, Hex(0x2D5A27));
        Over(c, std::min(brim, top), Hex(0x4CAF50));
        // The band spans y from -16 to -4, just above the brim's top at -17, and is as wide as the
        // hat's upper part.
        Over(c, RoundedBox(p + Vec(0, 10), Vec(32, 6), 2), Hex(0xFFD54F));
        return c;
    });
    s.beams = Make(world, "beams", 128, Vector4(0), [](Vec p) {
        const float r = Len(p) / 64;
        if (r >= 1) return Color(1, 1, 1, 0);
        // Rays a little wider at the rim than at the centre, with soft sides; the centre and the
        // rim fade so that the sunburst has no hard edge as it turns.
        const float ray = 0.5f + 0.5f * std::cos(12 * std::atan2(p.y, p.x));
        // A ray begins where `ray` passes 0.45 at the centre but already at 0.30 at the rim, which
        // widens it outwards.
        const float side = Math::SmoothStep01((ray - 0.45f + 0.15f * r) / 0.35f);
        const float rim = 1 - Math::SmoothStep01((r - 0.55f) / 0.45f);
        const float core = Math::SmoothStep01(r / 0.2f);
        return Color(1, 1, 1, side * rim * (0.35f + 0.65f * core));
    });
    return s;
}

}  // namespace

// The sprites are looked up before they are built, so later calls cost one lookup. The reference
// points into the registry's asset and holds only as long as that asset lives; UIBuilder stores
// such a reference.
const UISprites& GetUISprites(World& world) {
    if (auto* set = world.Assets().Find<UISpriteSet>("ui sprites")) return set->sprites;
    auto* set = world.Assets().Create<UISpriteSet>("ui sprites");
    set->sprites = Build(world);
    return set->sprites;
}

}  // namespace gr::content

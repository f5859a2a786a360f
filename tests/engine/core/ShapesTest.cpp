/*
 * Checks colours, keyframe curves and geometric queries against values worked out by hand. Colours
 * go between text, bytes and floats; curves are evaluated, edited and loaded from JSON; planes,
 * boxes and a view frustum are tested with rays and points. Many cases sit on an edge, such as
 * clamped channels, stepped spans, touching boxes and parallel rays, because those are the results
 * that callers come to rely on.
 */
#include "engine/core/Color.h"
#include "engine/core/Curve.h"
#include "engine/core/Geometry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace gr {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(ColorTest, HexForms) {
    // In the short forms each digit is doubled, so F80 reads as FF 88 00 = 255, 136, 0. A missing
    // alpha means opaque, and the leading # may be left out.
    struct Case {
        const char* text;
        Color32 want;
    } good[] = {
        {"#FF8000", {255, 128, 0, 255}}, {"ff8000", {255, 128, 0, 255}},   {"#ff800080", {255, 128, 0, 128}},
        {"#F80", {255, 136, 0, 255}},    {"#F808", {255, 136, 0, 136}},    {"#000000", {0, 0, 0, 255}},
    };
    for (auto& c : good) {
        auto color = Color::FromHex(c.text);
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(Color32(*color), c.want) << c.text;
    }
    for (const char* bad : {"", "#", "#12345", "#GG0000", "12 34 56", "#1234567", "#ff8000 ", "#ff80000000"})
        EXPECT_FALSE(Color::FromHex(bad)) << '"' << bad << '"';
    EXPECT_EQ(Color::FromHex("#12AbEf7F")->ToHex(), "#12ABEF7F");
    // 0.5 * 255 = 127.5 rounds up to 128, hence the 80 in the blue channel.
    EXPECT_EQ(Color(2.0f, -1.0f, 0.5f, 1.0f).ToHex(), "#FF0080FF") << "channels are clamped";
}

TEST(ColorTest, BlendingAndBytes) {
    const Color a(0, 0, 0, 0), b(1, 0.5f, 0.25f, 1);
    EXPECT_EQ(Color::Lerp(a, b, 0.5f), Color(0.5f, 0.25f, 0.125f, 0.5f));
    EXPECT_EQ(Color::Lerp(a, b, -1), a);
    EXPECT_EQ(Color::Lerp(a, b, 3), b);
    // Values outside 0..1 are kept here; clamping happens on the way to bytes or text.
    EXPECT_EQ(Color::LerpUnclamped(a, b, 2), Color(2, 1, 0.5f, 2));
    // Each byte value must survive the trip through float exactly, in red and, running the other
    // way, in alpha.
    for (int v = 0; v < 256; ++v) {
        const Color32 c(static_cast<std::uint8_t>(v), 0, 255, static_cast<std::uint8_t>(255 - v));
        ASSERT_EQ(Color32(Color(c)), c);
    }
    EXPECT_EQ(Color32(255, 128, 0, 64).ToRgba(), 0xFF800040u);
    const Color mid(0.5f, 0.2f, 0.9f, 0.3f);
    const Color back = mid.GammaToLinear().LinearToGamma();
    EXPECT_NEAR(back.r, mid.r, 1e-5f);
    EXPECT_NEAR(back.b, mid.b, 1e-5f);
    // 0.21404 is the sRGB curve at 0.5. Alpha is coverage and not light, so the conversion must
    // leave it alone.
    EXPECT_NEAR(mid.GammaToLinear().r, 0.21404f, 1e-4f);
    EXPECT_EQ(mid.GammaToLinear().a, mid.a);
}

TEST(CurveTest, EvaluatesAtBetweenAndPastTheKeys) {
    // A rise with a 2-per-unit slope at the middle key, then a step, then a flat end.
    const Curve c({{0, 0, 0, 0}, {1, 1, 2, 2}, {2, 3, 0, Curve::kStepTangent}, {3, 5, 0, 0}});
    // Each key is time, value, incoming tangent, outgoing tangent. An infinite outgoing tangent
    // makes the span hold its left value until the next key's time is reached, so 2.999 still
    // gives 3 while 3 gives 5.
    struct Case {
        float t, want;
    } cases[] = {
        {-10, 0}, {0, 0}, {1, 1}, {2, 3}, {3, 5}, {99, 5},      // keys and clamped ends
        {0.5f, 0.25f},                                          // h01 * 1 + h11 * 1 * 2 = 0.5 - 0.25
        {1.5f, 2.25f},                                          // 0.5 + 0.25 + 1.5 + 0
        {2.5f, 3}, {2.999f, 3},                                 // stepped span holds its left value
    };
    for (auto& k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.want, 1e-5f) << "t = " << k.t;
    EXPECT_EQ(c.FirstTime(), 0);
    EXPECT_EQ(c.LastTime(), 3);

    const Curve line = Curve::Linear(1, 10, 3, 30);
    for (float t : {1.0f, 1.5f, 2.0f, 2.7f, 3.0f}) EXPECT_NEAR(line.Evaluate(t), 10 * t, 1e-4f) << t;
    EXPECT_EQ(line.Evaluate(0), 10);
    EXPECT_EQ(line.Evaluate(4), 30);
    const Curve ease = Curve::EaseInOut(0, 0, 1, 1);
    // A cubic from 0 to 1 with flat ends is the smoothstep polynomial, so the two must agree at
    // each point.
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) EXPECT_NEAR(ease.Evaluate(t), Math::SmoothStep01(t), 1e-6f) << t;
    EXPECT_EQ(Curve::Constant(4).Evaluate(-3), 4);
    EXPECT_EQ(Curve().Evaluate(1), 0);

    Curve edited;
    // Keys are added out of order on purpose: the curve has to keep them sorted by time.
    edited.AddKey({2, 20});
    edited.AddKey({1, 10});
    edited.AddKey({2, 25});  // replaces the key at time 2
    ASSERT_EQ(edited.KeyCount(), 2);
    EXPECT_EQ(edited.Keys()[1].value, 25);
    // Removes the key at time 1. The one left, at time 2, then gives its value for earlier times
    // as well.
    edited.RemoveKey(0);
    EXPECT_EQ(edited.Evaluate(0), 25);
}

TEST(CurveTest, LoadsFromJson) {
    // A key may be an array or an object, and tangents that are left out become 0. The step
    // tangent is written as the string "Infinity" because JSON has no such number.
    auto c = Curve::FromJson(nlohmann::json::parse(R"([[0, 1], [1, 2, 0.5, "Infinity"], {"time": 4, "value": 3, "inTangent": -1}])"), "test");
    ASSERT_TRUE(c) << c.Message();
    ASSERT_EQ(c->KeyCount(), 3);
    EXPECT_EQ(c->Keys()[0], (CurveKey{0, 1, 0, 0}));
    EXPECT_EQ(c->Keys()[1], (CurveKey{1, 2, 0.5f, Curve::kStepTangent}));
    EXPECT_EQ(c->Keys()[2], (CurveKey{4, 3, -1, 0}));
    // Time 3 lies in the stepped span from 1 to 4, so the left value holds.
    EXPECT_EQ(c->Evaluate(3), 2);
    auto again = Curve::FromJson(c->ToJson(), "again");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *c);
    EXPECT_TRUE(Curve::FromJson(nlohmann::json::array(), "empty"));

    // An empty message marks input that must load, here the text "Infinity" in a tangent slot; the
    // same text as a time is refused. Two keys at the same time are an error in a file, whereas
    // AddKey replaces the old one.
    struct Bad {
        const char* json;
        const char* message;
    } bad[] = {
        {R"({"time": 0})", "pets.json: energy: expected an array"},
        {R"([[0, 1], [1]])", "pets.json: energy[1]: expected [time, value]"},
        {R"([[0, "one"]])", "pets.json: energy[0].value: expected a number"},
        {R"([[0, 1, "Infinity", 0]])", ""},
        {R"([["Infinity", 1]])", "pets.json: energy[0].time: expected a number"},
        {R"([[0, 1], [0, 2]])", "pets.json: energy[1].time: 0.0 is not after"},
        {R"([{"time": 1}])", "pets.json: energy[0]: a key needs"},
        {R"([{"time": 1, "value": 2, "slope": 3}])", "pets.json: energy[0]: unknown field \"slope\""},
        {R"([7])", "pets.json: energy[0]: expected a key"},
    };
    for (auto& b : bad) {
        auto r = Curve::FromJson(nlohmann::json::parse(b.json), "pets.json: energy");
        if (*b.message == 0) {
            EXPECT_TRUE(r) << b.json;
            continue;
        }
        ASSERT_FALSE(r) << b.json;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the expected text.
        EXPECT_EQ(r.Message().rfind(b.message, 0), 0u) << r.Message();
    }
}

TEST(GeometryTest, RayMeetsPlane) {
    const Plane ground(Math::kUp, Vector3(0, 0, 0));
    // The slanted ray has direction (0, -1, 1) and hits at 10 * sqrt(2), so `enter` is a length
    // along a normalized direction and not a multiple of the vector passed in.
    struct Case {
        Ray ray;
        bool hit;
        float enter;
    } cases[] = {
        {Ray({0, 10, 0}, {0, -1, 0}), true, 10},
        {Ray({0, 10, 0}, {0, -1, 1}), true, 10 * std::sqrt(2.0f)},
        {Ray({0, 10, 0}, {0, 1, 0}), false, -10},  // the plane is behind
        {Ray({0, -2, 0}, {0, 1, 0}), true, 2},     // from below
        {Ray({0, 10, 0}, {1, 0, 0}), false, 0},    // parallel
    };
    for (auto& c : cases) {
        // Starts at a value no case expects, which shows that `enter` is written on a miss too: a
        // negative distance for a plane behind, 0 for a parallel ray.
        float enter = 123;
        EXPECT_EQ(ground.Raycast(c.ray, enter), c.hit) << c.ray.direction.y;
        EXPECT_NEAR(enter, c.enter, 1e-4f);
        if (c.hit) {
            EXPECT_NEAR(c.ray.GetPoint(enter).y, 0, 1e-4f);
        }
    }
    // The normal is given with length 2. A distance of 1 for the point one unit above shows that
    // it is normalized; otherwise the result would be 2.
    const Plane raised(Vector3(0, 2, 0), Vector3(5, 3, 5));
    EXPECT_FLOAT_EQ(raised.GetDistanceToPoint(Vector3(0, 4, 0)), 1);
    EXPECT_TRUE(raised.GetSide(Vector3(0, 4, 0)));
    EXPECT_FALSE(raised.Flipped().GetSide(Vector3(0, 4, 0)));
    ExpectNear(raised.ClosestPointOnPlane(Vector3(1, 9, 2)), Vector3(1, 3, 2));
    // The order of the points picks the side the normal faces: (0, 0, 1) cross (1, 0, 0) is +y.
    // Swapping the last two would turn it down.
    const Plane tri = Plane::FromPoints({0, 1, 0}, {0, 1, 1}, {1, 1, 0});
    ExpectNear(tri.normal, Math::kUp);
    EXPECT_FLOAT_EQ(tri.GetDistanceToPoint(Vector3(0)), -1);
}

TEST(GeometryTest, BoxQueries) {
    // The arguments are centre and full size, so the box runs from the origin to (2, 4, 6).
    Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
    ExpectNear(b.Min(), Vector3(0, 0, 0));
    ExpectNear(b.Max(), Vector3(2, 4, 6));
    EXPECT_TRUE(b.Contains(Vector3(2, 4, 6)));
    EXPECT_TRUE(b.Contains(Vector3(1, 1, 1)));
    EXPECT_FALSE(b.Contains(Vector3(2.01f, 1, 1)));
    struct Near {
        Vector3 p, closest;
    } nears[] = {{{1, 1, 1}, {1, 1, 1}}, {{-5, 2, 3}, {0, 2, 3}}, {{9, 9, 9}, {2, 4, 6}}, {{1, -1, 10}, {1, 0, 6}}};
    for (auto& n : nears) ExpectNear(b.ClosestPoint(n.p), n.closest);
    EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(-3, 2, 3)), 9);

    EXPECT_TRUE(b.Intersects(Bounds::FromMinMax({2, 4, 6}, {3, 5, 7}))) << "touching counts";
    EXPECT_FALSE(b.Intersects(Bounds::FromMinMax({2.1f, 0, 0}, {3, 1, 1})));
    EXPECT_TRUE(b.Intersects(Bounds::FromMinMax({0.5f, 0.5f, 0.5f}, {1, 1, 1})));

    Bounds grown = b;
    grown.Encapsulate(Vector3(-1, 5, 3));
    ExpectNear(grown.Min(), Vector3(-1, 0, 0));
    ExpectNear(grown.Max(), Vector3(2, 5, 6));
    // This box spans 9..11 in x and -1..1 in y and z, so it raises the maximum only in x and
    // lowers the minimum in y and z.
    grown.Encapsulate(Bounds(Vector3(10, 0, 0), Vector3(2)));
    ExpectNear(grown.Max(), Vector3(11, 5, 6));
    ExpectNear(grown.Min(), Vector3(-1, -1, -1));
    Bounds e(Vector3(0), Vector3(1));
    // The amount is added to the full size, half on each side, so 1 becomes 2 and not 3.
    e.Expand(1);
    ExpectNear(e.Size(), Vector3(2));

    float d = -1;
    EXPECT_TRUE(b.IntersectRay(Ray({-4, 1, 1}, {1, 0, 0}), d));
    EXPECT_NEAR(d, 4, 1e-5f);
    EXPECT_TRUE(b.IntersectRay(Ray({1, 1, 1}, {0, 1, 0}), d));
    EXPECT_EQ(d, 0) << "a ray from inside enters at once";
    EXPECT_FALSE(b.IntersectRay(Ray({-4, 1, 1}, {-1, 0, 0}), d));
    EXPECT_FALSE(b.IntersectRay(Ray({-4, 10, 1}, {1, 0, 0}), d));

    // A box turned 90 degrees about y: its long local x runs along world z.
    const Quaternion turn = Math::AngleAxis(90, Math::kUp);
    // Unlike Bounds, this takes half extents. After the turn the box reaches 3 along world z and 1
    // along world x, which is where the two outside points are clamped.
    ExpectNear(Geometry::ClosestPointOnBox({0, 0, 10}, {0, 0, 0}, {3, 1, 1}, turn), {0, 0, 3});
    ExpectNear(Geometry::ClosestPointOnBox({10, 0, 0}, {0, 0, 0}, {3, 1, 1}, turn), {1, 0, 0});
    ExpectNear(Geometry::ClosestPointOnBox({0.5f, 0.5f, 0.5f}, {0, 0, 0}, {3, 1, 1}, turn), {0.5f, 0.5f, 0.5f});
    ExpectNear(Geometry::ClosestPointOnBox({10, 10, 0}, {1, 1, 0}, {1, 1, 1}), {2, 2, 0});
}

TEST(GeometryTest, FrustumPlanesFaceInward) {
    // A camera at the origin looking along +z, 90 degrees of view, square, depth 1..100.
    const Matrix4 proj = glm::perspectiveLH_NO(Math::kPi / 2, 1.0f, 1.0f, 100.0f);
    // The planes come in the order left, right, bottom, top, near, far. With normals facing
    // inward, a positive distance means the inner side of that plane.
    const auto planes = Geometry::FrustumPlanes(proj);
    EXPECT_GT(planes[0].normal.x, 0.5f) << "left";
    EXPECT_LT(planes[1].normal.x, -0.5f) << "right";
    EXPECT_GT(planes[2].normal.y, 0.5f) << "bottom";
    EXPECT_LT(planes[3].normal.y, -0.5f) << "top";
    ExpectNear(planes[4].normal, {0, 0, 1});
    EXPECT_NEAR(planes[4].GetDistanceToPoint({0, 0, 1}), 0, 1e-4f);
    ExpectNear(planes[5].normal, {0, 0, -1});
    // The tolerance is wider than for the near plane because the far distance comes out of float
    // matrix terms that nearly cancel.
    EXPECT_NEAR(planes[5].GetDistanceToPoint({0, 0, 100}), 0, 1e-2f);
    // At depth 10 the view is 10 units wide to each side. The box at x = 11 spans 9.5 to 12.5 and
    // still reaches in, while the one at 30 does not. The 500-unit box surrounds the whole frustum
    // and must count as visible although none of its corners is inside.
    struct Case {
        Bounds box;
        bool visible;
    } cases[] = {
        {Bounds({0, 0, 10}, Vector3(1)), true},   {Bounds({0, 0, -10}, Vector3(1)), false}, {Bounds({30, 0, 10}, Vector3(1)), false},
        {Bounds({11, 0, 10}, Vector3(3)), true},  {Bounds({0, 0, 200}, Vector3(1)), false}, {Bounds({0, 0, 0}, Vector3(500)), true},
    };
    for (auto& c : cases) EXPECT_EQ(Geometry::TestPlanesAABB(planes, c.box), c.visible) << c.box.center.x << "," << c.box.center.z;
}

}  // namespace
}  // namespace gr

/*
 * Fixes the conventions that the rest of the engine's math depends on: turn directions, Euler
 * order, rounding, angle wrapping and random sequences. Rotations are compared by the vectors they
 * produce or by the angle between them, because different numbers can describe the same turn.
 * Random draws come from fixed seeds, so the statistical checks give the same result on each run.
 */
#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace gr {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Angle of the rotation between two quaternions, degrees; 0 when they turn alike.
float TurnBetween(const Quaternion& a, const Quaternion& b) { return Math::Angle(a, b); }

TEST(MathConventions, TurnsFollowTheWorldAxes) {
    // The two order cases use vectors for which another order gives another answer. With Euler(90,
    // 90, 0), pitch takes up to +z and yaw then takes it to +x; yaw first would leave up alone and
    // end at +z. Looking straight up and turning to the opposite direction are the degenerate
    // inputs, where the usual cross product is zero and another axis has to be picked.
    struct Case {
        const char* name;
        Quaternion q;
        Vector3 in, out;
    } cases[] = {
        {"positive yaw turns +z toward +x", Math::AngleAxis(90, Math::kUp), Math::kForward, Math::kRight},
        {"Euler yaw", Math::Euler(0, 90, 0), Math::kForward, Math::kRight},
        {"positive pitch tips +z down", Math::Euler(90, 0, 0), Math::kForward, -Math::kUp},
        {"positive roll turns +x toward +y", Math::Euler(0, 0, 90), Math::kRight, Math::kUp},
        {"yaw applies after pitch", Math::Euler(90, 90, 0), Math::kUp, Math::kRight},
        {"roll applies first", Math::Euler(0, 90, 90), Math::kRight, Math::kUp},
        {"look along +x", Math::LookRotation(Math::kRight), Math::kForward, Math::kRight},
        {"look keeps up", Math::LookRotation(Vector3(1, 0, 1)), Math::kUp, Math::kUp},
        {"look straight up", Math::LookRotation(Math::kUp), Math::kForward, Math::kUp},
        {"from-to", Math::FromToRotation(Math::kForward, Math::kRight), Math::kForward, Math::kRight},
        {"from-to opposite", Math::FromToRotation(Math::kForward, -Math::kForward), Math::kForward, -Math::kForward},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.q * c.in, c.out);
    }
}

TEST(MathConventions, SafeHelpers) {
    const Quaternion fallback = Math::Euler(10, 20, 30);
    // A direction too short to normalize returns the caller's fallback exactly, so these compare
    // with equality and not with a tolerance.
    EXPECT_EQ(Math::LookRotation(Vector3(0), Math::kUp, fallback), fallback);
    EXPECT_EQ(Math::LookRotation(Vector3(1e-7f, 0, 0), Math::kUp, fallback), fallback);
    EXPECT_EQ(Math::SafeNormalize(Vector3(0)), Vector3(0));
    EXPECT_EQ(Math::SafeNormalize(Vector2(0)), Vector2(0));
    ExpectNear(Math::SafeNormalize(Vector3(3, 0, 4)), Vector3(0.6f, 0, 0.8f));
    // The single-argument constructor fills all three components, so this vector is about 1.7e-6
    // long.
    EXPECT_TRUE(Math::IsNearlyZero(Vector3(1e-6f)));
    EXPECT_FALSE(Math::IsNearlyZero(Vector3(1e-4f, 0, 0)));
    EXPECT_EQ(Math::FromToRotation(Vector3(0), Math::kRight), Math::kIdentity);

    const Quaternion a = Math::Euler(0, 0, 0), b = Math::Euler(0, 90, 0);
    // Both functions must clamp the factor: -1 gives the start and 2 gives the end. They can
    // differ in speed along the arc, but halfway they agree by symmetry, so one expected value
    // serves both.
    for (auto lerp : {&Math::Nlerp, &Math::Slerp}) {
        EXPECT_LT(TurnBetween(lerp(a, b, -1.0f), a), 0.01f);
        EXPECT_LT(TurnBetween(lerp(a, b, 2.0f), b), 0.01f);
        EXPECT_NEAR(TurnBetween(lerp(a, b, 0.5f), Math::Euler(0, 45, 0)), 0.0f, 0.05f);
    }
    EXPECT_FLOAT_EQ(Math::SmoothStep01(-1), 0);
    // 3t² - 2t³ at 0.25 is 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(Math::SmoothStep01(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(Math::SmoothStep01(2), 1);
}

TEST(MathConventions, SignedAngleFollowsTheAxis) {
    // Reversing the axis flips the sign for the same pair of vectors. A zero vector has no
    // direction and gives 0, not NaN.
    struct Case {
        Vector3 from, to, axis;
        float degrees;
    } cases[] = {
        {Math::kForward, Math::kRight, Math::kUp, 90},
        {Math::kForward, -Math::kRight, Math::kUp, -90},
        {Math::kForward, Math::kRight, -Math::kUp, -90},
        {Math::kForward, Vector3(1, 0, -1), Math::kUp, 135},
        {Math::kForward, Math::kForward, Math::kUp, 0},
        {Math::kForward, Vector3(0), Math::kUp, 0},
    };
    for (auto& c : cases) EXPECT_NEAR(Math::SignedAngle(c.from, c.to, c.axis), c.degrees, 1e-3f) << c.to.x << "," << c.to.z;
}

// Euler angles read back from a rotation give the same rotation, each angle in 0..360, and
// the same numbers wherever the pitch is not straight up or down.
TEST(MathEuler, ReadsBackWhatEulerBuilt) {
    // Values sit on and right beside the poles at 90 and 270. Pitches strictly between those are
    // left out, because the same rotation can also be written with a pitch on the other side of
    // the pole, and the numbers need not come back as given.
    const float xs[] = {0, 10, 45, 89, 89.99f, 90, 270, 270.01f, 280, 315, 359.9f};
    const float ys[] = {0, 30, 90, 179, 180, 181, 270, 359.5f};
    const float zs[] = {0, 15, 90, 180, 300};
    for (float x : xs)
        for (float y : ys)
            for (float z : zs) {
                SCOPED_TRACE(testing::Message() << x << ", " << y << ", " << z);
                const Quaternion q = Math::Euler(x, y, z);
                const Vector3 e = Math::EulerAngles(q);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_GE(e[i], 0.0f);
                    EXPECT_LT(e[i], 360.0f);
                }
                EXPECT_LT(TurnBetween(Math::Euler(e), q), 0.02f);
                // Straight up or down, yaw and roll turn about the same line, so many pairs give
                // the same rotation and only the rotation itself can be compared. DeltaAngle makes
                // 359.99 and 0 count as close.
                if (x != 90 && x != 270) {
                    EXPECT_NEAR(Math::DeltaAngle(e.x, x), 0, 0.02f);
                    EXPECT_NEAR(Math::DeltaAngle(e.y, y), 0, 0.1f);
                    EXPECT_NEAR(Math::DeltaAngle(e.z, z), 0, 0.1f);
                }
            }
    // Random orientations reach combinations that the grid above misses. The index printed on
    // failure is enough to find the case again, as the seed is fixed.
    Random r(5);
    for (int i = 0; i < 2000; ++i) {
        const Quaternion q = glm::normalize(Quaternion(r.Range(-1.f, 1.f), r.Range(-1.f, 1.f), r.Range(-1.f, 1.f), r.Range(-1.f, 1.f)));
        ASSERT_LT(TurnBetween(Math::Euler(Math::EulerAngles(q)), q), 0.02f) << i;
    }
}

TEST(MathScalars, RoundingAndAngles) {
    // Halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2 again.
    const std::pair<float, int> rounds[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2},
                                            {-2.5f, -2}, {2.4999f, 2}, {2.5001f, 3}, {-2.5001f, -3}, {7.0f, 7}};
    for (auto [v, want] : rounds) EXPECT_EQ(Math::RoundToInt(v), want) << v;
    EXPECT_EQ(Math::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Math::CeilToInt(-0.5f), 0);

    EXPECT_FLOAT_EQ(Math::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(Math::InverseLerp(2, 4, 9), 1.0f);
    // A reversed range works too: (3.5 - 4) / (2 - 4) = 0.25. The empty range in the next check
    // yields 0 where the division would be by zero.
    EXPECT_FLOAT_EQ(Math::InverseLerp(4, 2, 3.5f), 0.25f);
    EXPECT_FLOAT_EQ(Math::InverseLerp(2, 2, 3), 0.0f);
    EXPECT_FLOAT_EQ(Math::Repeat(-1, 360), 359);
    EXPECT_FLOAT_EQ(Math::Repeat(725, 360), 5);
    // The value climbs to 2 and comes back, so 3 lands on 1.
    EXPECT_FLOAT_EQ(Math::PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(Math::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Math::DeltaAngle(10, 350), -20);
    // A half turn comes out as +180, not -180.
    EXPECT_FLOAT_EQ(Math::DeltaAngle(0, 540), 180);
    // The short way from 350 to 10 is +20, and half of it gives 360. The result is not wrapped
    // back to 0.
    EXPECT_FLOAT_EQ(Math::LerpAngle(350, 10, 0.5f), 360);
}

TEST(RandomSource, SameSeedSameSequenceOnEveryMachine) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const auto x = a.NextU64();
        ASSERT_EQ(x, b.NextU64());
        // The compound assignment evaluates its right side each time, so `c` draws once per round
        // and stays in step with the other two.
        differs |= x != c.NextU64();
    }
    EXPECT_TRUE(differs);
    // Pinned: a change here changes every seeded run of the game.
    Random pinned(1);
    // Elements of a braced list are evaluated left to right, so the draws land in the array in
    // sequence order.
    const std::uint64_t first[] = {pinned.NextU64(), pinned.NextU64(), pinned.NextU64()};
    EXPECT_EQ(first[0], 0xb3f2af6d0fc710c5ULL);
    EXPECT_EQ(first[1], 0x853b559647364ceaULL);
    EXPECT_EQ(first[2], 0x92f89756082a4514ULL);

    Random::SetGlobalSeed(9);
    const float g = Random::Global().Value();
    Random::SetGlobalSeed(9);
    EXPECT_EQ(Random::Global().Value(), g);
    EXPECT_EQ(Random::GlobalSeed(), 9u);
}

TEST(RandomSource, DrawsStayInTheirRanges) {
    Random r(7);
    // `want` is the exact set of values that must appear. An empty or reversed range returns
    // `min`: 5..3 gives 5 in both forms.
    struct IntCase {
        int min, max;
        bool inclusive;
        std::set<int> want;
    } cases[] = {
        {3, 5, true, {3, 4, 5}}, {3, 5, false, {3, 4}}, {-2, -2, true, {-2}}, {4, 4, false, {4}}, {5, 3, false, {5}}, {5, 3, true, {5}},
    };
    for (auto& c : cases) {
        std::set<int> seen;
        // With at most three possible values, 600 draws make a missing one practically impossible.
        for (int i = 0; i < 600; ++i) seen.insert(c.inclusive ? r.RangeInclusive(c.min, c.max) : r.Range(c.min, c.max));
        EXPECT_EQ(seen, c.want) << c.min << ".." << c.max << (c.inclusive ? " inclusive" : "");
    }
    for (int i = 0; i < 100; ++i) {
        // This range holds 2^32 values, a count that does not fit in 32 bits. Any int is a valid
        // result, so there is nothing to compare.
        int v = r.RangeInclusive(INT_MIN, INT_MAX);
        (void)v;
        EXPECT_LT(r.Range(INT_MIN, INT_MAX), INT_MAX);
    }
    float lo = 1e9f, hi = -1e9f;
    Vector3 sum(0);
    for (int i = 0; i < 5000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        // Reversed float bounds are accepted and cover the same interval. The upper end is allowed
        // here, unlike for Value.
        const float f = r.Range(2.0f, 3.0f), g = r.Range(3.0f, 2.0f);
        ASSERT_TRUE(f >= 2 && f <= 3 && g >= 2 && g <= 3) << f << " " << g;
        lo = std::min(lo, f);
        hi = std::max(hi, f);
        const Vector3 s = r.InsideUnitSphere();
        ASSERT_LE(Math::SqrMagnitude(s), 1.0f);
        sum += s;
        ASSERT_NEAR(Math::Magnitude(r.OnUnitSphere()), 1.0f, 1e-5f);
        ASSERT_LE(glm::dot(r.InsideUnitCircle(), r.InsideUnitCircle()), 1.0f + 1e-6f);
    }
    EXPECT_LT(lo, 2.01f);
    EXPECT_GT(hi, 2.99f);
    // Points spread evenly around the centre average out near zero, whereas a generator stuck in
    // one half or octant would pull the mean away.
    EXPECT_LT(Math::Magnitude(sum / 5000.0f), 0.05f) << "points fill the whole sphere";
}

}  // namespace
}  // namespace gr

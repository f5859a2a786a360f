// The field shapes: the quick answers inside and outside a star's or a flower's ring are the
// answers the full test gives, sample for sample as the textures take them.
#include "content/grass/FieldTextures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gr::content::grass {
namespace {

bool FullTest(FieldShape s, float u, float v) {
    const float x = (u - 0.5f) * 2.0f, y = (v - 0.5f) * 2.0f;
    const float r = std::sqrt(x * x + y * y), a = std::atan2(y, x);
    if (s == FieldShape::Star) return r <= 0.62f + 0.3f * std::cos(5.0f * (a - Math::kPi / 2));
    return r <= 0.7f + 0.2f * std::cos(6.0f * a);
}

TEST(FieldShapes, StarAndFlowerAnswerAsTheFullTestAtEverySample) {
    constexpr int kSide = 256, kSub = 3;
    for (FieldShape s : {FieldShape::Star, FieldShape::Flower}) {
        int differ = 0, inside = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx) {
                        const float u = (x + (sx + 0.5f) / kSub) / kSide, v = (y + (sy + 0.5f) / kSub) / kSide;
                        const bool in = InsideShape(s, u, v);
                        differ += in != FullTest(s, u, v);
                        inside += in;
                    }
        EXPECT_EQ(differ, 0) << ShapeName(s);
        EXPECT_GT(inside, 0) << ShapeName(s);
    }
}

}  // namespace
}  // namespace gr::content::grass

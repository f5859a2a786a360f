// Blits on the null backend wait until their pixels are read. These tests run the same blits
// computed at once (eager) and deferred, and change the sources and materials in between, to
// show that a late read sees what the blit saw.
#include "engine/render/CpuBlit.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include <functional>

namespace gr {
namespace {

// Two test passes: 0 blends towards grey by the material's "_K", 1 averages each pixel with its
// right neighbour (clamped).
ShaderPtr TestShader() {
    auto s = Shader::Parse("cpu_blit_test", "@vertex\nvoid main(){}\n@fragment\nvoid main(){}\n@pass\n@vertex\nvoid main(){}\n@fragment\nvoid main(){}\n").Value();
    CpuImageKernel fade;
    fade.bind = [](const Material& m) { return Vector4(m.GetFloat("_K"), 0, 0, 0); };
    fade.run = [](const CpuImage& src, const Vector4& p, const CpuBlitMapping& map, Color* out) {
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x)
                out[y * map.width + x] = Color::Lerp(src.Sample({map.U(x), map.V(y)}), Colors::kGrey, p.x);
    };
    s->SetCpuKernel(0, fade);
    CpuImageKernel pair;
    pair.run = [](const CpuImage& src, const Vector4&, const CpuBlitMapping& map, Color* out) {
        const auto& cols = CpuBlit::Columns(src, map);
        const auto& rows = CpuBlit::Rows(src, map);
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x) {
                const int c = cols[x];
                out[y * map.width + x] = (src.At(c, rows[y]) + src.At(std::min(c + 1, src.width - 1), rows[y])) * 0.5f;
            }
    };
    s->SetCpuKernel(1, pair);
    return s;
}

Texture2DPtr Noise(int w, int h, unsigned seed) {
    auto t = Texture2D::Create(w, h, TextureFormat::RGBAFloat);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            t->SetPixel(x, y, Color((seed >> 8 & 255) / 255.0f, (seed >> 16 & 255) / 255.0f, x / float(w), 1));
        }
    return t;
}

// Runs `scenario` eagerly and deferred; both must read the same pixels, bit for bit.
void ExpectSameEagerAndDeferred(const std::function<std::vector<Color>()>& scenario) {
    ASSERT_FALSE(Graphics::IsGpu());
    CpuBlit::SetEager(true);
    const std::vector<Color> eager = scenario();
    CpuBlit::SetEager(false);
    const std::vector<Color> deferred = scenario();
    ASSERT_EQ(eager.size(), deferred.size());
    for (std::size_t i = 0; i < eager.size(); ++i) ASSERT_EQ(eager[i], deferred[i]) << "pixel " << i;
}

TEST(CpuBlit, CopiesSampleExactlyLikeTheTexture) {
    // Odd sizes, scale and offset: the copy's tables give what sampling every pixel gives.
    struct Case {
        FilterMode filter;
        WrapMode wrap;
        Vector2 scale, offset;
    };
    const Case cases[] = {{FilterMode::Bilinear, WrapMode::Repeat, {1.3f, 0.7f}, {-0.1f, 0.25f}},
                          {FilterMode::Bilinear, WrapMode::Clamp, {1, 1}, {0, 0}},
                          {FilterMode::Point, WrapMode::Clamp, {1.25f, 1.25f}, {-0.125f, -0.125f}},
                          {FilterMode::Point, WrapMode::Repeat, {2, 3}, {0.5f, 0}}};
    for (const Case& c : cases) {
        auto src = Noise(7, 5, 3);
        src->SetFilter(c.filter);
        src->SetWrap(c.wrap);
        RenderTexture dst(12, 9, false);
        Graphics::Blit(src.get(), &dst, c.scale, c.offset);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x) {
                const Vector2 uv = Vector2((x + 0.5f) / 12, (y + 0.5f) / 9) * c.scale + c.offset;
                ASSERT_EQ(dst.GetPixel(x, y), src->Sample(uv)) << x << "," << y;
            }
    }
}

TEST(CpuBlit, ALateReadSeesSourcesAndMaterialsAsTheBlitSawThem) {
    auto shader = TestShader();
    ExpectSameEagerAndDeferred([&] {
        auto cells = Noise(16, 16, 7);
        cells->SetFilter(FilterMode::Point);
        cells->SetWrap(WrapMode::Clamp);
        Material m(shader);
        m.SetFloat("_K", 0.3f);
        auto target = RenderTexture::Create(32, 32, false);
        auto tmp = RenderTexture::Create(32, 32, false);
        // Cells into a larger target, then two passes in place, as the field shadows do.
        Graphics::Blit(cells.get(), target.get(), Vector2(1.25f), Vector2(-0.125f));
        Graphics::Blit(target.get(), tmp.get(), &m, 0);
        Graphics::Blit(tmp.get(), target.get(), &m, 1);
        // Everything the blits read changes before anyone reads the result.
        cells->Fill(Colors::kRed);
        m.SetFloat("_K", 0.9f);
        Graphics::Blit(cells.get(), tmp.get());
        std::vector<Color> out = target->GetPixels();
        const auto& t = tmp->GetPixels();
        out.insert(out.end(), t.begin(), t.end());
        return out;
    });
}

TEST(CpuBlit, AClearedTargetFadedEveryFrameStaysOneJob) {
    auto shader = TestShader();
    for (bool uniformStart : {true, false}) {
        ExpectSameEagerAndDeferred([&] {
            Material m(shader);
            m.SetFloat("_K", 0.04f);
            auto target = RenderTexture::Create(64, 64, false);
            auto tmp = RenderTexture::Create(64, 64, false);
            auto start = uniformStart ? Texture2D::Solid(64, 64, Colors::kWhite) : Noise(64, 64, 11);
            Graphics::Blit(start.get(), target.get());
            const std::size_t before = CpuBlit::LiveJobs();
            for (int frame = 0; frame < 500; ++frame) {
                Graphics::Blit(target.get(), tmp.get(), &m, 0);
                Graphics::Blit(tmp.get(), target.get());
                // A chain nobody reads is cut short: memory stays bounded.
                EXPECT_LE(CpuBlit::LiveJobs(), before + 20);
            }
            if (uniformStart && !CpuBlit::Eager()) {
                EXPECT_LE(CpuBlit::LiveJobs(), before + 2);
            }
            return target->GetPixels();
        });
    }
}

TEST(CpuBlit, PerPixelKernelsAndCameraClearsStillWork) {
    ExpectSameEagerAndDeferred([] {
        auto shader = Shader::Parse("invert", "@vertex\nvoid main(){}\n@fragment\nvoid main(){}\n").Value();
        shader->SetCpuKernel(0, [](const CpuBlitContext& c, Vector2 uv) { return Colors::kWhite - c.Sample(uv) + Color(0, 0, 0, 1); });
        Material invert(shader);
        auto a = RenderTexture::Create(8, 8, false);
        auto b = RenderTexture::Create(8, 8, false);
        CpuBlit::RecordFill(*a, Color(0.25f, 0.5f, 0.75f, 1));
        Graphics::Blit(a.get(), b.get(), &invert, 0);  // reads the cleared target
        Graphics::Blit(nullptr, a.get());              // no source: black
        std::vector<Color> out = b->GetPixels();
        out.push_back(a->GetPixel(3, 3));
        EXPECT_EQ(out[0], Color(0.75f, 0.5f, 0.25f, 1));
        EXPECT_EQ(out.back(), Colors::kBlack);
        return out;
    });
}

}  // namespace
}  // namespace gr

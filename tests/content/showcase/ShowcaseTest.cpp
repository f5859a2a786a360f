// The renderer's showcase scene: built without a GPU its field and textures are complete, and the
// program writes a screenshot of it offscreen (where EGL is available).
#include "content/Content.h"
#include "content/showcase/Showcase.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/EglContext.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace gr {
namespace {

TEST(Showcase, HeadlessFieldHasEveryBladeAndABlurredCover) {
    content::RegisterContent();
    World world;
    ASSERT_TRUE(world.LoadScene("showcase"));
    Node* grass = world.FindNode("Grass");
    ASSERT_TRUE(grass);
    const Mesh* mesh = grass->GetComponent<MeshRenderer>()->DrawMesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->VertexCount(), 65532);
    EXPECT_EQ(mesh->TriangleCount(), 32766);
    auto mat = grass->GetComponent<MeshRenderer>()->GetSharedMaterial();
    EXPECT_EQ(mat->GetShader()->passes[0].cull, CullMode::Off);  // blades are seen from both sides
    auto cover = mat->GetTexture("_ShadowMap");
    ASSERT_TRUE(cover);
    // Somewhere along the mown path's edge the blurred cover lies strictly between cut and grass.
    int soft = 0;
    for (const Color& c : cover->CpuPixels()) soft += c.a > 0.05f && c.a < 0.95f;
    EXPECT_GT(soft, 100);
    test::Step(world, 3);
}

TEST(Showcase, OffscreenProgramWritesAScreenshot) {
    if (auto r = EglContext::Acquire(); !r) GTEST_SKIP() << "SKIPPED: no EGL surfaceless OpenGL context here (" << r.Message() << ")";
    test::TempDir dir;
    const std::string png = dir.Str() + "/shot.png";
    const std::string cmd = std::string(GRASSROAD_BINARY) + " --offscreen --scene showcase --frames 3 --size 90x160 --data-dir " +
                            dir.Str() + " --screenshot " + png + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(png, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

}  // namespace
}  // namespace gr

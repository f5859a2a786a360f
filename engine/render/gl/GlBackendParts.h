#pragma once
// What the pieces of the OpenGL backend share (GlResources.cpp, GlPrograms.cpp, GlBackend.cpp);
// private to engine/render/gl.
//
// There is one GL context per process (a window's, or EglContext's offscreen one), and every GL
// name below belongs to it: resources are made and deleted only while it is current, and names
// released when it may not be (a mesh freed at exit) wait in the trash for the next frame.
#include "engine/render/gl/GlBackend.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

namespace gr {
namespace gl_detail {

// GL names released by resources, deleted at the next frame while the context is current (a
// resource may die after the context is gone, at exit).
struct Garbage {
    std::vector<GLuint> buffers, arrays, textures, framebuffers, renderbuffers, programs;
};
// Never destroyed: resources held by other statics may be released after it at exit.
Garbage& Trash();
// Deletes the released names; the context must be current.
void EmptyTrash();

enum Attr { kPos = 0, kNormal, kColor, kUV, kUV2, kBoneIndex, kBoneWeight, kBlendDelta, kBlendNormal, kAttrCount };

// One bit per Attr.
constexpr std::uint32_t AttrBit(int a) { return 1u << a; }
constexpr std::uint32_t kAllAttrs = (1u << kAttrCount) - 1;

struct GlMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::vector<std::pair<std::size_t, std::size_t>> subMeshes;  // (first index, count)
    std::size_t vboBytes = 0, eboBytes = 0;
    std::uint32_t attrs = 0;    // the arrays in the buffer
    std::uint32_t skipped = 0;  // arrays the mesh has that no pass drawing it read, left out
    GLenum indexType = GL_UNSIGNED_INT;
    std::size_t indexSize = 4;
    ~GlMesh() {
        Trash().arrays.push_back(vao);
        Trash().buffers.push_back(vbo);
        Trash().buffers.push_back(ebo);
    }
};

struct GlTexture {
    GLuint tex = 0, fbo = 0, depth = 0;
    int width = 0, height = 0;
    ~GlTexture() {
        if (tex) Trash().textures.push_back(tex);
        if (fbo) Trash().framebuffers.push_back(fbo);
        if (depth) Trash().renderbuffers.push_back(depth);
    }
};

enum Builtin {
    kModel, kNormalMatrix, kView, kProjection, kViewProjection, kCameraPosition, kTime, kScreenSize, kSunDirection,
    kSunColor, kAmbient, kPointCount, kPointPosition, kPointColor, kFogColor, kFogRange, kShadowColor, kBoneCount,
    kBones, kBlendWeight, kBuiltinCount
};
// The names of the built-in uniforms, in Builtin order.
extern const char* const kBuiltinNames[kBuiltinCount];

struct Uniform {
    std::string name;
    GLint location = -1;
    GLenum type = 0;
    int unit = -1;           // samplers
    std::string stOf;        // "X" for a "X_ST" uniform
    std::string texelOf;     // "X" for a "X_TexelSize" uniform: (1 / width, 1 / height, width, height)
    float defaults[16] = {}; // value after linking (initialisers in the source)
};

struct GlProgram {
    GLuint program = 0;
    bool failed = false;
    GLint builtin[kBuiltinCount];
    std::uint32_t attrs = 0;        // the vertex arrays the program reads (AttrBit)
    std::vector<Uniform> uniforms;  // the material's
    std::uint64_t cameraStamp = 0;
    ~GlProgram() {
        if (program) Trash().programs.push_back(program);
    }
};

// A stage's whole text: the version, the stage's define, the prelude and the pass's code.
std::string StageSource(GLenum stage, const std::string& body);
GLuint Compile(GLenum stage, const std::string& source, const std::string& shaderName, std::string& log);
// What makes two passes one program: their stages' text without line directives.
std::string ProgramKey(const std::string& vertex, const std::string& fragment);

}  // namespace gl_detail

using namespace gl_detail;

struct GlBackend::Impl {
    GLuint screenFbo = 0, screenColor = 0, screenDepth = 0;
    int screenW = 0, screenH = 0;
    GLuint white = 0;
    std::shared_ptr<Shader> blitShader, uiShader;
    std::shared_ptr<Mesh> quad;  // 0..1 square for blits
    GLuint uiVao = 0, uiVbo = 0, uiEbo = 0;
    std::uint64_t cameraStamp = 1;
    const CameraDraw* camera = nullptr;
    // Per camera uniforms of the current pass
    Matrix4 view{1}, projection{1};
    Vector3 cameraPosition{0};
    Vector2 targetSize{1};
    FrameStats* stats = nullptr;
    // Programs by ProgramKey: passes of equal code share one (render states are set per draw).
    std::unordered_map<std::string, std::weak_ptr<GlProgram>> programs;
    // The compiler's own tables (several MB in some drivers) are needed only while programs are
    // being made: a frame that made one hands them back at its end.
    bool compiledThisFrame = false;
    bool canReleaseCompiler = false;
    bool canClearTextures = false;


    // --- resources (GlResources.cpp) ----------------------------------------------------------
    // The mesh's buffers holding at least the arrays in `wanted` that it has.
    GlMesh* Upload(const Mesh& m, std::uint32_t wanted);
    static void ApplySampling(const Texture& t);
    GlTexture* Target(RenderTexture& rt);
    // Fills the texture `name` (bound) from t.
    void UploadPixels(const Texture& t, GLuint name);
    GLuint TextureName(const Texture* t);

    // --- programs and uniforms (GlPrograms.cpp) -----------------------------------------------
    GlProgram* Program(const Shader& shader, const ShaderPass& pass);
    void SetCameraUniforms(GlProgram& gp);
    void SetMaterialUniforms(GlProgram& gp, const Material* m, const Texture* mainOverride, const Vector4* mainST);
    void SetObjectUniforms(GlProgram& gp, const Matrix4& model, const std::vector<Matrix4>* bones, float blendWeight);

    // --- drawing and the screen (GlBackend.cpp) -----------------------------------------------
    static void ApplyState(const ShaderPass& pass, const Material* m, bool forceNoDepthWrite, bool depthTestOnly);
    void DrawRenderer(Renderer& r, bool noDepthWrite);
    void DrawUIBatch(const UIBatch& batch, bool depthTested);
    void EnsureScreen(int w, int h);
};

}  // namespace gr

#include "engine/render/gl/GlBackend.h"

#include "engine/core/Embedded.h"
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
namespace {

// GL names released by resources, deleted at the next frame while the context is current (a
// resource may die after the context is gone, at exit).
struct Garbage {
    std::vector<GLuint> buffers, arrays, textures, framebuffers, renderbuffers, programs;
};
// Never destroyed: resources held by other statics may be released after it at exit.
Garbage& Trash() {
    static Garbage* g = new Garbage();
    return *g;
}
void EmptyTrash() {
    auto& g = Trash();
    if (!g.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(g.buffers.size()), g.buffers.data());
    if (!g.arrays.empty()) glDeleteVertexArrays(static_cast<GLsizei>(g.arrays.size()), g.arrays.data());
    if (!g.textures.empty()) glDeleteTextures(static_cast<GLsizei>(g.textures.size()), g.textures.data());
    if (!g.framebuffers.empty()) glDeleteFramebuffers(static_cast<GLsizei>(g.framebuffers.size()), g.framebuffers.data());
    if (!g.renderbuffers.empty()) glDeleteRenderbuffers(static_cast<GLsizei>(g.renderbuffers.size()), g.renderbuffers.data());
    for (GLuint p : g.programs) glDeleteProgram(p);
    g = Garbage();
}

enum Attr { kPos = 0, kNormal, kColor, kUV, kUV2, kBoneIndex, kBoneWeight, kBlendDelta, kBlendNormal, kAttrCount };

struct GlMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::vector<std::pair<std::size_t, std::size_t>> subMeshes;  // (first index, count)
    std::size_t vboBytes = 0, eboBytes = 0;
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
const char* kBuiltinNames[kBuiltinCount] = {
    "gr_Model", "gr_NormalMatrix", "gr_View", "gr_Projection", "gr_ViewProjection", "gr_CameraPosition", "gr_Time",
    "gr_ScreenSize", "gr_SunDirection", "gr_SunColor", "gr_Ambient", "gr_PointCount", "gr_PointPosition",
    "gr_PointColor", "gr_FogColor", "gr_FogRange", "gr_ShadowColor", "gr_BoneCount", "gr_Bones", "gr_BlendWeight"};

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
    std::vector<Uniform> uniforms;  // the material's
    std::uint64_t cameraStamp = 0;
    ~GlProgram() {
        if (program) Trash().programs.push_back(program);
    }
};

const std::string& Prelude() {
    static const std::string s = [] {
        const EmbeddedFile* f = Embedded::Find("shaders/include/common.glsl");
        return f ? std::string(f->data, f->size) : std::string();
    }();
    return s;
}

GLuint Compile(GLenum stage, const std::string& body, const std::string& shaderName, std::string& log) {
    const std::string src = std::string("#version 330 core\n") + (stage == GL_VERTEX_SHADER ? "#define GR_VERTEX\n" : "#define GR_FRAGMENT\n") +
                            "#line 1 1\n" + Prelude() + "#line 1 0\n" + body;
    GLuint s = glCreateShader(stage);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[4096];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log = shaderName + (stage == GL_VERTEX_SHADER ? " (vertex): " : " (fragment): ") + buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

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

    // --- resources ---------------------------------------------------------------------------
    GlMesh* Upload(const Mesh& m) {
        auto* gm = static_cast<GlMesh*>(m.gpu.data.get());
        if (!gm) {
            auto created = std::make_shared<GlMesh>();
            glGenVertexArrays(1, &created->vao);
            glGenBuffers(1, &created->vbo);
            glGenBuffers(1, &created->ebo);
            m.gpu.data = created;
            m.gpu.uploadedVersion = 0;
            gm = created.get();
        }
        if (m.gpu.uploadedVersion == m.Version()) return gm;
        m.gpu.uploadedVersion = m.Version();
        const std::size_t n = m.Vertices().size();
        struct Part {
            const void* data;
            std::size_t count;
            int comps;
        };
        const Part parts[kAttrCount] = {
            {m.Vertices().data(), m.Vertices().size(), 3},   {m.Normals().data(), m.Normals().size(), 3},
            {m.Colors().data(), m.Colors().size(), 4},       {m.UV().data(), m.UV().size(), 2},
            {m.UV2().data(), m.UV2().size(), 2},             {m.BoneIndices().data(), m.BoneIndices().size(), 4},
            {m.BoneWeights().data(), m.BoneWeights().size(), 4}, {m.BlendShapeDeltas().data(), m.BlendShapeDeltas().size(), 3},
            {m.BlendShapeNormalDeltas().data(), m.BlendShapeNormalDeltas().size(), 3}};
        std::size_t total = 0;
        std::size_t offsets[kAttrCount];
        for (int a = 0; a < kAttrCount; ++a) {
            offsets[a] = total;
            if (parts[a].count == n && n > 0) total += n * parts[a].comps * sizeof(float);
        }
        glBindVertexArray(gm->vao);
        glBindBuffer(GL_ARRAY_BUFFER, gm->vbo);
        const GLenum usage = m.IsDynamic() ? GL_STREAM_DRAW : GL_STATIC_DRAW;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total), nullptr, usage);
        gm->vboBytes = total;
        for (int a = 0; a < kAttrCount; ++a) {
            if (parts[a].count == n && n > 0) {
                glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offsets[a]),
                                static_cast<GLsizeiptr>(n * parts[a].comps * sizeof(float)), parts[a].data);
                glEnableVertexAttribArray(a);
                glVertexAttribPointer(a, parts[a].comps, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(offsets[a]));
            } else {
                glDisableVertexAttribArray(a);
            }
        }
        std::vector<std::uint32_t> all;
        gm->subMeshes.clear();
        for (int s = 0; s < m.SubMeshCount(); ++s) {
            const auto& t = m.GetTriangles(s);
            gm->subMeshes.push_back({all.size(), t.size()});
            all.insert(all.end(), t.begin(), t.end());
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * 4), all.data(), usage);
        glBindVertexArray(0);
        return gm;
    }

    static void ApplySampling(const Texture& t) {
        const GLint f = t.Filter() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        const GLint w = t.Wrap() == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    }

    GlTexture* Target(RenderTexture& rt) {
        auto* gt = static_cast<GlTexture*>(rt.gpu.data.get());
        if (gt && gt->width == rt.Width() && gt->height == rt.Height()) {
            if (rt.gpu.uploadedVersion != rt.Version()) {
                // Settings changed, or pixels written on the CPU (kept when the GPU copy is older).
                glBindTexture(GL_TEXTURE_2D, gt->tex);
                ApplySampling(rt);
                if (!rt.GpuNewer()) UploadPixels(rt);
                rt.gpu.uploadedVersion = rt.Version();
            }
            return gt;
        }
        auto created = std::make_shared<GlTexture>();
        created->width = rt.Width();
        created->height = rt.Height();
        glGenTextures(1, &created->tex);
        glBindTexture(GL_TEXTURE_2D, created->tex);
        ApplySampling(rt);
        UploadPixels(rt);
        glGenFramebuffers(1, &created->fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, created->fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, created->tex, 0);
        if (rt.HasDepth()) {
            glGenRenderbuffers(1, &created->depth);
            glBindRenderbuffer(GL_RENDERBUFFER, created->depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, rt.Width(), rt.Height());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, created->depth);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("render texture {} ({}x{}) is not a complete framebuffer", rt.name, rt.Width(), rt.Height());
        rt.gpu.data = created;
        rt.gpu.uploadedVersion = rt.Version();
        return created.get();
    }

    static void UploadPixels(const Texture& t) {
        const auto& px = t.StoredPixels();
        if (t.Format() == TextureFormat::RGBAFloat) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, t.Width(), t.Height(), 0, GL_RGBA, GL_FLOAT, px.data());
        } else {
            std::vector<std::uint8_t> bytes(px.size() * 4);
            for (std::size_t i = 0; i < px.size(); ++i) {
                bytes[i * 4 + 0] = Colors::ToByte(px[i].r);
                bytes[i * 4 + 1] = Colors::ToByte(px[i].g);
                bytes[i * 4 + 2] = Colors::ToByte(px[i].b);
                bytes[i * 4 + 3] = Colors::ToByte(px[i].a);
            }
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        }
    }

    GLuint TextureName(const Texture* t) {
        if (!t) return white;
        if (auto* rt = dynamic_cast<const RenderTexture*>(t)) return Target(const_cast<RenderTexture&>(*rt))->tex;
        auto* gt = static_cast<GlTexture*>(t->gpu.data.get());
        if (!gt) {
            auto created = std::make_shared<GlTexture>();
            glGenTextures(1, &created->tex);
            t->gpu.data = created;
            t->gpu.uploadedVersion = 0;
            gt = created.get();
        }
        if (t->gpu.uploadedVersion != t->Version()) {
            glBindTexture(GL_TEXTURE_2D, gt->tex);
            ApplySampling(*t);
            UploadPixels(*t);
            t->gpu.uploadedVersion = t->Version();
        }
        return gt->tex;
    }

    GlProgram* Program(const Shader& shader, const ShaderPass& pass) {
        auto* gp = static_cast<GlProgram*>(pass.gpu.data.get());
        if (gp) return gp->failed ? nullptr : gp;
        auto created = std::make_shared<GlProgram>();
        pass.gpu.data = created;
        gp = created.get();
        std::string log;
        GLuint vs = Compile(GL_VERTEX_SHADER, pass.vertexSource, shader.name, log);
        GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, pass.fragmentSource, shader.name, log) : 0;
        if (!vs || !fs) {
            Log::Error("shader {} does not compile: {}", shader.name, log);
            if (vs) glDeleteShader(vs);
            gp->failed = true;
            return nullptr;
        }
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buf[4096];
            glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
            Log::Error("shader {} does not link: {}", shader.name, buf);
            glDeleteProgram(p);
            gp->failed = true;
            return nullptr;
        }
        gp->program = p;
        glUseProgram(p);
        for (int b = 0; b < kBuiltinCount; ++b) gp->builtin[b] = glGetUniformLocation(p, kBuiltinNames[b]);
        GLint count = 0;
        glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
        int unit = 0;
        for (GLint i = 0; i < count; ++i) {
            char name[256];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(p, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
            std::string n = name;
            if (n.rfind("gr_", 0) == 0) continue;
            if (auto br = n.find('['); br != std::string::npos) n = n.substr(0, br);
            Uniform u;
            u.name = n;
            u.location = glGetUniformLocation(p, n.c_str());
            u.type = type;
            if (type == GL_SAMPLER_2D) {
                u.unit = unit++;
                glUniform1i(u.location, u.unit);
            } else if (type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 || type == GL_FLOAT_VEC4 ||
                       type == GL_INT) {
                if (type == GL_INT) {
                    GLint iv = 0;
                    glGetUniformiv(p, u.location, &iv);
                    u.defaults[0] = static_cast<float>(iv);
                } else {
                    glGetUniformfv(p, u.location, u.defaults);
                }
                if (n.size() > 3 && n.compare(n.size() - 3, 3, "_ST") == 0) u.stOf = n.substr(0, n.size() - 3);
                const std::string texel = "_TexelSize";
                if (n.size() > texel.size() && n.compare(n.size() - texel.size(), texel.size(), texel) == 0)
                    u.texelOf = n.substr(0, n.size() - texel.size());
            } else {
                continue;
            }
            gp->uniforms.push_back(std::move(u));
        }
        return gp;
    }

    // --- drawing -----------------------------------------------------------------------------
    static void ApplyState(const ShaderPass& pass, const Material* m, bool forceNoDepthWrite, bool depthTestOnly) {
        const CullMode cull = m && m->cullOverride ? *m->cullOverride : pass.cull;
        if (cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
        switch (pass.blend) {
            case BlendMode::Off: glDisable(GL_BLEND); break;
            case BlendMode::Alpha:
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                break;
            case BlendMode::Premultiplied:
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Multiply:
                glEnable(GL_BLEND);
                glBlendFunc(GL_DST_COLOR, GL_ZERO);
                break;
        }
        glDepthMask(pass.zWrite && !forceNoDepthWrite ? GL_TRUE : GL_FALSE);
        DepthTest zt = pass.zTest;
        if (depthTestOnly) zt = DepthTest::LessEqual;
        if (zt == DepthTest::Always) {
            glDisable(GL_DEPTH_TEST);
        } else {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(zt == DepthTest::Less ? GL_LESS : GL_LEQUAL);
        }
    }

    void SetCameraUniforms(GlProgram& gp) {
        if (gp.cameraStamp == cameraStamp) return;
        gp.cameraStamp = cameraStamp;
        const GLint* b = gp.builtin;
        const Matrix4 vp = projection * view;
        if (b[kView] >= 0) glUniformMatrix4fv(b[kView], 1, GL_FALSE, glm::value_ptr(view));
        if (b[kProjection] >= 0) glUniformMatrix4fv(b[kProjection], 1, GL_FALSE, glm::value_ptr(projection));
        if (b[kViewProjection] >= 0) glUniformMatrix4fv(b[kViewProjection], 1, GL_FALSE, glm::value_ptr(vp));
        if (b[kCameraPosition] >= 0) glUniform3fv(b[kCameraPosition], 1, glm::value_ptr(cameraPosition));
        if (b[kScreenSize] >= 0) glUniform2fv(b[kScreenSize], 1, glm::value_ptr(targetSize));
        if (!camera) return;
        const CameraDraw& d = *camera;
        const RenderSettings& s = *d.settings;
        if (b[kTime] >= 0) glUniform1f(b[kTime], d.time);
        if (b[kSunDirection] >= 0) glUniform3fv(b[kSunDirection], 1, glm::value_ptr(d.lights.sunDirection));
        if (b[kSunColor] >= 0) glUniform3fv(b[kSunColor], 1, &d.lights.sunColor.r);
        if (b[kAmbient] >= 0) glUniform3fv(b[kAmbient], 1, &s.ambientLight.r);
        if (b[kPointCount] >= 0) glUniform1i(b[kPointCount], d.lights.pointCount);
        if (b[kPointPosition] >= 0) glUniform4fv(b[kPointPosition], 8, glm::value_ptr(d.lights.pointPosition[0]));
        if (b[kPointColor] >= 0) glUniform4fv(b[kPointColor], 8, glm::value_ptr(d.lights.pointColor[0]));
        if (b[kFogColor] >= 0) glUniform4fv(b[kFogColor], 1, &s.fogColor.r);
        if (b[kFogRange] >= 0) glUniform2f(b[kFogRange], s.fog ? s.fogStartDistance : 0.0f, s.fog ? s.fogEndDistance : 0.0f);
        if (b[kShadowColor] >= 0) glUniform4fv(b[kShadowColor], 1, &s.shadowColor.r);
    }

    void SetMaterialUniforms(GlProgram& gp, const Material* m, const Texture* mainOverride, const Vector4* mainST) {
        for (auto& u : gp.uniforms) {
            if (u.unit >= 0) {
                const Texture* t = nullptr;
                if (mainOverride && u.name == "_MainTex") t = mainOverride;
                else if (m) t = m->GetTexture(u.name).get();
                glActiveTexture(GL_TEXTURE0 + u.unit);
                glBindTexture(GL_TEXTURE_2D, TextureName(t));
                continue;
            }
            float v[4] = {u.defaults[0], u.defaults[1], u.defaults[2], u.defaults[3]};
            if (!u.texelOf.empty()) {
                const Texture* t = mainOverride && u.texelOf == "_MainTex" ? mainOverride : (m ? m->GetTexture(u.texelOf).get() : nullptr);
                if (t && t->Width() > 0 && t->Height() > 0) {
                    v[0] = 1.0f / t->Width();
                    v[1] = 1.0f / t->Height();
                    v[2] = static_cast<float>(t->Width());
                    v[3] = static_cast<float>(t->Height());
                }
            } else if (!u.stOf.empty()) {
                if (mainST && u.stOf == "_MainTex") {
                    std::memcpy(v, glm::value_ptr(*mainST), sizeof v);
                } else if (m) {
                    auto it = m->Textures().find(u.stOf);
                    if (it != m->Textures().end()) {
                        v[0] = it->second.scale.x;
                        v[1] = it->second.scale.y;
                        v[2] = it->second.offset.x;
                        v[3] = it->second.offset.y;
                    }
                }
            } else if (m) {
                if (u.type == GL_FLOAT || u.type == GL_INT) {
                    auto it = m->Floats().find(u.name);
                    if (it != m->Floats().end()) v[0] = it->second;
                } else {
                    auto it = m->Vectors().find(u.name);
                    if (it != m->Vectors().end()) std::memcpy(v, glm::value_ptr(it->second), sizeof v);
                }
            }
            switch (u.type) {
                case GL_FLOAT: glUniform1f(u.location, v[0]); break;
                case GL_INT: glUniform1i(u.location, static_cast<int>(v[0])); break;
                case GL_FLOAT_VEC2: glUniform2fv(u.location, 1, v); break;
                case GL_FLOAT_VEC3: glUniform3fv(u.location, 1, v); break;
                case GL_FLOAT_VEC4: glUniform4fv(u.location, 1, v); break;
                default: break;
            }
        }
        glActiveTexture(GL_TEXTURE0);
    }

    void SetObjectUniforms(GlProgram& gp, const Matrix4& model, const std::vector<Matrix4>* bones, float blendWeight) {
        const GLint* b = gp.builtin;
        if (b[kModel] >= 0) glUniformMatrix4fv(b[kModel], 1, GL_FALSE, glm::value_ptr(model));
        if (b[kNormalMatrix] >= 0) {
            const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
            glUniformMatrix3fv(b[kNormalMatrix], 1, GL_FALSE, glm::value_ptr(nm));
        }
        const int boneCount = bones ? static_cast<int>(std::min<std::size_t>(bones->size(), 32)) : 0;
        if (b[kBoneCount] >= 0) glUniform1i(b[kBoneCount], boneCount);
        if (boneCount > 0 && b[kBones] >= 0) glUniformMatrix4fv(b[kBones], boneCount, GL_FALSE, glm::value_ptr((*bones)[0]));
        if (b[kBlendWeight] >= 0) glUniform1f(b[kBlendWeight], blendWeight);
    }

    void DrawRenderer(Renderer& r, bool noDepthWrite) {
        const Mesh* mesh = r.DrawMesh();
        if (!mesh || mesh->VertexCount() == 0) return;
        GlMesh* gm = Upload(*mesh);
        const auto& mats = r.GetSharedMaterials();
        if (mats.empty()) return;
        const Matrix4 model = r.DrawMatrix();
        const auto* bones = r.BoneMatrices();
        // Missing colours read white, missing normals point up.
        glVertexAttrib4f(kColor, 1, 1, 1, 1);
        glVertexAttrib3f(kNormal, 0, 1, 0);
        glVertexAttrib4f(kBoneWeight, 0, 0, 0, 0);
        glBindVertexArray(gm->vao);
        for (std::size_t s = 0; s < gm->subMeshes.size(); ++s) {
            const auto [first, count] = gm->subMeshes[s];
            if (count == 0) continue;
            const Material* m = mats[std::min(s, mats.size() - 1)].get();
            if (!m || !m->GetShader()) continue;
            for (const ShaderPass& pass : m->GetShader()->passes) {
                GlProgram* gp = Program(*m->GetShader(), pass);
                if (!gp) continue;
                glUseProgram(gp->program);
                ApplyState(pass, m, noDepthWrite, false);
                SetCameraUniforms(*gp);
                SetMaterialUniforms(*gp, m, nullptr, nullptr);
                SetObjectUniforms(*gp, model, bones, r.BlendShapeWeight());
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(first * sizeof(std::uint32_t)));
                ++stats->drawCalls;
                stats->triangles += static_cast<long long>(count / 3);
            }
        }
        glBindVertexArray(0);
    }

    void DrawUIBatch(const UIBatch& batch, bool depthTested) {
        if (batch.vertices.empty() || batch.indices.empty()) return;
        if (!uiVao) {
            glGenVertexArrays(1, &uiVao);
            glGenBuffers(1, &uiVbo);
            glGenBuffers(1, &uiEbo);
            glBindVertexArray(uiVao);
            glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo);
            const GLsizei stride = sizeof(UIVertex);
            glEnableVertexAttribArray(kPos);
            glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, position)));
            glEnableVertexAttribArray(kUV);
            glVertexAttribPointer(kUV, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, uv)));
            glEnableVertexAttribArray(kColor);
            glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, color)));
        }
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices.size() * sizeof(UIVertex)), batch.vertices.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indices.size() * 4), batch.indices.data(), GL_STREAM_DRAW);
        glVertexAttrib3f(kNormal, 0, 0, -1);
        for (const UIDrawCommand& c : batch.commands) {
            if (c.indexCount == 0 || c.indexStart + c.indexCount > batch.indices.size()) continue;
            const Material* m = c.material ? c.material.get() : nullptr;
            const Shader* shader = m && m->GetShader() ? m->GetShader().get() : uiShader.get();
            if (!shader) continue;
            if (c.clip) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(static_cast<GLint>(c.clipX), static_cast<GLint>(c.clipY), static_cast<GLsizei>(std::max(0.0f, c.clipWidth)),
                          static_cast<GLsizei>(std::max(0.0f, c.clipHeight)));
            }
            for (const ShaderPass& pass : shader->passes) {
                GlProgram* gp = Program(*shader, pass);
                if (!gp) continue;
                glUseProgram(gp->program);
                ApplyState(pass, nullptr, true, depthTested);
                glDisable(GL_CULL_FACE);
                SetCameraUniforms(*gp);
                const Vector4 st(1, 1, 0, 0);
                SetMaterialUniforms(*gp, m, c.texture ? c.texture.get() : nullptr, &st);
                if (!c.texture && !(m && m->GetTexture("_MainTex"))) {
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, white);
                }
                SetObjectUniforms(*gp, Matrix4(1.0f), nullptr, 0.0f);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(static_cast<std::size_t>(c.indexStart) * 4));
                ++stats->drawCalls;
                stats->triangles += c.indexCount / 3;
            }
            if (c.clip) glDisable(GL_SCISSOR_TEST);
        }
        glBindVertexArray(0);
    }

    void EnsureScreen(int w, int h) {
        w = std::max(1, w);
        h = std::max(1, h);
        if (screenFbo && w == screenW && h == screenH) return;
        if (screenFbo) {
            glDeleteFramebuffers(1, &screenFbo);
            glDeleteRenderbuffers(1, &screenColor);
            glDeleteRenderbuffers(1, &screenDepth);
        }
        screenW = w;
        screenH = h;
        glGenFramebuffers(1, &screenFbo);
        glGenRenderbuffers(1, &screenColor);
        glGenRenderbuffers(1, &screenDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, screenColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, screenDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, screenDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("the screen framebuffer is not complete");
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

GlBackend::GlBackend() : _impl(std::make_unique<Impl>()) {
    Impl& I = *_impl;
    I.stats = &stats;
    glGenTextures(1, &I.white);
    glBindTexture(GL_TEXTURE_2D, I.white);
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    I.blitShader = Shader::Find("blit");
    I.uiShader = Shader::Find("ui");
    I.quad = Mesh::Create("BlitQuad");
    I.quad->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    I.quad->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    I.quad->SetTriangles({0, 1, 2, 0, 2, 3});
    glFrontFace(GL_CW);  // clockwise seen from the front, in a left-handed world
}

GlBackend::~GlBackend() {
    Impl& I = *_impl;
    if (I.screenFbo) {
        glDeleteFramebuffers(1, &I.screenFbo);
        glDeleteRenderbuffers(1, &I.screenColor);
        glDeleteRenderbuffers(1, &I.screenDepth);
    }
    if (I.uiVao) {
        glDeleteVertexArrays(1, &I.uiVao);
        glDeleteBuffers(1, &I.uiVbo);
        glDeleteBuffers(1, &I.uiEbo);
    }
    glDeleteTextures(1, &I.white);
    I.quad.reset();
    EmptyTrash();
}

void GlBackend::BeginFrame(int w, int h) {
    stats = {};
    EmptyTrash();
    _impl->EnsureScreen(w, h);
}

void GlBackend::EndFrame() {}

void GlBackend::DrawCamera(const CameraDraw& d) {
    Impl& I = *_impl;
    if (d.target) {
        GlTexture* gt = I.Target(*d.target);
        glBindFramebuffer(GL_FRAMEBUFFER, gt->fbo);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, I.screenFbo);
    }
    glViewport(d.viewportX, d.viewportY, d.viewportWidth, d.viewportHeight);
    glEnable(GL_SCISSOR_TEST);
    glScissor(d.viewportX, d.viewportY, d.viewportWidth, d.viewportHeight);
    glDepthMask(GL_TRUE);
    switch (d.camera->clearFlags) {
        case CameraClearFlags::SolidColor: {
            const Color& c = d.camera->backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
    glDisable(GL_SCISSOR_TEST);
    ++I.cameraStamp;
    I.camera = &d;
    I.view = d.view;
    I.projection = d.projection;
    I.cameraPosition = d.position;
    I.targetSize = Vector2(d.viewportWidth, d.viewportHeight);
    for (Renderer* r : d.opaque) I.DrawRenderer(*r, false);
    for (const UIBatch* b : d.ui) I.DrawUIBatch(*b, true);
    for (Renderer* r : d.transparent) I.DrawRenderer(*r, false);
    I.camera = nullptr;
    if (d.target) d.target->MarkGpuChanged();
}

void GlBackend::DrawOverlay(const std::vector<const UIBatch*>& batches, int w, int h) {
    if (batches.empty()) return;
    Impl& I = *_impl;
    glBindFramebuffer(GL_FRAMEBUFFER, I.screenFbo);
    glViewport(0, 0, w, h);
    ++I.cameraStamp;
    I.camera = nullptr;
    I.view = Matrix4(1.0f);
    I.projection = glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f);
    I.cameraPosition = Vector3(0);
    I.targetSize = Vector2(w, h);
    for (const UIBatch* b : batches) I.DrawUIBatch(*b, false);
}

void GlBackend::Blit(const Texture* source, RenderTexture* destination, const Material* material, int pass, Vector2 scale,
                     Vector2 offset) {
    Impl& I = *_impl;
    // Reading and writing one texture in one draw is undefined: go through a temporary.
    if (source && source == destination) {
        auto tmp = RenderTexture::GetTemporary(destination->Width(), destination->Height(), false, destination->Format());
        tmp->SetFilter(destination->Filter());
        Blit(source, tmp.get(), nullptr, 0, Vector2(1), Vector2(0));
        Blit(tmp.get(), destination, material, pass, scale, offset);
        RenderTexture::ReleaseTemporary(tmp);
        return;
    }
    const Shader* shader = material && material->GetShader() ? material->GetShader().get() : I.blitShader.get();
    if (!shader || shader->passes.empty()) return;
    const ShaderPass& sp = shader->passes[std::clamp(pass, 0, shader->PassCount() - 1)];
    GlProgram* gp = I.Program(*shader, sp);
    if (!gp) return;
    GLint prevFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
    GLint prevViewport[4];
    glGetIntegerv(GL_VIEWPORT, prevViewport);
    int w = I.screenW, h = I.screenH;
    if (destination) {
        GlTexture* gt = I.Target(*destination);
        glBindFramebuffer(GL_FRAMEBUFFER, gt->fbo);
        w = destination->Width();
        h = destination->Height();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, I.screenFbo);
    }
    glViewport(0, 0, w, h);
    GlMesh* gm = I.Upload(*I.quad);
    glUseProgram(gp->program);
    Impl::ApplyState(sp, nullptr, true, false);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    const std::uint64_t savedStamp = I.cameraStamp;
    ++I.cameraStamp;
    const CameraDraw* savedCamera = I.camera;
    const Matrix4 savedView = I.view, savedProj = I.projection;
    const Vector2 savedSize = I.targetSize;
    I.camera = nullptr;
    I.view = I.projection = Matrix4(1.0f);
    I.targetSize = Vector2(w, h);
    I.SetCameraUniforms(*gp);
    const Vector4 st(scale, offset);
    static Texture2D black = [] {
        Texture2D t(1, 1);
        t.Fill(Colors::kBlack);
        return t;
    }();
    I.SetMaterialUniforms(*gp, material, source ? source : &black, &st);
    I.SetObjectUniforms(*gp, Matrix4(1.0f), nullptr, 0.0f);
    glBindVertexArray(gm->vao);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++stats.drawCalls;
    stats.triangles += 2;
    I.camera = savedCamera;
    I.view = savedView;
    I.projection = savedProj;
    I.targetSize = savedSize;
    I.cameraStamp = savedStamp + 2;
    if (destination) destination->MarkGpuChanged();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevFbo));
    glViewport(prevViewport[0], prevViewport[1], prevViewport[2], prevViewport[3]);
}

void GlBackend::ReadBack(const RenderTexture& rt) {
    auto* gt = static_cast<GlTexture*>(rt.gpu.data.get());
    if (!gt) return;
    GLint prevFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gt->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    auto& px = const_cast<RenderTexture&>(rt).MutablePixels();
    px.resize(static_cast<std::size_t>(rt.Width()) * rt.Height());
    if (rt.Format() == TextureFormat::RGBAFloat) {
        glReadPixels(0, 0, rt.Width(), rt.Height(), GL_RGBA, GL_FLOAT, px.data());
    } else {
        std::vector<std::uint8_t> bytes(px.size() * 4);
        glReadPixels(0, 0, rt.Width(), rt.Height(), GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        for (std::size_t i = 0; i < px.size(); ++i)
            px[i] = Color(bytes[i * 4] / 255.0f, bytes[i * 4 + 1] / 255.0f, bytes[i * 4 + 2] / 255.0f, bytes[i * 4 + 3] / 255.0f);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevFbo));
}

bool GlBackend::ReadScreen(int width, int height, std::vector<std::uint8_t>& rgba) {
    Impl& I = *_impl;
    if (!I.screenFbo) return false;
    width = std::min(width, I.screenW);
    height = std::min(height, I.screenH);
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.screenFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The image is opaque whatever alpha the blending left behind.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return true;
}

void GlBackend::PresentToWindow(int w, int h) {
    Impl& I = *_impl;
    if (!I.screenFbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.screenFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, I.screenW, I.screenH, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace gr

// The OpenGL backend's programs (compiled from the shaders' passes, with the common prelude) and
// their uniforms: per camera, per material, per object.
#include "engine/render/gl/GlBackendParts.h"

#include "engine/render/Shader.h"

namespace gr {

namespace gl_detail {

// Turns a shader pass into a linked GL program and feeds that program its uniforms. Program
// assembles both stage sources, looks for a live program with the same key, and otherwise
// compiles, links and records the locations, defaults and texture units. The three setters then
// work from those records alone, writing camera, material and object values. They use glUniform
// calls, which act on the current program, so the GlProgram passed in must already be bound.
const char* const kBuiltinNames[kBuiltinCount] = {
    "gr_Model", "gr_NormalMatrix", "gr_View", "gr_Projection", "gr_ViewProjection", "gr_CameraPosition", "gr_Time",
    "gr_ScreenSize", "gr_SunDirection", "gr_SunColor", "gr_Ambient", "gr_PointCount", "gr_PointPosition",
    "gr_PointColor", "gr_FogColor", "gr_FogRange", "gr_ShadowColor", "gr_BoneCount", "gr_Bones", "gr_BlendWeight"};

std::string StageSource(GLenum stage, const std::string& body) {
    return std::string("#version 330 core\n") + (stage == GL_VERTEX_SHADER ? "#define GR_VERTEX\n" : "#define GR_FRAGMENT\n") +
           "#line 1 1\n" + Shader::Prelude() + "#line 1 0\n" + body;
}

// Returns a shader the caller must delete, or 0 with the message in log; on success log is left
// untouched.
GLuint Compile(GLenum stage, const std::string& src, const std::string& shaderName, std::string& log) {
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

std::string ProgramKey(const std::string& vertex, const std::string& fragment) {
    // Line directives only number the lines of error messages: two passes whose code differs in
    // them alone (a shader that copies another's stages under other render states) compile to
    // the same program.
    std::string key;
    key.reserve(vertex.size() + fragment.size() + 1);
    for (const std::string* src : {&vertex, &fragment}) {
        std::size_t at = 0;
        while (at < src->size()) {
            std::size_t end = src->find('\n', at);
            end = end == std::string::npos ? src->size() : end + 1;
            // Only lines that begin with exactly "#line " are dropped; an indented directive stays
            // in the key.
            if (src->compare(at, 6, "#line ") != 0) key.append(*src, at, end - at);
            at = end;
        }
        // The zero byte ends each stage, so text cannot slide from one to the other: "ab" with "c"
        // and "a" with "bc" give different keys.
        key += '\0';
    }
    return key;
}

}  // namespace gl_detail

// Returns null when the pass has no usable program. Only a newly linked program is left current; a
// cached one is returned without glUseProgram, so the caller has to bind it.
GlProgram* GlBackend::Impl::Program(const Shader& shader, const ShaderPass& pass) {
    auto* gp = static_cast<GlProgram*>(pass.gpu.data.get());
    if (gp) return gp->failed ? nullptr : gp;
    const std::string vsSource = StageSource(GL_VERTEX_SHADER, pass.vertexSource);
    const std::string fsSource = StageSource(GL_FRAGMENT_SHADER, pass.fragmentSource);
    std::string key = ProgramKey(vsSource, fsSource);
    if (auto it = programs.find(key); it != programs.end()) {
        // The map holds weak pointers and the passes own the program. Once the last owner is gone
        // the lock fails, and the stale entry is overwritten below.
        if (auto same = it->second.lock()) {
            pass.gpu.data = same;
            return same->failed ? nullptr : same.get();
        }
    }
    auto created = std::make_shared<GlProgram>();
    // Stored before compiling so that a failure is remembered too: later calls see the failed flag
    // and return null without compiling or logging again.
    pass.gpu.data = created;
    programs[std::move(key)] = created;
    gp = created.get();
    compiledThisFrame = true;
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vsSource, shader.name, log);
    // The fragment stage is skipped after a vertex failure, so log keeps the vertex message.
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fsSource, shader.name, log) : 0;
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
    // A shader attached to a program lives as long as the program, with its compiled code: the
    // linked program is all that is needed from here on.
    glDetachShader(p, vs);
    glDetachShader(p, fs);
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
    // The sampler units set further down go to the current program, so it must be bound first.
    glUseProgram(p);
    // A built-in the linked program does not use gets location -1, which the setters test before
    // writing.
    for (int b = 0; b < kBuiltinCount; ++b) gp->builtin[b] = glGetUniformLocation(p, kBuiltinNames[b]);
    GLint attributes = 0;
    glGetProgramiv(p, GL_ACTIVE_ATTRIBUTES, &attributes);
    for (GLint i = 0; i < attributes; ++i) {
        char name[64];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(p, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        const GLint location = glGetAttribLocation(p, name);
        // Locations are taken as Attr values: an input at location 3 sets bit 8, the kUV array.
        // Inputs such as gl_VertexID have location -1 and are passed over.
        if (location >= 0 && location < kAttrCount) gp->attrs |= AttrBit(location);
    }
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        std::string n = name;
        // Built-ins are set through the builtin table, never from a material.
        if (n.rfind("gr_", 0) == 0) continue;
        // GL reports an array as "name[0]"; materials are searched by the plain name.
        if (auto br = n.find('['); br != std::string::npos) n = n.substr(0, br);
        Uniform u;
        u.name = n;
        u.location = glGetUniformLocation(p, n.c_str());
        u.type = type;
        if (type == GL_SAMPLER_2D) {
            // Each sampler keeps its own unit for the program's life, so SetMaterialUniforms only
            // has to bind textures.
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
            // "_MainTex_ST" gives stOf "_MainTex", the texture whose scale and offset fill it.
            if (n.size() > 3 && n.compare(n.size() - 3, 3, "_ST") == 0) u.stOf = n.substr(0, n.size() - 3);
            const std::string texel = "_TexelSize";
            if (n.size() > texel.size() && n.compare(n.size() - texel.size(), texel.size(), texel) == 0)
                u.texelOf = n.substr(0, n.size() - texel.size());
        } else {
            // Uniforms of other types, such as matrices, are not recorded and keep their linked
            // value.
            continue;
        }
        gp->uniforms.push_back(std::move(u));
    }
    return gp;
}

// Uniform values stay in a program, so one whose stamp matches is skipped. Programs start at 0 and
// the backend at 1, so a new program is filled on first use. Changes to the view, projection or
// camera reach a program already stamped only after cameraStamp changes.
void GlBackend::Impl::SetCameraUniforms(GlProgram& gp) {
    if (gp.cameraStamp == cameraStamp) return;
    gp.cameraStamp = cameraStamp;
    const GLint* b = gp.builtin;
    const Matrix4 vp = projection * view;
    if (b[kView] >= 0) glUniformMatrix4fv(b[kView], 1, GL_FALSE, glm::value_ptr(view));
    if (b[kProjection] >= 0) glUniformMatrix4fv(b[kProjection], 1, GL_FALSE, glm::value_ptr(projection));
    if (b[kViewProjection] >= 0) glUniformMatrix4fv(b[kViewProjection], 1, GL_FALSE, glm::value_ptr(vp));
    if (b[kCameraPosition] >= 0) glUniform3fv(b[kCameraPosition], 1, glm::value_ptr(cameraPosition));
    if (b[kScreenSize] >= 0) glUniform2fv(b[kScreenSize], 1, glm::value_ptr(targetSize));
    // Without a camera, time, lights, ambient, fog and shadow colour keep their earlier values in
    // the program.
    if (!camera) return;
    const CameraDraw& d = *camera;
    const RenderSettings& s = *d.settings;
    if (b[kTime] >= 0) glUniform1f(b[kTime], d.time);
    if (b[kSunDirection] >= 0) glUniform3fv(b[kSunDirection], 1, glm::value_ptr(d.lights.sunDirection));
    if (b[kSunColor] >= 0) glUniform3fv(b[kSunColor], 1, &d.lights.sunColor.r);
    if (b[kAmbient] >= 0) glUniform3fv(b[kAmbient], 1, &s.ambientLight.r);
    if (b[kPointCount] >= 0) glUniform1i(b[kPointCount], d.lights.pointCount);
    // All eight slots are sent whatever pointCount is, so the source arrays must hold at least
    // eight entries.
    if (b[kPointPosition] >= 0) glUniform4fv(b[kPointPosition], 8, glm::value_ptr(d.lights.pointPosition[0]));
    if (b[kPointColor] >= 0) glUniform4fv(b[kPointColor], 8, glm::value_ptr(d.lights.pointColor[0]));
    if (b[kFogColor] >= 0) glUniform4fv(b[kFogColor], 1, &s.fogColor.r);
    // Fog that is off is sent as the range 0, 0.
    if (b[kFogRange] >= 0) glUniform2f(b[kFogRange], s.fog ? s.fogStartDistance : 0.0f, s.fog ? s.fogEndDistance : 0.0f);
    if (b[kShadowColor] >= 0) glUniform4fv(b[kShadowColor], 1, &s.shadowColor.r);
}

// For _MainTex, mainOverride and mainST take precedence over the material; m may be null, leaving
// the defaults and the white texture.
void GlBackend::Impl::SetMaterialUniforms(GlProgram& gp, const Material* m, const Texture* mainOverride, const Vector4* mainST) {
    for (auto& u : gp.uniforms) {
        if (u.unit >= 0) {
            const Texture* t = nullptr;
            if (mainOverride && u.name == "_MainTex") t = mainOverride;
            else if (m) t = m->GetTexture(u.name).get();
            // The unit is selected before TextureName runs, because that call may itself bind a
            // texture to upload it.
            glActiveTexture(GL_TEXTURE0 + u.unit);
            glBindTexture(GL_TEXTURE_2D, TextureName(t));
            continue;
        }
        // Starting from the linked defaults matters because programs are shared: a value this
        // material lacks would otherwise remain from the previous one.
        float v[4] = {u.defaults[0], u.defaults[1], u.defaults[2], u.defaults[3]};
        if (!u.texelOf.empty()) {
            const Texture* t = mainOverride && u.texelOf == "_MainTex" ? mainOverride : (m ? m->GetTexture(u.texelOf).get() : nullptr);
            if (t && t->Width() > 0 && t->Height() > 0) {
                // A 256 x 128 texture gives (0.00390625, 0.0078125, 256, 128).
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
            // Integers are looked up among the material's floats too and truncated when sent, so
            // 2.9 becomes 2.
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
    // Later texture binds that do not choose a unit expect to act on unit 0.
    glActiveTexture(GL_TEXTURE0);
}

void GlBackend::Impl::SetObjectUniforms(GlProgram& gp, const Matrix4& model, const std::vector<Matrix4>* bones, float blendWeight) {
    const GLint* b = gp.builtin;
    if (b[kModel] >= 0) glUniformMatrix4fv(b[kModel], 1, GL_FALSE, glm::value_ptr(model));
    if (b[kNormalMatrix] >= 0) {
        // The inverse transpose keeps normals perpendicular under uneven scale: a model scaled by
        // (2, 1, 1) scales normals by (0.5, 1, 1). The model's 3x3 part must be invertible.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix3fv(b[kNormalMatrix], 1, GL_FALSE, glm::value_ptr(nm));
    }
    // At most 32 bones are sent. A null or empty list sends a count of 0 and leaves the old
    // matrices in place.
    const int boneCount = bones ? static_cast<int>(std::min<std::size_t>(bones->size(), 32)) : 0;
    if (b[kBoneCount] >= 0) glUniform1i(b[kBoneCount], boneCount);
    if (boneCount > 0 && b[kBones] >= 0) glUniformMatrix4fv(b[kBones], boneCount, GL_FALSE, glm::value_ptr((*bones)[0]));
    if (b[kBlendWeight] >= 0) glUniform1f(b[kBlendWeight], blendWeight);
}

}  // namespace gr

// The OpenGL backend's resources: meshes, textures, render targets, and the trash of names
// released while the context may not be current.
#include "engine/render/gl/GlBackendParts.h"

namespace gr {

namespace gl_detail {

Garbage& Trash() {
    static Garbage* g = new Garbage();
    return *g;
}
// GL ignores the name 0 in these calls, which is why GlMesh can hand over its names unchecked. The
// lists are reset at the end so that no name is deleted twice; GL may by then have given it to a
// new resource.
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

}  // namespace gl_detail

namespace {

// Colours whose channels are all whole bytes (k / 255: vertex colours made from pictures or
// flags) go to GL as four normalized bytes instead of four floats, and read back the same.
bool ColorsAsBytes(const std::vector<Color>& colors, std::vector<std::uint8_t>& bytes) {
    bytes.resize(colors.size() * 4);
    std::uint8_t* out = bytes.data();
    for (const Color& c : colors) {
        for (float v : {c.r, c.g, c.b, c.a}) {
            if (!(v >= 0.0f && v <= 1.0f)) return false;
            const auto k = static_cast<int>(v * 255.0f + 0.5f);
            if (k / 255.0f != v) return false;
            *out++ = static_cast<std::uint8_t>(k);
        }
    }
    return true;
}

}  // namespace

GlMesh* GlBackend::Impl::Upload(const Mesh& m, std::uint32_t wanted) {
    auto* gm = static_cast<GlMesh*>(m.gpu.data.get());
    if (gm && m.gpu.uploadedVersion == m.Version()) {
        if (!(wanted & gm->skipped)) return gm;
        // A pass reads an array left out at upload: upload again with it. A mesh whose CPU
        // arrays went is made again first (one that cannot be made again was uploaded with
        // every array it had, below).
        wanted |= gm->attrs;
        if (m.IsCpuCopyReleased() && !const_cast<Mesh&>(m).ReleaseGpuCopy()) return gm;
        gm = static_cast<GlMesh*>(m.gpu.data.get());
        m.gpu.uploadedVersion = 0;
    }
    // A mesh that lets its arrays go and cannot make them again keeps every array in the
    // buffers, for whichever pass draws it later.
    if (m.ReleasesCpuCopy() && !m.CanMakeAgain()) wanted = kAllAttrs;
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
        GLenum type = GL_FLOAT;
        GLboolean normalized = GL_FALSE;
        std::size_t bytes = 4;  // per component
    };
    Part parts[kAttrCount] = {
        {m.Vertices().data(), m.Vertices().size(), 3},   {m.Normals().data(), m.Normals().size(), 3},
        {m.Colors().data(), m.Colors().size(), 4},       {m.UV().data(), m.UV().size(), 2},
        {m.UV2().data(), m.UV2().size(), 2},             {m.BoneIndices().data(), m.BoneIndices().size(), 4},
        {m.BoneWeights().data(), m.BoneWeights().size(), 4}, {m.BlendShapeDeltas().data(), m.BlendShapeDeltas().size(), 3},
        {m.BlendShapeNormalDeltas().data(), m.BlendShapeNormalDeltas().size(), 3}};
    gm->attrs = gm->skipped = 0;
    for (int a = 0; a < kAttrCount; ++a) {
        if (parts[a].count != n || n == 0) continue;
        if (wanted & AttrBit(a)) gm->attrs |= AttrBit(a);
        else gm->skipped |= AttrBit(a);
    }
    std::vector<std::uint8_t> colorBytes;
    if ((gm->attrs & AttrBit(kColor)) && ColorsAsBytes(m.Colors(), colorBytes)) {
        parts[kColor] = {colorBytes.data(), n, 4, GL_UNSIGNED_BYTE, GL_TRUE, 1};
    }
    std::size_t total = 0;
    std::size_t offsets[kAttrCount];
    for (int a = 0; a < kAttrCount; ++a) {
        offsets[a] = total;
        // Each array starts on four bytes.
        if (gm->attrs & AttrBit(a)) total += (n * parts[a].comps * parts[a].bytes + 3) / 4 * 4;
    }
    glBindVertexArray(gm->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gm->vbo);
    const GLenum usage = m.IsDynamic() ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total), nullptr, usage);
    gm->vboBytes = total;
    for (int a = 0; a < kAttrCount; ++a) {
        if (gm->attrs & AttrBit(a)) {
            const Part& part = parts[a];
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offsets[a]),
                            static_cast<GLsizeiptr>(n * part.comps * part.bytes), part.data);
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, part.comps, part.type, part.normalized, 0, reinterpret_cast<void*>(offsets[a]));
        } else {
            glDisableVertexAttribArray(a);
        }
    }
    // Indices fit in 16 bits below 65,536 vertices.
    const bool shortIndices = n <= 65536;
    gm->indexType = shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    gm->indexSize = shortIndices ? 2 : 4;
    std::size_t indexCount = 0;
    for (int s = 0; s < m.SubMeshCount(); ++s) indexCount += m.GetTriangles(s).size();
    std::vector<std::uint8_t> all(indexCount * gm->indexSize);
    gm->subMeshes.clear();
    std::size_t at = 0;
    for (int s = 0; s < m.SubMeshCount(); ++s) {
        const auto& t = m.GetTriangles(s);
        gm->subMeshes.push_back({at, t.size()});
        if (shortIndices) {
            auto* out = reinterpret_cast<std::uint16_t*>(all.data()) + at;
            for (std::uint32_t i : t) *out++ = static_cast<std::uint16_t>(i);
        } else {
            std::memcpy(all.data() + at * 4, t.data(), t.size() * 4);
        }
        at += t.size();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm->ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size()), all.data(), usage);
    glBindVertexArray(0);
    gm->eboBytes = all.size();
    // The buffers now hold the mesh: a mesh kept only for drawing lets its arrays go.
    if (m.ReleasesCpuCopy()) const_cast<Mesh&>(m).DropCpuCopy();
    return gm;
}

// Acts on the texture bound to the active unit. Only level 0 is uploaded, so the minifying filter
// must not be one that uses mipmaps; GL's default does, and the texture would count as incomplete.
void GlBackend::Impl::ApplySampling(const Texture& t) {
    const GLint f = t.Filter() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint w = t.Wrap() == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
}

GlTexture* GlBackend::Impl::Target(RenderTexture& rt) {
    auto* gt = static_cast<GlTexture*>(rt.gpu.data.get());
    if (gt && gt->width == rt.Width() && gt->height == rt.Height()) {
        if (rt.gpu.uploadedVersion != rt.Version()) {
            // Settings changed, or pixels written on the CPU (kept when the GPU copy is older).
            glBindTexture(GL_TEXTURE_2D, gt->tex);
            ApplySampling(rt);
            if (!rt.GpuNewer()) UploadPixels(rt, gt->tex);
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
    UploadPixels(rt, created->tex);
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

void GlBackend::Impl::UploadPixels(const Texture& t, GLuint name) {
    // A target never written on the CPU is transparent black: cleared in place where the driver
    // can, else uploaded as zeros, without making its copy.
    auto* rt = dynamic_cast<const RenderTexture*>(&t);
    const bool blank = rt && !rt->HasCpuCopy();
    const std::size_t values = static_cast<std::size_t>(t.Width()) * t.Height() * 4;
    if (blank && canClearTextures) {
        const bool floats = t.Format() == TextureFormat::RGBAFloat;
        const GLenum type = floats ? GL_FLOAT : GL_UNSIGNED_BYTE;
        glTexImage2D(GL_TEXTURE_2D, 0, floats ? GL_RGBA32F : GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, type, nullptr);
        glClearTexImage(name, 0, GL_RGBA, type, nullptr);
        return;
    }
    if (t.Format() == TextureFormat::RGBAFloat) {
        if (blank) {
            const std::vector<float> zeros(values, 0.0f);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, t.Width(), t.Height(), 0, GL_RGBA, GL_FLOAT, zeros.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, t.Width(), t.Height(), 0, GL_RGBA, GL_FLOAT, t.StoredPixels().data());
        }
    } else {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        auto* t2 = dynamic_cast<const Texture2D*>(&t);
        if (t2) {
            // A white coverage mask (a glyph atlas) is one byte a pixel, read as white with
            // that alpha; every other picture reads its channels as they are.
            const std::uint8_t* mask = t2->WhiteMask();
            const GLint white[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            const GLint same[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, mask ? white : same);
            if (mask) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.Width(), t.Height(), 0, GL_RED, GL_UNSIGNED_BYTE, mask);
                return;
            }
        }
        if (const std::uint8_t* packed = t2 ? t2->PackedBytes() : nullptr) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, packed);
            return;
        }
        std::vector<std::uint8_t> bytes;
        if (blank) bytes.assign(values, 0);
        else t.StoredRGBA8(bytes);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    }
}

GLuint GlBackend::Impl::TextureName(const Texture* t) {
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
        // A texture whose CPU copy went is unchanged since its upload: only settings changed.
        auto* t2 = dynamic_cast<const Texture2D*>(t);
        if (!t2 || !t2->IsCpuCopyReleased()) UploadPixels(*t, gt->tex);
        t->gpu.uploadedVersion = t->Version();
        if (t2 && t2->ReleasesCpuCopy()) const_cast<Texture2D*>(t2)->DropCpuCopy();
    }
    return gt->tex;
}

}  // namespace gr

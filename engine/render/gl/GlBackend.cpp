// The OpenGL backend's frame: drawing renderers and UI batches, cameras, blits, read-back and
// the screen image.
#include "engine/render/gl/GlBackendParts.h"

namespace gr {

// Sets the cull, blend and depth state for one pass. Nothing is restored afterwards, so each draw
// calls this again before glDrawElements and must not count on what the last draw left. `m` is
// consulted only for its cull override; null means the pass decides. `forceNoDepthWrite` can only
// turn depth writes off, not on. `depthTestOnly` replaces the pass's own test with LessEqual, even
// where the pass asks for Always.
void GlBackend::Impl::ApplyState(const ShaderPass& pass, const Material* m, bool forceNoDepthWrite, bool depthTestOnly) {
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
            // Alpha has its own factors so that drawing over an opaque target leaves it opaque.
            // Source alpha 0.5 over destination alpha 1 gives 0.5 * 1 + 1 * 0.5 = 1; with the
            // colour factors it would be 0.5 * 0.5 + 1 * 0.5 = 0.75.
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
            // The result is source times destination, so white leaves the target as it is and
            // black turns it black; source alpha does not weaken the effect.
            glBlendFunc(GL_DST_COLOR, GL_ZERO);
            break;
    }
    glDepthMask(pass.zWrite && !forceNoDepthWrite ? GL_TRUE : GL_FALSE);
    DepthTest zt = pass.zTest;
    if (depthTestOnly) zt = DepthTest::LessEqual;
    if (zt == DepthTest::Always) {
        // With the test disabled OpenGL writes no depth either, whatever the mask set above says.
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(zt == DepthTest::Less ? GL_LESS : GL_LEQUAL);
    }
}

// Draws the mesh once per sub-mesh and shader pass. The camera values come from the Impl fields
// that DrawCamera fills in first, so this relies on being called between its setup and its end.
void GlBackend::Impl::DrawRenderer(Renderer& r, bool noDepthWrite) {
    const Mesh* mesh = r.DrawMesh();
    if (!mesh || mesh->VertexCount() == 0) return;
    const auto& mats = r.GetSharedMaterials();
    if (mats.empty()) return;
    // The buffers hold the arrays that the passes drawing the mesh read. Every material counts:
    // a mesh made on its first upload tells its sub-meshes only once it is made.
    std::uint32_t wanted = 0;
    for (const auto& material : mats) {
        const Material* m = material.get();
        if (!m || !m->GetShader()) continue;
        for (const ShaderPass& pass : m->GetShader()->passes)
            if (GlProgram* gp = Program(*m->GetShader(), pass)) wanted |= gp->attrs;
    }
    // No bits means that no pass has a usable program reading a vertex array, so the mesh is not
    // even uploaded.
    if (!wanted) return;
    GlMesh* gm = Upload(*mesh, wanted);
    const Matrix4 model = r.DrawMatrix();
    const auto* bones = r.BoneMatrices();
    // Missing colours read white, missing normals point up.
    glVertexAttrib4f(kColor, 1, 1, 1, 1);
    // These constants apply wherever the vertex array object has no enabled array for the
    // attribute. They belong to the context and not to the vertex array object, and DrawUIBatch
    // sets another normal, so they are set again for each renderer.
    glVertexAttrib3f(kNormal, 0, 1, 0);
    glVertexAttrib4f(kBoneWeight, 0, 0, 0, 0);
    glBindVertexArray(gm->vao);
    for (std::size_t s = 0; s < gm->subMeshes.size(); ++s) {
        const auto [first, count] = gm->subMeshes[s];
        if (count == 0) continue;
        // When there are fewer materials than sub-meshes, the last one serves the rest: 3
        // sub-meshes with 2 materials use materials 0, 1, 1.
        const Material* m = mats[std::min(s, mats.size() - 1)].get();
        if (!m || !m->GetShader()) continue;
        // All passes of one sub-mesh are drawn before the next sub-mesh starts, which matters for
        // passes that blend.
        for (const ShaderPass& pass : m->GetShader()->passes) {
            GlProgram* gp = Program(*m->GetShader(), pass);
            if (!gp) continue;
            glUseProgram(gp->program);
            ApplyState(pass, m, noDepthWrite, false);
            SetCameraUniforms(*gp);
            SetMaterialUniforms(*gp, m, nullptr, nullptr);
            SetObjectUniforms(*gp, model, bones, r.BlendShapeWeight());
            // `first` counts indices, but OpenGL wants a byte offset into the bound index buffer:
            // index 300 with 2-byte indices becomes offset 600.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), gm->indexType,
                           reinterpret_cast<void*>(first * gm->indexSize));
            // Counted per pass, so a sub-mesh of 300 indices with a two-pass shader adds 2 draw
            // calls and 200 triangles.
            ++stats->drawCalls;
            stats->triangles += static_cast<long long>(count / 3);
        }
    }
    glBindVertexArray(0);
}

// Uploads one batch and draws its commands in order, using the view and projection that DrawCamera
// or DrawOverlay has just set. One vertex array and one pair of buffers are shared by all batches.
void GlBackend::Impl::DrawUIBatch(const UIBatch& batch, bool depthTested) {
    if (batch.vertices.empty() || batch.indices.empty()) return;
    // Made on the first batch that has something to draw. The vertex array object remembers the
    // attribute layout and the index buffer, so later batches only need to bind it.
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
    // Unlike the index buffer, the GL_ARRAY_BUFFER binding is not part of the vertex array object,
    // so it must be bound again before the upload.
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    // glBufferData gives the buffer new storage each time, so draws already issued from the
    // previous batch keep their own data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices.size() * sizeof(UIVertex)), batch.vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indices.size() * 4), batch.indices.data(), GL_STREAM_DRAW);
    glVertexAttrib3f(kNormal, 0, 0, -1);
    for (const UIDrawCommand& c : batch.commands) {
        if (c.indexCount == 0 || c.indexStart + c.indexCount > batch.indices.size()) continue;
        const Material* m = c.material ? c.material.get() : nullptr;
        // A material without a shader falls back to the UI shader, but its properties are still
        // passed to SetMaterialUniforms below.
        const Shader* shader = m && m->GetShader() ? m->GetShader().get() : uiShader.get();
        if (!shader) continue;
        if (c.clip) {
            glEnable(GL_SCISSOR_TEST);
            // Coordinates are cut to whole pixels, 10.7 becoming 10. A negative size is an error
            // for glScissor, so it is raised to 0, which lets no pixel through.
            glScissor(static_cast<GLint>(c.clipX), static_cast<GLint>(c.clipY), static_cast<GLsizei>(std::max(0.0f, c.clipWidth)),
                      static_cast<GLsizei>(std::max(0.0f, c.clipHeight)));
        }
        for (const ShaderPass& pass : shader->passes) {
            GlProgram* gp = Program(*shader, pass);
            if (!gp) continue;
            glUseProgram(gp->program);
            // UI never writes depth. With `depthTested` the test is forced to LessEqual; otherwise
            // the pass's own test stands. Null is passed for the material and culling is switched
            // off right after, so quads of either winding are drawn.
            ApplyState(pass, nullptr, true, depthTested);
            glDisable(GL_CULL_FACE);
            SetCameraUniforms(*gp);
            // Scale 1 and offset 0: the vertices' texture coordinates are used as they are.
            const Vector4 st(1, 1, 0, 0);
            SetMaterialUniforms(*gp, m, c.texture ? c.texture.get() : nullptr, &st);
            // This has to follow SetMaterialUniforms so that the white texel is what stays bound
            // on unit 0. Multiplying by white leaves the vertex colour unchanged.
            if (!c.texture && !(m && m->GetTexture("_MainTex"))) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, white);
            }
            // The vertices are already in pixels or world space, so the model matrix is the
            // identity.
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

// Makes sure the offscreen image that stands for the screen exists at this size. An unchanged size
// returns early and keeps the previous picture; a new size discards it.
void GlBackend::Impl::EnsureScreen(int w, int h) {
    // A size of 0 would make the framebuffer incomplete, so each side is at least 1 pixel.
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
    // New renderbuffer storage has undefined contents, so it starts as opaque black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Makes OpenGL calls, so a context must already be current on this thread.
GlBackend::GlBackend() : _impl(std::make_unique<Impl>()) {
    Impl& I = *_impl;
    // Draw code in Impl counts into the backend's public `stats` through this pointer.
    I.stats = &stats;
    glGenTextures(1, &I.white);
    glBindTexture(GL_TEXTURE_2D, I.white);
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minifying filter needs mipmaps. This texture has only level 0 and would be
    // incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    I.blitShader = Shader::Find("blit");
    I.uiShader = Shader::Find("ui");
    I.quad = Mesh::Create("BlitQuad");
    I.quad->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    I.quad->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    I.quad->SetTriangles({0, 1, 2, 0, 2, 3});
    glFrontFace(GL_CW);  // clockwise seen from the front, in a left-handed world
    // The requested context may be as low as 3.3, while glReleaseShaderCompiler came with 4.1, so
    // the version or the extension is checked before EndFrame may call it.
    I.canReleaseCompiler = epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility");
    I.canClearTextures = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_clear_texture");
}

// The context must still be current here. The quad is dropped before the last EmptyTrash so that
// anything its release queues is still deleted.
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

// Must run before the frame's cameras, overlays and screen reads, since it creates `screenFbo`.
// Assigning `stats` in place keeps the pointer held by Impl valid.
void GlBackend::BeginFrame(int w, int h) {
    stats = {};
    EmptyTrash();
    _impl->EnsureScreen(w, h);
}

// Lets the driver free its compiler, but only after a frame that compiled something. OpenGL brings
// the compiler back by itself if a later frame needs it.
void GlBackend::EndFrame() {
    Impl& I = *_impl;
    if (!I.compiledThisFrame) return;
    I.compiledThisFrame = false;
    if (I.canReleaseCompiler) glReleaseShaderCompiler();
}

void GlBackend::DrawCamera(const CameraDraw& d) {
    Impl& I = *_impl;
    if (d.target) {
        GlTexture* gt = I.Target(*d.target);
        glBindFramebuffer(GL_FRAMEBUFFER, gt->fbo);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, I.screenFbo);
    }
    glViewport(d.viewportX, d.viewportY, d.viewportWidth, d.viewportHeight);
    // The viewport does not limit glClear, but the scissor does. Without it, a camera covering
    // part of the target would wipe the picture of the others.
    glEnable(GL_SCISSOR_TEST);
    glScissor(d.viewportX, d.viewportY, d.viewportWidth, d.viewportHeight);
    // glClear obeys the depth mask, and an earlier UI draw or blit may have left it off, in which
    // case the depth clear would do nothing.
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
    // The stamp moves on whenever the camera values below change; DrawOverlay and Blit do the
    // same.
    ++I.cameraStamp;
    // Points at the caller's object, so it is only valid during this call and is cleared at the
    // end.
    I.camera = &d;
    I.view = d.view;
    I.projection = d.projection;
    I.cameraPosition = d.position;
    I.targetSize = Vector2(d.viewportWidth, d.viewportHeight);
    for (Renderer* r : d.opaque) I.DrawRenderer(*r, false);
    for (const UIBatch* b : d.ui) I.DrawUIBatch(*b, true);
    // Depth writes are not suppressed here either; the pass's `zWrite` decides. Lists are drawn in
    // the order given, so any sorting has to be done by the caller.
    for (Renderer* r : d.transparent) I.DrawRenderer(*r, false);
    I.camera = nullptr;
    if (d.target) d.target->MarkGpuChanged();
}

// Draws the batches in the order of the vector without looking at `sortingOrder`, and without
// clearing, so they land on top of what the cameras drew.
void GlBackend::DrawOverlay(const std::vector<const UIBatch*>& batches, int w, int h) {
    if (batches.empty()) return;
    Impl& I = *_impl;
    glBindFramebuffer(GL_FRAMEBUFFER, I.screenFbo);
    glViewport(0, 0, w, h);
    ++I.cameraStamp;
    I.camera = nullptr;
    I.view = Matrix4(1.0f);
    // Maps pixels to clip space with the origin at the bottom left: for a width of 800, x = 0 goes
    // to -1, 400 to 0 and 800 to 1.
    I.projection = glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f);
    I.cameraPosition = Vector3(0);
    I.targetSize = Vector2(w, h);
    for (const UIBatch* b : batches) I.DrawUIBatch(*b, false);
}

// Draws a quad with one pass of the material's shader, or of the blit shader, into `destination`,
// or into the screen image when that is null. Framebuffer, viewport and camera values are put
// back, so it can be called while a camera is being drawn. Culling, blending and depth state are
// not, as later draws set their own.
void GlBackend::Blit(const Texture* source, RenderTexture* destination, const Material* material, int pass, Vector2 scale,
                     Vector2 offset) {
    Impl& I = *_impl;
    // Reading and writing one texture in one draw is undefined: go through a temporary.
    if (source && source == destination) {
        auto tmp = RenderTexture::GetTemporary(destination->Width(), destination->Height(), false, destination->Format());
        // The material samples the temporary in place of the destination, so it needs the same
        // filter to give the same result. The recursion ends after one level because the temporary
        // is never both source and destination.
        tmp->SetFilter(destination->Filter());
        Blit(source, tmp.get(), nullptr, 0, Vector2(1), Vector2(0));
        Blit(tmp.get(), destination, material, pass, scale, offset);
        RenderTexture::ReleaseTemporary(tmp);
        return;
    }
    const Shader* shader = material && material->GetShader() ? material->GetShader().get() : I.blitShader.get();
    if (!shader || shader->passes.empty()) return;
    // An out-of-range pass is clamped: with 2 passes, 5 picks pass 1 and -1 picks pass 0.
    const ShaderPass& sp = shader->passes[std::clamp(pass, 0, shader->PassCount() - 1)];
    GlProgram* gp = I.Program(*shader, sp);
    if (!gp) return;
    GLint prevFbo = 0;
    // Saved before the destination is looked up and bound. The early returns above have not
    // changed either binding.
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
    GlMesh* gm = I.Upload(*I.quad, gp->attrs);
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
    // Stands in for a null source. It is built once, on the first blit that gets this far, and
    // then kept.
    static Texture2D black = [] {
        Texture2D t(1, 1);
        t.Fill(Colors::kBlack);
        return t;
    }();
    I.SetMaterialUniforms(*gp, material, source ? source : &black, &st);
    I.SetObjectUniforms(*gp, Matrix4(1.0f), nullptr, 0.0f);
    glBindVertexArray(gm->vao);
    glDrawElements(GL_TRIANGLES, 6, gm->indexType, nullptr);
    glBindVertexArray(0);
    ++stats.drawCalls;
    stats.triangles += 2;
    I.camera = savedCamera;
    I.view = savedView;
    I.projection = savedProj;
    I.targetSize = savedSize;
    // The blit used `savedStamp + 1` for its own values. Going back to the saved number, or
    // staying on the blit's, could make the restored camera look already applied, so a fresh
    // number is taken.
    I.cameraStamp = savedStamp + 2;
    if (destination) destination->MarkGpuChanged();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevFbo));
    glViewport(prevViewport[0], prevViewport[1], prevViewport[2], prevViewport[3]);
}

// Copies a render texture's pixels from the GPU into its CPU-side array, bottom row first. With no
// GPU data the array is left as it was.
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
        // Reads straight into the colour array, which relies on Color being exactly four packed
        // floats in r, g, b, a order.
        glReadPixels(0, 0, rt.Width(), rt.Height(), GL_RGBA, GL_FLOAT, px.data());
    } else {
        std::vector<std::uint8_t> bytes(px.size() * 4);
        glReadPixels(0, 0, rt.Width(), rt.Height(), GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        // Bytes become floats from 0 to 1: 255 gives 1 and 51 gives 0.2.
        for (std::size_t i = 0; i < px.size(); ++i)
            px[i] = Color(bytes[i * 4] / 255.0f, bytes[i * 4 + 1] / 255.0f, bytes[i * 4 + 2] / 255.0f, bytes[i * 4 + 3] / 255.0f);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevFbo));
}

// Returns level 0 as 8-bit RGBA, so a 64 by 32 texture gives 8192 bytes. It returns false, leaving
// `rgba` alone, for a texture with no GPU data and for render textures, which ReadBack handles.
bool GlBackend::ReadTexture(const Texture& t, std::vector<std::uint8_t>& rgba) {
    auto* gt = static_cast<GlTexture*>(t.gpu.data.get());
    if (!gt || dynamic_cast<const RenderTexture*>(&t)) return false;
    rgba.resize(static_cast<std::size_t>(t.Width()) * t.Height() * 4);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, gt->tex);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return true;
}

bool GlBackend::ReadScreen(int width, int height, std::vector<std::uint8_t>& rgba) {
    Impl& I = *_impl;
    if (!I.screenFbo) return false;
    // A request larger than the screen image is cut down, and `rgba` has the reduced size: asking
    // for 1920 by 1080 from a 1280 by 720 image gives rows of 1280 pixels and 3686400 bytes.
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

// Copies the screen image to the window's framebuffer, stretching it if the sizes differ. It does
// not swap buffers. Framebuffer 0 stays bound, so later drawing has to bind its own target, as
// DrawCamera and DrawOverlay do.
void GlBackend::PresentToWindow(int w, int h) {
    Impl& I = *_impl;
    if (!I.screenFbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.screenFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, I.screenW, I.screenH, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}


}  // namespace gr

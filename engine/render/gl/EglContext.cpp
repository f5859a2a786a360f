#include "engine/render/gl/EglContext.h"

#include "engine/core/Log.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <string>

namespace gr {
namespace {
EGLDisplay g_display = EGL_NO_DISPLAY;
EGLContext g_context = EGL_NO_CONTEXT;

std::string EglError(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
    return buf;
}
}  // namespace

Result<void> EglContext::Acquire() {
    if (g_context != EGL_NO_CONTEXT) {
        eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, g_context);
        return {};
    }
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        return Fail("EGL surfaceless rendering is not available (no EGL_MESA_platform_surfaceless)");
    g_display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (g_display == EGL_NO_DISPLAY) return Fail(EglError("eglGetPlatformDisplayEXT"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(g_display, &major, &minor)) return Fail(EglError("eglInitialize"));
    if (!eglBindAPI(EGL_OPENGL_API)) return Fail(EglError("eglBindAPI"));
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                    EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(g_display, configAttribs, &config, 1, &count) || count == 0) {
        // Surfaceless displays may expose configs without colour sizes; any GL config will do.
        const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        if (!eglChooseConfig(g_display, anyAttribs, &config, 1, &count) || count == 0) config = nullptr;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    g_context = eglCreateContext(g_display, config, EGL_NO_CONTEXT, contextAttribs);
    if (g_context == EGL_NO_CONTEXT) return Fail(EglError("eglCreateContext (OpenGL 3.3 core)"));
    if (!eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, g_context)) {
        eglDestroyContext(g_display, g_context);
        g_context = EGL_NO_CONTEXT;
        return Fail(EglError("eglMakeCurrent"));
    }
    Log::Info("OpenGL {} (offscreen)", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return {};
}

void EglContext::Release() {
    if (g_context == EGL_NO_CONTEXT) return;
    eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(g_display, g_context);
    // The display stays initialised until the process ends (there is one GL context per
    // process, and Acquire initialises the same display again). eglTerminate would unload the
    // driver, whose leftover allocations the leak checker then reports from an unknown module
    // that no suppression can name.
    g_context = EGL_NO_CONTEXT;
}

bool EglContext::IsCurrent() { return g_context != EGL_NO_CONTEXT; }

}  // namespace gr

/*
 * Provides the three places a run can send its frames and picks one of them from the options.
 * CreateDisplay records the screen size in the world's input, makes sure a RenderSystem exists,
 * then builds a display; the two OpenGL ones also need Open to succeed before they are returned.
 * From then on the caller repeats PollEvents, a world frame and Present. The displays with OpenGL
 * install a GlBackend in Graphics once a context exists and clear it again before that context
 * goes away. Both take screenshots by reading the screen back through Graphics.
 */
#include "app/Display.h"

#include "engine/core/Log.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/EglContext.h"
#include "engine/render/gl/GlBackend.h"

#include <SDL.h>
#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace gr {
namespace {

Result<void> WritePng(const std::string& path, int w, int h) {
    std::vector<std::uint8_t> rgba;
    if (!Graphics::ReadScreenTopDown(w, h, rgba)) return Fail("no rendered frame to write");
    // The 4 is the channel count (RGBA) and w * 4 the bytes from one row to the next: 540 pixels
    // wide gives 2160. Rows are expected top first, which is why the read above is top-down.
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) return Fail("cannot write " + path);
    Log::Info("screenshot written to {}", path);
    return {};
}

class HeadlessDisplay final : public Display {
public:
    HeadlessDisplay(int w, int h) : _w(w), _h(h) {}
    // Never reports a close, so a headless run ends by a limit, a quit request or a stop signal.
    bool PollEvents(World&) override { return true; }
    void Present() override {}
    Result<void> Screenshot(const std::string&) override {
        return Fail("--screenshot needs a rendered frame: run with --offscreen or in a window, not --headless");
    }
    int Width() const override { return _w; }
    int Height() const override { return _h; }

private:
    int _w, _h;
};

// OpenGL without a window: frames are drawn into the backend's screen framebuffer.
class OffscreenDisplay final : public Display {
public:
    OffscreenDisplay(int w, int h) : _w(w), _h(h) {}
    // The backend goes first, while the context it was created under still exists.
    ~OffscreenDisplay() override {
        Graphics::SetBackend(nullptr);
        EglContext::Release();
    }
    Result<void> Open() {
        if (auto r = EglContext::Acquire(); !r) return Fail("--offscreen: " + r.Message());
        Graphics::SetBackend(std::make_unique<GlBackend>());
        return {};
    }
    bool PollEvents(World& world) override {
        world.GetInput().screenSize = {_w, _h};
        return true;
    }
    void Present() override {}
    Result<void> Screenshot(const std::string& path) override { return WritePng(path, _w, _h); }
    int Width() const override { return _w; }
    int Height() const override { return _h; }

private:
    int _w, _h;
};

// A window with an OpenGL 3.3 core context; the renderer draws offscreen and each frame is
// copied to the window before the swap.
class WindowDisplay final : public Display {
public:
    ~WindowDisplay() override {
        Graphics::SetBackend(nullptr);
        // Open can stop after any step, and the half-opened display is then destroyed, so each
        // handle may still be null here.
        if (_gl) SDL_GL_DeleteContext(_gl);
        if (_window) SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Result<void> Open(const DisplayOptions& o) {
        ConfigureSdlInputHints();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(std::string("cannot start video: ") + SDL_GetError());
        // SDL applies these attributes when it creates the window and context, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        _window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (!_window) return Fail(std::string("cannot open a window: ") + SDL_GetError());
        // The new context also becomes current on this thread, which the glGetString call and the
        // backend below rely on.
        _gl = SDL_GL_CreateContext(_window);
        if (!_gl) return Fail(std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError());
        SDL_GL_SetSwapInterval(0);  // no vsync here; the program caps its own frame rate
        _w = o.width;
        _h = o.height;
        Log::Info("OpenGL {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        auto backend = std::make_unique<GlBackend>();
        // A plain pointer is kept because ownership moves to Graphics on the next line; it serves
        // Present and is valid only while that backend stays installed.
        _backend = backend.get();
        Graphics::SetBackend(std::move(backend));
        return {};
    }
    // Drains the whole queue even after a quit event, so input that arrived behind it still
    // reaches the world before false is returned.
    bool PollEvents(World& world) override {
        SDL_Event e;
        bool open = true;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) open = false;
            else if (e.type == SDL_WINDOWEVENT) {
                // SIZE_CHANGED is sent for every change of size, while SDL's RESIZED event leaves
                // out those made by the program itself.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    _w = e.window.data1;
                    _h = e.window.data2;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    world.SendApplicationFocus(false);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    world.SendApplicationFocus(true);
                }
            } else {
                // Uses the size as known at this point in the queue: a click queued after a resize
                // is handled with the new size.
                HandleSdlInputEvent(e, world.GetInput(), _w, _h);
            }
        }
        // Written once after the drain, so with resizes to 600x900 and then 640x960 in one poll
        // the world sees only 640x960.
        world.GetInput().screenSize = {_w, _h};
        return open;
    }
    void Present() override {
        _backend->PresentToWindow(_w, _h);
        SDL_GL_SwapWindow(_window);
    }
    Result<void> Screenshot(const std::string& path) override { return WritePng(path, _w, _h); }
    int Width() const override { return _w; }
    int Height() const override { return _h; }
    bool IsRealTime() const override { return true; }

private:
    SDL_Window* _window = nullptr;
    SDL_GLContext _gl = nullptr;
    GlBackend* _backend = nullptr;
    int _w = 0, _h = 0;
};

}  // namespace

Result<std::unique_ptr<Display>> CreateDisplay(const DisplayOptions& o, World& world) {
    // Set before any poll, so a scene loaded before the first frame already finds a size. For a
    // headless display this is the only write, as its PollEvents leaves the world alone.
    world.GetInput().screenSize = {o.width, o.height};
    world.System<RenderSystem>();  // frames are drawn even before the scene adds a camera
    if (o.headless) return std::unique_ptr<Display>(std::make_unique<HeadlessDisplay>(o.width, o.height));
    if (o.offscreen) {
        auto d = std::make_unique<OffscreenDisplay>(o.width, o.height);
        if (auto r = d->Open(); !r) return Fail(r.Message());
        return std::unique_ptr<Display>(std::move(d));
    }
    auto w = std::make_unique<WindowDisplay>();
    // On failure the display is destroyed on return, which releases whatever Open had already
    // created.
    if (auto r = w->Open(o); !r) return Fail(r.Message());
    return std::unique_ptr<Display>(std::move(w));
}

}  // namespace gr

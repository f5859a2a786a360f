#pragma once
// Where frames go: nowhere (headless), a window (SDL2 + OpenGL), or an offscreen OpenGL
// context (EGL surfaceless). The program's loop polls it for events and presents through it.
#include "engine/core/Result.h"
#include "engine/scene/World.h"

#include <memory>
#include <string>

namespace gr {

struct DisplayOptions {
    int width = 540;
    int height = 960;
    bool headless = false;
    bool offscreen = false;
    std::string title = "grassroad";
};

class Display {
public:
    virtual ~Display() = default;
    // Reads window and input events into the world. Returns false once the window was closed.
    virtual bool PollEvents(World& world) = 0;
    // Shows the frame the world just rendered.
    virtual void Present() = 0;
    // Writes a PNG of the last rendered frame.
    virtual Result<void> Screenshot(const std::string& path) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool IsRealTime() const { return false; }  // a window: frames paced by the wall clock
};

Result<std::unique_ptr<Display>> CreateDisplay(const DisplayOptions& options, World& world);

}  // namespace gr

#pragma once
// Shader: a GLSL program in content/shaders/<name>.glsl (embedded in the binary) with one or more
// passes and each pass's render state. A file looks like
//
//   @queue 2000            (optional: default render queue of materials using it)
//   @common                (optional: code shared by every stage of every pass)
//   ...
//   @pass                  (a new pass; the first @vertex also opens pass 0)
//   @cull off | back | front
//   @blend off | alpha | add | premultiplied | multiply
//   @zwrite on | off
//   @ztest lequal | less | always
//   @vertex
//   ...main() of the vertex stage...
//   @fragment
//   ...main() of the fragment stage...
//
// The GPU backend prepends "#version 330 core", the stage's define (GR_VERTEX or GR_FRAGMENT)
// and the prelude that content gives at start-up (SetPrelude: built-in uniforms, attribute
// locations, fog and lighting helpers) to every stage.
#include "engine/core/Result.h"
#include "engine/render/Color.h"
#include "engine/render/CpuBlit.h"
#include "engine/render/GpuResource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gr {

class Texture;
class Material;

enum class CullMode { Off, Back, Front };
enum class BlendMode { Off, Alpha, Additive, Premultiplied, Multiply };
enum class DepthTest { LessEqual, Less, Always };

namespace RenderQueue {
inline constexpr int kBackground = 1000;
inline constexpr int kGeometry = 2000;
inline constexpr int kAlphaTest = 2450;
inline constexpr int kTransparent = 3000;  // and above: drawn back to front, after opaque
inline constexpr int kOverlay = 4000;
}  // namespace RenderQueue

// What a blit's CPU path gives a pass kernel: the material and the source, sampled by uv.
struct CpuBlitContext {
    const Material* material = nullptr;
    const Texture* source = nullptr;
    Vector2 texelSize{0};  // 1 / source size
    Color Sample(Vector2 uv) const;
};
// Computes one destination pixel of a blit pass on the CPU; `uv` is already scaled and offset.
using CpuPassKernel = std::function<Color(const CpuBlitContext&, Vector2 uv)>;

struct ShaderPass {
    CullMode cull = CullMode::Back;
    BlendMode blend = BlendMode::Off;
    bool zWrite = true;
    DepthTest zTest = DepthTest::LessEqual;
    std::string vertexSource;    // the stage's own code (with @common), without the prelude
    std::string fragmentSource;
    CpuPassKernel cpuKernel;     // used by blits on the null backend (at once); empty: a plain copy
    CpuImageKernel cpuImageKernel;  // the same on whole images, deferred; preferred over cpuKernel
    mutable GpuSlot gpu;
};

class Shader {
public:
    std::string name;
    int renderQueue = RenderQueue::kGeometry;
    std::vector<ShaderPass> passes;

    // The shader "shaders/<name>.glsl", parsed once and shared. nullptr (error logged) when there
    // is no such file or it does not parse.
    static std::shared_ptr<Shader> Find(const std::string& name);
    // Parses shader text; the error names `name` and the line.
    static Result<std::shared_ptr<Shader>> Parse(const std::string& name, const std::string& text);
    // Gives the null backend's blits a CPU version of one pass (e.g. a blur), so textures made by
    // blits stay right without a GPU.
    void SetCpuKernel(int pass, CpuPassKernel kernel);
    void SetCpuKernel(int pass, CpuImageKernel kernel);
    int PassCount() const { return static_cast<int>(passes.size()); }

    // The code every stage of every shader starts with; set before the first shader compiles.
    static void SetPrelude(std::string code);
    static const std::string& Prelude();
};

using ShaderPtr = std::shared_ptr<Shader>;

}  // namespace gr

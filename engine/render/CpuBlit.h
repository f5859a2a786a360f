#pragma once
// Blits on the CPU, for the null backend. A blit or a colour clear into a render texture does not
// compute pixels at once: it becomes a job the texture keeps, run when someone reads the pixels
// (CpuPixels), so that headless frames nobody looks at cost next to nothing. A job holds what it
// reads as it was when the blit was issued: a source with a job of its own is held as that job,
// a source of one colour as that colour, any other source as a copy of its pixels. A blit from a
// single colour is a single colour again, so a cleared target faded every frame stays one job.
#include "engine/core/Math.h"
#include "engine/render/Color.h"

#include <functional>
#include <vector>

namespace gr {

enum class FilterMode;
enum class WrapMode;
class Material;
class Shader;
class Texture;
class RenderTexture;

// A read-only view of w x h pixels (rows from the bottom), sampled like a texture.
struct CpuImage {
    const Color* pixels = nullptr;
    int width = 0, height = 0;
    FilterMode filter{};
    WrapMode wrap{};
    const Color& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // As Texture::Sample: nearest or bilinear between pixel centres, with this image's wrap.
    Color Sample(Vector2 uv) const;
};

// The destination pixel (x, y) of a blit samples its source at
// ((x + 0.5) / width, (y + 0.5) / height) * scale + offset.
struct CpuBlitMapping {
    int width = 0, height = 0;  // of the destination
    Vector2 scale{1}, offset{0};
    float U(int x) const { return (x + 0.5f) / width * scale.x + offset.x; }
    float V(int y) const { return (y + 0.5f) / height * scale.y + offset.y; }
};

// A pass's CPU version. `bind` reads what the pass needs from the material when the blit is
// issued (the material may change before the pixels are computed); `run` then fills all
// width x height destination pixels from the source, row by row.
struct CpuImageKernel {
    std::function<Vector4(const Material&)> bind;  // optional; without it (or a material) the params are zero
    std::function<void(const CpuImage& source, const Vector4& params, const CpuBlitMapping& map, Color* out)> run;
    // A source of one colour gives a result of one colour (the kernel does not depend on where a
    // pixel is); such blits are computed on one pixel.
    bool uniformStaysUniform = true;
    explicit operator bool() const { return static_cast<bool>(run); }
};

namespace CpuBlit {

// A plain copy (the blit without a pass kernel), the same as sampling every pixel.
void Copy(const CpuImage& source, const CpuBlitMapping& map, Color* out);
// For kernels: the source column (row) each destination column (row) falls in, clamped to the
// image (what floor(uv * size) gives, without wrap). Valid until the next call on this thread.
const std::vector<int>& Columns(const CpuImage& source, const CpuBlitMapping& map);
const std::vector<int>& Rows(const CpuImage& source, const CpuBlitMapping& map);

// Records a blit into `destination` (a job; see the top of this file). `material` may be null
// (a plain copy); a pass with only a per-pixel kernel runs at once.
void Record(const Texture* source, RenderTexture& destination, const Material* material, int pass, Vector2 scale,
            Vector2 offset);
// Records a clear of `destination` to one colour.
void RecordFill(RenderTexture& destination, const Color& color);
// Eager mode computes every job as soon as it is recorded (for tests that compare the two).
void SetEager(bool eager);
bool Eager();
// Jobs alive and pooled pixel buffers, for tests and memory reports.
std::size_t LiveJobs();
std::size_t PooledBytes();

}  // namespace CpuBlit
}  // namespace gr

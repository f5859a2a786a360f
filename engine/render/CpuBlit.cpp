/*
 * Turns blits and clears into reference-counted jobs and computes their pixels when they are
 * wanted. Record and RecordFill build a job and hand it to the destination through SetCpuJob;
 * RunCpuJob later turns it into the texture's pixels. A job may point to the job of its source, so
 * pending blits form a chain that Ensure resolves from the oldest up, keeping each result for the
 * other holders. Jobs and buffers come from shared pools and the copy uses shared scratch tables,
 * with plain counters and no locks, so all of this belongs on one thread.
 */
#include "engine/render/CpuBlit.h"

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace gr {

// Pixels shared by jobs: a source's copy, or a job's computed result.
struct PixelBuffer {
    // Counts the owners; at zero the buffer goes back to the pool and its memory is kept for
    // reuse.
    int refs = 0;
    std::vector<Color> px;
};

// One recorded clear or blit. It is held by the texture it was recorded into and by each later job
// that reads from it, one reference each. A blit that has not been computed has either sourceJob
// or sourcePixels set; once result is set, both are null.
class CpuJob {
public:
    int refs = 0;
    bool fill = false;
    Color color;  // of a fill
    int width = 0, height = 0;
    // A blit: its source is a job or pixels, sampled with the source's filter and wrap.
    CpuJob* sourceJob = nullptr;
    PixelBuffer* sourcePixels = nullptr;
    int sourceWidth = 0, sourceHeight = 0;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
    std::shared_ptr<Shader> shader;  // with `pass`: the image kernel; none: a copy
    int pass = -1;
    Vector4 params{0};
    Vector2 scale{1}, offset{0};
    int depth = 1;                  // jobs to compute before this one's pixels are known
    PixelBuffer* result = nullptr;  // once computed
};

namespace {

// A chain of blits nobody reads (a target faded into itself every frame) is cut at this length:
// its pixels are computed, so memory and the work of a late read stay bounded.
constexpr int kMaxDepth = 8;

struct Pools {
    std::vector<CpuJob*> freeJobs;
    std::vector<PixelBuffer*> freeBuffers;
    // Jobs handed out and not yet released; the pooled ones are not counted.
    std::size_t liveJobs = 0;
    bool eager = false;
};
// Never destroyed: render textures held in static registries release their jobs at exit.
Pools& P() {
    static Pools* pools = new Pools;
    return *pools;
}

PixelBuffer* AcquireBuffer(std::size_t count) {
    auto& free = P().freeBuffers;
    // Prefer a buffer of exactly this size, then any large enough: steady frames allocate nothing.
    auto it = std::find_if(free.begin(), free.end(), [&](PixelBuffer* b) { return b->px.size() == count; });
    if (it == free.end())
        it = std::find_if(free.begin(), free.end(), [&](PixelBuffer* b) { return b->px.capacity() >= count; });
    PixelBuffer* b;
    if (it != free.end()) {
        b = *it;
        free.erase(it);
    } else {
        b = new PixelBuffer;
    }
    // A reused buffer keeps its old colours, as resize only initialises added elements. Whoever
    // acquires one must write every pixel.
    b->px.resize(count);
    // The one reference belongs to the caller, who must pass it on or release it.
    b->refs = 1;
    return b;
}

void Release(PixelBuffer* b) {
    if (b && --b->refs == 0) P().freeBuffers.push_back(b);
}

CpuJob* AcquireJob() {
    auto& free = P().freeJobs;
    CpuJob* j;
    if (free.empty()) {
        j = new CpuJob;
    } else {
        j = free.back();
        free.pop_back();
    }
    // Only the count is set here. Release has already cleared the pointers, shader, pass and fill
    // flag, and the recording functions set the sizes and the other fields they use.
    j->refs = 1;
    ++P().liveJobs;
    return j;
}

void Release(CpuJob* j) {
    if (!j || --j->refs > 0) return;
    // Dropping the source may free it as well, and so on down the chain.
    Release(j->sourceJob);
    Release(j->sourcePixels);
    Release(j->result);
    // Pooled jobs are handed out again without a reset, so a pointer left here would be released a
    // second time or read by the next blit.
    j->sourceJob = nullptr;
    j->sourcePixels = nullptr;
    j->result = nullptr;
    j->shader.reset();
    j->pass = -1;
    j->fill = false;
    --P().liveJobs;
    P().freeJobs.push_back(j);
}

int WrapIndex(int i, int n, WrapMode w) {
    if (w == WrapMode::Clamp) return i < 0 ? 0 : (i >= n ? n - 1 : i);
    // Every mode but Clamp repeats. The remainder of a negative index is negative in C++, hence
    // the correction: -1 with n = 4 gives -1, then 3.
    i %= n;
    return i < 0 ? i + n : i;
}

// The pointer leads into the shader's pass, which the job keeps alive through its shared pointer.
// A null result means a plain copy.
const CpuImageKernel* KernelOf(const CpuJob& j) {
    if (!j.shader || j.pass < 0 || j.pass >= j.shader->PassCount()) return nullptr;
    const CpuImageKernel& k = j.shader->passes[j.pass].cpuImageKernel;
    return k ? &k : nullptr;
}

void Compute(CpuJob& j, Color* out);

// The job's pixels, computed once.
const PixelBuffer& Ensure(CpuJob& j) {
    if (!j.result) {
        // Widening before the multiplication keeps large sizes from overflowing int.
        j.result = AcquireBuffer(static_cast<std::size_t>(j.width) * j.height);
        if (j.fill) std::fill(j.result->px.begin(), j.result->px.end(), j.color);
        else Compute(j, j.result->px.data());
        // What it read is no longer needed.
        Release(j.sourceJob);
        Release(j.sourcePixels);
        j.sourceJob = nullptr;
        j.sourcePixels = nullptr;
        // A computed job ends the chain, so a blit that reads it starts again at depth 1.
        j.depth = 0;
    }
    return *j.result;
}

void Compute(CpuJob& j, Color* out) {
    CpuImage src;
    src.width = j.sourceWidth;
    src.height = j.sourceHeight;
    src.filter = j.filter;
    src.wrap = j.wrap;
    // The source is resolved before the kernel or the copy starts. The nested Compute uses the
    // same scratch tables, so it has to finish before this job fills them. The recursion is as
    // deep as the chain of uncomputed jobs, which Record limits.
    src.pixels = j.sourceJob ? Ensure(*j.sourceJob).px.data() : j.sourcePixels->px.data();
    const CpuBlitMapping map{j.width, j.height, j.scale, j.offset};
    if (const CpuImageKernel* k = KernelOf(j)) k->run(src, j.params, map, out);
    else CpuBlit::Copy(src, map, out);
}

// Scratch tables of the copy and of the kernels' helpers (one thread draws).
struct Tables {
    std::vector<int> a, b, ya, yb, columns, rows;
    std::vector<float> ta, tb;
};
Tables& Scratch() {
    static Tables t;
    return t;
}

}  // namespace

Color CpuImage::Sample(Vector2 uv) const {
    if (width <= 0 || height <= 0 || !pixels) return Colors::kClear;
    if (filter == FilterMode::Point) {
        // Floor rather than a plain cast, which would round -0.2 to 0 and sample the wrong pixel
        // when repeating.
        const int x = WrapIndex(static_cast<int>(std::floor(uv.x * width)), width, wrap);
        const int y = WrapIndex(static_cast<int>(std::floor(uv.y * height)), height, wrap);
        return At(x, y);
    }
    // Pixel centres lie at half positions, so the shift makes whole numbers fall on centres. With
    // width 2 and u = 0, fx is -0.5: columns -1 and 0 are blended half and half, which Clamp turns
    // into column 0 twice and repeating into columns 1 and 0.
    const float fx = uv.x * width - 0.5f, fy = uv.y * height - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    const int xa = WrapIndex(x0, width, wrap), xb = WrapIndex(x0 + 1, width, wrap);
    const int ya = WrapIndex(y0, height, wrap), yb = WrapIndex(y0 + 1, height, wrap);
    const Color c00 = At(xa, ya), c10 = At(xb, ya), c01 = At(xa, yb), c11 = At(xb, yb);
    return Color::LerpUnclamped(Color::LerpUnclamped(c00, c10, tx), Color::LerpUnclamped(c01, c11, tx), ty);
}

namespace CpuBlit {

// The same arithmetic as CpuImage::Sample, with the per-column and per-row parts computed once.
void Copy(const CpuImage& s, const CpuBlitMapping& m, Color* out) {
    // The tables are sized by the destination, so mapping and wrapping run w + h times instead of
    // once for each pixel.
    const int w = m.width, h = m.height;
    Tables& t = Scratch();
    t.a.resize(w);
    t.b.resize(w);
    t.ta.resize(w);
    t.ya.resize(h);
    t.yb.resize(h);
    t.tb.resize(h);
    if (s.filter == FilterMode::Point) {
        for (int x = 0; x < w; ++x) t.a[x] = WrapIndex(static_cast<int>(std::floor(m.U(x) * s.width)), s.width, s.wrap);
        for (int y = 0; y < h; ++y) {
            const Color* row = s.pixels + static_cast<std::size_t>(WrapIndex(static_cast<int>(std::floor(m.V(y) * s.height)), s.height, s.wrap)) * s.width;
            Color* o = out + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x) o[x] = row[t.a[x]];
        }
        return;
    }
    bool exact = true;  // every sample on a pixel centre: the blend weights are all zero
    for (int x = 0; x < w; ++x) {
        const float fx = m.U(x) * s.width - 0.5f;
        const int x0 = static_cast<int>(std::floor(fx));
        // Halving a width of 4 to 2: column 0 has u = 0.25, so fx = 0.5, and source columns 0 and
        // 1 are mixed equally.
        t.ta[x] = fx - x0;
        t.a[x] = WrapIndex(x0, s.width, s.wrap);
        t.b[x] = WrapIndex(x0 + 1, s.width, s.wrap);
        exact = exact && t.ta[x] == 0.0f;
    }
    for (int y = 0; y < h; ++y) {
        const float fy = m.V(y) * s.height - 0.5f;
        const int y0 = static_cast<int>(std::floor(fy));
        t.tb[y] = fy - y0;
        t.ya[y] = WrapIndex(y0, s.height, s.wrap);
        t.yb[y] = WrapIndex(y0 + 1, s.height, s.wrap);
        exact = exact && t.tb[y] == 0.0f;
    }
    for (int y = 0; y < h; ++y) {
        const Color* ra = s.pixels + static_cast<std::size_t>(t.ya[y]) * s.width;
        const Color* rb = s.pixels + static_cast<std::size_t>(t.yb[y]) * s.width;
        Color* o = out + static_cast<std::size_t>(y) * w;
        // With zero weights the blend would return its first pixel, so the row can be read
        // directly. A copy at the same size without scale or offset is the usual case.
        if (exact) {
            for (int x = 0; x < w; ++x) o[x] = ra[t.a[x]];
            continue;
        }
        const float ty = t.tb[y];
        for (int x = 0; x < w; ++x) {
            const float tx = t.ta[x];
            const Color c00 = ra[t.a[x]], c10 = ra[t.b[x]], c01 = rb[t.a[x]], c11 = rb[t.b[x]];
            o[x] = Color::LerpUnclamped(Color::LerpUnclamped(c00, c10, tx), Color::LerpUnclamped(c01, c11, tx), ty);
        }
    }
}

const std::vector<int>& Columns(const CpuImage& s, const CpuBlitMapping& m) {
    auto& v = Scratch().columns;
    v.resize(m.width);
    // Halving a width of 4 to 2 gives columns 1 and 3, from u = 0.25 and 0.75. The vector is
    // shared scratch, so a kernel must not keep it beyond the next call.
    for (int x = 0; x < m.width; ++x) v[x] = Math::Clamp(static_cast<int>(std::floor(m.U(x) * s.width)), 0, s.width - 1);
    return v;
}

const std::vector<int>& Rows(const CpuImage& s, const CpuBlitMapping& m) {
    auto& v = Scratch().rows;
    v.resize(m.height);
    for (int y = 0; y < m.height; ++y) v[y] = Math::Clamp(static_cast<int>(std::floor(m.V(y) * s.height)), 0, s.height - 1);
    return v;
}

void RecordFill(RenderTexture& destination, const Color& color) {
    CpuJob* j = AcquireJob();
    j->fill = true;
    j->color = color;
    j->width = destination.Width();
    j->height = destination.Height();
    j->depth = 0;
    // Hands the job's only reference to the texture. Whatever was pending there is dropped without
    // being computed, unless another job still reads it.
    destination.SetCpuJob(j);
    if (P().eager) destination.CpuPixels();
}

void Record(const Texture* source, RenderTexture& destination, const Material* material, int pass, Vector2 scale,
            Vector2 offset) {
    // Stays null without a material or shader, or when the pass is out of range; the blit is then
    // a plain copy.
    const ShaderPass* sp = nullptr;
    if (material && material->GetShader() && pass >= 0 && pass < material->GetShader()->PassCount())
        sp = &material->GetShader()->passes[pass];
    const CpuImageKernel* kernel = sp && sp->cpuImageKernel ? &sp->cpuImageKernel : nullptr;
    const int w = destination.Width(), h = destination.Height();

    if (!kernel && sp && sp->cpuKernel) {
        // A per-pixel kernel reads the material and the source as they are now: it runs at once.
        CpuBlitContext ctx;
        ctx.material = material;
        ctx.source = source;
        if (source) ctx.texelSize = Vector2(1.0f / source->Width(), 1.0f / source->Height());
        // Writes to a separate buffer, so a blit whose source is also its destination reads the
        // old pixels to the end.
        PixelBuffer* out = AcquireBuffer(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Vector2 uv = Vector2((x + 0.5f) / w, (y + 0.5f) / h) * scale + offset;
                out->px[static_cast<std::size_t>(y) * w + x] = sp->cpuKernel(ctx, uv);
            }
        // Drops the pending job, as its pixels are about to be replaced. A null job changes
        // neither the version nor the GPU flag in SetCpuJob.
        destination.SetCpuJob(nullptr);
        std::copy(out->px.begin(), out->px.end(), destination.MutablePixels().begin());
        destination.MarkCpuChanged();
        Release(out);
        return;
    }

    // Bound now rather than in Compute, so a later change to the material does not alter this
    // blit.
    const Vector4 params = kernel && kernel->bind && material ? kernel->bind(*material) : Vector4(0);
    // What the source is: one colour, a job, or pixels to copy.
    bool uniform = false;
    Color single = Colors::kBlack;  // no source samples black
    CpuJob* sourceJob = nullptr;
    const RenderTexture* rt = dynamic_cast<const RenderTexture*>(source);
    const Texture2D* tex = rt ? nullptr : dynamic_cast<const Texture2D*>(source);
    if (!source) {
        uniform = true;
    } else if (source->Width() <= 0 || source->Height() <= 0) {
        uniform = true;
        single = Colors::kClear;
    } else if (rt && rt->PendingCpuJob() && !rt->GpuNewer()) {
        sourceJob = rt->PendingCpuJob();
        if (sourceJob->fill) {
            uniform = true;
            single = sourceJob->color;
        } else if (sourceJob->depth >= kMaxDepth) {
            // Cuts the chain. If a target is blitted into itself repeatedly from plain pixels, its
            // jobs reach depths 1 to 8; the ninth blit computes the eighth job here and gets depth
            // 1 itself.
            Ensure(*sourceJob);
        }
    } else if (tex && tex->IsUniform()) {
        uniform = true;
        single = tex->CpuPixels().empty() ? Colors::kClear : tex->CpuPixels()[0];
    }

    if (uniform && (!kernel || kernel->uniformStaysUniform)) {
        // Every destination pixel reads the same colour and gets the same result.
        CpuImage one{&single, 1, 1, source ? source->Filter() : FilterMode::Point, source ? source->Wrap() : WrapMode::Clamp};
        const CpuBlitMapping map{1, 1, scale, offset};
        Color c;
        if (kernel) kernel->run(one, params, map, &c);
        else Copy(one, map, &c);
        RecordFill(destination, c);
        return;
    }

    // A kernel that needs the real source: a colour with no texture is one black pixel.
    if (!source || source->Width() <= 0 || source->Height() <= 0) {
        sourceJob = nullptr;
    } else {
        // The source is one colour, but the kernel depends on position and may use the source's
        // size, so it gets the real dimensions and pixels.
        uniform = false;
    }
    CpuJob* j = AcquireJob();
    j->width = w;
    j->height = h;
    j->scale = scale;
    j->offset = offset;
    j->params = params;
    if (kernel) {
        // Holding the shader keeps the kernel alive until the job runs, even if the material is
        // destroyed or given another shader.
        j->shader = material->GetShader();
        j->pass = pass;
    }
    j->filter = source ? source->Filter() : FilterMode::Point;
    j->wrap = source ? source->Wrap() : WrapMode::Clamp;
    j->sourceWidth = uniform ? 1 : source->Width();
    j->sourceHeight = uniform ? 1 : source->Height();
    if (sourceJob) {
        // The reference must be taken before SetCpuJob below. When a target is blitted into
        // itself, that call releases this same job, which would otherwise return to the pool while
        // still in use.
        ++sourceJob->refs;
        j->sourceJob = sourceJob;
        j->depth = sourceJob->result ? 1 : sourceJob->depth + 1;
    } else {
        const std::vector<Color>* px = nullptr;
        if (!uniform) px = &source->CpuPixels();
        const std::size_t n = uniform ? 1 : px->size();
        j->sourcePixels = AcquireBuffer(n);
        if (uniform) j->sourcePixels->px[0] = single;
        else std::copy(px->begin(), px->end(), j->sourcePixels->px.begin());
        j->depth = 1;
    }
    destination.SetCpuJob(j);
    if (P().eager) destination.CpuPixels();
}

void SetEager(bool eager) { P().eager = eager; }
bool Eager() { return P().eager; }
std::size_t LiveJobs() { return P().liveJobs; }
std::size_t PooledBytes() {
    std::size_t n = 0;
    // Counts only the free buffers, by capacity; those held by live jobs are left out.
    for (PixelBuffer* b : P().freeBuffers) n += b->px.capacity() * sizeof(Color);
    return n;
}

}  // namespace CpuBlit

void RenderTexture::SetCpuJob(CpuJob* job) {
    CpuJob* old = _job;
    _job = job;
    // Takes over the caller's reference to the new job and gives up the texture's own reference to
    // the old one.
    Release(old);
    if (job) {
        // The recorded job is now the latest content, so any GPU copy is out of date, and the new
        // version number shows it.
        _gpuNewer = false;
        ++_version;
    }
}

void RenderTexture::RunCpuJob() const {
    CpuJob* j = _job;
    // Needs a pending job. The texture gives it up first, and its reference is released on each
    // way out.
    _job = nullptr;
    const std::size_t n = static_cast<std::size_t>(_width) * _height;
    if (j->fill) {
        _pixels.assign(n, j->color);
        Release(j);
        return;
    }
    _pixels.resize(n);  // every pixel is written below
    // A job that already has a result must also go this way, as its sources are gone and Compute
    // could not run again.
    if (j->result || j->refs > 1) {
        // Others hold the job too: compute it once for all of them.
        const PixelBuffer& b = Ensure(*j);
        std::copy(b.px.begin(), b.px.end(), _pixels.begin());
    } else {
        // With no other holder, the pixels go straight into the texture, without a pooled buffer
        // and a second copy.
        Compute(*j, _pixels.data());
    }
    Release(j);
}

}  // namespace gr

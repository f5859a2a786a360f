/*
 * Holds the CPU side of textures: sampling, the storage forms of Texture2D, and RenderTexture with
 * its pool of temporary targets. A Texture2D keeps its pixels as packed bytes, as white with an
 * alpha mask, as float colours, as a maker not yet run, or on the GPU alone, and moves between
 * these as it is read and written. Pixels() in the header makes colours only when _pixels is
 * empty, so each writer must drop or update the forms it makes stale. Writes leave the version
 * alone until Apply. A RenderTexture gets its pixels from a pending CPU job, a GPU read-back or a
 * clear buffer, in that order.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/CpuBlit.h"
#include "engine/render/Graphics.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace gr {
namespace {

// The remainder keeps the sign of i, hence the correction: with n = 4, index -1 gives -1 and then
// 3. n must be above 0, so callers rule out empty textures first.
int WrapIndex(int i, int n, WrapMode w) {
    if (w == WrapMode::Clamp) return i < 0 ? 0 : (i >= n ? n - 1 : i);
    i %= n;
    return i < 0 ? i + n : i;
}

// The pool owns a reference to each target, so one stays alive while free; inUse alone says
// whether it may be handed out.
struct Pool {
    struct Entry {
        std::shared_ptr<RenderTexture> rt;
        bool inUse = false;
    };
    std::vector<Entry> entries;
};
Pool& TempPool() {
    static Pool pool;
    return pool;
}

}  // namespace

// Reading CpuPixels may first run a deferred maker or job, unpack bytes or read back from the GPU.
Color Texture::Sample(Vector2 uv) const {
    const auto& px = CpuPixels();
    if (_width <= 0 || _height <= 0 || px.empty()) return Colors::kClear;
    if (_filter == FilterMode::Point) {
        // floor rather than a plain cast, which rounds toward zero and would put -0.25 in pixel 0
        // instead of -1. With width 4, uv 1 gives index 4: pixel 3 when clamped, pixel 0 when
        // repeated.
        const int x = WrapIndex(static_cast<int>(std::floor(uv.x * _width)), _width, _wrap);
        const int y = WrapIndex(static_cast<int>(std::floor(uv.y * _height)), _height, _wrap);
        return px[y * _width + x];
    }
    // The half pixel puts whole numbers at pixel centres. With width 4, uv.x 0.5 gives fx 1.5, an
    // even mix of pixels 1 and 2; uv.x 0 gives -0.5, which under Repeat mixes pixels 3 and 0.
    const float fx = uv.x * _width - 0.5f, fy = uv.y * _height - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    const int xa = WrapIndex(x0, _width, _wrap), xb = WrapIndex(x0 + 1, _width, _wrap);
    const int ya = WrapIndex(y0, _height, _wrap), yb = WrapIndex(y0 + 1, _height, _wrap);
    const Color c00 = px[ya * _width + xa], c10 = px[ya * _width + xb];
    const Color c01 = px[yb * _width + xa], c11 = px[yb * _width + xb];
    return Color::LerpUnclamped(Color::LerpUnclamped(c00, c10, tx), Color::LerpUnclamped(c01, c11, tx), ty);
}

// --- Texture2D ------------------------------------------------------------------------------

Texture2D::Texture2D(int width, int height, TextureFormat format) {
    _format = format;
    Reinitialize(width, height);
}

std::shared_ptr<Texture2D> Texture2D::Solid(int width, int height, const Color& c) {
    auto t = Create(width, height);
    t->Fill(c);
    t->Apply();
    return t;
}

// Swapping with an empty vector frees the memory, which clear() would keep. Negative sizes become
// 0, and a request to release the CPU copy survives the resize.
void Texture2D::Reinitialize(int width, int height) {
    _deferred = nullptr;
    _width = std::max(0, width);
    _height = std::max(0, height);
    _whiteMask = false;
    std::vector<std::uint8_t>().swap(_alpha);
    std::vector<std::uint8_t>().swap(_bytes);
    _packed = false;
    _gpuOnly = false;
    // Transparent black until first read or written: a texture filled by white rows (a glyph
    // atlas) never holds its colours at all.
    std::vector<Color>().swap(_pixels);
    _uniform = true;
    ++_version;
}

void Texture2D::SetDeferred(std::function<void(Texture2D&)> make) {
    // Must come before the assignment, since it clears _deferred. It also raises the version, so
    // backends see a new picture without the maker having run.
    Reinitialize(_width, _height);
    _deferred = std::move(make);
}

void Texture2D::RunDeferred() const {
    // Taken out and cleared before the call: the maker uses this same texture, whose methods would
    // otherwise start it again. The explicit nullptr is needed because a moved-from std::function
    // may still hold something.
    auto make = std::move(_deferred);
    _deferred = nullptr;
    auto& self = const_cast<Texture2D&>(*this);  // the picture was due: making it changes nothing seen
    // The maker may call Apply. Restoring the version keeps that from looking like a new change
    // and causing another upload.
    const std::uint64_t version = _version;
    make(self);
    self._version = version;
}

// RGBA8 values are rounded on the way in, so 0.25 is kept as 64/255, about 0.251; float textures
// keep the value as given.
Color Texture2D::Store(const Color& c) const {
    if (_format == TextureFormat::RGBAFloat) return c;
    return Color(Colors::ToByte(c.r) / 255.0f, Colors::ToByte(c.g) / 255.0f, Colors::ToByte(c.b) / 255.0f, Colors::ToByte(c.a) / 255.0f);
}

// A table of the 256 possible results saves a conversion per pixel. The mask stays valid beside
// the colours, so SetWhiteRows has to keep both in step.
void Texture2D::MakeColorsFromMask() const {
    Color stored[256];
    for (int b = 0; b < 256; ++b) stored[b] = Store(Color(1, 1, 1, b / 255.0f));
    _pixels.resize(_alpha.size());
    for (std::size_t i = 0; i < _alpha.size(); ++i) _pixels[i] = stored[_alpha[i]];
}

void Texture2D::ReleaseCpuCopyAfterUpload() {
    // Float textures ignore the request: the read-back works in bytes and would not return their
    // exact values.
    if (_format == TextureFormat::RGBA8) _releaseAfterUpload = true;
}

// The request itself stays set, so a texture that was read back can be dropped again after a later
// upload.
void Texture2D::DropCpuCopy() {
    // A coverage mask is a byte a pixel and uploads as one channel: it keeps its bytes.
    if (!_releaseAfterUpload || _gpuOnly || _whiteMask || _deferred || _width <= 0 || _height <= 0) return;
    std::vector<Color>().swap(_pixels);
    std::vector<std::uint8_t>().swap(_alpha);
    std::vector<std::uint8_t>().swap(_bytes);
    _packed = false;
    _whiteMask = false;
    _gpuOnly = true;
}

void Texture2D::ReadBackColors() const {
    // Cleared even if the read-back fails: the texture then carries on with transparent pixels
    // instead of trying again on each read.
    _gpuOnly = false;
    std::vector<std::uint8_t> bytes;
    if (!Graphics::Backend().ReadTexture(*this, bytes) || bytes.size() != static_cast<std::size_t>(_width) * _height * 4) {
        Log::Error("texture '{}': its pixels were only on the GPU and could not be read back; they read transparent", name);
        MakeClearColors();
        return;
    }
    _pixels.resize(static_cast<std::size_t>(_width) * _height);
    for (std::size_t i = 0; i < _pixels.size(); ++i)
        _pixels[i] = Colors::FromBytes(bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]);
}

void Texture2D::MakeClearColors() const { _pixels.assign(static_cast<std::size_t>(_width) * _height, Colors::kClear); }

// The colours have to be made before the mask is freed, as they may come from it. The mask goes
// because the coming write may leave a pixel that is not white.
std::vector<Color>& Texture2D::Writable() {
    Pixels();
    if (_whiteMask) {
        _whiteMask = false;
        std::vector<std::uint8_t>().swap(_alpha);
    }
    return _pixels;
}

// Gives the bytes without building float colours where it can. Pixels held only by the GPU go
// through the base version, whose StoredPixels call reads them back.
void Texture2D::StoredRGBA8(std::vector<std::uint8_t>& out) const {
    MakeDeferred();
    const std::size_t n = static_cast<std::size_t>(_width) * _height;
    if (_packed) {
        out = _bytes;
        return;
    }
    out.resize(n * 4);
    if (_pixels.empty() && !_gpuOnly) {
        // White rows or untouched: the bytes come straight from the mask, or are all zero.
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t a = _whiteMask ? _alpha[i] : 0;
            const std::uint8_t c = _whiteMask ? 255 : 0;
            out[i * 4 + 0] = c;
            out[i * 4 + 1] = c;
            out[i * 4 + 2] = c;
            out[i * 4 + 3] = a;
        }
        return;
    }
    Texture::StoredRGBA8(out);
}

// Coordinates outside the texture follow its wrap mode, while SetPixel ignores them. Packed bytes
// are read in place, so single reads do not unpack the texture.
Color Texture2D::GetPixel(int x, int y) const {
    if (_width <= 0 || _height <= 0) return Colors::kClear;
    MakeDeferred();
    x = WrapIndex(x, _width, _wrap);
    y = WrapIndex(y, _height, _wrap);
    if (_packed) {
        const std::uint8_t* b = _bytes.data() + (static_cast<std::size_t>(y) * _width + x) * 4;
        return Colors::FromBytes(b[0], b[1], b[2], b[3]);
    }
    return Pixels()[y * _width + x];
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    MakeDeferred();
    if (!_packed && _pixels.empty() && !_whiteMask && !_gpuOnly && _format == TextureFormat::RGBA8) {
        // A fresh texture drawn pixel by pixel starts as bytes: transparent black is all zeros.
        _bytes.assign(static_cast<std::size_t>(_width) * _height * 4, 0);
        _packed = true;
    }
    if (_packed) {
        // Bytes stay bytes: a texture drawn but never read as colours keeps a quarter of them.
        Pack(static_cast<std::size_t>(y) * _width + x, c);
        _uniform = false;
        return;
    }
    // Reached by float textures and by those holding colours, a mask or GPU-only pixels; Writable
    // turns any of these into plain colours first.
    Writable()[y * _width + x] = Store(c);
    _uniform = false;
}

// For RGBA8 only, as both callers check. They also set _uniform themselves: Fill to true,
// WritePixels to false.
void Texture2D::StartPacked() {
    // Every pixel is about to be written: nothing is cleared, read back or made first.
    _deferred = nullptr;
    // Old colours must go, since Pixels() would return them instead of unpacking the new bytes.
    std::vector<Color>().swap(_pixels);
    std::vector<std::uint8_t>().swap(_alpha);
    _whiteMask = false;
    _gpuOnly = false;
    _packed = true;
    _bytes.resize(static_cast<std::size_t>(_width) * _height * 4);
}

// i counts pixels, not bytes: pixel 5 fills bytes 20 to 23. The buffer must already have its full
// size.
void Texture2D::Pack(std::size_t i, const Color& c) {
    std::uint8_t* b = _bytes.data() + i * 4;
    b[0] = Colors::ToByte(c.r);
    b[1] = Colors::ToByte(c.g);
    b[2] = Colors::ToByte(c.b);
    b[3] = Colors::ToByte(c.a);
}

// The bytes are freed, leaving the colours as the only copy; the texture returns to bytes when it
// is next written whole by SetPixels or Fill.
void Texture2D::UnpackColors() const {
    _pixels.resize(static_cast<std::size_t>(_width) * _height);
    const std::uint8_t* b = _bytes.data();
    for (std::size_t i = 0; i < _pixels.size(); ++i, b += 4) _pixels[i] = Colors::FromBytes(b[0], b[1], b[2], b[3]);
    std::vector<std::uint8_t>().swap(_bytes);
    _packed = false;
}

template <class ColorAt>
bool Texture2D::WritePixels(std::size_t count, ColorAt colorAt) {
    // Checked before anything is touched, so a wrong count leaves even a deferred maker in place.
    if (count != static_cast<std::size_t>(_width) * _height) return false;
    _deferred = nullptr;  // every pixel is written
    if (_format == TextureFormat::RGBA8) {
        StartPacked();
        for (std::size_t i = 0; i < count; ++i) Pack(i, colorAt(i));
    } else if (_pixels.empty() && !_whiteMask) {
        // Every pixel is written: no need to clear them (or read them back) first.
        _gpuOnly = false;
        _pixels.reserve(count);
        for (std::size_t i = 0; i < count; ++i) _pixels.push_back(Store(colorAt(i)));
    } else {
        auto& px = Writable();
        for (std::size_t i = 0; i < count; ++i) px[i] = Store(colorAt(i));
    }
    _uniform = false;
    return true;
}

bool Texture2D::SetPixels(const std::vector<Color>& pixels) {
    return WritePixels(pixels.size(), [&pixels](std::size_t i) -> const Color& { return pixels[i]; });
}

bool Texture2D::SetPixels(const Vector4* pixels, std::size_t count) {
    return WritePixels(count, [pixels](std::size_t i) { return Color::FromVector4(pixels[i]); });
}

void Texture2D::Fill(const Color& c) {
    _deferred = nullptr;
    _uniform = true;
    if (_format == TextureFormat::RGBA8) {
        StartPacked();
        const std::size_t n = static_cast<std::size_t>(_width) * _height;
        // The colour is converted once and its four bytes are copied to the rest; the test covers
        // a texture with no pixels.
        if (n > 0) Pack(0, c);
        for (std::size_t i = 1; i < n; ++i) std::copy_n(_bytes.data(), 4, _bytes.data() + i * 4);
        return;
    }
    _gpuOnly = false;  // every pixel is written: nothing to read back
    auto& px = Writable();
    std::fill(px.begin(), px.end(), Store(c));
    _uniform = true;
}

// Handles three cases: every row given with no mask yet starts a mask, an existing mask is updated
// in place, and otherwise the rows are written into the colours.
void Texture2D::SetWhiteRows(const std::uint8_t* alpha, int firstRow, int rowCount) {
    Color stored[256];
    for (int b = 0; b < 256; ++b) stored[b] = Store(Color(1, 1, 1, b / 255.0f));
    // Rows outside the texture are cut off. With height 10, firstRow -2 and rowCount 5, rows 0 to
    // 2 are written and alpha skips its first two rows. If none remain, nothing changes.
    const int first = std::max(0, firstRow);
    const int last = std::min(_height, firstRow + rowCount);
    if (last <= first) return;
    // A write over all rows makes the maker's picture pointless; a partial one needs it for the
    // remaining rows.
    if (first == 0 && last == _height) _deferred = nullptr;
    else MakeDeferred();
    alpha += static_cast<std::size_t>(first - firstRow) * _width;
    const std::size_t w = static_cast<std::size_t>(_width);
    if (!_whiteMask && first == 0 && last == _height) {
        // Every row white: the alphas are the texture, and the colours are made when read.
        _whiteMask = true;
        _gpuOnly = false;
        _packed = false;
        std::vector<std::uint8_t>().swap(_bytes);
        _alpha.assign(alpha, alpha + w * _height);
        std::vector<Color>().swap(_pixels);
        _uniform = false;
        return;
    }
    if (_whiteMask) std::copy_n(alpha, w * (last - first), _alpha.begin() + static_cast<std::ptrdiff_t>(w * first));
    else Pixels();  // the other rows stay as they are (transparent black if never written)
    // With a mask, colours exist only if someone has read them; they are updated too, or later
    // reads would return the old rows.
    if (!_pixels.empty()) {
        for (int y = first; y < last; ++y) {
            const std::uint8_t* a = alpha + static_cast<std::size_t>(y - first) * w;
            Color* out = _pixels.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < _width; ++x) out[x] = stored[a[x]];
        }
    }
    _uniform = false;
}

// Uploads nothing itself: the new version tells backends to upload again. Many writes can thus
// share one Apply.
void Texture2D::Apply() { ++_version; }

void Texture::StoredRGBA8(std::vector<std::uint8_t>& out) const {
    const auto& px = StoredPixels();
    out.resize(px.size() * 4);
    for (std::size_t i = 0; i < px.size(); ++i) {
        out[i * 4 + 0] = Colors::ToByte(px[i].r);
        out[i * 4 + 1] = Colors::ToByte(px[i].g);
        out[i * 4 + 2] = Colors::ToByte(px[i].b);
        out[i * 4 + 3] = Colors::ToByte(px[i].a);
    }
}

std::vector<std::uint8_t> Texture2D::ToRGBA8() const {
    // A texture with a pending maker is never packed, so it goes on to StoredRGBA8, which runs the
    // maker.
    if (_packed) return _bytes;
    std::vector<std::uint8_t> out;
    StoredRGBA8(out);
    return out;
}

// --- RenderTexture --------------------------------------------------------------------------

RenderTexture::RenderTexture(int width, int height, bool depth, TextureFormat format) : _depth(depth) {
    // At least 1 x 1, so the pixel reads below need no check for an empty target.
    _width = std::max(1, width);
    _height = std::max(1, height);
    _format = format;
    _wrap = WrapMode::Clamp;
}

void RenderTexture::Allocate() const { _pixels.assign(static_cast<std::size_t>(_width) * _height, Colors::kClear); }

// Gives up the reference to a job that is still pending.
RenderTexture::~RenderTexture() { SetCpuJob(nullptr); }

// Unlike StoredPixels, this fetches a newer GPU picture. Clearing _gpuNewer afterwards means
// further reads cost nothing until the GPU copy is marked newer again.
const std::vector<Color>& RenderTexture::CpuPixels() const {
    if (_job) RunCpuJob();
    if (_gpuNewer) {
        Graphics::Backend().ReadBack(*this);
        _gpuNewer = false;
    }
    if (_pixels.empty()) Allocate();
    return _pixels;
}

std::vector<Color> RenderTexture::GetPixels() const { return CpuPixels(); }

// Clamps whatever wrap mode is set: x = -3 reads column 0.
Color RenderTexture::GetPixel(int x, int y) const {
    const auto& px = CpuPixels();
    x = WrapIndex(x, _width, WrapMode::Clamp);
    y = WrapIndex(y, _height, WrapMode::Clamp);
    return px[y * _width + x];
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, bool depth, TextureFormat format) {
    // Raised to 1 as in the constructor; otherwise a request for width 0 would never match its
    // pooled target and would add a new one each time.
    width = std::max(1, width);
    height = std::max(1, height);
    for (auto& e : TempPool().entries) {
        // Size, depth and format must match exactly. A reused target keeps the filter, wrap, name
        // and pixels its last user left.
        if (!e.inUse && e.rt->Width() == width && e.rt->Height() == height && e.rt->HasDepth() == depth &&
            e.rt->Format() == format) {
            e.inUse = true;
            return e.rt;
        }
    }
    auto rt = std::make_shared<RenderTexture>(width, height, depth, format);
    rt->name = "Temporary";
    TempPool().entries.push_back({rt, true});
    return rt;
}

// The memory stays in the pool and the next matching GetTemporary may hand out the same target, so
// the caller should stop using it. A target not in the pool, or nullptr, is ignored.
void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt) {
    for (auto& e : TempPool().entries)
        if (e.rt == rt) e.inUse = false;
}

// Drops only the pool's reference: a target someone still holds lives on outside the pool.
void RenderTexture::ClearTemporaryPool() {
    auto& v = TempPool().entries;
    v.erase(std::remove_if(v.begin(), v.end(), [](const Pool::Entry& e) { return !e.inUse; }), v.end());
}

// Counts targets in use as well as free ones.
std::size_t RenderTexture::TemporaryPoolSize() { return TempPool().entries.size(); }

}  // namespace gr

#pragma once
// Textures: Texture2D keeps its pixels on the CPU (every backend, so tests and game code can read
// them) and uploads them on Apply; RenderTexture is a target cameras and blits draw into, with a
// pool of temporary targets. Pixel (0, 0) is the bottom-left corner; uv (0, 0) is its corner.
#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/GpuResource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gr {

class CpuJob;

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };
enum class TextureFormat { RGBA8, RGBAFloat };

class Texture {
public:
    virtual ~Texture() = default;
    std::string name;

    int Width() const { return _width; }
    int Height() const { return _height; }
    FilterMode Filter() const { return _filter; }
    WrapMode Wrap() const { return _wrap; }
    void SetFilter(FilterMode f) { _filter = f; ++_version; }
    void SetWrap(WrapMode w) { _wrap = w; ++_version; }
    TextureFormat Format() const { return _format; }

    // The texture's pixels as the CPU sees them, row by row from the bottom.
    virtual const std::vector<Color>& CpuPixels() const = 0;
    // The CPU copy as it stands (no read-back from the GPU); for backends uploading it.
    virtual const std::vector<Color>& StoredPixels() const = 0;
    // The same copy as RGBA8 bytes (rows from the bottom), for backends uploading it.
    virtual void StoredRGBA8(std::vector<std::uint8_t>& out) const;
    // Sampled with this texture's filter and wrap (bilinear between pixel centres).
    Color Sample(Vector2 uv) const;
    // Changes when the pixels or settings change (backends re-upload).
    std::uint64_t Version() const { return _version; }
    mutable GpuSlot gpu;

protected:
    int _width = 0, _height = 0;
    FilterMode _filter = FilterMode::Bilinear;
    WrapMode _wrap = WrapMode::Repeat;
    TextureFormat _format = TextureFormat::RGBA8;
    std::uint64_t _version = 1;
};

class Texture2D final : public Texture {
public:
    // A texture of w x h pixels, all transparent black.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA8);
    static std::shared_ptr<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA8) {
        return std::make_shared<Texture2D>(width, height, format);
    }
    // A texture filled with one colour.
    static std::shared_ptr<Texture2D> Solid(int width, int height, const Color& c);

    // Reads and writes change only the CPU copy until Apply uploads it. RGBA8 textures store
    // each channel rounded to 1/255, so a read returns what the GPU will see.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    std::vector<Color> GetPixels() const { return CpuPixels(); }
    // Exactly width x height colours; false (nothing changed) otherwise.
    bool SetPixels(const std::vector<Color>& pixels);
    // The same from `count` RGBA float quadruples (no copy made first).
    bool SetPixels(const Vector4* pixels, std::size_t count);
    void Fill(const Color& c);
    // Rows [firstRow, firstRow + rowCount) become white with the given 8-bit alphas, width per
    // row (a coverage mask such as a glyph atlas); the same as SetPixels of those colours. A
    // texture whose every row was set this way keeps the alphas as bytes, and makes its colours
    // only when someone reads them (a glyph atlas nobody samples costs a quarter of the memory).
    void SetWhiteRows(const std::uint8_t* alpha, int firstRow, int rowCount);
    // Resizes (pixels cleared to transparent black).
    void Reinitialize(int width, int height);
    // A picture made when first needed: `make` fills the texture (SetPixels, say) the first time
    // its pixels are read, changed in part or uploaded, so one that is never shown costs
    // nothing. Writing it whole (SetPixels, Fill, white rows over every row, Reinitialize) drops
    // `make` unrun. `make` must not draw or read other textures back from the GPU: it may run
    // while a backend uploads. The version does not change when it runs.
    void SetDeferred(std::function<void(Texture2D&)> make);
    bool IsDeferred() const { return static_cast<bool>(_deferred); }
    void Apply();
    const std::vector<Color>& CpuPixels() const override { return Pixels(); }
    const std::vector<Color>& StoredPixels() const override { return Pixels(); }
    void StoredRGBA8(std::vector<std::uint8_t>& out) const override;
    // The RGBA8 bytes while the texture keeps its pixels as bytes, else nullptr (no copy made).
    const std::uint8_t* PackedBytes() const {
        MakeDeferred();
        return _packed ? _bytes.data() : nullptr;
    }
    // The alphas while every pixel is white with its alpha (SetWhiteRows), else nullptr.
    const std::uint8_t* WhiteMask() const {
        MakeDeferred();
        return _whiteMask ? _alpha.data() : nullptr;
    }
    std::vector<std::uint8_t> ToRGBA8() const;
    // True while every pixel has the same colour (made so by Fill or creation, not checked).
    bool IsUniform() const {
        MakeDeferred();
        return _uniform;
    }
    // For a texture only drawn (a picture, a field shape): on a GPU backend its CPU copy goes
    // once uploaded, and a later read or change reads the pixels back from the GPU first (they
    // come back exactly as stored). RGBA8 only; the null backend keeps the copy (its only one).
    void ReleaseCpuCopyAfterUpload();
    bool ReleasesCpuCopy() const { return _releaseAfterUpload; }
    // True while only the GPU holds the pixels.
    bool IsCpuCopyReleased() const { return _gpuOnly; }
    // Backends only: right after uploading a texture that asked for it.
    void DropCpuCopy();

private:
    Color Store(const Color& c) const;
    // Both SetPixels: `colorAt(i)` gives pixel i of `count`.
    template <class ColorAt>
    bool WritePixels(std::size_t count, ColorAt colorAt);
    // The colours, made on first read: read back when only the GPU holds them, from the white
    // mask when the texture holds one, else transparent black (a new or resized texture holds no
    // colours until used).
    const std::vector<Color>& Pixels() const {
        MakeDeferred();
        if (_pixels.empty() && _width > 0 && _height > 0) {
            if (_gpuOnly) ReadBackColors();
            else if (_packed) UnpackColors();
            else if (_whiteMask) MakeColorsFromMask();
            else MakeClearColors();
        }
        return _pixels;
    }
    void ReadBackColors() const;
    // Runs the deferred maker, once.
    void MakeDeferred() const {
        if (_deferred) RunDeferred();
    }
    void RunDeferred() const;
    mutable std::function<void(Texture2D&)> _deferred;
    // RGBA8 pixels set whole (SetPixels, Fill) are kept as bytes, a quarter of their colours,
    // until someone reads them as colours or writes single pixels.
    void UnpackColors() const;
    void StartPacked();
    void Pack(std::size_t i, const Color& c);
    void MakeColorsFromMask() const;
    void MakeClearColors() const;
    // Before any write other than white rows: the colours, made if need be, become the only copy.
    std::vector<Color>& Writable();
    mutable std::vector<Color> _pixels;
    // Set while every pixel is white with the alpha in _alpha (see SetWhiteRows).
    bool _whiteMask = false;
    std::vector<std::uint8_t> _alpha;
    bool _uniform = true;
    bool _releaseAfterUpload = false;
    mutable bool _gpuOnly = false;
    mutable bool _packed = false;
    mutable std::vector<std::uint8_t> _bytes;  // while _packed: the pixels, RGBA8
};

class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, bool depth = true, TextureFormat format = TextureFormat::RGBA8);
    ~RenderTexture() override;
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;
    static std::shared_ptr<RenderTexture> Create(int width, int height, bool depth = true,
                                                 TextureFormat format = TextureFormat::RGBA8) {
        return std::make_shared<RenderTexture>(width, height, depth, format);
    }
    bool HasDepth() const { return _depth; }

    // A target of this size from the pool (made when none is free); give it back with
    // ReleaseTemporary. Its contents are undefined until drawn.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, bool depth = false,
                                                       TextureFormat format = TextureFormat::RGBA8);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt);
    // Drops every pooled target that is not in use (for tests and scene changes).
    static void ClearTemporaryPool();
    static std::size_t TemporaryPoolSize();

    // The pixels as last drawn. On a GPU backend this reads them back (see Graphics::ReadPixels).
    std::vector<Color> GetPixels() const;
    Color GetPixel(int x, int y) const;
    const std::vector<Color>& CpuPixels() const override;
    const std::vector<Color>& StoredPixels() const override {
        if (_job) RunCpuJob();
        if (_pixels.empty()) Allocate();
        return _pixels;
    }

    // Backends only: the CPU copy, and whether the GPU copy is newer than it.
    std::vector<Color>& MutablePixels() {
        if (_job) RunCpuJob();
        if (_pixels.empty()) Allocate();
        return _pixels;
    }
    void MarkCpuChanged() { ++_version; _gpuNewer = false; }
    void MarkGpuChanged() { _gpuNewer = true; }
    bool GpuNewer() const { return _gpuNewer; }
    // Whether the CPU copy exists or a job will make it; without, the pixels are transparent
    // black and a backend uploading them needs no copy made.
    bool HasCpuCopy() const { return _job || !_pixels.empty(); }
    void SetGpuNewer(bool v) const { _gpuNewer = v; }
    // The null backend's deferred work that makes these pixels (engine/render/CpuBlit.h): the
    // texture takes over one reference of `job` (nullptr: none) and drops the one it had.
    void SetCpuJob(CpuJob* job);
    CpuJob* PendingCpuJob() const { return _job; }

private:
    void RunCpuJob() const;
    // The CPU copy is made on first use (transparent black): a target only drawn and sampled on
    // the GPU, or only written by jobs nobody reads, never holds one.
    void Allocate() const;

    bool _depth;
    mutable CpuJob* _job = nullptr;
    mutable bool _gpuNewer = false;
    mutable std::vector<Color> _pixels;
};

using TexturePtr = std::shared_ptr<Texture>;
using Texture2DPtr = std::shared_ptr<Texture2D>;
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace gr

#pragma once
// Font: a TrueType face read with FreeType, measured in linear (unhinted) metrics so that a
// string's width scales exactly with the size, and rasterised on demand into one 8-bit glyph
// atlas (CPU pixels; the renderer uploads it when its version changes).
//
// TextLayout: lines, glyph quads and the measured size of a string in a rectangle, with
// alignment and word wrapping. Pure CPU: tests measure text without a GPU.
#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gr {

class Texture2D;

enum class FontStyle { Normal, Bold };

// Where text sits in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// Decodes UTF-8 into code points. A byte that does not start a valid sequence is taken as a
// Latin-1 character, so Latin-1 strings work as they are.
std::vector<std::uint32_t> DecodeText(std::string_view text);

class Font {
public:
    struct Glyph {
        bool valid = false;
        Vector2 size{0};     // bitmap pixels
        Vector2 bearing{0};  // left and top of the bitmap from the pen on the baseline
        Rect atlasRect;      // pixels in the atlas (size zero for a blank glyph such as space)
    };

    ~Font();
    static Result<std::unique_ptr<Font>> Load(const std::string& path);
    // The DejaVu faces, loaded on first use; nullptr (with one error logged) when missing.
    static Font* Get(FontStyle style);
    static const char* DefaultPath(FontStyle style);

    // Linear metrics at a size in any unit (pixels or canvas units alike).
    float Ascender(float size) const { return _ascender * size; }
    float Descender(float size) const { return _descender * size; }  // negative
    float LineHeight(float size) const { return _lineGap * size; }
    float Advance(std::uint32_t codePoint, float size) const;
    float Kerning(std::uint32_t left, std::uint32_t right, float size) const;
    bool HasGlyph(std::uint32_t codePoint) const;
    // The width of one line of text (no wrapping; a newline ends the measure).
    float MeasureWidth(std::string_view text, float size) const;

    // The glyph rasterised at a whole pixel size, put in the atlas on first use.
    const Glyph& GetGlyph(std::uint32_t codePoint, int pixelSize);

    // Atlas: 8-bit coverage, AtlasSize() squared, row 0 at the bottom (texture convention).
    int AtlasSize() const { return _atlasSize; }
    const std::vector<std::uint8_t>& AtlasPixels() const { return _atlas; }
    // Bumped whenever pixels were added (or the atlas was rebuilt).
    std::uint64_t AtlasVersion() const { return _atlasVersion; }
    // The atlas as a texture (white, coverage in alpha), kept up to date by the UI system.
    std::shared_ptr<Texture2D> atlasTexture;
    std::uint64_t atlasTextureVersion = 0;
    // Every font loaded and alive.
    static const std::vector<Font*>& Loaded();

private:
    Font() = default;
    struct Face;
    std::unique_ptr<Face> _face;
    float _ascender = 0.8f, _descender = -0.2f, _lineGap = 1.2f;  // per unit of size
    mutable std::unordered_map<std::uint32_t, float> _advances;   // per unit of size
    std::unordered_map<std::uint64_t, Glyph> _glyphs;

    bool Pack(int w, int h, Rect& out);
    void GrowAtlas();
    int _atlasSize = 1024;
    std::vector<std::uint8_t> _atlas;
    int _shelfX = 0, _shelfY = 0, _shelfH = 0;
    std::uint64_t _atlasVersion = 0;
};

struct TextSettings {
    Font* font = nullptr;
    float fontSize = 40;            // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;               // break lines at the rectangle's width
    float lineSpacing = 1;          // multiplies the font's line height
    Rect bounds;                    // the rectangle, in canvas units
};

struct TextLine {
    int firstGlyph = 0;             // into TextLayout::glyphs
    int glyphCount = 0;
    float width = 0;                // canvas units, trailing spaces excluded
    float baseline = 0;             // y of the baseline, canvas units
};

struct LaidGlyph {
    std::uint32_t codePoint = 0;
    float penX = 0;                 // pen position on the line, canvas units, before alignment
    float x = 0;                    // aligned pen position, canvas units
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0;                // the widest line
    float height = 0;               // lines x line height
    // Lays text out in settings.bounds. Lines start at the top and go down; alignment moves
    // the block and each line.
    static TextLayout Build(std::string_view text, const TextSettings& settings);
};

}  // namespace gr

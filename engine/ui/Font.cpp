/*
 * Loads fonts through FreeType, draws their glyphs on demand into a growing one-byte-per-pixel
 * atlas, and breaks text into placed lines. The two halves are independent: TextLayout::Build
 * works from size-free metrics (Advance and Kerning times the size) and never touches the atlas,
 * while GetGlyph renders at a whole pixel size, has Pack find room and writes the pixels.
 * _atlasVersion rises whenever the atlas changes, so a copy of it can be known to be out of date.
 */
#include "engine/ui/Font.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <map>

namespace gr {

namespace {

// Started once, on first use; a failure is remembered as null. The library is never closed, so
// faces destroyed at exit can still be released.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

constexpr int kPadding = 2;          // empty pixels around each glyph, for filtering
// The renderer keeps float pixels (16 bytes each): 2048 x 2048 is 64 MB, the most we allow.
constexpr int kMaxAtlasSize = 2048;

}  // namespace

struct Font::Face {
    FT_Face face = nullptr;
    // Zero matches no size GetGlyph can ask for, so the first glyph always sets the size.
    int currentPixelSize = 0;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

// Decodes UTF-8 without ever failing: a byte that starts no valid sequence becomes a code point of
// its own. Bytes C3 A9 give 3 from the lead, then (3 << 6) | 0x29 = 0xE9.
std::vector<std::uint32_t> DecodeText(std::string_view s) {
    std::vector<std::uint32_t> out;
    // Enough for the worst case, one code point per byte.
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        unsigned c = p[i];
        int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        // Bytes from F8 up would otherwise count as three-byte leads in the line above.
        if (c >= 0xF8) extra = 0;
        bool ok = extra > 0;
        std::uint32_t cp = 0;
        if (ok) {
            // The shifted mask keeps the lead byte's payload: five bits for one extra byte, four
            // for two, three for three.
            cp = c & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k) {
                if (i + k >= n || (p[i + k] & 0xC0) != 0x80) { ok = false; break; }
                cp = (cp << 6) | (p[i + k] & 0x3F);
            }
            // Overlong forms and surrogates are not text.
            if (ok && ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        }
        if (ok) {
            out.push_back(cp);
            i += static_cast<std::size_t>(extra) + 1;
        } else {
            // Only the lead byte is consumed and the next one is tried afresh, so C3 followed by
            // 'A' gives 0xC3 and then 'A' rather than losing the letter.
            out.push_back(c);  // ASCII, or a Latin-1 byte
            ++i;
        }
    }
    return out;
}

namespace {
// Never destroyed: fonts held in other statics (Font::Get's cache) erase themselves from it at
// exit, after a plain static list would already be gone.
std::vector<Font*>& LoadedFonts() {
    static auto* fonts = new std::vector<Font*>();
    return *fonts;
}
}  // namespace

const std::vector<Font*>& Font::Loaded() { return LoadedFonts(); }

Font::~Font() { std::erase(LoadedFonts(), this); }

Result<std::unique_ptr<Font>> Font::Load(const std::string& path) {
    FT_Library lib = Library();
    if (!lib) return Fail("FreeType could not be initialised");
    auto font = std::unique_ptr<Font>(new Font());
    font->_face = std::make_unique<Face>();
    if (FT_New_Face(lib, path.c_str(), 0, &font->_face->face) != 0) return Fail("cannot read the font " + path);
    FT_Face f = font->_face->face;
    // Guards the divisions below against a face that reports no units per em.
    const float upem = f->units_per_EM > 0 ? static_cast<float>(f->units_per_EM) : 2048.0f;
    font->_ascender = static_cast<float>(f->ascender) / upem;
    font->_descender = static_cast<float>(f->descender) / upem;
    // FreeType's height is the whole distance from one baseline to the next, so _lineGap holds
    // more than the extra gap its name suggests.
    font->_lineGap = static_cast<float>(f->height) / upem;
    font->_atlas.assign(static_cast<std::size_t>(font->_atlasSize) * font->_atlasSize, 0);
    font->_shelfX = font->_shelfY = kPadding;
    // Listed only once everything has succeeded, so Loaded never shows a half-made font.
    LoadedFonts().push_back(font.get());
    return font;
}

const char* Font::DefaultPath(FontStyle style) {
    return style == FontStyle::Bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                    : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// The pointer stays owned by the cache and lasts until exit. A failed style is remembered, so it
// is logged once and not tried again on every call.
Font* Font::Get(FontStyle style) {
    static std::map<FontStyle, std::unique_ptr<Font>> fonts;
    static std::map<FontStyle, bool> failed;
    auto it = fonts.find(style);
    if (it != fonts.end()) return it->second.get();
    if (failed[style]) return nullptr;
    auto r = Load(DefaultPath(style));
    if (!r) {
        failed[style] = true;
        Log::Error("{} (install fonts-dejavu-core)", r.Message());
        return nullptr;
    }
    Font* raw = r.Value().get();
    fonts[style] = std::move(r.Value());
    return raw;
}

bool Font::HasGlyph(std::uint32_t cp) const { return FT_Get_Char_Index(_face->face, cp) != 0; }

float Font::Advance(std::uint32_t cp, float size) const {
    // Cached per code point as a fraction of the em, so one entry serves every size: 1024 units of
    // 2048 is 0.5, which is 10 at size 20.
    auto it = _advances.find(cp);
    if (it == _advances.end()) {
        FT_Face f = _face->face;
        FT_UInt index = FT_Get_Char_Index(f, cp);
        if (index == 0) index = FT_Get_Char_Index(f, '?');
        FT_Fixed adv = 0;
        float perUnit = 0;
        if (FT_Get_Advance(f, index, FT_LOAD_NO_SCALE, &adv) == 0) perUnit = static_cast<float>(adv) / static_cast<float>(f->units_per_EM);
        it = _advances.emplace(cp, perUnit).first;
    }
    return it->second * size;
}

float Font::Kerning(std::uint32_t left, std::uint32_t right, float size) const {
    FT_Face f = _face->face;
    if (!FT_HAS_KERNING(f)) return 0;
    FT_Vector k{0, 0};
    // The offset comes in font units and is scaled here like the advances; a negative one draws
    // the pair together.
    if (FT_Get_Kerning(f, FT_Get_Char_Index(f, left), FT_Get_Char_Index(f, right), FT_KERNING_UNSCALED, &k) != 0) return 0;
    return static_cast<float>(k.x) / static_cast<float>(f->units_per_EM) * size;
}

// Measures up to the first newline only. Trailing spaces count here, unlike in the line widths of
// TextLayout::Build.
float Font::MeasureWidth(std::string_view text, float size) const {
    float w = 0;
    std::uint32_t prev = 0;
    for (std::uint32_t cp : DecodeText(text)) {
        if (cp == '\n') break;
        if (prev) w += Kerning(prev, cp, size);
        w += Advance(cp, size);
        prev = cp;
    }
    return w;
}

// Fills the atlas in shelves, left to right, each as tall as its tallest glyph. A 10-pixel-wide
// glyph placed at x = 2 moves the cursor to 14, leaving two empty pixels before the next. Returns
// false when the glyph does not fit and the atlas may not grow.
bool Font::Pack(int w, int h, Rect& out) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (_shelfX + w + kPadding > _atlasSize) {
            _shelfX = kPadding;
            _shelfY += _shelfH + kPadding;
            _shelfH = 0;
        }
        // The width is tested again because a glyph wider than the whole atlas does not fit even
        // on a fresh shelf.
        if (_shelfY + h + kPadding <= _atlasSize && w + 2 * kPadding <= _atlasSize) {
            out = Rect(static_cast<float>(_shelfX), static_cast<float>(_shelfY), static_cast<float>(w), static_cast<float>(h));
            _shelfX += w + kPadding;
            _shelfH = std::max(_shelfH, h);
            return true;
        }
        if (_atlasSize >= kMaxAtlasSize) return false;
        // The shelf cursor is kept, so after growing the current shelf simply goes on into the new
        // space.
        GrowAtlas();
    }
    return false;
}

void Font::GrowAtlas() {
    // Doubling keeps every packed glyph where it is (pixel coordinates do not move).
    const int old = _atlasSize;
    // Texture coordinates derived from the old size become wrong here even though the pixel
    // rectangles hold; they must be divided by the new size.
    _atlasSize *= 2;
    std::vector<std::uint8_t> bigger(static_cast<std::size_t>(_atlasSize) * _atlasSize, 0);
    // Copied row by row because the length of a row changes.
    for (int y = 0; y < old; ++y)
        std::copy_n(_atlas.begin() + static_cast<std::ptrdiff_t>(y) * old, old, bigger.begin() + static_cast<std::ptrdiff_t>(y) * _atlasSize);
    _atlas.swap(bigger);
    ++_atlasVersion;
}

const Font::Glyph& Font::GetGlyph(std::uint32_t cp, int pixelSize) {
    // Requests above 512 get the 512-pixel glyph, so its size and bearing are then those of 512.
    pixelSize = std::clamp(pixelSize, 1, 512);
    // The size fills the upper 32 bits and the code point the lower, so the same character at two
    // sizes has two entries.
    const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | cp;
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) return it->second;
    // The entry is made before rendering, so a glyph that fails is remembered too and not rendered
    // again.
    Glyph& g = _glyphs[key];
    FT_Face f = _face->face;
    // A face holds one pixel size at a time, shared by all its glyphs, so it is switched only when
    // the request differs.
    if (_face->currentPixelSize != pixelSize) {
        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize));
        _face->currentPixelSize = pixelSize;
    }
    FT_UInt index = FT_Get_Char_Index(f, cp);
    if (index == 0) index = FT_Get_Char_Index(f, '?');
    if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return g;
    const FT_Bitmap& bm = f->glyph->bitmap;
    g.valid = true;
    g.size = Vector2(static_cast<float>(bm.width), static_cast<float>(bm.rows));
    g.bearing = Vector2(static_cast<float>(f->glyph->bitmap_left), static_cast<float>(f->glyph->bitmap_top));
    // A space has no pixels: it is valid with its size and bearing but takes no room in the atlas.
    if (bm.width == 0 || bm.rows == 0) return g;
    Rect r;
    if (!Pack(static_cast<int>(bm.width), static_cast<int>(bm.rows), r)) {
        static bool warned = false;
        if (!warned) Log::Warning("glyph atlas is full: some text is not drawn");
        warned = true;
        g.valid = false;
        return g;
    }
    g.atlasRect = r;
    const int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
    const int rows = static_cast<int>(bm.rows), width = static_cast<int>(bm.width);
    for (int row = 0; row < rows; ++row) {
        // FreeType's rows go down from the top; the atlas' rows go up from the bottom.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
        // The atlas address is taken only now because Pack may have replaced the buffer. For 10
        // rows at y0 = 2, source row 0 goes to atlas row 11 and row 9 to row 2.
        std::uint8_t* dst = _atlas.data() + static_cast<std::ptrdiff_t>(y0 + rows - 1 - row) * _atlasSize + x0;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::copy_n(src, width, dst);
        } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            // One bit per pixel, highest bit first: x = 10 reads byte 1 with mask 0x20.
            for (int x = 0; x < width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    ++_atlasVersion;
    return g;
}

// --- layout --------------------------------------------------------------------------------

TextLayout TextLayout::Build(std::string_view text, const TextSettings& s) {
    // Finds the line breaks first, then places the glyphs, with y going up. Without a font or with
    // a size of zero or less the layout is empty.
    TextLayout out;
    if (!s.font || s.fontSize <= 0) return out;
    const Font& font = *s.font;
    const float size = s.fontSize;
    const float lineHeight = font.LineHeight(size) * s.lineSpacing;
    const bool wrap = s.wrap && s.bounds.width > 0;
    const float maxWidth = s.bounds.width;
    const std::vector<std::uint32_t> cps = DecodeText(text);

    // Greedy word wrap: a line breaks at the last space that fits; a word longer than a
    // whole line breaks between characters.
    struct Piece {
        int begin, end;  // code point indices, end exclusive, newline or break not included
    };
    std::vector<Piece> lines;
    int lineStart = 0;
    // Measures a stretch as if it began a line, so its first character gets no kerning.
    auto widthOf = [&](int b, int e) {
        float w = 0;
        for (int i = b; i < e; ++i) {
            if (i > b) w += font.Kerning(cps[i - 1], cps[i], size);
            w += font.Advance(cps[i], size);
        }
        return w;
    };
    const int n = static_cast<int>(cps.size());
    int i = 0;
    float pen = 0;
    int lastSpace = -1;
    while (i < n) {
        const std::uint32_t cp = cps[i];
        if (cp == '\n') {
            // Closes the line even when it is empty, so "a\n\nb" makes three lines.
            lines.push_back({lineStart, i});
            lineStart = i + 1;
            pen = 0;
            lastSpace = -1;
            ++i;
            continue;
        }
        float adv = font.Advance(cp, size) + (i > lineStart ? font.Kerning(cps[i - 1], cp, size) : 0);
        // A space never forces a break and may hang over the edge. Requiring i > lineStart leaves
        // at least one character on each wrapped line, without which a very narrow box would loop
        // forever; the small tolerance absorbs rounding.
        if (wrap && cp != ' ' && pen + adv > maxWidth + 1e-3f && i > lineStart) {
            if (lastSpace > lineStart) {
                lines.push_back({lineStart, lastSpace});
                // The space at the break belongs to neither line. With characters 10 wide and a
                // limit of 45, "aa bb" overflows at the last b: the first line is "aa", and the
                // second starts at index 3.
                lineStart = lastSpace + 1;
            } else {
                lines.push_back({lineStart, i});
                lineStart = i;
            }
            lastSpace = -1;
            // The characters already carried over to the new line are measured again: 10 for the
            // first b in that example.
            pen = widthOf(lineStart, i);
            continue;  // measure this character again on the new line
        }
        if (cp == ' ') lastSpace = i;
        pen += adv;
        ++i;
    }
    // The rest is added even when empty, so empty text gives one line and a final newline gives an
    // empty last one.
    lines.push_back({lineStart, n});

    // The alignments run row by row: value 5 gives column 2 and row 1, which is right and middle.
    const int col = static_cast<int>(s.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(s.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    out.height = lineHeight * static_cast<float>(lines.size());
    // The first baseline sits one ascender below the block's top; the leading of a line
    // (line height minus ascender and descender) is split above and below it.
    const float leading = lineHeight - (font.Ascender(size) - font.Descender(size));
    float top = s.bounds.yMax();
    // The block is centred even when it is taller than the bounds and then sticks out equally at
    // both ends.
    if (row == 1) top = s.bounds.Center().y + out.height * 0.5f;
    if (row == 2) top = s.bounds.yMin() + out.height;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        TextLine line;
        line.firstGlyph = static_cast<int>(out.glyphs.size());
        int end = lines[li].end;
        while (end > lines[li].begin && cps[end - 1] == ' ') --end;  // trailing spaces do not count
        float x = 0;
        // Runs to the untrimmed end, so trailing spaces still get glyphs; only the width stops at
        // the last other character.
        for (int k = lines[li].begin; k < lines[li].end; ++k) {
            if (k > lines[li].begin) x += font.Kerning(cps[k - 1], cps[k], size);
            out.glyphs.push_back({cps[k], x, 0});
            x += font.Advance(cps[k], size);
            if (k + 1 == end) line.width = x;
        }
        line.glyphCount = static_cast<int>(out.glyphs.size()) - line.firstGlyph;
        // With top 100, line height 23, ascender 15 and descender -4, the leading is 4: the first
        // baseline is at 100 - 2 - 15 = 83 and the next at 60.
        line.baseline = top - lineHeight * static_cast<float>(li) - leading * 0.5f - font.Ascender(size);
        float offset = s.bounds.xMin();
        if (col == 1) offset = s.bounds.Center().x - line.width * 0.5f;
        if (col == 2) offset = s.bounds.xMax() - line.width;
        // The shift waits for the finished line because centring and right alignment need its
        // width; penX stays relative to the line's start.
        for (int k = 0; k < line.glyphCount; ++k) out.glyphs[line.firstGlyph + k].x = out.glyphs[line.firstGlyph + k].penX + offset;
        out.width = std::max(out.width, line.width);
        out.lines.push_back(line);
    }
    return out;
}

}  // namespace gr

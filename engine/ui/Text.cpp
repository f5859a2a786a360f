/*
 * Turns a string into coloured quads that sample the glyph atlas. Layout() and preferredWidth()
 * keep separate caches keyed by their inputs, so they compare fields instead of waiting for a
 * change signal. Populate() fixes the pixel size, rasterises the glyphs, sets the draw state, and
 * then has AddGlyphs() emit the effect copies before the text itself, so the text lies on top.
 */
#include "engine/ui/Text.h"

#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <cmath>

namespace gr {

Font* Text::ResolvedFont() const { return font ? font : Font::Get(fontStyle); }

const TextLayout& Text::Layout() const {
    TextSettings s;
    s.font = ResolvedFont();
    s.fontSize = fontSize;
    s.alignment = alignment;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    if (auto* rt = rectTransform()) s.bounds = rt->rect();
    // The settings are compared by value because the fields are public and can change unannounced.
    // A new input to the layout must join this test, or stale lines are returned. The reference
    // handed out is to the cache, so a later rebuild changes what it shows.
    const bool same = _layoutValid && _layoutText == text && s.font == _layoutSettings.font && s.fontSize == _layoutSettings.fontSize &&
                      s.alignment == _layoutSettings.alignment && s.wrap == _layoutSettings.wrap &&
                      s.lineSpacing == _layoutSettings.lineSpacing && s.bounds == _layoutSettings.bounds;
    if (!same) {
        _layout = TextLayout::Build(text, s);
        _layoutText = text;
        _layoutSettings = s;
        _layoutValid = true;
    }
    return _layout;
}

// Layout() cannot serve here, since it may wrap at the current rectangle. This cache leaves out
// bounds and alignment, and its size starts at -1 so that an ordinary first call misses.
float Text::preferredWidth() const {
    Font* f = ResolvedFont();
    if (f == _preferredFont && fontSize == _preferredSize && lineSpacing == _preferredSpacing && text == _preferredText) return _preferredWidth;
    TextSettings s;
    s.font = ResolvedFont();
    s.fontSize = fontSize;
    s.wrap = false;
    s.lineSpacing = lineSpacing;
    _preferredWidth = TextLayout::Build(text, s).width;
    _preferredFont = f;
    _preferredSize = fontSize;
    _preferredSpacing = lineSpacing;
    _preferredText = text;
    return _preferredWidth;
}

float Text::preferredHeight() const { return Layout().height; }

// With upp = 0.5, an x of 10.3 is pixel 20.6; a bearing of 1 makes 21.6, which rounds to 22 and
// returns as 11 canvas units.
void Text::AddGlyphs(UIMeshBuilder& mesh, Font& f, int pixelSize, float upp, Vector2 offset, const Color& c) const {
    const TextLayout& layout = Layout();
    const float atlas = static_cast<float>(f.AtlasSize());
    for (const TextLine& line : layout.lines) {
        for (int i = 0; i < line.glyphCount; ++i) {
            const LaidGlyph& lg = layout.glyphs[line.firstGlyph + i];
            if (lg.codePoint == ' ' || lg.codePoint == '\t') continue;
            const Font::Glyph& g = f.GetGlyph(lg.codePoint, pixelSize);
            if (!g.valid || g.atlasRect.width <= 0) continue;
            // Glyph origins snap to whole pixels of the canvas, which keeps small text crisp.
            const float x0 = std::round((lg.x + offset.x) / upp + g.bearing.x) * upp;
            const float top = std::round((line.baseline + offset.y) / upp + g.bearing.y) * upp;
            const Rect quad(x0, top - g.size.y * upp, g.size.x * upp, g.size.y * upp);
            const Rect uv(g.atlasRect.x / atlas, g.atlasRect.y / atlas, g.atlasRect.width / atlas, g.atlasRect.height / atlas);
            AddRect(mesh, quad, uv, c);
        }
    }
}

void Text::Populate(UIMeshBuilder& mesh, const UIDrawState& state) {
    Font* f = ResolvedFont();
    if (!f || text.empty()) return;
    Color c = DrawColor();
    c.a *= state.alpha;
    if (c.a <= 0) return;
    const float ppu = state.pixelsPerUnit > 0 ? state.pixelsPerUnit : 1;
    // The size is in real pixels: fontSize 40 at 1.5 pixels per unit gives 60. The floor of 1
    // keeps tiny text from asking for size 0.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * ppu)));
    const float upp = 1.0f / ppu;
    // Rasterise every glyph first: a growing atlas must not change the texture mid-command.
    for (const LaidGlyph& lg : Layout().glyphs) f->GetGlyph(lg.codePoint, pixelSize);
    mesh.SetState(f->atlasTexture, material, state.clipped, state.clip);
    if (effect != Effect::None) {
        Color ec = effectColor;
        // The effect fades with the text: 0.5 under text at 0.8 gives 0.4.
        ec.a *= c.a;
        if (effect == Effect::Shadow) {
            AddGlyphs(mesh, *f, pixelSize, upp, effectDistance, ec);
        } else {
            const float d = std::abs(effectDistance.x);
            // Scaling the diagonals by about 1/√2 puts the eight copies at nearly equal distance:
            // for d = 2, k is about 1.41.
            const float k = d * 0.7071f;
            for (Vector2 o : {Vector2(d, 0), Vector2(-d, 0), Vector2(0, d), Vector2(0, -d), Vector2(k, k), Vector2(-k, k), Vector2(k, -k), Vector2(-k, -k)})
                AddGlyphs(mesh, *f, pixelSize, upp, o, ec);
        }
    }
    AddGlyphs(mesh, *f, pixelSize, upp, Vector2(0), c);
}

}  // namespace gr

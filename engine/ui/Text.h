#pragma once
// Text: a label drawn from the glyph atlas. Text is measured in canvas units and rasterised at
// the canvas' pixel size, so it stays sharp at any window size. Strings are UTF-8 (Latin-1
// bytes are accepted as they are); a character the font lacks is drawn as '?'.
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace gr {

class Text : public Graphic {
public:
    enum class Effect { None, Shadow, Outline };

    std::string text;
    float fontSize = 40;
    FontStyle fontStyle = FontStyle::Normal;
    // A font other than the DejaVu face of fontStyle.
    Font* font = nullptr;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Break lines at the rectangle's width; off, lines run past it.
    bool wrap = true;
    float lineSpacing = 1;
    // Readability on busy backgrounds: a drop shadow, or an outline all around.
    Effect effect = Effect::None;
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{2, -2};  // canvas units; the outline uses its x as the thickness

    Text() { raycastTarget = false; }

    Font* ResolvedFont() const;
    // The layout in the current rectangle (rebuilt when text, size or rectangle changed).
    const TextLayout& Layout() const;
    // The size of the text on one line per paragraph (no wrapping).
    float preferredWidth() const;
    // The height of the text wrapped at the current width.
    float preferredHeight() const;

    void Populate(UIMeshBuilder& mesh, const UIDrawState& state) override;

private:
    mutable TextLayout _layout;
    mutable std::string _layoutText;
    mutable TextSettings _layoutSettings;
    mutable bool _layoutValid = false;
    mutable float _preferredWidth = 0;
    mutable std::string _preferredText;
    mutable const Font* _preferredFont = nullptr;
    mutable float _preferredSize = -1, _preferredSpacing = -1;
    void AddGlyphs(UIMeshBuilder& mesh, Font& f, int pixelSize, float unitsPerPixel, Vector2 offset, const Color& c) const;
};

}  // namespace gr

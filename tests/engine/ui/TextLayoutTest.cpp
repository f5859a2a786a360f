/*
 * Checks text measuring, line breaking, alignment, decoding and glyph packing against the font
 * itself. Expected values are mostly built from the font's own metrics instead of fixed numbers,
 * so the tests rest on relations such as twice the size, twice the width. LayoutIn fills the
 * settings and builds a layout; LineText turns one of its lines back into a string. Tests that
 * need glyphs skip themselves when the font is missing.
 */
#include "engine/ui/Font.h"

#include <gtest/gtest.h>

using namespace gr;

namespace {

// Null when the font is not installed, so a test has to check it before measuring or calling
// LayoutIn.
Font* Sans() {
    Font* f = Font::Get(FontStyle::Normal);
    return f;
}

TextLayout LayoutIn(std::string_view s, Rect bounds, TextAnchor a = TextAnchor::UpperLeft, bool wrap = true, float size = 40) {
    TextSettings t;
    t.font = Sans();
    t.fontSize = size;
    t.alignment = a;
    t.wrap = wrap;
    t.bounds = bounds;
    return TextLayout::Build(s, t);
}

// Lines hold no text of their own, only a range in the shared glyph list. Each code point is cut
// to a char, so use this on ASCII text only.
std::string LineText(const TextLayout& l, int line) {
    std::string out;
    for (int i = 0; i < l.lines[line].glyphCount; ++i) out += static_cast<char>(l.glyphs[l.lines[line].firstGlyph + i].codePoint);
    return out;
}

}  // namespace

TEST(TextLayout, WidthsScaleWithSizeAndAddUp) {
    Font* f = Sans();
    if (!f) GTEST_SKIP() << "DejaVu fonts are not installed";
    const float w40 = f->MeasureWidth("1234", 40);
    // Brackets the average digit between 0.5 and 0.7 of the font size, 80 to 112 for four digits.
    EXPECT_GT(w40, 40 * 4 * 0.5f);
    EXPECT_LT(w40, 40 * 4 * 0.7f);
    EXPECT_NEAR(f->MeasureWidth("1234", 80), 2 * w40, 1e-3f);
    // DejaVu digits share one advance, so counters do not jitter as they count.
    EXPECT_NEAR(f->MeasureWidth("1111", 40), f->MeasureWidth("9999", 40), 1e-4f);
    // Kerning is part of the sum: leaving it out would break the match for any pair the font
    // adjusts.
    EXPECT_NEAR(f->MeasureWidth("ab", 40), f->Advance('a', 40) + f->Advance('b', 40) + f->Kerning('a', 'b', 40), 1e-4f);
    EXPECT_GT(Font::Get(FontStyle::Bold)->MeasureWidth("Play", 40), f->MeasureWidth("Play", 40));
    EXPECT_EQ(f->MeasureWidth("", 40), 0);
    // A layout's line width is the measured width, trailing spaces excluded.
    EXPECT_NEAR(LayoutIn("1234  ", Rect(0, 0, 1000, 100)).width, w40, 1e-3f);
}

TEST(TextLayout, WrapsAtSpacesAndBreaksLongWords) {
    if (!Sans()) GTEST_SKIP() << "DejaVu fonts are not installed";
    Font* f = Sans();
    const float two = f->MeasureWidth("grass road", 40);
    // One unit of slack keeps rounding from pushing "road" to the next line; "mower" still cannot
    // fit.
    auto l = LayoutIn("grass road mower", Rect(0, 0, two + 1, 500));
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(LineText(l, 0), "grass road");
    // The space at the break belongs to neither line's range, while the one inside "grass road" is
    // kept as a glyph.
    EXPECT_EQ(LineText(l, 1), "mower");
    EXPECT_NEAR(l.lines[0].width, two, 1e-3f);
    EXPECT_NEAR(l.height, 2 * f->LineHeight(40), 1e-3f);
    for (auto& line : l.lines) EXPECT_LE(line.width, two + 1);

    // No wrapping: one line past the edge.
    EXPECT_EQ(LayoutIn("grass road mower", Rect(0, 0, two + 1, 500), TextAnchor::UpperLeft, false).lines.size(), 1u);
    // Newlines always break; an empty line counts.
    auto nl = LayoutIn("a\n\nb", Rect(0, 0, 1000, 500));
    ASSERT_EQ(nl.lines.size(), 3u);
    EXPECT_EQ(nl.lines[1].glyphCount, 0);
    // A word wider than the line breaks between letters, and every letter is kept.
    auto longWord = LayoutIn("mmmmmmmmmm", Rect(0, 0, f->MeasureWidth("mmm", 40) + 1, 500));
    // Three letters fit on a line, so ten split as 3 + 3 + 3 + 1.
    EXPECT_EQ(longWord.lines.size(), 4u);
    EXPECT_EQ(longWord.glyphs.size(), 10u);
    // A zero-width rectangle does not wrap at all (no endless loop, no empty lines).
    EXPECT_EQ(LayoutIn("a b c", Rect(0, 0, 0, 0)).lines.size(), 1u);
}

TEST(TextLayout, AlignmentPlacesLinesAndTheBlock) {
    if (!Sans()) GTEST_SKIP() << "DejaVu fonts are not installed";
    Font* f = Sans();
    const Rect box(-200, -100, 400, 200);
    const float w = f->MeasureWidth("Level 12", 40);
    struct Case {
        TextAnchor a;
        // The box runs from -200 to 200, so the right-aligned line starts one text width before
        // 200.
        float x;
    } cases[] = {{TextAnchor::UpperLeft, -200}, {TextAnchor::MiddleCenter, -w / 2}, {TextAnchor::LowerRight, 200 - w}};
    for (auto& c : cases) EXPECT_NEAR(LayoutIn("Level 12", box, c.a).glyphs[0].x, c.x, 1e-3f) << static_cast<int>(c.a);
    // Vertical: the baseline of one line, from the top, the middle and the bottom.
    const float lh = f->LineHeight(40), asc = f->Ascender(40), desc = f->Descender(40);
    // The descender is below the baseline and counts as negative, so asc - desc is the full glyph
    // height. What the line height has beyond that is split evenly above and below.
    const float lead = lh - (asc - desc);
    EXPECT_NEAR(LayoutIn("x", box, TextAnchor::UpperLeft).lines[0].baseline, 100 - lead / 2 - asc, 1e-3f);
    // A single line is one line height tall, so centred on 0 its top is at lh / 2; at the bottom
    // its top is at -100 + lh. From there the baseline is found as in the first case.
    EXPECT_NEAR(LayoutIn("x", box, TextAnchor::MiddleLeft).lines[0].baseline, lh / 2 - lead / 2 - asc, 1e-3f);
    EXPECT_NEAR(LayoutIn("x", box, TextAnchor::LowerLeft).lines[0].baseline, -100 + lh - lead / 2 - asc, 1e-3f);
}

TEST(TextLayout, DecodesUtf8AndLatin1) {
    EXPECT_EQ(DecodeText("caf\xC3\xA9"), (std::vector<std::uint32_t>{'c', 'a', 'f', 0xE9}));
    // On its own, 0xE9 would open a three-byte sequence; with no continuation bytes after it, the
    // byte stands for itself.
    EXPECT_EQ(DecodeText("caf\xE9"), (std::vector<std::uint32_t>{'c', 'a', 'f', 0xE9})) << "a Latin-1 byte as it is";
    EXPECT_EQ(DecodeText("\xE2\x82\xAC 5"), (std::vector<std::uint32_t>{0x20AC, ' ', '5'}));
    EXPECT_EQ(DecodeText("\xC3"), (std::vector<std::uint32_t>{0xC3})) << "a cut sequence";
    // Decoded blindly, these two bytes would give 0x2F, a slash that has a one-byte form.
    EXPECT_EQ(DecodeText("\xC0\xAF"), (std::vector<std::uint32_t>{0xC0, 0xAF})) << "an overlong form is not decoded";
    // Fetched only here so that the decoding checks above run even without fonts.
    Font* f = Sans();
    if (!f) GTEST_SKIP() << "DejaVu fonts are not installed";
    for (std::uint32_t cp = 0xA1; cp <= 0xFF; ++cp) EXPECT_TRUE(f->HasGlyph(cp)) << cp;
    // A missing character measures as '?'.
    EXPECT_NEAR(f->Advance(0x10FFFD, 40), f->Advance('?', 40), 1e-4f);
}

TEST(FontAtlas, GlyphsPackWithoutOverlapAndTheAtlasGrows) {
    Font* f = Font::Get(FontStyle::Normal);
    if (!f) GTEST_SKIP() << "DejaVu fonts are not installed";
    std::vector<Rect> rects;
    for (int px : {120, 160, 200})
        for (std::uint32_t cp = 'A'; cp <= 'Z'; ++cp) {
            const auto& g = f->GetGlyph(cp, px);
            // Stops at once on failure, as the rectangle of an invalid glyph would make the
            // overlap check below meaningless.
            ASSERT_TRUE(g.valid);
            // Copied as the atlas fills, so the check also covers rectangles handed out before it
            // grew: 78 glyphs, compared pair by pair.
            rects.push_back(g.atlasRect);
        }
    EXPECT_GE(f->AtlasSize(), 2048) << "large glyphs need a bigger atlas";
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) ASSERT_FALSE(rects[i].Overlaps(rects[j])) << i << " " << j;
    const auto version = f->AtlasVersion();
    f->GetGlyph('A', 120);
    EXPECT_EQ(f->AtlasVersion(), version) << "a cached glyph adds nothing";
}

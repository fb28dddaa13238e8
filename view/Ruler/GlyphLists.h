#pragma once
// Font display lists made with Qt's font engine, in place of the platform font-list calls that
// do not exist here. Bitmap glyphs are rasterised with QPainter and compiled with glBitmap, whose
// move advances the raster position; outline glyphs come from QPainterPath::addText through the
// GLU tessellator, in units of the font's em height, and each ends with a translation by its
// advance, so the lists of a string called one after another set the string. Solid glyphs are made
// of independent triangles only: Mesa's software renderer loses primitives of display lists that mix
// primitive kinds, and crashes on them in selection and feedback mode.
#include <GL/gl.h>

#include <QFont>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Metrics of one outline glyph, in em units.
struct POINTFLOAT {
    float x = 0.0f;
    float y = 0.0f;
};
struct GLYPHMETRICSFLOAT {
    float gmfBlackBoxX = 0.0f;
    float gmfBlackBoxY = 0.0f;
    POINTFLOAT gmfptGlyphOrigin;  // upper left corner of the black box, from the glyph origin
    float gmfCellIncX = 0.0f;
    float gmfCellIncY = 0.0f;
};

// Outline glyph formats.
#define WGL_FONT_LINES 0
#define WGL_FONT_POLYGONS 1

namespace ruviri {

// A font for glyph lists from a face name and a font height as the fonts of the drawing code
// give it: a negative height is the em height in pixels, a positive one the cell height (ascent
// plus descent), 0 a default size. Faces that fontconfig does not have fall back to its substitute.
QFont MakeGlyphFont(const char* faceName, int height, int weight = 400);

// The code points of a UTF-8 text (invalid bytes become U+FFFD).
std::u32string CodePointsOfUtf8(const char* text);

// Bitmap glyphs of the given code points into lists listBase, listBase + 1, ...; the lists must
// exist. Control characters get an empty glyph without advance.
bool MakeBitmapGlyphLists(const QFont& font, const std::u32string& codes, GLuint listBase);
// Outline glyphs (WGL_FONT_POLYGONS: front and back faces extruded by the depth towards -z, with
// their sides; WGL_FONT_LINES: the outlines at z 0). metrics, when given, receives one record per
// code point. deviation is the largest chord error in em units; 0 lets the font engine choose.
bool MakeOutlineGlyphLists(const QFont& font, const std::u32string& codes, GLuint listBase, float deviation,
                           float extrusion, int format, GLYPHMETRICSFLOAT* metrics);

// The 0..255 code range of a single-byte font.
std::u32string Latin1Range();

// Glyph slots handed out in first-use order for fonts whose glyphs are made on demand: the glyph
// of a code point lives in list listBase + slot. A block has kSlots lists; when a text brings a code
// point and every slot is taken, the cache is emptied and the text's glyphs are made again from
// slot 0, and characters past the kSlots-th distinct one of a single text are left out.
class GlyphSlotCache {
public:
    static constexpr int kSlots = 256;

    // Fills indices with the slot of each drawn character of codes, making the glyphs that are new.
    // Returns the result of the last outline build (1 built, 0 failed), 0 when none was made.
    int Prepare(const QFont& font, const std::u32string& codes, GLuint listBase, float deviation,
                float extrusion, int format, GLYPHMETRICSFLOAT* metrics, std::vector<std::uint16_t>& indices);
    void Clear() { m_slots.clear(); }
    int Size() const { return static_cast<int>(m_slots.size()); }
    bool Contains(char32_t code) const { return m_slots.count(static_cast<int>(code)) != 0; }

private:
    std::map<int, std::uint16_t> m_slots;
};

}  // namespace ruviri

/*
 * Turns the characters of a Qt font into OpenGL display lists, one list per code point in the
 * order given, either as one-bit pictures or as outlines measured in em units. Outlines go from a
 * painter path to contours, and from there to line loops or to the GLU tessellator, whose
 * callbacks emit triangles into the list being compiled. Every list for a visible character ends
 * by advancing the pen, so calling lists in a row sets text. The slot cache builds outlines one at
 * a time and remembers which list holds which character. A context must be current.
 */
#include "view/Ruler/GlyphLists.h"

#include <GL/glu.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace ruviri {

namespace {

// A code point above U+FFFF becomes two UTF-16 units here, so the result can be longer than one
// QChar.
QString TextOf(char32_t code) {
    return QString::fromUcs4(&code, 1);
}

bool IsControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// The em height at which outlines are flattened: Qt flattens curves to about half a unit, so a
// finer deviation needs a larger em.
int OutlineEm(float deviation) {
    if (deviation <= 0.0f)
        return 256;
    // A deviation of 0.002 gives an em of 250; 0.01 gives 50, raised to 64; 0.0001 gives 5000, cut
    // to 4096.
    return std::clamp(static_cast<int>(std::ceil(0.5f / deviation)), 64, 4096);
}

struct Tessellation {
    std::deque<std::array<GLdouble, 3>> vertices;  // stable addresses until the polygon ends
};

void TessBegin(GLenum type) {
    glBegin(type);
}
void TessEnd() {
    glEnd();
}
void TessVertex(void* vertex) {
    glVertex3dv(static_cast<const GLdouble*>(vertex));
}
// GLU calls this where contours cross or touch and a new vertex is needed. The vertex must live
// until the polygon ends, so it joins the others in the Tessellation that was passed as polygon
// data. The blend weights are ignored because a vertex carries only its position.
void TessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user) {
    auto* tess = static_cast<Tessellation*>(user);
    tess->vertices.push_back({coords[0], coords[1], coords[2]});
    *out = tess->vertices.back().data();
}
void TessError(GLenum) {}
// With an edge-flag callback the tessellator gives independent triangles only.
void TessEdgeFlag(GLboolean) {}

using Contours = std::vector<std::vector<QPointF>>;

// Fills the contours at depth z, facing +z or -z.
void TessellateFace(GLUtesselator* tess, const Contours& contours, double z, bool front, GLenum winding) {
    Tessellation data;
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, winding);
    // The normal sets which way the triangles wind, so the back face comes out counter-clockwise
    // when seen from -z. Reversing it negates the winding numbers, which makes no difference to
    // the nonzero rule.
    gluTessNormal(tess, 0.0, 0.0, front ? 1.0 : -1.0);
    glNormal3d(0.0, 0.0, front ? 1.0 : -1.0);
    gluTessBeginPolygon(tess, &data);
    for (const auto& contour : contours) {
        gluTessBeginContour(tess);
        for (const QPointF& p : contour) {
            data.vertices.push_back({p.x(), p.y(), z});
            // The first pointer gives the position to the tessellator, the second is what
            // TessVertex later receives; both name the same stored vertex.
            gluTessVertex(tess, data.vertices.back().data(), data.vertices.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
}

void DrawSides(const Contours& contours, double depth) {
    glBegin(GL_TRIANGLES);
    for (const auto& contour : contours) {
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const QPointF& p = contour[i];
            // The modulo joins the last point to the first, which is needed because GlyphContours
            // drops the closing repeat.
            const QPointF& q = contour[(i + 1) % contour.size()];
            // The edge direction turned a quarter clockwise: an edge from (0, 0) to (1, 0) gets
            // (0, -1, 0). The two triangles that follow make up the wall between z 0 and -depth.
            glNormal3d(q.y() - p.y(), p.x() - q.x(), 0.0);
            glVertex3d(p.x(), p.y(), 0.0);
            glVertex3d(q.x(), q.y(), 0.0);
            glVertex3d(q.x(), q.y(), -depth);
            glVertex3d(p.x(), p.y(), 0.0);
            glVertex3d(q.x(), q.y(), -depth);
            glVertex3d(p.x(), p.y(), -depth);
        }
    }
    glEnd();
}

// The glyph's outline in em units, y up, without the closing repeat of each contour.
Contours GlyphContours(const QFont& font, int em, char32_t code) {
    QPainterPath path;
    path.addText(0.0, 0.0, font, TextOf(code));
    Contours contours;
    // Flattened at the em size, then scaled: flattening after the scale would cut curves to corners.
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        std::vector<QPointF> points;
        points.reserve(polygon.size());
        // Qt's y runs down from the baseline, so it is negated: at em 250 a point 125 above the
        // baseline becomes 0.5.
        for (const QPointF& p : polygon)
            points.emplace_back(p.x() / em, -p.y() / em);
        // A repeated end point would give DrawSides an edge of no length and a zero normal.
        if (points.size() > 1 && points.front() == points.back())
            points.pop_back();
        if (points.size() >= 2)
            contours.push_back(std::move(points));
    }
    return contours;
}

}  // namespace

QFont MakeGlyphFont(const char* faceName, int height, int weight) {
    QFont font(QString::fromUtf8(faceName ? faceName : ""));
    // Rounded down to a multiple of ten, then held to 100..900: 455 becomes 450 and 0 becomes 100.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight / 10 * 10, 100, 900)));
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        // A cell height: find the em size whose ascent plus descent comes nearest to it.
        font.setPixelSize(height);
        // The first try uses the wanted height as the em and is corrected by the ratio it shows:
        // for height 20 and a measured cell of 24, 20 * 20 / 24 rounds to 17.
        const int cell = QFontMetrics(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(double(height) * height / cell))));
    } else {
        font.setPixelSize(16);
    }
    return font;
}

std::u32string CodePointsOfUtf8(const char* text) {
    std::u32string codes;
    if (!text)
        return codes;
    for (char32_t c : QString::fromUtf8(text).toUcs4())
        codes.push_back(c);
    return codes;
}

// Control codes are included so that a character's offset from the list base equals its code.
std::u32string Latin1Range() {
    std::u32string codes;
    for (char32_t c = 0; c < 256; ++c)
        codes.push_back(c);
    return codes;
}

bool MakeBitmapGlyphLists(const QFont& font, const std::u32string& codes, GLuint listBase) {
    if (listBase == 0)
        return false;
    QFont rasterFont(font);
    rasterFont.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(rasterFont);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The rows built below are packed to whole bytes without padding. glBitmap reads its data
    // under this setting while the list is compiled, so the caller's alignment can be put back
    // once all the lists are made.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const GLuint list = listBase + static_cast<GLuint>(i);
        glNewList(list, GL_COMPILE);
        // A control code still gets its list, left empty, so the lists after it keep their
        // numbers.
        if (!IsControl(codes[i])) {
            const QString text = TextOf(codes[i]);
            const QRect box = metrics.boundingRect(text);
            const int advance = metrics.horizontalAdvance(text);
            // One spare pixel on each side; it also keeps the image valid when the box is empty,
            // as it can be for a space.
            const int width = box.width() + 2;
            const int height = box.height() + 2;
            // The glyph origin inside the picture (y down): the left of the box and the baseline.
            const int originX = -box.left() + 1;
            // For a box with left -1, top -9, width 7 and height 11 the picture is 9 by 13 with
            // its origin at (2, 10), and glBitmap gets 13 - 10 = 3 as the height of the baseline
            // above the bottom.
            const int originY = -box.top() + 1;
            QImage image(width, height, QImage::Format_Grayscale8);
            image.fill(0);
            {
                // The inner block ends the painter before the pixels are read.
                QPainter painter(&image);
                painter.setRenderHint(QPainter::TextAntialiasing, false);
                painter.setFont(rasterFont);
                painter.setPen(Qt::white);
                painter.drawText(originX, originY, text);
            }
            // glBitmap rows run bottom up, most significant bit first.
            const int rowBytes = (width + 7) / 8;
            std::vector<GLubyte> bits(static_cast<std::size_t>(rowBytes) * height, 0);
            for (int row = 0; row < height; ++row) {
                const uchar* line = image.constScanLine(height - 1 - row);
                // Column 9 sets bit 0x40 of the row's second byte.
                for (int x = 0; x < width; ++x)
                    if (line[x] > 127)
                        bits[row * rowBytes + x / 8] |= static_cast<GLubyte>(0x80 >> (x % 8));
            }
            glBitmap(width, height, static_cast<GLfloat>(originX), static_cast<GLfloat>(height - originY),
                     static_cast<GLfloat>(advance), 0.0f, bits.data());
        }
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return glGetError() == GL_NO_ERROR;
}

bool MakeOutlineGlyphLists(const QFont& font, const std::u32string& codes, GLuint listBase, float deviation,
                           float extrusion, int format, GLYPHMETRICSFLOAT* metrics) {
    if (listBase == 0)
        return false;
    const int em = OutlineEm(deviation);
    QFont outlineFont(font);
    // Replaces the size the caller's font came with, so only its face and style count; dividing by
    // em later makes the result independent of this size too.
    outlineFont.setPixelSize(em);
    const QFontMetricsF fontMetrics(outlineFont);
    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return false;
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(TessBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(TessEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(TessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(TessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(TessError));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(TessEdgeFlag));

    for (std::size_t i = 0; i < codes.size(); ++i) {
        const char32_t code = codes[i];
        const Contours contours = IsControl(code) ? Contours{} : GlyphContours(outlineFont, em, code);
        const double advance = IsControl(code) ? 0.0 : fontMetrics.horizontalAdvance(TextOf(code)) / em;
        glNewList(listBase + static_cast<GLuint>(i), GL_COMPILE);
        // Line glyphs are drawn only at z 0; the extrusion applies to filled ones.
        if (format == WGL_FONT_LINES) {
            for (const auto& contour : contours) {
                glBegin(GL_LINE_LOOP);
                for (const QPointF& p : contour)
                    glVertex3d(p.x(), p.y(), 0.0);
                glEnd();
            }
        } else if (!contours.empty()) {
            TessellateFace(tess, contours, 0.0, true, GLU_TESS_WINDING_NONZERO);
            if (extrusion != 0.0f) {
                TessellateFace(tess, contours, -extrusion, false, GLU_TESS_WINDING_NONZERO);
                DrawSides(contours, extrusion);
            }
        }
        // The move stays in the current matrix after the list is called. That places the next
        // glyph, and a caller who needs the old position must push and pop the matrix.
        glTranslated(advance, 0.0, 0.0);
        glEndList();

        if (metrics) {
            GLYPHMETRICSFLOAT& m = metrics[i];
            double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
            bool first = true;
            for (const auto& contour : contours)
                for (const QPointF& p : contour) {
                    // The first point sets all four limits, so that the starting zeros do not
                    // widen the box. Limits of 0.1 to 0.6 across and -0.2 to 0.7 up give a box of
                    // 0.5 by 0.9 with its origin at the top left, (0.1, 0.7).
                    left = first ? p.x() : std::min(left, p.x());
                    right = first ? p.x() : std::max(right, p.x());
                    bottom = first ? p.y() : std::min(bottom, p.y());
                    top = first ? p.y() : std::max(top, p.y());
                    first = false;
                }
            m.gmfBlackBoxX = static_cast<float>(right - left);
            m.gmfBlackBoxY = static_cast<float>(top - bottom);
            m.gmfptGlyphOrigin = {static_cast<float>(left), static_cast<float>(top)};
            m.gmfCellIncX = static_cast<float>(advance);
            m.gmfCellIncY = 0.0f;
        }
    }
    gluDeleteTess(tess);
    return glGetError() == GL_NO_ERROR;
}

// Fills indices with one slot per character, in text order, building outlines just for characters
// not yet cached. The result tells whether the last glyph built succeeded; it is 0 when nothing
// had to be built.
int GlyphSlotCache::Prepare(const QFont& font, const std::u32string& codes, GLuint listBase, float deviation,
                            float extrusion, int format, GLYPHMETRICSFLOAT* metrics,
                            std::vector<std::uint16_t>& indices) {
    int result = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        indices.clear();
        bool overflow = false;
        for (char32_t code : codes) {
            auto it = m_slots.find(static_cast<int>(code));
            if (it == m_slots.end()) {
                if (Size() >= kSlots) {
                    overflow = true;
                    continue;  // left out of this text
                }
                // Slots are handed out in order and given back only all together, so the number in
                // use is also the next free slot, for the list and its metrics alike.
                const auto slot = static_cast<std::uint16_t>(Size());
                result = MakeOutlineGlyphLists(font, std::u32string(1, code), listBase + slot, deviation,
                                               extrusion, format, metrics ? metrics + slot : nullptr)
                             ? 1
                             : 0;
                it = m_slots.emplace(static_cast<int>(code), slot).first;
            }
            indices.push_back(it->second);
        }
        // Slots taken by earlier texts are given back once, so this text gets its glyphs.
        if (!overflow || attempt == 1 || Size() == 0)
            break;
        // With 250 slots of 256 taken and 10 new characters, the first pass places 6; the second
        // starts from slot 0 and places the whole text. Compiling into a used list number replaces
        // its content. Indices from earlier texts no longer match their glyphs. A text with more
        // than 256 different characters still loses the surplus.
        Clear();
    }
    return result;
}

}  // namespace ruviri

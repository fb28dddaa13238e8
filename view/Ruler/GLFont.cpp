/*
 * Turns a font into 256 OpenGL display lists and draws text by calling them. CreateGLFont reserves
 * the lists and BuildFontLists fills them; both draw methods store their text and pass it on
 * through CallTextLists, which for a double-byte face first has BuildDBCSGlyphs prepare the
 * glyphs. A list base of 0 means that there is no font, and then nothing is built or drawn.
 * Outline mode and extrusion are read while glyphs are built, so for a single-byte face they must
 * be set before CreateGLFont or be followed by another BuildFontLists.
 */
#include "view/Ruler/GLFont.h"

#include <QOpenGLContext>
#include <cstring>

GLYPHMETRICSFLOAT CGLFont::s_glyphMetrics[256];

namespace {

// Copies at most 31 bytes of a UTF-8 name, never splitting a character.
void CopyFaceName(char (&target)[32], const char* name) {
    std::size_t length = std::strlen(name);
    if (length > 31) {
        length = 31;
        // A byte of the form 10xxxxxx continues a character, so while the first byte cut off is
        // one, the cut moves back. With a three-byte character at bytes 30 to 32 the length goes
        // from 31 to 30, where the lead byte stops the loop.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(target, name, length);
    target[length] = '\0';
}

void CopyColor(float (&target)[4], float r, float g, float b, float a) {
    target[0] = r;
    target[1] = g;
    target[2] = b;
    target[3] = a;
}

}  // namespace

CGLFont::CGLFont() : m_glyphIndices(256, 0) {}

// The lists are not deleted here: the context they live in may be gone; callers call DeleteGLFont.
CGLFont::~CGLFont() = default;

int CGLFont::CreateGLFont(QOpenGLContext* dc, const char* faceName, int height) {
    m_pDC = dc;
    CopyFaceName(m_szFaceName, faceName ? faceName : "Times New Roman");
    if (!dc)
        return 0;
    // The old lists go before their base is overwritten, as nothing else remembers it.
    if (m_nListBase != 0)
        DeleteGLFont();
    m_nListBase = static_cast<int>(glGenLists(256));
    if (m_nListBase == 0)
        return 0;
    m_pFont = std::make_unique<QFont>(ruviri::MakeGlyphFont(m_szFaceName, height, 400));
    return BuildFontLists();
}

int CGLFont::BuildFontLists() {
    if (m_nListBase == 0 || !m_pFont)
        return 0;
    const GLuint base = static_cast<GLuint>(m_nListBase);
    ruviri::MakeBitmapGlyphLists(*m_pFont, ruviri::Latin1Range(), base);
    // A face named in a non-ASCII script is a double-byte face.
    if (static_cast<unsigned char>(m_szFaceName[0]) >= 0x80) {
        m_bDBCS = 1;
        return 0;
    }
    m_bDBCS = 0;
    if (m_nOutlineMode != 0 && m_nOutlineMode != 1)
        return 0;
    const int format = m_nOutlineMode == 0 ? WGL_FONT_POLYGONS : WGL_FONT_LINES;
    return ruviri::MakeOutlineGlyphLists(*m_pFont, ruviri::Latin1Range(), base, 0.0f,
                                         static_cast<float>(m_dExtrusion), format, s_glyphMetrics)
               ? 1
               : 0;
}

int CGLFont::BuildDBCSGlyphs() {
    if (m_nListBase == 0 || !m_pFont)
        return 0;
    // Each mode but 0 gives line glyphs here, while BuildFontLists leaves bitmap glyphs for modes
    // other than 0 and 1.
    const int format = m_nOutlineMode == 0 ? WGL_FONT_POLYGONS : WGL_FONT_LINES;
    return m_glyphCache.Prepare(*m_pFont, ruviri::CodePointsOfUtf8(m_strText),
                                static_cast<GLuint>(m_nListBase), 0.0f, static_cast<float>(m_dExtrusion),
                                format, s_glyphMetrics, m_glyphIndices);
}

void CGLFont::CallTextLists() {
    // The list base is part of the context's state, so it is saved here and put back afterwards
    // for other code that calls lists by offset.
    glPushAttrib(GL_LIST_BIT);
    glListBase(static_cast<GLuint>(m_nListBase));
    if (m_bDBCS) {
        BuildDBCSGlyphs();
        if (!m_glyphIndices.empty())
            glCallLists(static_cast<GLsizei>(m_glyphIndices.size()), GL_UNSIGNED_SHORT,
                        m_glyphIndices.data());
    } else {
        // Single-byte mode: each byte names its own list, as Latin-1.
        glCallLists(m_strText.GetLength(), GL_UNSIGNED_BYTE, m_strText.GetString());
    }
    glPopAttrib();
}

// The text, position and angle are stored even when nothing is drawn, and the angle replaces one
// given to SetZRotation.
void CGLFont::Draw3DText(const char* text, int x, int y, double angle) {
    m_strText = text ? text : "";
    m_dPosition[0] = x;
    m_dPosition[1] = y;
    m_dRotation[2] = angle;
    if (m_nListBase == 0 || m_strText.IsEmpty())
        return;
    // A zero scale would flatten the text and make the reciprocals below divide by zero.
    if (m_dScale[0] == 0.0 || m_dScale[1] == 0.0 || m_dScale[2] == 0.0)
        return;
    glPushMatrix();
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, m_fEmission);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m_fSpecular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m_fAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m_fDiffuse);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m_fShininess);
    // The transforms reach a glyph's vertices in reverse order: turned about z, y and x, then
    // scaled, then moved. The position is therefore not multiplied by the scale.
    glTranslated(m_dPosition[0], m_dPosition[1], m_dPosition[2]);
    glScaled(m_dScale[0], m_dScale[1], m_dScale[2]);
    glRotated(m_dRotation[0], 1.0, 0.0, 0.0);
    glRotated(m_dRotation[1], 0.0, 1.0, 0.0);
    glRotated(m_dRotation[2], 0.0, 0.0, 1.0);
    CallTextLists();
    glRotated(-m_dRotation[2], 0.0, 0.0, 1.0);
    glRotated(-m_dRotation[1], 0.0, 1.0, 0.0);
    glRotated(-m_dRotation[0], 1.0, 0.0, 0.0);
    glScaled(1.0 / m_dScale[0], 1.0 / m_dScale[1], 1.0 / m_dScale[2]);
    glTranslated(-m_dPosition[0], -m_dPosition[1], -m_dPosition[2]);
    glPopMatrix();
}

void CGLFont::Draw2DText(const char* text, float x, float y, float z) {
    m_strText = text ? text : "";
    if (m_nListBase == 0 || m_strText.IsEmpty())
        return;
    glRasterPos3f(x, y, z);
    CallTextLists();
}

void CGLFont::DeleteGLFont() {
    // Without a current context the lists cannot be deleted and only their base is forgotten. The
    // glyph cache is emptied too, since its glyphs were prepared for that base. A second call does
    // no harm.
    if (m_nListBase != 0 && QOpenGLContext::currentContext())
        glDeleteLists(static_cast<GLuint>(m_nListBase), 256);
    m_nListBase = 0;
    m_glyphCache.Clear();
    m_pFont.reset();
}

void CGLFont::SetScale(double x, double y, double z) {
    m_dScale[0] = x;
    m_dScale[1] = y;
    m_dScale[2] = z;
}

void CGLFont::SetEmission(float r, float g, float b, float a) {
    CopyColor(m_fEmission, r, g, b, a);
}
void CGLFont::SetSpecular(float r, float g, float b, float a) {
    CopyColor(m_fSpecular, r, g, b, a);
}
void CGLFont::SetAmbient(float r, float g, float b, float a) {
    CopyColor(m_fAmbient, r, g, b, a);
}
void CGLFont::SetDiffuse(float r, float g, float b, float a) {
    CopyColor(m_fDiffuse, r, g, b, a);
}
void CGLFont::GetEmission(float rgba[4]) const {
    std::memcpy(rgba, m_fEmission, sizeof m_fEmission);
}
void CGLFont::GetSpecular(float rgba[4]) const {
    std::memcpy(rgba, m_fSpecular, sizeof m_fSpecular);
}
void CGLFont::GetAmbient(float rgba[4]) const {
    std::memcpy(rgba, m_fAmbient, sizeof m_fAmbient);
}
void CGLFont::GetDiffuse(float rgba[4]) const {
    std::memcpy(rgba, m_fDiffuse, sizeof m_fDiffuse);
}

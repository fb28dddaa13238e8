/*
 * Draws text as outline glyphs held in OpenGL display lists, along two separate paths. Draw
 * compiles the object's own string once into a private block, whose first list calls the others,
 * and afterwards only calls that list. DrawString takes its string per call and shares one static
 * block, glyph cache and index array among all objects, so a draw by one object changes what mode
 * 1 repeats for another. Both need a current context, and neither may build glyphs while the
 * caller is compiling a list, since display lists cannot be nested in the making.
 */
#include "view/Ruler/GLText.h"

#include <QOpenGLContext>
#include <algorithm>
#include <cstring>
#include <string>

GLYPHMETRICSFLOAT CGLText::s_glyphMetrics[256];
ruviri::GlyphSlotCache CGLText::s_glyphCache;
std::vector<std::uint16_t> CGLText::s_glyphIndices(256, 0);
GLuint CGLText::s_directListBase = 0;
QOpenGLContext* CGLText::s_directContext = nullptr;

namespace {
constexpr const char* kDefaultText = "abc\xE4\xB8\xAD\xE5\x9B\xBD";  // "abc中国"
constexpr int kTextFontHeight = -10;
}  // namespace

CGLText::CGLText() : m_strText(kDefaultText) {}

CGLText::~CGLText() {
    DeleteLists();
}

void CGLText::SetScale(double x, double y, double z) {
    m_dScale[0] = x;
    m_dScale[1] = y;
    m_dScale[2] = z;
}

void CGLText::Draw(const char* faceName) {
    if (!QOpenGLContext::currentContext())
        return;
    // A compiled list keeps the text, position and advance it was made with; later changes show
    // only after the lists are built or compiled again.
    if (m_nListBase == 0 || !glIsList(static_cast<GLuint>(m_nListBase))) {
        BuildGlyphLists(faceName);
        CompileText();
    }
    if (m_nListBase != 0)
        glCallList(static_cast<GLuint>(m_nListBase));
}

void CGLText::BuildGlyphLists(const char* faceName) {
    m_pDC = QOpenGLContext::currentContext();
    if (!m_pDC)
        return;
    DeleteLists();
    const std::u32string codes = ruviri::CodePointsOfUtf8(m_strText);
    m_strFaceName = faceName ? faceName : "";
    // One list more than there are characters, because the first holds the compiled string: the
    // default text has 5 characters and takes 6 lists.
    const GLuint base = glGenLists(static_cast<GLsizei>(codes.size() + 1));
    if (base == 0)
        return;
    m_nListBase = static_cast<int>(base);
    m_nListCount = static_cast<int>(codes.size() + 1);
    const QFont font = ruviri::MakeGlyphFont(m_strFaceName, kTextFontHeight, 400);
    ruviri::MakeOutlineGlyphLists(font, codes, base + 1, 0.002f, 0.0f, WGL_FONT_POLYGONS, nullptr);
}

void CGLText::CompileText() {
    if (m_nListBase == 0)
        return;
    const GLuint base = static_cast<GLuint>(m_nListBase);
    glNewList(base, GL_COMPILE);
    for (int i = 1; i < m_nListCount; ++i) {
        glPushMatrix();
        // Each glyph list ends with a move by its own width, which the pop discards, so the
        // spacing is fixed: with x 0 and advance 100 the third glyph stands at 200.
        glTranslated(m_dX + m_dAdvance * (i - 1), m_dY, 0.0);
        glScaled(m_dAdvance, m_dAdvance, 1.0);
        glCallList(base + static_cast<GLuint>(i));
        glPopMatrix();
    }
    glEndList();
}

void CGLText::DeleteLists() {
    if (m_nListBase != 0 && QOpenGLContext::currentContext() && glIsList(static_cast<GLuint>(m_nListBase)))
        glDeleteLists(static_cast<GLuint>(m_nListBase), m_nListCount);
    m_nListBase = 0;
    m_nListCount = 0;
}

int CGLText::DrawString(const char* text, int length, int mode) {
    m_pPendingText = text;
    if (!text || m_dScale[0] == 0.0 || m_dScale[1] == 0.0 || m_dScale[2] == 0.0)
        return -1;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return -1;
    // The shared block belongs to one context; another context starts its own.
    if (s_directContext != context || s_directListBase == 0 || !glIsList(s_directListBase)) {
        s_directListBase = glGenLists(ruviri::GlyphSlotCache::kSlots);
        s_directContext = context;
        // The cached slots and the last indices refer to lists of the previous block, so both are
        // emptied before the new one is used.
        s_glyphCache.Clear();
        s_glyphIndices.clear();
        if (s_directListBase == 0)
            return -1;
        // Mark the block as made, so glIsList recognises it before every slot holds a glyph.
        glNewList(s_directListBase, GL_COMPILE);
        glEndList();
    }
    glPushAttrib(GL_LIST_BIT);
    glListBase(s_directListBase);
    if (mode == 1) {
        const int count = std::min<int>(std::max(length, 0), static_cast<int>(s_glyphIndices.size()));
        if (count > 0)
            glCallLists(count, GL_UNSIGNED_SHORT, s_glyphIndices.data());
    } else {
        // The length counts bytes, not characters; reading also stops at a zero byte, and a
        // negative length gives an empty string.
        const std::size_t available = strnlen(text, static_cast<std::size_t>(std::max(length, 0)));
        const std::string bytes(text, text + available);
        const int format = m_nOutlineMode == 1 ? WGL_FONT_POLYGONS : WGL_FONT_LINES;
        const QFont font = ruviri::MakeGlyphFont(m_strFaceName, kTextFontHeight, 400);
        s_glyphCache.Prepare(font, ruviri::CodePointsOfUtf8(bytes.c_str()), s_directListBase, 0.0f,
                             m_fExtrusion, format, s_glyphMetrics, s_glyphIndices);
        if (!s_glyphIndices.empty())
            glCallLists(static_cast<GLsizei>(s_glyphIndices.size()), GL_UNSIGNED_SHORT,
                        s_glyphIndices.data());
    }
    glPopAttrib();
    return -1;
}

#pragma once
// A text object that compiles its own string into one display list of outline glyphs, and draws
// other strings directly through a shared glyph cache.
#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "platform/mfc/Mfc.h"
#include "view/Ruler/GlyphLists.h"

class QOpenGLContext;

class CGLText : public CObject {
public:
    CGLText();
    ~CGLText() override;
    CGLText(const CGLText&) = delete;
    CGLText& operator=(const CGLText&) = delete;

    // Builds the glyph lists and compiles the string the first time, then calls the compiled list.
    void Draw(const char* faceName);
    // One solid outline glyph per character of the string, into list base + 1, + 2, ...
    void BuildGlyphLists(const char* faceName);
    // The compiled list: each glyph at x + advance x (i - 1), scaled by the advance.
    void CompileText();
    void DeleteLists();

    // Direct drawing of a string (UTF-8) through the shared cache of direct-draw glyphs, which
    // lives in one block of 256 lists of the current context. Mode 1 calls again the glyphs of
    // the last direct draw, at most length of them; any other mode makes the glyphs of the string
    // that are missing and draws it. Returns -1 in every case.
    int DrawString(const char* text, int length, int mode);

    void SetText(const char* text) { m_strText = text ? text : ""; }
    const CString& GetText() const { return m_strText; }
    void SetPosition(double x, double y) {
        m_dX = x;
        m_dY = y;
    }
    void SetAdvance(double advance) { m_dAdvance = advance; }
    void SetScale(double x, double y, double z);
    void SetExtrusion(float extrusion) { m_fExtrusion = extrusion; }
    void SetOutlineMode(int mode) { m_nOutlineMode = mode; }
    int GetListBase() const { return m_nListBase; }
    int GetListCount() const { return m_nListCount; }

    // The direct-draw cache shared by every text object.
    static int GetDirectGlyphCount() { return s_glyphCache.Size(); }
    static const std::vector<std::uint16_t>& GetDirectGlyphIndices() { return s_glyphIndices; }
    static GLuint GetDirectListBase() { return s_directListBase; }

    static GLYPHMETRICSFLOAT s_glyphMetrics[256];

protected:
    const char* m_pPendingText = nullptr;
    int m_nOutlineMode = 1;  // direct draws: 1 polygons, otherwise lines
    CString m_strText;
    float m_fExtrusion = 0.1f;
    double m_dAdvance = 100.0;
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dScale[3] = {1.0, 1.0, 1.0};
    QOpenGLContext* m_pDC = nullptr;
    int m_nListBase = 0;
    int m_nListCount = 0;  // lists made for the compiled string, its list included
    CString m_strFaceName;

    static ruviri::GlyphSlotCache s_glyphCache;
    static std::vector<std::uint16_t> s_glyphIndices;
    static GLuint s_directListBase;
    static QOpenGLContext* s_directContext;
};

#pragma once
// A font turned into OpenGL display lists, drawn as extruded outline glyphs placed in model space
// or at the current raster position. The lists belong to the context given at creation; create and
// delete them while it is current.
#include <GL/gl.h>

#include <QFont>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/mfc/Mfc.h"
#include "view/Ruler/GlyphLists.h"

class QOpenGLContext;

class CGLFont {
public:
    CGLFont();
    virtual ~CGLFont();
    CGLFont(const CGLFont&) = delete;
    CGLFont& operator=(const CGLFont&) = delete;

    // The context stands where the platform's device context stood: the lists are made in it.
    // Keeps up to 31 bytes of the face name (cut at a character boundary; null selects
    // "Times New Roman") and makes 256 lists. Returns 0 for a null context, when no lists could
    // be made, and for a double-byte face (its glyphs are made on demand); otherwise the result
    // of BuildFontLists.
    int CreateGLFont(QOpenGLContext* dc, const char* faceName, int height);
    // Bitmap glyphs for codes 0 to 255 (Latin-1), then for a single-byte face the outline glyphs of
    // the outline mode into the same lists.
    int BuildFontLists();
    // Extruded text at (x, y), turned by angle degrees about z, with the font's material and scale.
    void Draw3DText(const char* text, int x, int y, double angle);
    // Text at the raster position (x, y, z).
    void Draw2DText(const char* text, float x, float y, float z);
    // Makes the outline glyphs of the stored text's characters that have none yet.
    int BuildDBCSGlyphs();
    void DeleteGLFont();

    void SetExtrusion(double extrusion) { m_dExtrusion = extrusion; }
    double GetExtrusion() const { return m_dExtrusion; }
    void SetZRotation(double angle) { m_dRotation[2] = angle; }
    void SetOutlineMode(int mode) { m_nOutlineMode = mode; }
    int GetOutlineMode() const { return m_nOutlineMode; }
    void SetScale(double x, double y, double z);
    void SetEmission(float r, float g, float b, float a);
    void SetSpecular(float r, float g, float b, float a);
    void SetAmbient(float r, float g, float b, float a);
    void SetDiffuse(float r, float g, float b, float a);
    void SetShininess(float shininess) { m_fShininess = shininess; }
    void GetEmission(float rgba[4]) const;
    void GetSpecular(float rgba[4]) const;
    void GetAmbient(float rgba[4]) const;
    void GetDiffuse(float rgba[4]) const;
    float GetShininess() const { return m_fShininess; }
    bool HasDC() const { return m_pDC != nullptr; }

    int GetListBase() const { return m_nListBase; }
    bool IsDoubleByte() const { return m_bDBCS != 0; }
    const char* GetFaceName() const { return m_szFaceName; }
    const CString& GetText() const { return m_strText; }
    int GetGlyphCount() const { return m_glyphCache.Size(); }
    const std::vector<std::uint16_t>& GetGlyphIndices() const { return m_glyphIndices; }

    // Outline glyph metrics of every font: by character code, or by glyph slot in double-byte mode.
    static GLYPHMETRICSFLOAT s_glyphMetrics[256];

protected:
    std::vector<std::uint16_t> m_glyphIndices;
    QOpenGLContext* m_pDC = nullptr;
    ruviri::GlyphSlotCache m_glyphCache;
    std::unique_ptr<QFont> m_pFont;
    int m_bDBCS = 0;
    char m_szFaceName[32] = {};
    int m_nOutlineMode = 0;  // 0 solid glyphs, 1 line glyphs, other: bitmap glyphs only
    int m_nListBase = 0;
    double m_dExtrusion = 0.15;
    double m_dPosition[3] = {0.0, 0.0, 0.0};
    double m_dScale[3] = {15.0, 15.0, 1.0};
    double m_dRotation[3] = {0.0, 0.0, 0.0};
    float m_fEmission[4] = {0.1f, 0.1f, 0.9f, 1.0f};
    float m_fSpecular[4] = {0.9f, 0.1f, 0.1f, 1.0f};
    float m_fAmbient[4] = {0.1f, 0.9f, 0.1f, 1.0f};
    float m_fDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float m_fShininess = 100.0f;
    CString m_strText;

private:
    // Calls the lists of the stored text, one per character.
    void CallTextLists();
};

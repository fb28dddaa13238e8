#pragma once
// One line of text as cutting outlines: a polyline per pen-down stroke of every character, from
// the SHX fonts under the program folder. Double-byte (GBK) characters come from the big font
// "shxfont/gbcbig.shx", ASCII digits and letters from "shxfont/txt.shx"; every other byte
// produces nothing. Laid out straight from an insert point along +x, or along a guide curve at
// a start distance, on one side of it and at an offset, each character turned to the curve.
//
// A working object of the text dialog: never put into the document, drawn or saved.
#include <vector>

#include "geometry/entities/Entity.h"
#include "geometry/math/Point3D.h"
#include "io/shx/shxfont.h"
#include "platform/mfc/Mfc.h"

class CCompoundCurve;
class CPolyline;

// The program folder under which the text entity finds "shxfont/". The application points it at
// its program folder at start-up; while it is empty the base's program folder is used.
void SetKrvTextProgramFolder(const CString& folder);
CString GetKrvTextProgramFolder();

class CKrvText : public CEntity {
public:
    CKrvText() = default;
    // Deletes the insert point, never the guide curve.
    ~CKrvText() override;

    // The curve belongs to the document.
    void SetGuideCurve(CCompoundCurve* curve) { m_pGuideCurve = curve; }
    // The entity takes ownership of the point.
    void SetInsertPoint(CPoint3D* point);
    void SetHeight(double height) { m_dHeight = height; }
    void SetWidthFactor(double factor) { m_dWidthFactor = factor; }
    void SetSpacing(double spacing) { m_dSpacing = spacing; }
    void SetOffset(double offset) { m_dOffset = offset; }
    void SetDirection(int direction) { m_nDirection = direction; }
    // An integer: a start distance with a fraction reaches the entity truncated.
    void SetStartDistance(int distance) { m_dStartDistance = distance; }
    // The text input dialog's layout values. The font size is the character height and the line
    // distance the offset from the guide curve, so they set those members; width and spacing are
    // the operator's millimetres, kept apart from the factors the outlines are drawn with.
    void SetFontSize(double size) { m_dHeight = size; }
    void SetCharWidth(double width) { m_dCharWidth = width; }
    void SetCharSpacing(double spacing) { m_dCharSpacing = spacing; }
    void SetLineDistance(double distance) { m_dOffset = distance; }

    // m_bFontLoaded becomes the result of loading m_strFontFile.
    void LoadFont();
    // Replaces the output list (its polylines are deleted first) with new polylines, owned by the
    // caller, in text order. The UTF-8 text is walked as GBK bytes; a character without a GBK
    // form counts as punctuation. A font that fails to load ends the walk at that character
    // (m_bFontLoaded tells the caller). With a guide curve, the walk also ends at the first
    // character whose position lies beyond the curve's end.
    // A character that draws more than a character may, or a text that draws more than a text
    // may, gives no outlines at all: m_bFontLoaded becomes false, m_strRefusal says why, and the
    // operator is shown it once (message box and log). A font refused so is not used again by
    // this entity.
    void CreateOutlines(CString text, std::vector<CPolyline*>& outlines);

    CString m_strFontFile;
    shxfont m_font;
    bool m_bFontLoaded = false;
    CCompoundCurve* m_pGuideCurve = nullptr;  // null for straight text
    CPoint3D* m_pInsertPoint = nullptr;       // owned; null for text on a curve
    double m_dHeight = 0.0;
    double m_dWidthFactor = 1.0;
    double m_dSpacing = 1.0;  // character step as a multiple of the height
    int m_nDirection = 0;     // on a curve: 1 left of the direction of travel, 0 right
    double m_dOffset = 0.0;   // from the guide curve, along its normal
    double m_dStartDistance = 0.0;
    double m_dCharWidth = 0.0;    // character width entered in the text dialog, mm
    double m_dCharSpacing = 0.0;  // character spacing entered in the text dialog, mm
    CString m_strRefusal;         // why a text was last refused; empty while none was
    CString m_strRefusedFont;     // the font file that drew too much, not used again

private:
    void Refuse(const CString& message, std::vector<CPolyline*>& outlines);
};

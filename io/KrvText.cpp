#include "io/KrvText.h"

#include <cmath>
#include <string>

#include "base/LangFormat.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Line.h"
#include "geometry/math/Vector2D.h"
#include "geometry/polyline/Polyline.h"
#include "io/ReaderReport.h"
#include "platform/mfc/TextCodec.h"

namespace {

CString g_strKrvTextProgramFolder;

constexpr const char* kBigFontFile = "/shxfont/gbcbig.shx";
constexpr const char* kTextFontFile = "/shxfont/txt.shx";
// Design heights of the two fonts: a big font draws its characters 90 units tall, the shape
// font its capitals 6 units.
constexpr double kBigFontHeight = 90.0;
constexpr double kTextFontHeight = 6.0;
// Pen positions one text may draw in all: a line of a few hundred characters of any real font
// stays far below it, while a font whose every character fans out to the per-character limit
// stops here.
constexpr std::size_t kMaxTextPositions = 1u << 20;

bool IsAsciiGlyph(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

}  // namespace

void SetKrvTextProgramFolder(const CString& folder) {
    g_strKrvTextProgramFolder = folder;
}

CString GetKrvTextProgramFolder() {
    if (!g_strKrvTextProgramFolder.IsEmpty())
        return g_strKrvTextProgramFolder;
    return CString(ruviri::ProgramFolder());
}

CKrvText::~CKrvText() {
    delete m_pInsertPoint;
}

void CKrvText::SetInsertPoint(CPoint3D* point) {
    if (point != m_pInsertPoint)
        delete m_pInsertPoint;
    m_pInsertPoint = point;
}

void CKrvText::LoadFont() {
    m_bFontLoaded = m_font.Load(m_strFontFile);
}

void CKrvText::Refuse(const CString& message, std::vector<CPolyline*>& outlines) {
    for (CPolyline* polyline : outlines)
        delete polyline;
    outlines.clear();
    m_bFontLoaded = false;
    // The operator is told once; the dialog redraws the text at every change.
    if (message != m_strRefusal) {
        m_strRefusal = message;
        WriteLog(message);
        AfxMessageBox(message, MB_ICONWARNING);
    }
}

void CKrvText::CreateOutlines(CString text, std::vector<CPolyline*>& outlines) {
    for (CPolyline* polyline : outlines)
        delete polyline;
    outlines.clear();
    std::size_t positions = 0;

    const double step = m_dSpacing * m_dHeight;
    double distance = m_dStartDistance;
    double rotation = 0.0;
    bool afterDoubleByte = false;
    // With both anchors set the guide curve is followed.
    const bool onCurve = m_pGuideCurve != nullptr;
    if (!onCurve && m_pInsertPoint == nullptr)
        return;
    double x = onCurve ? 0.0 : m_pInsertPoint->m_dX;
    double y = onCurve ? 0.0 : m_pInsertPoint->m_dY;

    // Places the pen on the guide curve at the current distance; false beyond its end.
    auto placeOnCurve = [&]() {
        double px = 0.0;
        double py = 0.0;
        double nx = 0.0;
        double ny = 0.0;
        if (!m_pGuideCurve->PointAtLength(distance, m_nDirection != 0, px, py, nx, ny))
            return false;
        CVector2D unit(nx, ny);
        unit.Normalize();
        x = px + m_dOffset * unit.m_dX;
        y = py + m_dOffset * unit.m_dY;
        const double theta = CLine(0.0, 0.0, nx, ny).GetDirectionAngle();
        rotation = (theta - 90.0) * M_PI / 180.0;
        return true;
    };

    const CString folder = GetKrvTextProgramFolder();
    const std::string bytes = ruviri::EncodeGbk(text.str());
    const std::size_t length = bytes.size();
    const CPoint3D zero(0.0, 0.0, 0.0);
    for (std::size_t i = 0; i < length;) {
        const char b = bytes[i];
        const bool doubleByte = static_cast<signed char>(b) < 0;
        if (!doubleByte && !IsAsciiGlyph(b)) {
            distance += step;
            i += 1;
            continue;
        }
        m_strFontFile = folder + (doubleByte ? kBigFontFile : kTextFontFile);
        if (!m_strRefusedFont.IsEmpty() && m_strFontFile == m_strRefusedFont) {
            // A font refused once is not used again: the text it would draw is not made.
            Refuse(m_strRefusal, outlines);
            return;
        }
        LoadFont();
        if (!m_bFontLoaded) {
            // The characters made so far stay; the operator learns why the rest is missing.
            const CString message = ruviri::FormatLangText(ReportTextId::kFontNotRead, m_strFontFile);
            if (message != m_strRefusal) {
                m_strRefusal = message;
                WriteLog(message);
                AfxMessageBox(message, MB_ICONWARNING);
            }
            break;
        }
        WORD code;
        double designHeight;
        if (doubleByte) {
            // The low byte is the lead byte; a lead byte at the end pairs with the terminating zero.
            const BYTE second = i + 1 < length ? static_cast<BYTE>(bytes[i + 1]) : 0;
            code = static_cast<WORD>(static_cast<BYTE>(b) | (second << 8));
            designHeight = kBigFontHeight;
        } else {
            code = static_cast<BYTE>(b);
            designHeight = kTextFontHeight;
        }
        const auto sx = static_cast<float>(m_dHeight / designHeight * m_dWidthFactor);
        const auto sy = static_cast<float>(m_dHeight / designHeight);
        bool tooLarge = false;
        std::vector<CPolyline*> glyph = m_font.GetCharPolylines(code, 0.0f, 0.0f, 1.0f, 1.0f, &tooLarge);
        if (tooLarge) {
            m_strRefusedFont = m_strFontFile;
            CString message;
            message = ruviri::FormatLangText(ReportTextId::kFontCharTooLarge, m_strFontFile,
                                             static_cast<int>(code));
            Refuse(message, outlines);
            return;
        }
        for (const CPolyline* polyline : glyph)
            positions += static_cast<std::size_t>(polyline->GetCount());
        if (positions > kMaxTextPositions) {
            for (CPolyline* polyline : glyph)
                delete polyline;
            Refuse(ReaderReportText(ReportTextId::kFontTextTooLarge), outlines);
            return;
        }
        for (CPolyline* polyline : glyph)
            polyline->ScaleAbout(zero, sx, sy);
        if (i > 0) {
            // An ASCII character right after a double-byte one moves two steps.
            const double advance = (!doubleByte && afterDoubleByte) ? 2.0 * step : step;
            distance += advance;
            if (!onCurve)
                x += advance;
        }
        if (onCurve && !placeOnCurve()) {
            for (CPolyline* polyline : glyph)
                delete polyline;
            break;
        }
        // A double-byte glyph has its design origin at the pen, an ASCII glyph one character
        // height above it, measured in the turned frame.
        const double lift = doubleByte ? 0.0 : m_dHeight;
        for (CPolyline* polyline : glyph) {
            polyline->Move(x, y + lift);
            polyline->RotateAbout(x, y, rotation);
        }
        i += doubleByte ? 2 : 1;
        afterDoubleByte = doubleByte;
        outlines.insert(outlines.end(), glyph.begin(), glyph.end());
    }
}

// The template cutting-curve file (".abc"): one block per polyline from
// "KRV_Template_Cutting_Curves_File_Start" to "Curve_End", seven lines per vertex. Files of the
// Windows installation end their lines with CR LF; that is also what is written.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "geometry/polyline/Polyline.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/NumericLocale.h"

namespace {

constexpr const char* kCurveStart = "KRV_Template_Cutting_Curves_File_Start";
constexpr const char* kCurveEnd = "Curve_End";
constexpr const char* kVertex = "VERTEX";

// The C library's text-to-double conversion in the C locale: leading white space skipped, the
// longest numeric prefix, 0 without one. A value that is not finite also reads as 0.
double ReadNumber(const std::string& text) {
    const double value = ::strtod_l(text.c_str(), nullptr, ruviri::CNumericLocaleScope::CLocale());
    return std::isfinite(value) ? value : 0.0;
}

}  // namespace

ruviri::AtomicWriteResult CPolyline::SaveTemplateCuttingCurves(CString path, std::vector<CPolyline*>& list) {
    if (list.empty()) {
        return {true, {}};
    }
    std::string text;
    {
        const ruviri::CNumericLocaleScope cLocale;
        char buffer[256];
        for (const CPolyline* polyline : list) {
            if (polyline == nullptr || polyline->GetCount() == 0) {
                continue;
            }
            text += kCurveStart;
            text += "\r\n";
            for (INT_PTR i = 0; i < polyline->m_pts.GetSize(); ++i) {
                const CPoint3D& p = *polyline->m_pts[i];
                std::snprintf(buffer, sizeof buffer,
                              "VERTEX\r\n  10\r\n %.5f \r\n 20\r\n %.5f \r\n 30\r\n%.5f\r\n", p.m_dX, p.m_dY,
                              p.m_dZ);
                text += buffer;
            }
            text += kCurveEnd;
            text += "\r\n";
        }
    }
    // A file that cannot be written is left as it was, and the result says why.
    return ruviri::WriteFileAtomically(std::string(static_cast<const char*>(path)), text);
}

void CPolyline::LoadTemplateCuttingCurves(CString path, std::vector<CPolyline*>& list) {
    list.clear();
    std::ifstream file(static_cast<const char*>(path), std::ios::binary);
    if (!file) {
        return;
    }
    std::vector<std::string> lines;
    {
        std::string line;
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
        }
    }
    CPolyline* curve = nullptr;
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i++];
        if (curve == nullptr) {
            if (line == kCurveStart) {
                curve = new CPolyline();
            }
            continue;
        }
        if (line == kCurveEnd) {
            list.push_back(curve);
            curve = nullptr;
        } else if (line == kVertex) {
            // Six lines follow: code, x, code, y, code, z; the codes are not looked at.
            double values[3] = {0.0, 0.0, 0.0};
            for (int k = 0; k < 6 && i < lines.size(); ++k, ++i) {
                if (k % 2 == 1) {
                    values[k / 2] = ReadNumber(lines[i]);
                }
            }
            CPoint3D* vertex = new CPoint3D();
            vertex->SetXYZ(values[0], values[1], values[2]);
            curve->AdoptVertex(vertex);
        }
    }
    // A curve that the file leaves open is dropped.
    delete curve;
}

// The compound curve's text record inside the cutting-curve file, and its HPGL strokes and DXF
// POLYLINE entity. Every keyword, line and field width is what the readers expect.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/curve/CompoundCurve.h"

namespace {

// One running number for the whole run of the program, 0 at start: each record written takes
// the next one.
std::atomic<int> g_nTextRecordCounter{0};
// The handle of the DXF POLYLINE headers, counted apart from the text records.
std::atomic<int> g_nDxfPolylineHandle{0};

void Write(CStdioFile* file, const CString& text) {
    file->WriteString(text.GetString());
}

template <typename... Args>
void WriteFormat(CStdioFile* file, const char* format, const Args&... args) {
    CString text;
    text.Format(format, args...);
    Write(file, text);
}

// One geometry group: its keyword and the four group codes with their values.
void WriteGroup(CStdioFile* file, const char* keyword, double v10, double v20, double v30, double v40) {
    CString text(keyword);
    text.AppendFormat("\n  10\n %.5f \n 20\n %.5f \n 30\n%.5f\n 40\n%.5f\n", v10, v20, v30, v40);
    Write(file, text);
}

// The value as a reader gets it back from the " %.5f " value line.
double RoundedValue(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.5f", value);
    return std::strtod(text, nullptr);
}

// Millimetres to plotter units of 0.025 mm, rounded half up and truncated toward zero.
int PlotterUnits(double millimetres) {
    return static_cast<int>(millimetres * 40.0 + 0.5);
}

}  // namespace

void CCompoundCurve::WriteTextRecord(CStdioFile* file, int, int) {
    if (file == nullptr || m_bUsed != 0) {
        return;
    }
    WriteNumberedTextRecord(file, ++g_nTextRecordCounter, m_iLayer);
}

// The outline is the vertex chain itself, one LINE_START/LINE_END pair per segment: a reader
// gets back every vertex as written (to the five decimals of the value lines), where arcs fitted
// on writing and discretised again on reading would move the curve on every save. The reader
// drops the 40 values of line groups; a full circle's first one carries its radius.
void CCompoundCurve::WriteNumberedTextRecord(CStdioFile* file, int number, int layerIndex) {
    if (file == nullptr || m_bUsed != 0) {
        return;
    }
    TestClosed();
    // The vertices as the reader will hold them, and the length it will compute from them, so a
    // reopened job saved again writes the same length.
    std::vector<CDot> written;
    written.reserve(static_cast<size_t>(m_aVertices.GetSize()));
    for (INT_PTR i = 0; i < m_aVertices.GetSize(); ++i) {
        const CDot* dot = m_aVertices[i];
        written.emplace_back(RoundedValue(dot->m_dX), RoundedValue(dot->m_dY), RoundedValue(dot->m_dZ));
    }
    double length = 0.0;
    for (size_t i = 1; i < written.size(); ++i) {
        length += written[i - 1].DistanceTo(&written[i]);
    }
    Write(file, "COMPOUNDCURVE_START\n");
    WriteFormat(file, "%d\n", number);
    WriteFormat(file, "%d\n", m_bCCW);
    WriteFormat(file, "%d\n", m_bClosed);
    WriteFormat(file, "%d\n", m_bCircle != 0 ? 1 : 0);
    WriteFormat(file, "%d\n", m_bOuter);
    WriteFormat(file, "%f\n", written.size() > 1 ? length : m_dLength);
    WriteFormat(file, "%d\n", m_nLayer);
    WriteFormat(file, "%d\n", m_iPathParam1);
    WriteFormat(file, "%d\n", m_bInclined);
    WriteFormat(file, "%d\n", m_iAuxA);
    WriteFormat(file, "%f\n", m_dSpeed1);
    WriteFormat(file, "%f\n", m_dSpeed2);
    WriteFormat(file, "%f\n", m_dSpeed3);
    WriteFormat(file, "%f\n", m_dSpeed4);
    WriteFormat(file, "%d\n", m_iPathParam2);
    WriteFormat(file, "%f\n", m_dCutterValue);
    WriteFormat(file, "%d\n", m_iPathParam3);
    WriteFormat(file, "%d\n", m_iPathParam4);
    WriteFormat(file, "%d\n", layerIndex);
    // One value a line: a line break inside the layer name would shift every later value.
    CString layer = m_strLayer;
    layer.Replace('\r', ' ');
    layer.Replace('\n', ' ');
    Write(file, layer + "\n");
    WriteFormat(file, "%d\n", m_iAuxB);
    WriteFormat(file, "%d\n", m_iRunMark);

    for (size_t i = 1; i < written.size(); ++i) {
        const CDot& start = written[i - 1];
        const CDot& end = written[i];
        const double radius = i == 1 && m_bCircle != 0 ? m_dRadius : 0.0;
        WriteGroup(file, "LINE_START", start.m_dX, start.m_dY, start.m_dZ, radius);
        WriteGroup(file, "LINE_END", end.m_dX, end.m_dY, end.m_dZ, 0.0);
    }
    Write(file, "CUEVE_END\n");
}

bool CCompoundCurve::EnsureChainForOutput() {
    if (m_aVertices.GetSize() > 0) {
        return true;
    }
    ResetStart();
    CDotArray points;
    for (INT_PTR i = 0; i < m_aSegments.GetSize(); ++i) {
        if (CEntity* segment = m_aSegments[i]) {
            segment->Discretize(1.0, &points);
        }
    }
    if (points.GetSize() == 0) {
        return false;
    }
    m_aVertices.Add(points[0]);
    for (INT_PTR i = 1; i < points.GetSize(); ++i) {
        CDot* point = points[i];
        if (point->IsEqual(m_aVertices[m_aVertices.GetSize() - 1])) {
            delete point;
        } else {
            m_aVertices.Add(point);
        }
    }
    return true;
}

void CCompoundCurve::WriteHpgl(CStdioFile* file, int write, int) {
    if (file == nullptr || m_bUsed != 0 || write == 0) {
        return;
    }
    if (EnsureChainForOutput()) {
        WriteHpglMoves(file, m_aVertices);
    }
}

void CCompoundCurve::WriteHpglMoves(CStdioFile* file, const CDotArray& points) {
    if (file == nullptr) {
        return;
    }
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        WriteFormat(file, i == 0 ? "PU%d %d;\n" : "PD%d %d;\n", PlotterUnits(points[i]->GetX()),
                    PlotterUnits(points[i]->GetY()));
    }
}

void CCompoundCurve::WriteDxfPolyline(CStdioFile* file, int write, int) {
    if (file == nullptr || m_bUsed != 0) {
        return;
    }
    TestClosed();
    const int handle = ++g_nDxfPolylineHandle;
    CString header("  0\nPOLYLINE\n  5\n");
    header.AppendFormat("%d\n", handle);
    header += "  8\n0\n 66\n     1\n 10\n0.0\n 20\n0.0\n30\n0.0\n 70\n";
    header += m_bClosed != 0 ? "     1\n" : "     0\n";
    Write(file, header);
    if (write != 0 && EnsureChainForOutput()) {
        WriteDxfVertices(file, m_aVertices);
    }
}

void CCompoundCurve::WriteDxfVertices(CStdioFile* file, const CDotArray& points) {
    if (file == nullptr) {
        return;
    }
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        WriteFormat(file, " 0\nVERTEX\n  5\n%d\n  8\n0\n 10\n%.5f\n 20\n%.5f\n 30\n%f\n", static_cast<int>(i),
                    points[i]->GetX(), points[i]->GetY(), points[i]->GetZ());
    }
    Write(file, "0\nSEQEND\n  5\n43\n  8\n0\n");
}

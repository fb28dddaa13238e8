#include "view/PlainCurveBatch.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// The arrow shows once the curve spans more of the view than this; the start and lead marks of
// tools 1 and 7 need more vertices than this.
constexpr double kArrowRatio = 0.3;
constexpr int kMarkedToolMinVertices = 5;

struct Rgb {
    double r = 1.0, g = 1.0, b = 1.0;
};

Rgb FromPacked(COLORREF packed) {
    return {(packed & 0xFF) / 255.0, ((packed >> 8) & 0xFF) / 255.0, ((packed >> 16) & 0xFF) / 255.0};
}

// Whether the curve's render-mode picture is its chain alone at width 1, and then its colour.
bool PlainColour(const CCompoundCurve& curve, const CurveDrawContext& view, const CurveSettings& settings,
                 Rgb& colour) {
    if (curve.m_bUsed != 0 || curve.m_bReady == 0 || curve.m_bSelected != 0 ||
        curve.m_vecDrawCoords.size() < 6)
        return false;
    if (curve.m_pParent != nullptr && settings.m_bOnlyShowOutContour != 0)
        return false;
    if (settings.m_bShowCurveName != 0 || view.m_bColorByLayer != 0)
        return false;
    if (curve.m_iLabel != -1 || (curve.m_nNumber > 0 && view.m_bShowNumbers != 0) || curve.m_bRegion != 0)
        return false;
    if (curve.m_iRunMark >= 0 && curve.m_iRunMark <= 3)
        return false;
    if (curve.m_iPathParam1 == 1 || curve.m_bHoverValid != 0)
        return false;
    if (!curve.m_vecBlocks.empty() || !curve.m_vecPicks.empty() || !curve.m_vecWorkB.empty() ||
        !curve.m_vecDotRuns.empty())
        return false;
    if (curve.m_pDoc != nullptr) {
        bool visible = true;
        COLORREF layerColour = 0;
        if (curve.m_pDoc->GetLayerEntry(curve.m_iLayer, visible, layerColour) && !visible)
            return false;
    }
    const int cutter = curve.m_nLayer;
    const int n = static_cast<int>(curve.m_aVertices.GetSize());
    const int tool = cutter >= 0 && cutter < 5 ? settings.m_iCurrentTool[cutter] : -1;
    if ((tool == 1 && n > kMarkedToolMinVertices) ||
        (tool == 6 && std::fabs(settings.m_deccentricDis_XX[cutter]) > 0.01) ||
        (tool == 7 && curve.m_bClosed != 0 && n > kMarkedToolMinVertices) || tool == 14)
        return false;
    const double viewWidth = view.m_viewBox.m_dMaxX - view.m_viewBox.m_dMinX;
    const double viewHeight = view.m_viewBox.m_dMaxY - view.m_viewBox.m_dMinY;
    const double ratio =
        std::max(viewWidth > 0.0 ? (curve.m_box.m_dMaxX - curve.m_box.m_dMinX) / viewWidth : 0.0,
                 viewHeight > 0.0 ? (curve.m_box.m_dMaxY - curve.m_box.m_dMinY) / viewHeight : 0.0);
    if (ratio > kArrowRatio && curve.m_aMarks.GetSize() >= 4)
        return false;
    if (cutter < 0) {
        if (curve.m_bOuter == 0)
            colour = {0.5, 0.3, 0.0};
        else if (view.m_pEditCurve == &curve)
            colour = {0.0, 1.0, 0.0};
        else
            colour = {view.m_dDefaultColor[0], view.m_dDefaultColor[1], view.m_dDefaultColor[2]};
    } else if (cutter == 4) {
        colour = {1.0, 0.0, 0.0};
    } else if (cutter < kColouredCutterCount) {
        if (!view.m_abCutterVisible[cutter] || (cutter == 3 && curve.m_bClosed != 0))
            return false;
        colour = FromPacked(view.m_aCutterColor[cutter]);
    }
    return true;
}

}  // namespace

void PlainCurveBatch::Clear() {
    for (auto& [key, lines] : m_byColour)
        lines.vertices.clear();
    m_nCurves = 0;
}

bool PlainCurveBatch::Add(const CCompoundCurve& curve, const CurveDrawContext& view,
                          const CurveSettings& settings) {
    Rgb colour;
    if (!PlainColour(curve, view, settings, colour))
        return false;
    // The colour as OpenGL keeps it (floats), so equal colours share one array.
    const float red = static_cast<float>(colour.r), green = static_cast<float>(colour.g),
                blue = static_cast<float>(colour.b);
    auto byte = [](float c) {
        return static_cast<unsigned>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
    };
    Lines& lines = m_byColour[byte(red) | byte(green) << 8 | byte(blue) << 16];
    lines.red = red;
    lines.green = green;
    lines.blue = blue;
    // The strip as separate segments.
    const std::vector<float>& strip = curve.m_vecDrawCoords;
    const std::size_t count = strip.size() / 3;
    for (std::size_t i = 0; i + 1 < count; ++i)
        lines.vertices.insert(lines.vertices.end(), strip.begin() + 3 * i, strip.begin() + 3 * i + 6);
    ++m_nCurves;
    return true;
}

void PlainCurveBatch::Draw() const {
    glLineWidth(1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (const auto& [key, lines] : m_byColour) {
        if (lines.vertices.empty())
            continue;
        glColor3f(lines.red, lines.green, lines.blue);
        glVertexPointer(3, GL_FLOAT, 0, lines.vertices.data());
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.vertices.size() / 3));
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

#include "view/PlainCurveBatch.h"

#include <GL/gl.h>

#include <QOpenGLContext>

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
    const CCompoundCurve::RarePart* rare = curve.RareIfMade();
    if (!curve.m_vecBlocks.empty() ||
        (rare != nullptr && (!rare->m_vecPicks.empty() || !rare->m_vecWorkB.empty())) ||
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
        if (!view.m_abCutterVisible[cutter])
            return false;
        colour = FromPacked(view.m_aCutterColor[cutter]);
    }
    return true;
}

}  // namespace

void PlainCurveBatch::Clear() {
    for (auto& [key, strips] : m_byColour) {
        strips.vertices.clear();
        strips.firsts.clear();
        strips.counts.clear();
        strips.fanVertices.clear();
        strips.fanFirsts.clear();
        strips.fanCounts.clear();
    }
    m_pLast = nullptr;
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
    const unsigned key = byte(red) | byte(green) << 8 | byte(blue) << 16;
    if (m_pLast == nullptr || key != m_uLastKey) {
        m_pLast = &m_byColour[key];
        m_uLastKey = key;
    }
    Strips& strips = *m_pLast;
    strips.red = red;
    strips.green = green;
    strips.blue = blue;
    const std::vector<float>& chain = curve.m_vecDrawCoords;
    // A closed curve of cutter 3 is filled in its colour: a fan about its box centre under the
    // chain.
    if (curve.m_nLayer == 3 && curve.m_bClosed != 0) {
        const CPoint3D centre = curve.m_box.GetCenterPoint();
        strips.fanFirsts.push_back(static_cast<int>(strips.fanVertices.size() / 3));
        strips.fanCounts.push_back(static_cast<int>(chain.size() / 3 + 1));
        strips.fanVertices.insert(strips.fanVertices.end(),
                                  {static_cast<float>(centre.m_dX), static_cast<float>(centre.m_dY), 0.0f});
        strips.fanVertices.insert(strips.fanVertices.end(), chain.begin(),
                                  chain.begin() + chain.size() / 3 * 3);
    }
    strips.firsts.push_back(static_cast<int>(strips.vertices.size() / 3));
    strips.counts.push_back(static_cast<int>(chain.size() / 3));
    strips.vertices.insert(strips.vertices.end(), chain.begin(), chain.begin() + chain.size() / 3 * 3);
    ++m_nCurves;
    return true;
}

void PlainCurveBatch::Draw() const {
    using MultiDrawArrays = void (*)(GLenum, const GLint*, const GLsizei*, GLsizei);
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    const auto multiDraw =
        context != nullptr ? reinterpret_cast<MultiDrawArrays>(context->getProcAddress("glMultiDrawArrays"))
                           : nullptr;
    auto draw = [multiDraw](GLenum mode, const std::vector<float>& vertices, const std::vector<int>& firsts,
                            const std::vector<int>& counts) {
        if (counts.empty())
            return;
        glVertexPointer(3, GL_FLOAT, 0, vertices.data());
        if (multiDraw != nullptr) {
            multiDraw(mode, firsts.data(), counts.data(), static_cast<GLsizei>(counts.size()));
        } else {
            for (std::size_t i = 0; i < counts.size(); ++i)
                glDrawArrays(mode, firsts[i], counts[i]);
        }
    };
    glLineWidth(1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (const auto& [key, strips] : m_byColour) {
        if (strips.counts.empty())
            continue;
        glColor3f(strips.red, strips.green, strips.blue);
        // The fills first, as each filled curve draws its fill before its chain.
        draw(GL_TRIANGLE_FAN, strips.fanVertices, strips.fanFirsts, strips.fanCounts);
        draw(GL_LINE_STRIP, strips.vertices, strips.firsts, strips.counts);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

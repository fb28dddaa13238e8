#include "view/PlainCurveBatch.h"

#include <GL/gl.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace {

// The arrow shows once the curve spans more of the view than this; the start and lead marks of
// tools 1 and 7 need more vertices than this.
constexpr double kArrowRatio = 0.3;
constexpr int kMarkedToolMinVertices = 5;
// The stipple of a selected curve's chain, as the curve draws it.
constexpr GLushort kSelectedStipple = 0x0F0F;

struct Rgb {
    double r = 1.0, g = 1.0, b = 1.0;
};

Rgb FromPacked(COLORREF packed) {
    return {(packed & 0xFF) / 255.0, ((packed >> 8) & 0xFF) / 255.0, ((packed >> 16) & 0xFF) / 255.0};
}

// Whether the curve's render-mode picture is its chain alone at width 1, and then its colour.
bool PlainColour(const CCompoundCurve& curve, const CurveDrawContext& view, const CurveSettings& settings,
                 Rgb& colour) {
    if (curve.m_bUsed != 0 || curve.m_bReady == 0 || curve.m_vecDrawCoords.size() < 6)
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
    m_vecEntries.clear();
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
    m_vecEntries.push_back({&curve, key, red, green, blue, curve.m_bSelected != 0});
    ++m_nCurves;
    return true;
}

namespace {

// The bits of a chain's floats: two chains that hash alike draw alike.
std::uint64_t ChainHash(const std::vector<float>& chain) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const float value : chain) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        hash = (hash ^ bits) * 0x100000001B3ull;
    }
    return hash ^ chain.size();
}

bool Filled(const CCompoundCurve& curve) {
    return curve.m_nLayer == 3 && curve.m_bClosed != 0;
}

}  // namespace

// Whether the buffers hold this frame's curves as they are: the same curves in the same order,
// each of the same colour and fill, and its chain unchanged (a chain built again alike counts as
// unchanged).
bool PlainCurveBatch::BuffersHoldTheCurves() {
    if (m_vecPlaces.size() != m_vecEntries.size())
        return false;
    for (std::size_t i = 0; i < m_vecEntries.size(); ++i) {
        const Entry& entry = m_vecEntries[i];
        Place& place = m_vecPlaces[i];
        const CCompoundCurve& curve = *entry.curve;
        if (place.curve != entry.curve || place.key != entry.key || place.filled != Filled(curve) ||
            static_cast<std::size_t>(place.count) != curve.m_vecDrawCoords.size() / 3)
            return false;
        if (place.version != curve.m_nChainVersion) {
            if (place.hash != ChainHash(curve.m_vecDrawCoords))
                return false;
            place.version = curve.m_nChainVersion;
        }
    }
    return true;
}

void PlainCurveBatch::Rebuild() {
    // The buffers of the arrays before go; the arrays are filled again from this frame's curves.
    for (auto& [key, strips] : m_byColour) {
        m_vecFreedBuffers.push_back(strips.buffer);
        m_vecFreedBuffers.push_back(strips.fanBuffer);
    }
    m_byColour.clear();
    m_vecPlaces.clear();
    m_vecPlaces.reserve(m_vecEntries.size());
    // The arrays' sizes first, so that they are filled without growing.
    {
        std::map<unsigned, std::pair<std::size_t, std::size_t>> sizes;
        for (const Entry& entry : m_vecEntries) {
            auto& [chains, fans] = sizes[entry.key];
            const std::size_t n = entry.curve->m_vecDrawCoords.size() / 3 * 3;
            chains += n;
            fans += Filled(*entry.curve) ? n + 3 : 0;
        }
        for (const auto& [key, size] : sizes) {
            m_byColour[key].vertices.reserve(size.first);
            m_byColour[key].fanVertices.reserve(size.second);
        }
    }
    unsigned lastKey = 0;
    Strips* last = nullptr;
    for (const Entry& entry : m_vecEntries) {
        if (last == nullptr || entry.key != lastKey) {
            last = &m_byColour[entry.key];
            lastKey = entry.key;
        }
        Strips& strips = *last;
        strips.red = entry.red;
        strips.green = entry.green;
        strips.blue = entry.blue;
        const CCompoundCurve& curve = *entry.curve;
        const std::vector<float>& chain = curve.m_vecDrawCoords;
        Place place;
        place.strips = &strips;
        place.curve = entry.curve;
        place.key = entry.key;
        place.filled = Filled(curve);
        place.version = curve.m_nChainVersion;
        place.hash = ChainHash(chain);
        place.box = {static_cast<float>(curve.m_box.m_dMinX), static_cast<float>(curve.m_box.m_dMinY),
                     static_cast<float>(curve.m_box.m_dMaxX), static_cast<float>(curve.m_box.m_dMaxY)};
        // A closed curve of cutter 3 is filled in its colour (the inverse when selected): a fan
        // about its box centre under the chain.
        if (place.filled) {
            const CPoint3D centre = curve.m_box.GetCenterPoint();
            place.fanFirst = static_cast<int>(strips.fanVertices.size() / 3);
            place.fanCount = static_cast<int>(chain.size() / 3 + 1);
            strips.fanVertices.insert(strips.fanVertices.end(), {static_cast<float>(centre.m_dX),
                                                                 static_cast<float>(centre.m_dY), 0.0f});
            strips.fanVertices.insert(strips.fanVertices.end(), chain.begin(),
                                      chain.begin() + chain.size() / 3 * 3);
        }
        place.first = static_cast<int>(strips.vertices.size() / 3);
        place.count = static_cast<int>(chain.size() / 3);
        strips.vertices.insert(strips.vertices.end(), chain.begin(), chain.begin() + chain.size() / 3 * 3);
        m_vecPlaces.push_back(place);
    }
    ++m_nBuilds;
}

void PlainCurveBatch::Draw() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr)
        return;
    QOpenGLFunctions* gl = context->functions();
    if (context != m_pContext) {
        // Buffers of another context are not ours to use or free.
        m_byColour.clear();
        m_vecPlaces.clear();
        m_vecFreedBuffers.clear();
        m_pContext = context;
    }
    if (m_nCurves == 0) {
        FreeBuffers();
        return;
    }
    if (!BuffersHoldTheCurves())
        Rebuild();
    FreeBuffers();
    auto upload = [gl](unsigned& buffer, std::vector<float>& vertices) {
        if (vertices.empty())
            return;
        if (buffer == 0)
            gl->glGenBuffers(1, &buffer);
        gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                         vertices.data(), GL_STATIC_DRAW);
        // The buffer holds the vertices from now on: no second copy stays in the program.
        std::vector<float>().swap(vertices);
    };
    for (auto& [key, strips] : m_byColour) {
        if (!strips.uploaded) {
            upload(strips.buffer, strips.vertices);
            upload(strips.fanBuffer, strips.fanVertices);
            strips.uploaded = true;
            ++m_nUploads;
        }
        for (Calls& calls : {std::ref(strips.solid), std::ref(strips.stippled), std::ref(strips.fans),
                             std::ref(strips.selectedFans)}) {
            calls.firsts.clear();
            calls.counts.clear();
        }
    }
    // This frame's calls: the curves whose box meets the view (all when the box is empty), in the
    // stippled call when selected. A pixel's margin keeps an edge on the view's border drawn.
    const CBox3D& view = m_cullBox;
    const bool cull = view.m_dMaxX > view.m_dMinX && view.m_dMaxY > view.m_dMinY;
    const double marginX = cull ? (view.m_dMaxX - view.m_dMinX) * 0.01 : 0.0;
    const double marginY = cull ? (view.m_dMaxY - view.m_dMinY) * 0.01 : 0.0;
    for (std::size_t i = 0; i < m_vecPlaces.size(); ++i) {
        const Place& place = m_vecPlaces[i];
        if (cull && (place.box[2] < view.m_dMinX - marginX || place.box[0] > view.m_dMaxX + marginX ||
                     place.box[3] < view.m_dMinY - marginY || place.box[1] > view.m_dMaxY + marginY))
            continue;
        const bool selected = m_vecEntries[i].selected;
        Calls& chain = selected ? place.strips->stippled : place.strips->solid;
        chain.firsts.push_back(place.first);
        chain.counts.push_back(place.count);
        if (place.fanCount > 0) {
            Calls& fan = selected ? place.strips->selectedFans : place.strips->fans;
            fan.firsts.push_back(place.fanFirst);
            fan.counts.push_back(place.fanCount);
        }
    }
    using MultiDrawArrays = void (*)(GLenum, const GLint*, const GLsizei*, GLsizei);
    const auto multiDraw = reinterpret_cast<MultiDrawArrays>(context->getProcAddress("glMultiDrawArrays"));
    auto draw = [&](GLenum mode, unsigned buffer, const Calls& calls) {
        if (calls.counts.empty())
            return;
        gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        if (multiDraw != nullptr) {
            multiDraw(mode, calls.firsts.data(), calls.counts.data(),
                      static_cast<GLsizei>(calls.counts.size()));
        } else {
            for (std::size_t i = 0; i < calls.counts.size(); ++i)
                glDrawArrays(mode, calls.firsts[i], calls.counts[i]);
        }
    };
    glLineWidth(1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (const auto& [key, strips] : m_byColour) {
        // The fills first, as each filled curve draws its fill before its chain.
        glColor3f(strips.red, strips.green, strips.blue);
        draw(GL_TRIANGLE_FAN, strips.fanBuffer, strips.fans);
        glColor3f(static_cast<float>(1.0 - strips.red), static_cast<float>(1.0 - strips.green),
                  static_cast<float>(1.0 - strips.blue));
        draw(GL_TRIANGLE_FAN, strips.fanBuffer, strips.selectedFans);
        glColor3f(strips.red, strips.green, strips.blue);
        draw(GL_LINE_STRIP, strips.buffer, strips.solid);
        if (!strips.stippled.counts.empty()) {
            glLineStipple(1, kSelectedStipple);
            glEnable(GL_LINE_STIPPLE);
            draw(GL_LINE_STRIP, strips.buffer, strips.stippled);
            glDisable(GL_LINE_STIPPLE);
        }
    }
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void PlainCurveBatch::FreeBuffers() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr || context != m_pContext) {
        return;
    }
    for (unsigned buffer : m_vecFreedBuffers)
        if (buffer != 0)
            context->functions()->glDeleteBuffers(1, &buffer);
    m_vecFreedBuffers.clear();
}

void PlainCurveBatch::ReleaseBuffers() {
    for (auto& [key, strips] : m_byColour) {
        m_vecFreedBuffers.push_back(strips.buffer);
        m_vecFreedBuffers.push_back(strips.fanBuffer);
    }
    m_byColour.clear();
    m_vecPlaces.clear();
    FreeBuffers();
}

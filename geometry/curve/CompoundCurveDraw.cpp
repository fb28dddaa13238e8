// Drawing of a compound curve in the main view, in render and in selection mode, and its shaded
// fill with the holes, tessellated once into a display list of the view's context.
#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "base/SemaphoreLock.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/settings/CurveSettings.h"

namespace {

constexpr double kArrowRatio = 0.3;  // the arrow shows once the curve spans more of the view
// With a factor of 1 and the low bit first, this gives four pixels on and four off.
constexpr GLushort kSelectedStipple = 0x0F0F;
// Read from the low bit, this is three pixels on, five off, six on, two off, so it can be told
// from the even dashes of a selected curve.
constexpr GLushort kBlockStipple = 0x3F07;
constexpr double kToolMarkLength = 5.0;  // mm of the start and lead marks
// The tests against this are strict, so a chain needs at least six vertices before it gets a mark.
constexpr int kMarkedToolMinVertices = 5;

struct Colour {
    double r = 1.0;
    double g = 1.0;
    double b = 1.0;
};

// A COLORREF keeps red in the lowest byte and blue in the third. For example 0x00FF8000 gives r =
// 0, g = 128 / 255, about 0.5, and b = 1.
Colour FromPacked(COLORREF packed) {
    return {static_cast<double>(packed & 0xFF) / 255.0, static_cast<double>((packed >> 8) & 0xFF) / 255.0,
            static_cast<double>((packed >> 16) & 0xFF) / 255.0};
}

struct RegionLetter {
    const char* text;
    Colour colour;
};

// The colour serves both the letter and the wide redraw of the chain in Draw. An index outside 0
// to 5 also gets an A, but a green one, while region 0 has a red A.
RegionLetter LetterOf(int region) {
    switch (region) {
        case 0:
            return {"A", {1.0, 0.0, 0.0}};
        case 1:
            return {"B", {1.0, 1.0, 0.0}};
        case 2:
            return {"C", {0.0, 1.0, 0.0}};
        case 3:
            return {"D", {0.0, 1.0, 1.0}};
        case 4:
            return {"E", {0.0, 0.0, 1.0}};
        case 5:
            return {"F", {0.8, 1.0, 0.6}};
        default:
            return {"A", {0.0, 1.0, 0.0}};
    }
}

// Tessellator callbacks: the vertex data is three doubles x, y, z; crossings of the contours get
// new vertices kept in the polygon's store until the list is compiled.
using VertexStore = std::deque<std::array<double, 3>>;

void GLAPIENTRY TessBegin(GLenum type) {
    glBegin(type);
}
// The pointer is the one given to gluTessVertex or returned by TessCombine. GLU keeps it until the
// polygon ends, so it must point to storage that does not move.
void GLAPIENTRY TessVertex(void* data) {
    glVertex3dv(static_cast<const GLdouble*>(data));
}
void GLAPIENTRY TessEnd() {
    glEnd();
}
void GLAPIENTRY TessError(GLenum error) {
    (void)gluErrorString(error);  // a failed fill only leaves the curve unfilled
}
// GLU calls this where contours cross or points merge and it needs a vertex that was not in the
// input. The polygon argument is the store handed to gluTessBeginPolygon. The weights go unused
// because a vertex carries nothing but its position.
void GLAPIENTRY TessCombine(GLdouble coords[3], void* /*vertices*/[4], GLfloat /*weights*/[4], void** out,
                            void* polygon) {
    auto* store = static_cast<VertexStore*>(polygon);
    // A deque leaves existing elements in place on push_back, so the address returned here and
    // those given out earlier stay valid. A vector could move them when it grows.
    store->push_back({coords[0], coords[1], coords[2]});
    *out = store->back().data();
}

// Gives the line width in pixels for tool 14. A name that matches none of these draws at width 1,
// like LINE1.
int LayerNameWidth(const CString& name) {
    if (name == "LINE1" || name == "LINE") {
        return 1;
    }
    if (name == "LINE2") {
        return 2;
    }
    if (name == "LINE3") {
        return 3;
    }
    if (name == "LINE4") {
        return 4;
    }
    return 1;
}

}  // namespace

// glRasterPos latches the current colour for the text, so callers set the colour before this call;
// a later glColor does not change the text. Without a view or printer nothing happens.
void CCompoundCurve::PrintAt(double x, double y, const CString& text) const {
    if (m_pView == nullptr || m_pView->m_pTextPrinter == nullptr) {
        return;
    }
    glRasterPos3d(x, y, 0.0);
    m_pView->m_pTextPrinter->PrintGLString(text);
}

// One mutex serves the block lists of all curves. As a local static it is created on the first
// call, and the language makes that creation thread-safe.
std::mutex& CCompoundCurve::BlockListMutex() {
    static std::mutex mutex;
    return mutex;
}

// Draws the block, pick, work and run outlines in the current colour, so Draw sets the curve's
// colour first. Draw calls it in selection mode too, inside the curve's name, so a hit on one of
// these outlines counts as a hit on the curve.
void CCompoundCurve::DrawExtraOutlines() {
    std::unique_lock<std::mutex> blocksLock(BlockListMutex());
    if (!m_vecBlocks.empty()) {
        glLineStipple(1, kBlockStipple);
        glEnable(GL_LINE_STIPPLE);
        glBegin(GL_LINE_STRIP);
        // A null block or one without an end point is left out, and the strip then runs straight
        // from the block before it to the one after.
        for (const PointSegment* block : m_vecBlocks) {
            if (block != nullptr && block->GetEndPoint() != nullptr) {
                const CPoint3D* p = block->GetEndPoint();
                glVertex3d(p->m_dX, p->m_dY, p->m_dZ);
            }
        }
        glEnd();
        glDisable(GL_LINE_STIPPLE);
    }
    // The mutex guards just the block list, so it is released before the other lists are drawn.
    blocksLock.unlock();
    const RarePart* rare = RareIfMade();
    if (rare != nullptr && !rare->m_vecPicks.empty()) {
        glBegin(GL_LINE_STRIP);
        for (const CodeTeethPick& pick : rare->m_vecPicks) {
            glVertex3d(pick.point.m_dX, pick.point.m_dY, 0.0);
        }
        glEnd();
    }
    auto strip = [](const std::vector<CDot*>& dots) {
        if (dots.empty()) {
            return;
        }
        glBegin(GL_LINE_STRIP);
        for (const CDot* dot : dots) {
            if (dot != nullptr) {
                glVertex3d(dot->m_dX, dot->m_dY, dot->m_dZ);
            }
        }
        glEnd();
    };
    if (rare != nullptr) {
        for (const std::vector<CDot*>& outline : rare->m_vecWorkB) {
            strip(outline);
        }
    }
    if (const RunPart* runs = RunListsIfMade()) {
        for (const std::vector<CDot*>& run : runs->m_vecDotRuns) {
            strip(run);
        }
    }
    if (m_bHoverValid != 0) {
        // The hover point is green, while the caller goes on drawing in the curve's colour. The
        // current colour is therefore read here and put back below, together with the point size.
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glPointSize(15.0f);
        glColor3d(0.0, 1.0, 0.0);
        glBegin(GL_POINTS);
        const CDot hover = rare != nullptr ? rare->m_hoverDot : CDot();
        glVertex3d(hover.m_dX, hover.m_dY, 0.0);
        glEnd();
        glPointSize(1.0f);
        glColor4fv(colour);
    }
}

// Needs a view, which Draw has checked. Besides drawing the texts and marks, it leaves behind the
// line width that the chain is then drawn with: tools 6 and 14 set their own, the other paths end
// at 1.
void CCompoundCurve::DrawMarksAndTexts(double red, double green, double blue) {
    const CurveSettings settings = ReadCurveSettings();
    const CurveDrawContext& view = *m_pView;
    // The label, where -1 stands for none, takes precedence over the number. The number also needs
    // to be positive and switched on in the view.
    if (m_iLabel != -1) {
        glColor3d(0.0, 1.0, 0.0);
        CString text;
        text.Format("%d", m_iLabel);
        PrintAt(m_centerDot.m_dX, m_centerDot.m_dY, text);
    } else if (m_nNumber > 0 && view.m_bShowNumbers != 0) {
        glColor3d(0.0, 1.0, 0.0);
        CString text;
        text.Format("%d", m_nNumber);
        const CPoint3D centre = m_box.GetCenterPoint();
        PrintAt(centre.m_dX, centre.m_dY, text);
    }
    if (m_bRegion != 0) {
        const RegionLetter letter = LetterOf(m_iRegion);
        glColor3d(letter.colour.r, letter.colour.g, letter.colour.b);
        const CPoint3D centre = m_box.GetCenterPoint();
        PrintAt(centre.m_dX, centre.m_dY, CString(letter.text));
    }
    // The texts above may have changed the colour, and both the marks and the chain need the
    // curve's own.
    glColor3d(red, green, blue);
    const int n = static_cast<int>(m_aVertices.GetSize());
    // The settings hold one tool per cutter, read here for cutters 0 to 4. Any other cutter gets
    // -1, which matches no branch below and so leads to the plain width.
    const int tool = m_nLayer >= 0 && m_nLayer < 5 ? settings.m_iCurrentTool[m_nLayer] : -1;
    // Reads the first two vertices without a check; both callers have already asked for more than
    // five.
    auto startMark = [&](bool across) {
        // A short line at the start: along the first edge, or across it for an inclined cut or a
        // lead-in from the side.
        const CDot* a = m_aVertices[0];
        const CDot* b = m_aVertices[1];
        double dx = b->m_dX - a->m_dX;
        double dy = b->m_dY - a->m_dY;
        const double l = std::hypot(dx, dy);
        // Two coinciding vertices give no direction, and the division below would be by zero.
        if (l <= 0.0) {
            return;
        }
        dx /= l;
        dy /= l;
        // Turns the unit direction by 90 degrees, (dx, dy) to (-dy, dx). An edge along +x, (1, 0),
        // gives a mark along +y, (0, 1).
        if (across) {
            const double t = dx;
            dx = -dy;
            dy = t;
        }
        glBegin(GL_LINES);
        glVertex3d(a->m_dX, a->m_dY, 0.0);
        glVertex3d(a->m_dX + kToolMarkLength * dx, a->m_dY + kToolMarkLength * dy, 0.0);
        glEnd();
    };
    if (tool == 1 && n > kMarkedToolMinVertices) {
        glLineWidth(2.0f);
        glColor3d(1.0, 0.0, 0.0);
        startMark(m_bInclined != 0);
        glColor3d(red, green, blue);
        glLineWidth(1.0f);
    } else if (tool == 6 && std::fabs(settings.m_deccentricDis_XX[m_nLayer]) > 0.01) {
        // This width is not reset here, so it applies to the whole chain; Draw sets it back to 1
        // at its end.
        glLineWidth(static_cast<GLfloat>(2 + m_iAuxA));
    } else if (tool == 7 && m_bClosed != 0 && n > kMarkedToolMinVertices) {
        glLineWidth(2.0f);
        // Lead form 0 and 2 enter along the first edge, 1 and 3 from the side.
        startMark(m_iPathParam2 == 1 || m_iPathParam2 == 3);
        glLineWidth(1.0f);
    } else if (tool == 14) {
        glLineWidth(static_cast<GLfloat>(LayerNameWidth(m_strLayer)));
    } else {
        glLineWidth(1.0f);
    }
}

// Picks the colour, then draws the extra outlines, the fill or the marks, the chain, the direction
// arrows and the highlight passes, in that order. In selection mode texts, marks and arrows are
// left out, since they would otherwise be picked as part of the curve.
void CCompoundCurve::Draw(int renderMode) {
    // A curve hidden by name (the curve-name list) is neither drawn nor picked.
    if (m_bUsed != 0 || m_bHidden != 0 || m_pView == nullptr || m_bReady == 0) {
        return;
    }
    const CurveSettings settings = ReadCurveSettings();
    if (m_pParent != nullptr && settings.m_bOnlyShowOutContour != 0) {
        return;
    }
    const CurveDrawContext& view = *m_pView;
    bool layerKnown = false;
    bool layerVisible = true;
    COLORREF layerColour = 0;
    // Without a document or a matching entry layerKnown stays false: the layer then cannot hide
    // the curve, and its colour is not used.
    if (m_pDoc != nullptr) {
        layerKnown = m_pDoc->GetLayerEntry(m_iLayer, layerVisible, layerColour);
    }
    Colour colour;
    {
        CSemaphoreLock lock(&g_csGlobal);
        if (layerKnown && !layerVisible) {
            return;
        }
        const int cutter = m_nLayer;
        // A curve without a cutter takes the layer's colour if the view colours by layer, else
        // green while edited or the view's default if outer, and brown if inner. Cutter 4 is red
        // whatever the view says and is tested first, so its visibility flag is not read. A cutter
        // at or beyond kColouredCutterCount keeps the white of a fresh Colour.
        if (cutter < 0) {
            if (view.m_bColorByLayer != 0 && layerKnown) {
                colour = FromPacked(layerColour);
            } else if (m_bOuter != 0) {
                colour = view.m_pEditCurve == this ? Colour{0.0, 1.0, 0.0}
                                                   : Colour{view.m_dDefaultColor[0], view.m_dDefaultColor[1],
                                                            view.m_dDefaultColor[2]};
            } else {
                colour = {0.5, 0.3, 0.0};
            }
        } else if (cutter == 4) {
            colour = {1.0, 0.0, 0.0};
        } else if (cutter < kColouredCutterCount) {
            if (!view.m_abCutterVisible[cutter]) {
                return;
            }
            colour = view.m_bColorByLayer != 0 && layerKnown ? FromPacked(layerColour)
                                                             : FromPacked(view.m_aCutterColor[cutter]);
        }
    }
    const bool selecting = renderMode == GL_SELECT;
    if (selecting) {
        // The index comes back in the hit record. Every path from here reaches glPopName at the
        // end; a return added in between would leave the name stack unbalanced for the curves that
        // follow.
        glPushName(static_cast<GLuint>(m_iIndex));
    }
    if (!selecting && settings.m_bShowCurveName != 0 &&
        (m_pParent == nullptr || (view.m_bShowInner != 0 && m_bOuter != 0))) {
        glColor3d(0.0, 1.0, 0.0);
        const CPoint3D centre = m_box.GetCenterPoint();
        PrintAt(centre.m_dX, centre.m_dY, m_strLayer);
    }
    // The larger of the two shares of the view decides about the arrows. A curve 40 wide and 10
    // high in a view of 100 by 100 gives max(0.4, 0.1) = 0.4, above kArrowRatio, so they show. A
    // view without extent counts as 0 instead of dividing by zero.
    const double viewWidth = view.m_viewBox.m_dMaxX - view.m_viewBox.m_dMinX;
    const double viewHeight = view.m_viewBox.m_dMaxY - view.m_viewBox.m_dMinY;
    const double ratio = std::max(viewWidth > 0.0 ? (m_box.m_dMaxX - m_box.m_dMinX) / viewWidth : 0.0,
                                  viewHeight > 0.0 ? (m_box.m_dMaxY - m_box.m_dMinY) / viewHeight : 0.0);

    glLineWidth(1.0f);
    glColor3d(colour.r, colour.g, colour.b);
    DrawExtraOutlines();
    // The chain's floats, made for this draw: the frame draws on one thread, so one array serves.
    static thread_local std::vector<float> coords;
    GetDrawCoords(coords);
    const GLsizei count = static_cast<GLsizei>(coords.size() / 3);
    // A closed curve of cutter 3 is filled with a fan around its box centre, also in selection
    // mode, so a click on its inside hits it. It gets no marks or texts.
    if (m_nLayer == 3 && m_bClosed != 0) {
        // A selected curve is filled in the complement of its colour: red (1, 0, 0) turns to cyan
        // (0, 1, 1).
        if (m_bSelected != 0) {
            glColor3d(1.0 - colour.r, 1.0 - colour.g, 1.0 - colour.b);
        }
        const CPoint3D centre = m_box.GetCenterPoint();
        glBegin(GL_TRIANGLE_FAN);
        glVertex3d(centre.m_dX, centre.m_dY, 0.0);
        for (GLsizei i = 0; i < count; ++i) {
            glVertex3fv(&coords[3 * static_cast<std::size_t>(i)]);
        }
        glEnd();
        glColor3d(colour.r, colour.g, colour.b);
    } else if (!selecting) {
        DrawMarksAndTexts(colour.r, colour.g, colour.b);
    }

    if (m_bSelected != 0) {
        glLineStipple(1, kSelectedStipple);
        glEnable(GL_LINE_STIPPLE);
    }
    // GL reads the array when glDrawArrays runs, so coords must not be refilled before the last
    // redraw below. With no vertices there is no array to point to.
    auto drawChain = [&] {
        if (count < 1) {
            return;
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, coords.data());
        glDrawArrays(GL_LINE_STRIP, 0, count);
        glDisableClientState(GL_VERTEX_ARRAY);
    };
    drawChain();
    // Only the first pass is dashed; the redraws below are solid even for a selected curve.
    glDisable(GL_LINE_STIPPLE);

    // The marks are taken in pairs, one line for each, so four dots are two lines; an odd dot at
    // the end is ignored. The yellow point shows the start vertex.
    if (!selecting && ratio > kArrowRatio && m_aMarks.GetSize() >= 4) {
        glColor3d(1.0, 1.0, 0.0);
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        for (INT_PTR i = 0; i + 1 < m_aMarks.GetSize(); i += 2) {
            glVertex3d(m_aMarks[i]->m_dX, m_aMarks[i]->m_dY, 0.0);
            glVertex3d(m_aMarks[i + 1]->m_dX, m_aMarks[i + 1]->m_dY, 0.0);
        }
        glEnd();
        if (m_aVertices.GetSize() > 0) {
            glPointSize(6.0f);
            glBegin(GL_POINTS);
            glVertex3d(m_aVertices[0]->m_dX, m_aVertices[0]->m_dY, 0.0);
            glEnd();
            glPointSize(1.0f);
        }
    }

    // The running job's marks redraw the chain over the picture.
    auto redraw = [&](const Colour& c, GLfloat width) {
        glColor3d(c.r, c.g, c.b);
        glLineWidth(width);
        drawChain();
    };
    // A value outside 0 to 3 means no pass for the job. The region and path passes below are
    // independent of it, so a curve can be redrawn up to three times.
    switch (m_iRunMark) {
        case 0:
            redraw({0.0, 1.0, 0.0}, 2.0f);
            break;
        case 1:
            redraw({1.0, 1.0, 0.0}, 4.0f);
            break;
        case 2:
            redraw({0.0, 0.0, 1.0}, 2.0f);
            break;
        case 3:
            redraw({1.0, 0.0, 0.0}, 2.0f);
            break;
        default:
            break;
    }
    if (m_bRegion != 0) {
        redraw(LetterOf(m_iRegion).colour, 4.0f);
    }
    if (m_iPathParam1 == 1) {
        redraw(colour, 2.0f);
    }
    // Line width is GL state that outlives this call, and a tool or a redraw may have left it
    // wider.
    glLineWidth(1.0f);
    if (selecting) {
        glPopName();
    }
}

// Combines the versions of the curve and its holes into one number, so that an edit of a hole also
// makes the compiled fill stale. A hole's closed flag counts because DrawFilled leaves open holes
// out. Unsigned overflow wraps and does no harm here.
unsigned int CCompoundCurve::FillSignature() const {
    unsigned int signature = m_nChainVersion * 2654435761u;
    for (const CCompoundCurve* hole : m_aHoles) {
        const unsigned int part =
            hole != nullptr ? hole->m_nChainVersion + (hole->m_bClosed != 0 ? 7u : 0u) : 0u;
        // Multiplying before adding makes the order of the holes count. From 0, parts 9 and 10
        // give 10 * 31 + 11 = 321, and swapped they give 11 * 31 + 10 = 351.
        signature = signature * 31u + part + 1u;
    }
    return signature + static_cast<unsigned int>(m_aHoles.size());
}

// Replays the compiled fill while the signature holds and builds it otherwise. The colour is set
// outside the list, so changing it needs no new compilation. The view's GL context must be
// current.
void CCompoundCurve::DrawFilled(int) {
    if (m_bUsed != 0 || m_bHidden != 0 || m_pView == nullptr || m_bReady == 0) {
        return;
    }
    glColor3d(0.6, 0.6, 0.4);
    if (m_pView->m_nDisplayMode != kShadedDisplayMode) {
        return;
    }
    const unsigned int signature = FillSignature();
    // Clearing the handle after the release sends control on to the rebuild below; otherwise a
    // released list would be called.
    if (m_nFillList != 0 && m_nFillVersion != signature) {
        // The chain changed since the list was compiled.
        m_pView->ReleaseDisplayList(m_nFillList);
        m_nFillList = 0;
    }
    if (m_nFillList != 0) {
        glCallList(m_nFillList);
        return;
    }
    // A hole gets no fill of its own; it is cut out of the fill of its parent.
    if (m_bClosed == 0 || m_pParent != nullptr) {
        return;
    }
    // Every contour's points stay in place until the tessellation is compiled.
    VertexStore store;
    // The contours hold pointers into the store, not copies of the points.
    std::vector<std::vector<const double*>> contours;
    std::vector<float> coords;
    auto addContour = [&](const CCompoundCurve& curve, bool reversed) {
        // The same float array is refilled for each contour, so its points must be copied to the
        // store before the next call.
        curve.GetDrawCoords(coords);
        const std::size_t n = coords.size() / 3;
        std::vector<const double*> contour;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = reversed ? n - 1 - k : k;
            store.push_back({coords[3 * i], coords[3 * i + 1], 0.0});
            contour.push_back(store.back().data());
        }
        contours.push_back(std::move(contour));
    };
    // Reversed when the curve is not marked counterclockwise, so the outer contour goes in
    // counterclockwise.
    addContour(*this, m_bCCW == 0);
    for (const CCompoundCurve* hole : m_aHoles) {
        if (hole != nullptr && hole->m_bClosed != 0) {
            // A hole marked inner goes in clockwise, one marked outer counterclockwise. An inner
            // hole marked counterclockwise, for example, gives true != false and is reversed.
            addContour(*hole, (hole->m_bCCW != 0) != (hole->m_bOuter != 0));
        }
    }
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) {
        return;
    }
    // On failure the handle stays 0, so the next draw tries again; the tessellator has to be freed
    // on this path too.
    const GLuint list = glGenLists(1);
    if (list == 0) {
        gluDeleteTess(tess);
        return;
    }
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(TessBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(TessVertex));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(TessEnd));
    gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(TessError));
    // The DATA variant is what passes the polygon pointer on, and TessCombine needs it to reach
    // the store.
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(TessCombine));
    // GL_COMPILE records without drawing, hence the glCallList at the end.
    glNewList(list, GL_COMPILE);
    // No winding rule is set, so GLU's default, odd, applies. Inside the curve the winding number
    // is 1 and gets filled; inside a hole it is 1 - 1 = 0 or 1 + 1 = 2, both even, and stays
    // empty.
    gluTessBeginPolygon(tess, &store);
    for (const std::vector<const double*>& contour : contours) {
        gluTessBeginContour(tess);
        for (const double* vertex : contour) {
            // GLU reads the coordinates but takes them as non-const.
            gluTessVertex(tess, const_cast<GLdouble*>(vertex), const_cast<double*>(vertex));
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    glEndList();
    gluDeleteTess(tess);
    m_nFillList = list;
    m_nFillVersion = signature;
    glCallList(m_nFillList);
}

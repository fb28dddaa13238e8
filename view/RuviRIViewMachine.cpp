// The machine under the job: vacuum zones, table outline, feed arrow, tool position, stop point,
// head tracks and the recorded motion traces.
#include <GL/gl.h>

#include <QStatusBar>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/document/DocDisplayState.h"
#include "base/LangTable.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "view/RuviRIView.h"
#include "view/StatusPanes.h"

namespace {

// Nominal spacing of the grid dots in table units. DrawZoneGrid stretches or shrinks it so that
// whole steps fill the zone.
constexpr int kZoneGridStep = 66;

// Points of the suction grid of one zone; plusOne selects the form with one more column and row.
void DrawZoneGrid(int x0, int y0, int x1, int y1, bool on, bool plusOne) {
    // Grey marks a zone whose output is on, green one that is off.
    if (on)
        glColor3f(0.8f, 0.8f, 0.8f);
    else
        glColor3f(0.0f, 1.0f, 0.0f);
    const int w = x1 - x0;
    const int h = y1 - y0;
    // With w = 1000, 1000 / 66 gives 15 columns 66 apart; plusOne makes it 16 columns 62 apart.
    // The extra one also guarantees a dot in a zone smaller than one step.
    const int columns = w / kZoneGridStep + (plusOne ? 1 : 0);
    const int rows = h / kZoneGridStep + (plusOne ? 1 : 0);
    // A plain-form zone narrower or lower than one step has no grid point.
    if (columns <= 0 || rows <= 0)
        return;
    // The return above keeps both divisors at one or more. Dots start on the lower left corner and
    // stop one step short of the far edge, where the neighbouring zone begins.
    const int columnStep = w / columns;
    const int rowStep = h / rows;
    glPointSize(3.0f);
    glBegin(GL_POINTS);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            glVertex2i(x0 + i * columnStep, y0 + j * rowStep);
    glEnd();
    // Point size is global GL state, so it goes back to 1 for whatever is drawn next.
    glPointSize(1.0f);
}

}  // namespace

// Length in table units that keeps markers the same size on screen: doubling the zoom halves it. A
// view 1600 wide at zoom 2 gives 1600 / 2 / 80 = 10. The zoom must not be zero.
float CRuviRIView::ScreenConstantSize() const {
    return static_cast<float>(width()) / m_fZoom / 80.0f;
}

// Two layouts exist: front and back zones counted by the parameters, or a fixed field of three
// bands by four columns with each cell split into a lower and an upper half.
void CRuviRIView::DrawVacuumZones() {
    Record("vacuum zones");
    const MachineParameters& para = Params();
    CNewMotionCard& card = Card();
    const double X = para.m_dTableSizeX;
    const double Y = para.m_dTableSizeY;
    auto outputOn = [&card](int output) { return card.IsOutputOn(1, output); };
    if (!(para.m_bMultiArea_router && !para.m_bMultiArea_router432)) {
        // The clamps bound the loops and the port index a + k, which reaches at most 5. A count of
        // zero skips its loop, so the divisions by a and b never see zero.
        const int a = std::clamp(para.m_iFrontAreaNum, 0, 4);
        const int b = std::clamp(para.m_iBackAreaNum, 0, 2);
        // Back zones take the right half of the table; without them the front zones span the full
        // width.
        const double frontWidth = b != 0 ? X / 2 : X;
        // An index past the end of the port list yields output 0 instead of reading outside the
        // list.
        auto port = [&para](int k) { return k < para.m_iArea_nPort.GetSize() ? para.m_iArea_nPort[k] : 0; };
        for (int k = 0; k < a; ++k)
            DrawZoneGrid(0, static_cast<int>(k * Y / a), static_cast<int>(frontWidth),
                         static_cast<int>(k * Y / a + Y / a), outputOn(port(k)), true);
        // Back zones continue in the port list where the front zones end: with a = 3 and b = 2
        // they use entries 3 and 4.
        for (int k = 0; k < b; ++k)
            DrawZoneGrid(static_cast<int>(X / 2), static_cast<int>(k * Y / b), static_cast<int>(X),
                         static_cast<int>(k * Y / b + Y / b), outputOn(port(a + k)), false);
        return;
    }
    // Middle, top, bottom: this order is tied to the output numbering below. With Y = 3000 the
    // centres are 1500, 2500 and 500, and each band reaches 500 to either side.
    const double centres[3] = {Y / 2, 5 * Y / 6, Y / 6};
    for (int i = 0; i < 3; ++i) {
        const double centre = centres[i];
        for (int j = 0; j < 4; ++j) {
            bool lower = false;
            bool upper = false;
            if (i < 2) {
                // The middle and top bands use extended outputs 1 to 16, eight per band with the
                // lower halves first. For i = 1, j = 2 the lower half is 11 and the upper half 15.
                lower = card.GetExtOutputState(8 * i + j + 1) != 0;
                upper = card.GetExtOutputState(8 * i + 4 + j + 1) != 0;
            } else {
                // The bottom band takes its outputs from the parameter list instead, entries 16 to
                // 19 for the lower halves and 20 to 23 for the upper ones.
                lower = outputOn(para.m_iMulti_Area_port_router[16 + j]);
                upper = outputOn(para.m_iMulti_Area_port_router[20 + j]);
            }
            const int x0 = static_cast<int>(j * X / 4);
            const int x1 = static_cast<int>(j * X / 4 + X / 4);
            DrawZoneGrid(x0, static_cast<int>(centre - Y / 6), x1, static_cast<int>(centre), lower, true);
            DrawZoneGrid(x0, static_cast<int>(centre), x1, static_cast<int>(centre + Y / 6), upper, false);
        }
    }
}

void CRuviRIView::DrawTableOutline() {
    if (!m_bShowTable)
        return;
    Record("table outline");
    const MachineParameters& para = Params();
    const double X = para.m_dTableSizeX;
    const double Y = para.m_dTableSizeY;
    glColor3f(0.0f, 1.0f, 0.0f);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0x1C47);
    // A line strip does not close itself, so the first corner is repeated at the end.
    glBegin(GL_LINE_STRIP);
    glVertex2d(0, 0);
    glVertex2d(X, 0);
    glVertex2d(X, Y);
    glVertex2d(0, Y);
    glVertex2d(0, 0);
    glEnd();
    // Stippling would otherwise carry over to every line drawn afterwards.
    glDisable(GL_LINE_STIPPLE);
}

// Drawn only while one of the first three heads holds tool 6. The line is 400 long from (-100,
// -100), along Y when the board direction is 1 and along X otherwise.
void CRuviRIView::DrawFeedArrow() {
    const MachineParameters& para = Params();
    if (para.m_iCurrentTool[0] != 6 && para.m_iCurrentTool[1] != 6 && para.m_iCurrentTool[2] != 6)
        return;
    Record("feed arrow");
    const float x1 = -100.0f, y1 = -100.0f;
    const float x2 = para.m_iDirectonnofBoard == 1 ? -100.0f : 300.0f;
    const float y2 = para.m_iDirectonnofBoard == 1 ? 300.0f : -100.0f;
    glColor3f(1.0f, 0.0f, 0.0f);
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
    // Base on the end point, the tip 50 beyond it, pointing outwards.
    DrawArrowHead(x1, y1, x2, y2);
    // The same call with the ends swapped puts a head on the starting end too, pointing the other
    // way.
    DrawArrowHead(x2, y2, x1, y1);
    glLineWidth(1.0f);
}

// Red square with half side d and a white cross reaching 3 * d from the centre: d = 2 gives a
// square 4 wide and a cross 12 wide. Line width is whatever the caller has set.
void CRuviRIView::DrawMarker(double x, double y, float d) {
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_STRIP);
    glVertex2d(x - d, y - d);
    glVertex2d(x - d, y + d);
    glVertex2d(x + d, y + d);
    glVertex2d(x + d, y - d);
    glVertex2d(x - d, y - d);
    glEnd();
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex2d(x, y - 3 * d);
    glVertex2d(x, y + 3 * d);
    glVertex2d(x - 3 * d, y);
    glVertex2d(x + 3 * d, y);
    glEnd();
}

void CRuviRIView::DrawToolPosition() {
    Record("tool position");
    const MachineParameters& para = Params();
    // The card's threads update the position while the view draws: one copy under the card's lock.
    const CPoint3D machine = Card().ReadMachinePosition();
    // The marker gets the head offsets added; the status text further down keeps the unshifted
    // machine position.
    double x = machine.m_dX;
    double y = machine.m_dY;
    const int head = Card().GetCurrentHead();
    // A head number outside 0 to 4 must not index the offset tables, so the marker then stays at
    // the machine position.
    if (head >= 0 && head < 5) {
        x += para.m_dDisToLightX[head];
        y += para.m_dDisToLightY[head];
        const int tool = para.m_iCurrentTool[head];
        // Tools 7 and 16 have an eccentric offset that comes on top of the head offset.
        if (tool == 7 || tool == 16) {
            x += para.m_deccentricDis_X_router;
            y += para.m_deccentricDis_Y_router;
        }
    }
    DrawMarker(x, y, ScreenConstantSize());
    QStatusBar* bar = FindStatusBar();
    if (bar != nullptr && g_aiDisplayFlags[0]) {
        CString text;
        text.Format(" X:%.2f Y:%.2f Z:%.2f", MmToUnit(machine.m_dX), MmToUnit(machine.m_dY),
                    MmToUnit(machine.m_dZ));
        ::SetStatusPaneText(bar, 0, QString::fromUtf8((GetLangText(683) + text).GetString()));
    }
}

void CRuviRIView::DrawHeadTracks() {
    CNewMotionCard* card = m_pCard;
    Record("head tracks");
    const float d = ScreenConstantSize();
    for (int i = 0; i < 5; ++i) {
        std::size_t count = 0;
        {
            // The lock is taken in short stretches, so the track list may change between them;
            // each later stretch checks again what it relies on.
            std::lock_guard<std::mutex> lock(card->m_hTrackMutex);
            count = card->m_vecHeadTracks[i].size();
        }
        if (count == 0)
            continue;
        // The colour table has four entries: the fifth head takes the first cutter's colour.
        ColorFromCutter(i < 4 ? m_aCutterColor[i] : m_aCutterColor[0]);
        glLineWidth(2.0f);
        bool lastEmpty = false;
        {
            std::lock_guard<std::mutex> lock(card->m_hTrackMutex);
            for (const std::vector<CPoint3D>& track : card->m_vecHeadTracks[i]) {
                glBegin(GL_LINE_STRIP);
                for (const CPoint3D& p : track)
                    glVertex2d(p.m_dX, p.m_dY);
                glEnd();
            }
            // Taken under the same lock as the drawing, so it describes the tracks just drawn.
            lastEmpty = card->m_vecHeadTracks[i].empty() || card->m_vecHeadTracks[i].back().empty();
        }
        glLineWidth(1.0f);
        if (lastEmpty)
            return;
        if (i == card->GetCurrentHead()) {
            CPoint3D last;
            {
                // The list may have been emptied since the last lock, and back() on an empty
                // vector is undefined. The point is copied out so that the marker is drawn without
                // holding the lock.
                std::lock_guard<std::mutex> lock(card->m_hTrackMutex);
                if (card->m_vecHeadTracks[i].empty() || card->m_vecHeadTracks[i].back().empty())
                    continue;
                last = card->m_vecHeadTracks[i].back().back();
            }
            DrawMarker(last.m_dX, last.m_dY, d);
        }
    }
}

void CRuviRIView::ColorFromCutter(int color) {
    // Red sits in the lowest byte, then green, then blue: 0x0080FF gives red 1.0, green 128 / 255
    // = 0.5 and blue 0.
    glColor3d((color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}

void CRuviRIView::DrawStopPoint() {
    const MachineParameters& para = Params();
    if (!para.m_bSetStopPt)
        return;
    Record("stop point");
    GLfloat previous = 1.0f;
    // The size in force is read first and put back at the end, so the large dot does not affect
    // other points.
    glGetFloatv(GL_POINT_SIZE, &previous);
    glPointSize(9.0f);
    glColor3f(1.0f, 1.0f, 0.0f);
    glBegin(GL_POINTS);
    glVertex2d(para.m_dStopX, para.m_dStopY);
    glEnd();
    glPointSize(previous);
}

namespace {

// Draws a tick of length 5 at each entry, in the direction its Z gives in degrees: an entry at
// (10, 20) with Z = 90 runs to (10, 25). The mutex is held for the whole pass, so the caller must
// not hold it already.
void DrawAngleTrace(std::mutex& mutex, const std::vector<TraceEntry>& trace, float r, float g, float b) {
    std::lock_guard<std::mutex> lock(mutex);
    glColor3f(r, g, b);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    for (const TraceEntry& entry : trace) {
        const double a = entry.dot.m_dZ * M_PI / 180.0;
        glVertex2d(entry.dot.m_dX, entry.dot.m_dY);
        glVertex2d(entry.dot.m_dX + 5 * std::cos(a), entry.dot.m_dY + 5 * std::sin(a));
    }
    glEnd();
    glLineWidth(1.0f);
}

}  // namespace

void CRuviRIView::DrawEncoderTrace() {
    Record("encoder trace");
    // Encoder and profile traces share one mutex; the colours, green here and red for the profile,
    // tell them apart.
    DrawAngleTrace(Card().m_hProfileTraceMutex, g_vecEncoderTrace, 0.0f, 1.0f, 0.0f);
}

void CRuviRIView::DrawProfileTrace() {
    Record("profile trace");
    DrawAngleTrace(Card().m_hProfileTraceMutex, g_vecProfileTrace, 1.0f, 0.0f, 0.0f);
}

// Draws a line across the path at each profile point, with Z as its half length. DrawProfileTrace
// reads Z of the same entries as an angle.
void CRuviRIView::DrawSpeedTrace() {
    Record("speed trace");
    std::lock_guard<std::mutex> lock(Card().m_hProfileTraceMutex);
    glColor3f(1.0f, 0.0f, 0.0f);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    // Each point needs its predecessor for the direction, so the loop starts at 1 and an empty or
    // one-entry trace draws nothing.
    for (std::size_t i = 1; i < g_vecProfileTrace.size(); ++i) {
        const CPoint3D& a = g_vecProfileTrace[i - 1].dot;
        const CPoint3D& p = g_vecProfileTrace[i].dot;
        const double length = std::hypot(p.m_dX - a.m_dX, p.m_dY - a.m_dY);
        // Two coinciding points have no direction, and dividing by their distance would give
        // invalid coordinates.
        if (length <= 0.0)
            continue;
        const double ux = (p.m_dX - a.m_dX) / length, uy = (p.m_dY - a.m_dY) / length;
        const double s = p.m_dZ;
        // (uy, -ux) is the path direction turned by a right angle. From (0, 0) to (10, 0) with Z =
        // 4 the line runs from (10, -4) to (10, 4).
        glVertex2d(p.m_dX + s * uy, p.m_dY - s * ux);
        glVertex2d(p.m_dX - s * uy, p.m_dY + s * ux);
    }
    glEnd();
    glLineWidth(1.0f);
}

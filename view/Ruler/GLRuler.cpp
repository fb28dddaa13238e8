/*
 * Draws tick rulers in whole view units, and a scroll bar whose thumb shows which part of a larger
 * range is in the window. CGLRuler chooses its tick step in CalcStep from the range and the band's
 * length, and its drawing and label methods work from that result. CGLGruler is itself a ruler
 * over the whole range and owns an inner ruler for the window; SetWindow and ScrollTo change the
 * inner range, and MapThumb turns it into a thumb position. SetRuler has to come first, because it
 * sets the bands, the bar and the step that the other methods divide by.
 */
#include "view/Ruler/GLRuler.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "view/Ruler/GLFont.h"

// The steps must stay in ascending order, because CalcStep takes the first one that is large
// enough, and their number must match kTableSize.
const double CGLRuler::s_steps[52] = {
    0.0005, 0.001, 0.002, 0.004, 0.005,  0.01,   0.02,   0.04,   0.05,   0.1,     0.2,     0.4,     0.5,
    1,      2,     4,     5,     10,     20,     25,     30,     40,     50,      60,      70,      80,
    90,     100,   200,   250,   400,    500,    800,    1000,   2000,   4000,    5000,    8000,    10000,
    20000,  40000, 50000, 80000, 100000, 200000, 400000, 500000, 800000, 1000000, 2000000, 4000000, 5000000};

namespace {

constexpr int kTableSize = 52;
// Past the table's end the step grows tenfold at a time; the cap keeps a range that is not a
// number from looping.
constexpr int kMaxStepIndex = kTableSize + 400;

// Index 51 is the last entry, 5000000; index 52 gives 5000000 * 10 = 50000000, so the steps go on
// rising past the table.
double StepAt(int index) {
    if (index < kTableSize)
        return CGLRuler::s_steps[index];
    return CGLRuler::s_steps[kTableSize - 1] * std::pow(10.0, index - (kTableSize - 1));
}

int Trunc(double value) {
    return static_cast<int>(std::trunc(value));
}

void Line(int x0, int y0, int x1, int y1) {
    glBegin(GL_LINES);
    glVertex2i(x0, y0);
    glVertex2i(x1, y1);
    glEnd();
}

}  // namespace

void CGLRuler::SetRuler(double minimum, double maximum, int divisions, double unusedValue, int x0, int y0,
                        int x1, int y1, unsigned int color, int orientation, int mode) {
    m_dDivisions = divisions;
    m_dOrigin = minimum;
    m_nBand[0] = x0;
    m_nBand[1] = y0;
    m_nBand[2] = x1;
    m_nBand[3] = y1;
    // The length is the plain difference of the edges, although the drawing counts both edges as
    // part of the band: 0 to 200 has length 200.
    m_nLength = orientation == 0 ? x1 - x0 : y1 - y0;
    m_nColor = color;
    m_dMinimum = minimum;
    m_dMaximum = maximum;
    m_nOrientation = orientation;
    m_dUnusedValue = unusedValue;
    m_nMode = mode;
    CalcStep();
}

void CGLRuler::SetDivisions(int divisions) {
    // CalcStep reads the range and the length alone, so the divisions have no part in choosing the
    // step.
    m_dDivisions = divisions;
    CalcStep();
}

void CGLRuler::SetRange(double minimum, double maximum, double divisions) {
    m_dMinimum = minimum;
    m_dMaximum = maximum;
    m_dDivisions = divisions;
    CalcStep();
}

// Takes the smallest step that cuts the range into at most 100 parts, then coarsens it until ticks
// stand at least 4 units apart. For 0 to 300 on 200 units, r is 3 and the first step is 4, with
// 200 / 75 = 2.67 units per tick; step 5 gives 3.33, and step 10 gives 6.67 and stays.
void CGLRuler::CalcStep() {
    const double range = m_dMaximum - m_dMinimum;
    const double r = range / 100.0;
    int index = 0;
    while (index < kMaxStepIndex && !(StepAt(index) >= r))
        ++index;
    m_dStep = StepAt(index);
    m_dPixelsPerStep = m_nLength / (range / m_dStep);
    // Without a positive range or a band of at least one unit no step gives 4 units; the first rule
    // alone then chooses.
    if (!(range > 0.0) || m_nLength < 1)
        return;
    while (m_dPixelsPerStep < 4.0 && index < kMaxStepIndex) {
        ++index;
        m_dStep = StepAt(index);
        m_dPixelsPerStep = m_nLength / (range / m_dStep);
    }
}

void CGLRuler::GetFirstTick(double& index, int& offset) const {
    const double step = m_dStep;
    double k = 0.0;
    // Start next to the answer instead of counting up from 0, then settle as the plain count would.
    if (m_dMinimum >= 0.0) {
        k = std::max(0.0, std::floor(m_dMinimum / step) - 1.0);
        while (k * step < m_dMinimum)
            k += 1.0;
    } else {
        k = std::min(0.0, std::ceil(m_dMinimum / step) + 1.0);
        while (k * step > m_dMinimum)
            k -= 1.0;
    }
    // Steps back at least once, so the tick found lies before the minimum and its offset is zero
    // or negative. With minimum 23, step 5 and 8 units per step, k settles at 5, goes back to 4,
    // and (20 - 23) / 5 * 8 = -4.8 is cut to -4.
    do {
        k -= 1.0;
        offset = Trunc((k * step - m_dMinimum) / step * m_dPixelsPerStep);
    } while (offset > 0);
    index = k;
}

CString CGLRuler::TrimmedLabel(double value) {
    CString text;
    text.Format("%3.2f", value);
    // The zeros go before the point, which shields those of the whole part: 10.00 becomes 10. and
    // then 10, and 2.50 becomes 2.5.
    text.TrimRight('0');
    text.TrimRight('.');
    return text;
}

// The far edges belong to the rectangle, hence the + 1. In colour mode 1 the colour holds red,
// green and blue from the high byte down, so 0xCC9900 gives 0.8, 0.6 and 0; otherwise it is a
// palette index.
void CGLRuler::FillRect(int x0, int y0, int x1, int y1, unsigned int color) const {
    if (m_nColorMode == 1)
        glColor3d(((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
    else
        glIndexi(static_cast<GLint>(color));
    glBegin(GL_QUADS);
    glVertex2i(x0, y0);
    glVertex2i(x1 + 1, y0);
    glVertex2i(x1 + 1, y1 + 1);
    glVertex2i(x0, y1 + 1);
    glEnd();
}

void CGLRuler::SetTickColor() const {
    if (m_nColorMode == 1)
        glColor3d(0.0, 0.0, 0.0);
    else
        glIndexi(0);
}

int CGLRuler::Draw(CGLFont* font, int) {
    // An empty or reversed range has no usable tick spacing, and with an infinite maximum the loop
    // below would not end.
    if (!(m_dMaximum > m_dMinimum) || !(m_dStep > 0.0) || !std::isfinite(m_dMaximum - m_dMinimum))
        return 0;
    const int x0 = m_nBand[0], y0 = m_nBand[1], x1 = m_nBand[2], y1 = m_nBand[3];
    FillRect(x0, y0, x1, y1, m_nColor);
    SetTickColor();

    double k = 0.0;
    int offset = 0;
    GetFirstTick(k, offset);
    const int bandStart = m_nOrientation == 0 ? x0 : y0;
    for (int j = 0; k * m_dStep <= m_dMaximum; ++j, k += 1.0) {
        // Each position is worked out from the tick's number and not from the tick before, so the
        // truncation errors do not add up along the band.
        const int position = Trunc(bandStart + offset + j * m_dPixelsPerStep);
        const bool major = std::fmod(k, 10.0) == 0.0;
        const bool half = std::fmod(k, 5.0) == 0.0;
        if (m_nOrientation == 0) {
            // On a band from 0 to 20 a tenth tick runs from 20 to 0, a fifth one to 10 and the
            // others to 16. The major case is tested first because each tenth tick is also a fifth
            // one.
            const int top = major ? y0 : half ? Trunc(0.5 * y0 + 0.5 * y1) : Trunc(0.2 * y0 + 0.8 * y1);
            Line(position, y1, position, top);
        } else {
            const int left = major ? x0 : half ? Trunc(0.5 * x0 + 0.5 * x1) : Trunc(0.2 * x0 + 0.8 * x1);
            Line(x1, position, left, position);
        }
        if (!major || !font)
            continue;
        const CString label = TrimmedLabel(k * m_dStep);
        if (m_nOrientation == 0) {
            if (position + 5 < x1)
                font->Draw3DText(label, position + 5, y0 + Trunc(0.1 * (y1 - y0)), 0.0);
        } else {
            font->Draw3DText(label, x0 + Trunc(0.7 * (x1 - x0)), position + 5, 90.0);
        }
        // Drawing a label changes OpenGL state, so the next tick sets out with its own colour
        // again.
        SetTickColor();
    }
    return 0;
}

// The result points into one text shared by all rulers, which the next call overwrites, so a
// caller that keeps it must copy it. A horizontal band from 100 to 300 over 0 to 50 gives 10.00 at
// 140. On a vertical band the value falls as the coordinate grows.
const char* CGLRuler::GetLabelAt(int coordinate) const {
    static CString s_label;
    const double perUnit = (m_dMaximum - m_dMinimum) / m_nLength;
    const double value = m_nOrientation == 0
                             ? m_dMinimum + perUnit * (coordinate - m_nBand[0])
                             : m_dMinimum + perUnit * (m_nBand[3] - m_nBand[1] - coordinate + 1);
    s_label.Format("%3.2f", value);
    return s_label;
}

dpt CGLRuler::GetStepIndexRange() const {
    double low = std::trunc(m_dMinimum / m_dStep);
    // Truncation moves a negative quotient up towards zero, so one more step is taken off to stay
    // below the minimum: -23 / 5 gives -4 and then -5.
    if (m_dMinimum < 0.0)
        low -= 1.0;
    return dpt(low, std::trunc(m_dMaximum / m_dStep));
}

// Copies the step and spacing as they are instead of calling CalcStep, so ScrollTo gets back
// exactly the state it saved.
void CGLRuler::CopyFrom(const CGLRuler& other) {
    m_dOrigin = other.m_dOrigin;
    m_dDivisions = other.m_dDivisions;
    m_nColorMode = other.m_nColorMode;
    m_nColor = other.m_nColor;
    std::copy(std::begin(other.m_nBand), std::end(other.m_nBand), m_nBand);
    std::copy(std::begin(other.m_nThumb), std::end(other.m_nThumb), m_nThumb);
    m_dMinimum = other.m_dMinimum;
    m_dMaximum = other.m_dMaximum;
    m_nOrientation = other.m_nOrientation;
    m_dStep = other.m_dStep;
    m_dPixelsPerStep = other.m_dPixelsPerStep;
    m_nLength = other.m_nLength;
    m_dUnusedValue = other.m_dUnusedValue;
    m_nMode = other.m_nMode;
}

// ---- CGLGruler ----

CGLGruler::CGLGruler() : m_pInner(new CGLRuler) {}

CGLGruler::~CGLGruler() {
    delete m_pInner;
}

// The bar spans from 5 to 95 percent of the current length and the full thickness of the band, so
// both must be set before the call. A length of 180 from 0 gives 9 to 171. The thumb starts out as
// large as the bar.
void CGLGruler::PlaceBar() {
    const int along = m_nOrientation == 0 ? m_nBand[0] : m_nBand[1];
    std::copy(std::begin(m_nBand), std::end(m_nBand), m_nBar);
    const int start = along + Trunc(0.05 * m_nLength);
    const int end = along + Trunc(0.95 * m_nLength);
    if (m_nOrientation == 0) {
        m_nBar[0] = start;
        m_nBar[2] = end;
    } else {
        m_nBar[1] = start;
        m_nBar[3] = end;
    }
    std::copy(std::begin(m_nBar), std::end(m_nBar), m_nThumb);
}

void CGLGruler::SetRuler(double minimum, double maximum, int divisions, double unusedValue, int x0, int y0,
                         int x1, int y1, unsigned int color, int orientation, int mode) {
    const int colorMode = mode == 1 ? 0 : 1;
    SetColorMode(colorMode);
    m_pInner->SetColorMode(colorMode);
    CGLRuler::SetRuler(minimum, maximum, divisions, unusedValue, x0, y0, x1, y1, color, orientation, mode);
    m_nWholeBand[0] = x0;
    m_nWholeBand[1] = y0;
    m_nWholeBand[2] = x1;
    m_nWholeBand[3] = y1;
    // The step was chosen for the full length; spacing and length then shrink together, so that
    // the whole range takes up nine tenths of the band.
    m_dPixelsPerStep *= 0.9;
    m_nLength = Trunc(0.9 * m_nLength);
    // The band splits across its thickness: this ruler's half, then the inner ruler's.
    if (orientation == 0) {
        // For 0 to 40 the middle is 20: this ruler keeps 0 to 19 and the inner one gets 20 to 39,
        // both equally thick.
        const int mid = (y0 + y1) / 2;
        m_nBand[3] = mid - 1;
        const int thickness = m_nBand[3] - m_nBand[1];
        m_nInnerBand[0] = x0;
        m_nInnerBand[1] = mid;
        m_nInnerBand[2] = x1;
        m_nInnerBand[3] = mid + thickness;
    } else {
        const int mid = (x0 + x1) / 2;
        m_nBand[2] = mid - 1;
        const int thickness = m_nBand[2] - m_nBand[0];
        m_nInnerBand[0] = mid;
        m_nInnerBand[1] = y0;
        m_nInnerBand[2] = mid + thickness;
        m_nInnerBand[3] = y1;
    }
    PlaceBar();
    m_nUsableStart = Trunc(0.05 * m_nLength);
    m_nUsableEnd = Trunc(0.95 * m_nLength);
    m_pInner->SetRuler(minimum, maximum, divisions, unusedValue, m_nInnerBand[0], m_nInnerBand[1],
                       m_nInnerBand[2], m_nInnerBand[3], color, orientation, mode);
}

// The rectangle given here is this ruler's own part, not the whole band as in SetRuler; the inner
// ruler is laid next to it with the same thickness. Both rulers keep their ranges.
void CGLGruler::Relayout(int x0, int y0, int x1, int y1, const dpt& point) {
    const double unused = m_nOrientation == 0 ? point.x : point.y;
    CGLRuler::SetRuler(m_dMinimum, m_dMaximum, Trunc(m_dDivisions), unused, x0, y0, x1, y1, m_nColor,
                       m_nOrientation, m_nMode);
    PlaceBar();
    const int length = m_nOrientation == 0 ? x1 - x0 : y1 - y0;
    m_nUsableStart = Trunc(0.05 * 0.9 * (length + 1));
    m_nUsableEnd = Trunc(0.95 * 0.9 * (length + 1));
    if (m_nOrientation == 0) {
        m_nInnerBand[0] = x0;
        m_nInnerBand[1] = y1 + 1;
        m_nInnerBand[2] = x1;
        m_nInnerBand[3] = y1 + 1 + (y1 - y0);
    } else {
        m_nInnerBand[0] = x1 + 1;
        m_nInnerBand[1] = y0;
        m_nInnerBand[2] = x1 + 1 + (x1 - x0);
        m_nInnerBand[3] = y1;
    }
    m_pInner->SetRuler(m_pInner->GetMinimum(), m_pInner->GetMaximum(), Trunc(m_pInner->GetDivisions()),
                       unused, m_nInnerBand[0], m_nInnerBand[1], m_nInnerBand[2], m_nInnerBand[3], m_nColor,
                       m_nOrientation, m_nMode);
}

// Maps the inner range linearly onto the bar, where lo and hi pick the x or the y edges. With a
// bar from 10 to 190, a whole range of 0 to 100 and a window of 25 to 50, the thumb runs from 55
// to 100. The result is not held inside the bar; ScrollTo does that itself.
void CGLGruler::MapThumb() {
    const int lo = m_nOrientation == 0 ? 0 : 1;
    const int hi = lo + 2;
    const double barLength = m_nBar[hi] - m_nBar[lo];
    const double range = m_dMaximum - m_dMinimum;
    std::copy(std::begin(m_nBar), std::end(m_nBar), m_nThumb);
    m_nThumb[lo] = Trunc(m_nBar[lo] + (m_pInner->GetMinimum() - m_dMinimum) / range * barLength);
    m_nThumb[hi] = Trunc(m_nBar[lo] + (m_pInner->GetMaximum() - m_dMinimum) / range * barLength);
}

int CGLGruler::SetWindow(const dpt& range, int divisions) {
    m_pInner->SetRange(range.x, range.y, divisions);
    MapThumb();
    // Only the smallest step, 0.0005, is below 0.001. The 1 reports this, but the new window
    // stays, unlike in ScrollTo.
    return m_pInner->GetStep() < 0.001 ? 1 : 0;
}

// The point is a value of the range, the window's new start, and the window keeps its width. If
// the step gets too small, the inner ruler and the thumb go back to what they were and 1 is
// returned.
int CGLGruler::ScrollTo(const dpt& point, double divisions) {
    m_savedInner.CopyFrom(*m_pInner);
    int savedThumb[4];
    std::copy(std::begin(m_nThumb), std::end(m_nThumb), savedThumb);
    const double width = m_pInner->GetRange();
    const double start = m_nOrientation == 0 ? point.x : point.y;
    m_pInner->SetRange(start, start + width, m_pInner->GetDivisions());
    MapThumb();
    // The thumb stays inside the bar in both orientations, along the bar's own direction.
    const int lo = m_nOrientation == 0 ? 0 : 1;
    const int hi = lo + 2;
    int& clampStart = m_nOrientation == 0 ? m_nClampStartH : m_nClampStartV;
    int& clampEnd = m_nOrientation == 0 ? m_nClampEndH : m_nClampEndV;
    clampStart = 0;
    clampEnd = 0;
    if (m_nThumb[lo] < m_nBar[lo]) {
        m_nThumb[lo] = m_nBar[lo];
        clampStart = 1;
    }
    // The cut changes the thumb and not the inner range. On a bar from 10 to 190 over 0 to 100, a
    // window of 90 to 120 maps to 172 to 226, and the thumb ends at 190 with the flag 2.
    if (m_nThumb[hi] > m_nBar[hi]) {
        m_nThumb[hi] = m_nBar[hi];
        clampEnd = 2;
    }
    m_pInner->SetRange(m_pInner->GetMinimum(), m_pInner->GetMaximum(), divisions);
    if (m_pInner->GetStep() < 0.001) {
        m_pInner->CopyFrom(m_savedInner);
        std::copy(std::begin(savedThumb), std::end(savedThumb), m_nThumb);
        return 1;
    }
    return 0;
}

void CGLGruler::Reset() {
    m_pInner->SetRange(m_dMinimum, m_dMaximum, 0.0);
    std::copy(std::begin(m_nBar), std::end(m_nBar), m_nThumb);
    m_nClampStartH = m_nClampEndH = m_nClampStartV = m_nClampEndV = 0;
}

void CGLGruler::GetBar(int rect[4]) const {
    std::copy(std::begin(m_nBar), std::end(m_nBar), rect);
}
void CGLGruler::GetThumb(int rect[4]) const {
    std::copy(std::begin(m_nThumb), std::end(m_nThumb), rect);
}

// Mode 0 draws both rulers, 1 only this ruler's labels and 2 only the inner ruler. The bar comes
// with each mode but needs a font, so a null font leaves at most the inner ruler, without labels.
int CGLGruler::Draw(CGLFont* font, int mode, int flag) {
    if (font && m_dMaximum > m_dMinimum) {
        DrawScrollBar();
        if (mode == 0 || mode == 1) {
            if (m_nOrientation == 0)
                DrawHorizontalLabels(font);
            else
                DrawVerticalLabels(font);
        }
    }
    if (mode == 0 || mode == 2)
        m_pInner->Draw(font, flag);
    return 0;
}

void CGLGruler::DrawScrollBar() const {
    if (m_nColorMode == 1)
        glColor3d(0.8, 0.8, 0.8);
    else
        glIndexi(40);
    glBegin(GL_QUADS);
    glVertex2i(m_nBar[0], m_nBar[1]);
    glVertex2i(m_nBar[2] + 1, m_nBar[1]);
    glVertex2i(m_nBar[2] + 1, m_nBar[3] + 1);
    glVertex2i(m_nBar[0], m_nBar[3] + 1);
    glEnd();

    if (m_nColorMode == 1)
        glColor3d(((m_nColor >> 16) & 0xFF) / 255.0, ((m_nColor >> 8) & 0xFF) / 255.0,
                  (m_nColor & 0xFF) / 255.0);
    else
        glIndexi(static_cast<GLint>(m_nColor));
    const double x0 = m_nThumb[0], y0 = m_nThumb[1], x1 = m_nThumb[2], y1 = m_nThumb[3];
    glBegin(GL_POLYGON);
    if (m_nOrientation == 0) {
        // The thumb's ends are half circles with half the bar's thickness as radius. Ten steps of
        // 0.31416 make half a turn, first round the far end and then back round the near one,
        // which closes the outline.
        const int u = (m_nBar[3] - m_nBar[1] + 1) / 2;
        glVertex2i(Trunc(x0 + u), Trunc(y0));
        glVertex2i(Trunc(x1 - u), Trunc(y0));
        for (int i = 1; i <= 10; ++i) {
            const double t = 0.31416 * i;
            glVertex2i(Trunc(x1 - u + u * std::sin(t)), Trunc(y0 + u * (1.0 - std::cos(t))));
        }
        glVertex2i(Trunc(x1 - u), Trunc(y1));
        glVertex2i(Trunc(x0 + u), Trunc(y1));
        for (int i = 1; i <= 10; ++i) {
            const double t = 0.31416 * i;
            glVertex2i(Trunc(x0 + u - u * std::sin(t)), Trunc(y1 - u * (1.0 - std::cos(t))));
        }
    } else {
        // This is the same outline with x and y exchanged, so it runs round in the opposite sense,
        // which matters if face culling is on.
        const int u = (m_nBar[2] - m_nBar[0] + 1) / 2;
        glVertex2i(Trunc(x0), Trunc(y0 + u));
        glVertex2i(Trunc(x0), Trunc(y1 - u));
        for (int i = 1; i <= 10; ++i) {
            const double t = 0.31416 * i;
            glVertex2i(Trunc(x0 + u * (1.0 - std::cos(t))), Trunc(y1 - u + u * std::sin(t)));
        }
        glVertex2i(Trunc(x1), Trunc(y1 - u));
        glVertex2i(Trunc(x1), Trunc(y0 + u));
        for (int i = 1; i <= 10; ++i) {
            const double t = 0.31416 * i;
            glVertex2i(Trunc(x1 - u * (1.0 - std::cos(t))), Trunc(y0 + u - u * std::sin(t)));
        }
    }
    glEnd();
}

void CGLGruler::DrawHorizontalLabels(CGLFont* font) const {
    const int x0 = m_nBand[0], y0 = m_nBand[1], x1 = m_nBand[2], y1 = m_nBand[3];
    // The labels count tenths from the step at the minimum, not from multiples of ten: minimum 23
    // and step 5 start at k = 4 and give 20, 70 and 120. The 20 lies before the band and is passed
    // over.
    for (double k = std::trunc(m_dMinimum / m_dStep); k <= m_dMaximum / m_dStep; k += 10.0) {
        SetTickColor();
        const int position = Trunc(k * m_dPixelsPerStep - m_dMinimum / m_dStep * m_dPixelsPerStep) + x0 - 1;
        if (position < x0 || position > x1 || position > x0 + m_nLength + m_nUsableStart)
            continue;
        Line(position, y0, position, y1);
        font->Draw3DText(TrimmedLabel(k * m_dStep), position + 5, y0 + Trunc(0.1 * (y1 - y0)), 0.0);
    }
}

void CGLGruler::DrawVerticalLabels(CGLFont* font) const {
    const int x0 = m_nBand[0], y0 = m_nBand[1], x1 = m_nBand[2];
    for (double k = std::trunc(m_dMinimum / m_dStep); k <= m_dMaximum / m_dStep; k += 10.0) {
        SetTickColor();
        // The position is counted from the band's start here, so it is compared with 0, and y0 is
        // added only when drawing.
        const int position = Trunc(k * m_dPixelsPerStep - m_dMinimum / m_dStep * m_dPixelsPerStep);
        if (position < 0 || position > m_nLength + 2 * m_nUsableStart)
            continue;
        Line(x0, y0 + position, x1, y0 + position);
        font->Draw3DText(TrimmedLabel(k * m_dStep), x0 + Trunc(0.8 * (x1 - x0)), y0 + position + 5, 90.0);
    }
}

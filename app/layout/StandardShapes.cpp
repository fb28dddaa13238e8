// The standard shapes the operator adds without a drawing.
#include <cmath>
#include <cstdlib>

#include "app/document/DocViewLink.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "geometry/settings/CurveSettings.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr int kTextTooSmall = 703;

void TooSmall() {
    AfxMessageBox(GetLangText(kTextTooSmall));
}

// A prompted number; false when the dialog was cancelled or the text left empty.
bool AskNumber(int textId, double& value) {
    const PromptAnswer answer = PromptForText(GetLangText(textId));
    if (!answer.accepted || answer.text.IsEmpty()) {
        return false;
    }
    value = std::atof(answer.text.GetString());
    return true;
}

// A prompted length in mm; false when cancelled, empty or (with text 703) below 1 mm.
bool AskLength(int textId, double& value) {
    if (!AskNumber(textId, value)) {
        return false;
    }
    value = UnitToMm(value);
    if (value < 1.0) {
        TooSmall();
        return false;
    }
    return true;
}

CArc* FullCircle(double cx, double cy, double radius) {
    return new CArc(cx, cy, 0.0, radius, 0.0, 360.0);
}

CEllipse* NewEllipse(double cx, double cy, double axisX, double axisY, double b) {
    auto* ellipse = new CEllipse;
    CDot centre(cx, cy, 0.0);
    CDot axis(axisX, axisY, 0.0);
    ellipse->SetByCenterAxisPoint(&axis, &centre, b, 0.0, kTwoPi);
    return ellipse;
}

void CDot2(double& x, double& y, const CDot& dot) {
    x = dot.m_dX;
    y = dot.m_dY;
}

// The card's reference point, where the typed-in shapes start; the origin without a card.
CDot ReferencePoint(const CNewMotionCard* card) {
    if (card != nullptr) {
        return CDot(card->m_dRefPointX, card->m_dRefPointY, 0.0);
    }
    return CDot(0.0, 0.0, 0.0);
}

}  // namespace

void CRuviRIDoc::AddLineShape(double x, double y, double length, double angleDegrees) {
    if (length < 0.1) {
        TooSmall();
        return;
    }
    const double angle = angleDegrees * kPi / 180.0;
    AddCompoundCurve({new CLine(x, y, x + length * std::cos(angle), y + length * std::sin(angle))}, -1, 0.0,
                     false, 0.0);
    UpdateAllViews(nullptr);
}

void CRuviRIDoc::AddRectangleShape(double x, double y, double width, double height) {
    if (width < 0.1 || height < 0.1) {
        TooSmall();
        return;
    }
    const double X = x + width / 2.0;
    const double Y = y + height / 2.0;
    AddCompoundCurve({new CLine(X, Y, X - width, Y), new CLine(X - width, Y, X - width, Y - height),
                      new CLine(X - width, Y - height, X, Y - height), new CLine(X, Y - height, X, Y)},
                     -1, 0.0, false, 0.0);
    UpdateAllViews(nullptr);
}

void CRuviRIDoc::AddEllipseShape(double x, double y, double a, double b) {
    if (a < 0.1 || b < 0.1) {
        TooSmall();
        return;
    }
    if (std::fabs(a - b) < 0.01) {
        AddCompoundCurve({FullCircle(x, y + b - a, a)}, -1, 0.0, true, a);
    } else {
        AddCompoundCurve({NewEllipse(x, y, x - a, y, b)}, -1, 0.0, false, 0.0);
    }
    UpdateAllViews(nullptr);
}

void CRuviRIDoc::AddRingShape(double x, double y, double r1, double r2) {
    if (r1 < 0.1 || r2 < 0.1) {
        TooSmall();
        return;
    }
    const double R = std::max(r1, r2);
    if (std::fabs(r1 - r2) < 0.2) {
        AddCompoundCurve({FullCircle(x + R - r1, y + R - r1, r1)}, -1, 0.0, true, r1);
        return;
    }
    AddRingPair(x, y, r1, r2, x - R, x + R, y - R, y + R);
}

void CRuviRIDoc::AddRingPair(double cx, double cy, double r1, double r2, double minX, double maxX,
                             double minY, double maxY) {
    const INT_PTR first = m_arrCurves.GetSize();
    AddCompoundCurve({FullCircle(cx, cy, r1)}, -1, 0.0, true, r1);
    AddCompoundCurve({FullCircle(cx, cy, r2)}, -1, 0.0, true, r2);
    std::vector<CCompoundCurve*> added;
    for (INT_PTR i = first; i < m_arrCurves.GetSize(); ++i) {
        added.push_back(m_arrCurves[i]);
    }
    for (size_t k = 0; k < added.size(); ++k) {
        CCompoundCurve* curve = added[k];
        curve->m_aiBoxLock.RemoveAll();
        for (size_t other = 0; other < added.size(); ++other) {
            if (other != k) {
                curve->m_aiBoxLock.Add(static_cast<int>(first + static_cast<INT_PTR>(other)));
            }
        }
        curve->m_boxOriginal.Set(minX, maxX, minY, maxY, 0.0, 0.0);
        curve->m_bInGroup = 1;
        curve->m_iIndex = static_cast<int>(first + static_cast<INT_PTR>(k));
        curve->m_pDoc = this;
        curve->UpdateDirectionMarks();
        curve->GetBoundingRect(true);
        curve->TestClosed();
    }
    BuildContourTree(added, false, MachineParams().m_bRecoInoutPrecisely == 0, false);
}

void CRuviRIDoc::AddGridShape(double x, double y, double cellWidth, double cellHeight, int columns,
                              int rows) {
    const double W = columns * cellWidth;
    const double H = rows * cellHeight;
    std::vector<CCompoundCurve*> added;
    auto keep = [&added](CCompoundCurve* curve) {
        if (curve != nullptr) {
            added.push_back(curve);
        }
    };
    for (int i = 1; i < rows; ++i) {
        keep(AddCompoundCurve({new CLine(x, y - i * cellHeight, x - W, y - i * cellHeight)}, -1, 0.0, false,
                              0.0));
    }
    for (int j = 1; j < columns; ++j) {
        keep(AddCompoundCurve({new CLine(x - j * cellWidth, y, x - j * cellWidth, y - H)}, -1, 0.0, false,
                              0.0));
    }
    keep(AddCompoundCurve({new CLine(x, y, x - W, y), new CLine(x - W, y, x - W, y - H),
                           new CLine(x - W, y - H, x, y - H), new CLine(x, y - H, x, y)},
                          -1, 0.0, false, 0.0));
    BuildContourTree(added, false, MachineParams().m_bRecoInoutPrecisely == 0, false);
    UpdateAllViews(nullptr);
}

void CRuviRIDoc::PromptLine() {
    double length = 0.0;
    double angleDegrees = 0.0;
    if (!AskLength(709, length) || !AskNumber(708, angleDegrees)) {
        return;
    }
    double x0 = 0.0;
    double y0 = 0.0;
    CDot2(x0, y0, ReferencePoint(GetCard()));
    const double angle = angleDegrees * kPi / 180.0;
    AddCompoundCurve({new CLine(x0, y0, x0 + length * std::cos(angle), y0 + length * std::sin(angle))}, -1,
                     0.0, false, 0.0);
    UpdateAllViews(nullptr);
}

void CRuviRIDoc::PromptRectangle() {
    double w = 0.0;
    double h = 0.0;
    if (!AskLength(707, w) || !AskLength(706, h)) {
        return;
    }
    double x0 = 0.0;
    double y0 = 0.0;
    CDot2(x0, y0, ReferencePoint(GetCard()));
    AddCompoundCurve({new CLine(x0, y0, x0 + w, y0), new CLine(x0 + w, y0, x0 + w, y0 + h),
                      new CLine(x0 + w, y0 + h, x0, y0 + h), new CLine(x0, y0 + h, x0, y0)},
                     -1, 0.0, false, 0.0);
    UpdateAllViews(nullptr);
}

void CRuviRIDoc::PromptEllipse() {
    double a = 0.0;
    double b = 0.0;
    if (!AskLength(705, a) || !AskLength(704, b)) {
        return;
    }
    double x0 = 0.0;
    double y0 = 0.0;
    CDot2(x0, y0, ReferencePoint(GetCard()));
    if (std::fabs(a - b) < 0.01) {
        AddCompoundCurve({FullCircle(x0 + a, y0 + a, a)}, -1, 0.0, true, a);
    } else {
        AddCompoundCurve({NewEllipse(x0 + a, y0 + b, x0 + 2.0 * a, y0 + b, b)}, -1, 0.0, false, 0.0);
    }
    UpdateAllViews(nullptr);
}

void CRuviRIDoc::PromptRing() {
    double r1 = 0.0;
    double r2 = 0.0;
    if (!AskLength(1097, r1) || !AskLength(1098, r2)) {
        return;
    }
    double x0 = 0.0;
    double y0 = 0.0;
    CDot2(x0, y0, ReferencePoint(GetCard()));
    const double R = std::max(r1, r2);
    if (std::fabs(r1 - r2) < 0.2) {
        AddCompoundCurve({FullCircle(x0 + r1, y0 + r1, r1)}, -1, 0.0, true, r1);
    } else {
        AddRingPair(x0 + R, y0 + R, r1, r2, x0, x0 + 2.0 * R, y0, y0 + 2.0 * R);
    }
    UpdateAllViews(nullptr);
}

bool CRuviRIDoc::BeginDynamicShape() {
    if (CDocViewLink* view = FindMainView()) {
        if (view->GetInteractionState() != 0) {
            return false;
        }
    }
    m_DynamicDraw.SetType(4);
    m_DynamicDraw.CreateShapeObject();
    return true;
}

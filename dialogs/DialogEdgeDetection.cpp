/*
 * Lets the operator pick a shape and an offset and starts an edge detection run on a worker of the
 * card. One table ties each shape button to its icon, tip and click handler; the constructor and
 * OnInitDialog both read it. The offset is held here in the operator's display unit and in the
 * card in millimetres, with a conversion on opening and another on starting a run. Stopping goes
 * through a flag in the card, not through the dialog. The prompts installed at the end work
 * without any dialog.
 */
#include "dialogs/DialogEdgeDetection.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <cmath>
#include <numbers>

#include "app/AppKeyFilter.h"
#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "controls/ButtonST.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "view/WorkerEntryPoints.h"

namespace {

struct ShapeButtonRow {
    int id;
    int icon;
    const char* tip;
    void (CDialogEdgeDetection::*handler)();
};

// In the order the buttons are set up.
const ShapeButtonRow kShapeButtons[] = {
    {CDialogEdgeDetection::kCircleButton, 457, "circle", &CDialogEdgeDetection::OnBnClickedCircle},
    {CDialogEdgeDetection::kEllipseButton, 460, "ellipse", &CDialogEdgeDetection::OnBnClickedEllipse},
    {CDialogEdgeDetection::kPolygonButton, 459, "polygon", &CDialogEdgeDetection::OnBnClickedPolygon},
    {CDialogEdgeDetection::kRingButton, 470, "Ring", &CDialogEdgeDetection::OnBnClickedRing},
};

constexpr int kIconSize = 40;
// The button face shows through this colour; the drawing blends into it at its edges.
constexpr COLORREF kIconTransparent = RGB(255, 255, 255);
// The text colour of a button while the pointer is over it.
constexpr COLORREF kHoverText = RGB(0, 128, 0);
constexpr int kHoverBackgroundOffset = 30;

}  // namespace

// Draws the icon in code on a ground of the same colour that OnInitDialog names as transparent, so
// the two must stay equal. A number without a case gives a plain ground with no drawing.
QPixmap CDialogEdgeDetection::ShapeIcon(int icon) {
    QPixmap picture(kIconSize, kIconSize);
    picture.fill(ColorRefToQColor(kIconTransparent));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 80, 160), 2.5));
    painter.setBrush(QColor(150, 190, 235));
    const QRectF box(6, 6, kIconSize - 12, kIconSize - 12);
    switch (icon) {
        case 457:
            painter.drawEllipse(box);
            break;
        case 460:
            // The 28 by 28 box becomes 32 wide and 16 high about the same centre, so the shape
            // cannot be mistaken for the circle.
            painter.drawEllipse(box.adjusted(-2, 6, 2, -6));
            break;
        case 459: {
            QPolygonF hexagon;
            for (int i = 0; i < 6; ++i) {
                // Corners lie 60 degrees apart, starting at 30, so one points straight down and
                // one straight up. With centre 20 and radius 14, i = 1 gives 90 degrees and the
                // point (20, 34).
                const double a = std::numbers::pi / 3.0 * i + std::numbers::pi / 6.0;
                hexagon << QPointF(box.center().x() + box.width() / 2 * std::cos(a),
                                   box.center().y() + box.height() / 2 * std::sin(a));
            }
            painter.drawPolygon(hexagon);
            break;
        }
        case 470: {
            QPainterPath ring;
            ring.addEllipse(box);
            // The inner circle is 28 - 18 = 10 across. A painter path fills by the odd-even rule
            // unless told otherwise, so the area inside both circles stays unpainted and forms the
            // hole.
            ring.addEllipse(box.adjusted(9, 9, -9, -9));
            painter.drawPath(ring);
            break;
        }
        default:
            break;
    }
    return picture;
}

CDialogEdgeDetection::CDialogEdgeDetection(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    auto* grid = new QGridLayout(this);
    QGroupBox* shapes = AddGroup(kShapeGroup, QString::fromUtf8("形状"));
    auto* row = new QHBoxLayout(shapes);
    // The buttons stand in the order circle, polygon, ellipse, ring.
    for (const int id : {kCircleButton, kPolygonButton, kEllipseButton, kRingButton}) {
        auto* button = new CButtonST(this);
        button->setObjectName(ControlName(id));
        button->setFixedSize(kIconSize + 16, kIconSize + 16);
        button->setAutoDefault(false);
        row->addWidget(button);
        // The handler is looked up by id because the buttons stand in a different order from the
        // table; pairing them by position would swap polygon and ellipse.
        for (const ShapeButtonRow& shape : kShapeButtons)
            if (shape.id == id)
                connect(button, &QPushButton::clicked, this,
                        [this, handler = shape.handler] { (this->*handler)(); });
    }
    grid->addWidget(shapes, 0, 0, 1, 3);
    grid->addWidget(AddLabel(kOffsetLabel, QString::fromUtf8("偏移距离")), 1, 0);
    grid->addWidget(AddEdit(kOffsetEdit), 1, 1);
    grid->addWidget(AddLabel(-1, "mminch"), 1, 2);
    QPushButton* stop = AddButton(kStopButton, QString::fromUtf8("停止"));
    stop->setAutoDefault(false);
    connect(stop, &QPushButton::clicked, this, [this] { OnBnClickedStop(); });
    grid->addWidget(stop, 2, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    SetFieldLabel(kOffsetEdit, kOffsetLabel);
    SetExcludeButtonsFromBackground(true);
    setWindowTitle(QString::fromUtf8("寻边"));
}

CButtonST* CDialogEdgeDetection::ShapeButton(int id) const {
    return qobject_cast<CButtonST*>(GetDlgItem(id));
}

BOOL CDialogEdgeDetection::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    for (const ShapeButtonRow& row : kShapeButtons) {
        // The result is used unchecked, so each id in the table needs a CButtonST made in the
        // constructor.
        CButtonST* button = ShapeButton(row.id);
        button->SetBitmaps(ShapeIcon(row.icon), kIconTransparent);
        button->SetHoverBackgroundOffset(kHoverBackgroundOffset);
        button->SetColor(CButtonST::BTNST_COLOR_FG_IN, kHoverText);
        button->SetTooltipText(row.tip);
    }
    // Set before UpdateData(FALSE), which copies the member into the edit line. Without a card the
    // field shows 0 and StartRun does nothing.
    m_dOffsetDistance = m_pCard != nullptr ? MmToUnit(m_pCard->m_Para.m_dContourOffsetDistance) : 0.0;
    UpdateData(FALSE);
    SetTexts();
    SetBackgroundColor(kBackgroundColor);
    return TRUE;
}

void CDialogEdgeDetection::SetTexts() {
    // These replace the fixed texts the constructor gave the caption, the stop button, the group
    // and the offset label.
    SetWindowText(GetLangText(kTextCaption));
    SetLangText(kStopButton, kTextStop);
    SetLangText(kShapeGroup, kTextShapes);
    SetLangText(kOffsetLabel, kTextOffset);
    UpdateUnitLabels();
}

void CDialogEdgeDetection::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, kOffsetEdit, m_dOffsetDistance);
}

// The offset is read, converted and stored in the card before the worker starts, so the run finds
// the new value there. If the field cannot be read, the card keeps its old offset and no run
// begins.
void CDialogEdgeDetection::StartRun(int kind) {
    if (m_pCard == nullptr || !UpdateData(TRUE))
        return;
    m_pCard->m_Para.m_dContourOffsetDistance = UnitToMm(m_dOffsetDistance);
    // The kind goes to the worker by value: a later click cannot change a run already started.
    // The worker belongs to the card, which joins it when it goes, so the run outlives the dialog.
    m_pCard->StartWorker([kind] { EdgeDetectionThreadProc(new int[1]{kind}); });
}

void CDialogEdgeDetection::OnBnClickedStop() {
    // Raises the flag and returns at once; it does not wait here for the worker to end.
    if (m_pCard != nullptr)
        m_pCard->m_bStopMotion[0] = 1;
}

void InstallEdgeDetectionPrompts() {
    ruviri::CardMeasureHooks hooks;
    hooks.isQKeyDown = [] { return IsQKeyHeld(); };
    hooks.askText = [](const CString& prompt, CString& answer) {
        const PromptAnswer typed = PromptForText(prompt);
        // The answer is overwritten even when the prompt was not accepted, so a caller has to go
        // by the returned flag and not by the text.
        answer = typed.text;
        return typed.accepted;
    };
    ruviri::SetCardMeasureHooks(std::move(hooks));
}

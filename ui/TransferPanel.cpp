/*
 * Moves, turns, scales and mirrors the selected curves from a small tool window. The step inputs
 * are written to the frame's nudge settings as they change, and the move and turn buttons read
 * their steps from there rather than from the boxes. Moves and turns go straight to the view,
 * while scaling and mirroring leave their argument in the document and start a background
 * operation. The machine's origin corner is taken into account so that moves and mirrors keep
 * their direction on the screen. The controls carry numeric object names, which labelling and
 * button handling look up.
 */
#include "ui/TransferPanel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/NewMotionCard.h"
#include "ui/MainFrame.h"
#include "view/RuviRIView.h"

namespace {

// The labels of the two mirror buttons, as the curves flip on the screen.
constexpr int kTextMirrorLeftRight = 9520;
constexpr int kTextMirrorUpDown = 9521;

QString Text(int number) {
    return QString::fromUtf8(GetLangText(number).GetString());
}

// An arrow (0 up, 1 down, 2 left, 3 right) or a turn (4 counter-clockwise, 5 clockwise).
QIcon ArrowIcon(int kind) {
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 80, 160), 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(QColor(30, 80, 160));
    if (kind < 4) {
        // With the origin in the middle, one upward arrow serves all four directions. Positive
        // angles turn clockwise on the screen, so 90 points right and 270 left.
        painter.translate(14, 14);
        painter.rotate(kind == 0 ? 0 : kind == 1 ? 180 : kind == 2 ? 270 : 90);
        painter.drawLine(0, 10, 0, -4);
        const QPointF head[3] = {{-7, -2}, {7, -2}, {0, -11}};
        painter.drawPolygon(head, 3);
    } else {
        painter.setBrush(Qt::NoBrush);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. This
        // one starts at 30 degrees and spans 270, which leaves a quarter open at the lower right.
        painter.drawArc(QRectF(5, 5, 18, 18), 30 * 16, 270 * 16);
        painter.setBrush(QColor(30, 80, 160));
        const QPointF ccw[3] = {{21, 2}, {24, 11}, {15, 9}};
        // The mirror image of the other head in the 28 pixel icon: each x becomes 28 - x, so 21
        // turns into 7.
        const QPointF cw[3] = {{7, 2}, {4, 11}, {13, 9}};
        painter.drawPolygon(kind == 4 ? ccw : cw, 3);
    }
    return QIcon(pixmap);
}

QComboBox* StepCombo(QWidget* parent, const char* id, const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(id);
    combo->setEditable(true);
    combo->addItems(items);
    return combo;
}

}  // namespace

CTransferPanel::CTransferPanel(CMainFrame* frame, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), m_pFrame(frame) {
    setObjectName("705");
    QFont font("Arial");
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    auto* layout = new QVBoxLayout(this);
    auto* description = new QLabel(this);
    description->setObjectName("1900");
    description->setWordWrap(true);
    layout->addWidget(description);
    auto* group = new QGroupBox(this);
    group->setObjectName("1648");
    auto* grid = new QGridLayout(group);
    m_checkActive = new QCheckBox(group);
    m_checkActive->setObjectName("2128");
    grid->addWidget(m_checkActive, 0, 0, 1, 3);
    auto* lengthLabel = new QLabel(group);
    lengthLabel->setObjectName("2131");
    m_comboLength = StepCombo(group, "1578", {"1", "5", "10", "20", "50", "100", "200", "500"});
    grid->addWidget(lengthLabel, 1, 0);
    grid->addWidget(m_comboLength, 1, 1);
    auto arrow = [this, group](const char* id, int kind) {
        auto* button = new QPushButton(group);
        button->setObjectName(id);
        button->setIcon(ArrowIcon(kind));
        button->setIconSize(QSize(28, 28));
        // Push buttons in a dialog are auto-default, so Enter in an input box could press one of
        // them without this.
        button->setAutoDefault(false);
        return button;
    };
    auto* arrows = new QGridLayout;
    // Each row is the id, the icon kind and the grid cell; the cells form a cross with up at the
    // top and left and right on either side.
    const struct {
        const char* id;
        int kind, row, col;
    } kArrows[] = {{"2125", 0, 0, 1}, {"2123", 2, 1, 0}, {"2124", 3, 1, 2}, {"2122", 1, 2, 1}};
    for (const auto& a : kArrows) {
        QPushButton* button = arrow(a.id, a.kind);
        arrows->addWidget(button, a.row, a.col);
        // The id travels with the click and must match a case in StepMove.
        const int id = QString(a.id).toInt();
        connect(button, &QPushButton::clicked, this, [this, id] { StepMove(id); });
    }
    grid->addLayout(arrows, 2, 0, 1, 3);
    auto* rotateGroup = new QGroupBox(this);
    rotateGroup->setObjectName("2130");
    auto* rotateGrid = new QGridLayout(rotateGroup);
    auto* angleLabel = new QLabel(rotateGroup);
    angleLabel->setObjectName("2132");
    m_comboAngle = StepCombo(rotateGroup, "1579", {"1", "5", "10", "20", "30", "45", "60", "90"});
    // Created under the first group, the two turn buttons become children of the rotate group once
    // its layout takes them in.
    QPushButton* ccw = arrow("2126", 4);
    QPushButton* cw = arrow("2127", 5);
    connect(ccw, &QPushButton::clicked, this, [this] { StepRotate(1); });
    connect(cw, &QPushButton::clicked, this, [this] { StepRotate(-1); });
    rotateGrid->addWidget(angleLabel, 0, 0);
    rotateGrid->addWidget(m_comboAngle, 0, 1);
    rotateGrid->addWidget(ccw, 1, 0);
    rotateGrid->addWidget(cw, 1, 1);
    auto* scaleGroup = new QGroupBox(this);
    scaleGroup->setObjectName("2129");
    auto* scaleGrid = new QGridLayout(scaleGroup);
    auto* factorLabel = new QLabel(scaleGroup);
    factorLabel->setObjectName("2133");
    m_comboFactor = StepCombo(scaleGroup, "1580", {"0.1", "0.5", "1.5", "2", "3", "5", "10", "20"});
    auto* scale = new QPushButton(scaleGroup);
    scale->setObjectName("2134");
    scale->setAutoDefault(false);
    connect(scale, &QPushButton::clicked, this, &CTransferPanel::Scale);
    scaleGrid->addWidget(factorLabel, 0, 0);
    scaleGrid->addWidget(m_comboFactor, 0, 1);
    scaleGrid->addWidget(scale, 1, 0, 1, 2);
    // The pair of mirrors whose axis the machine's origin corner chooses.
    auto* pair = new QHBoxLayout;
    for (const char* id : {"2135", "2136"}) {
        auto* button = new QPushButton(this);
        button->setObjectName(id);
        button->setAutoDefault(false);
        const int number = QString(id).toInt();
        connect(button, &QPushButton::clicked, this, [this, number] { Mirror(number); });
        pair->addWidget(button);
    }
    auto* close = new QPushButton("<<", this);
    close->setObjectName("1");
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &CTransferPanel::ClosePanel);
    layout->addWidget(group);
    layout->addWidget(rotateGroup);
    layout->addWidget(scaleGroup);
    layout->addLayout(pair);
    layout->addWidget(close);
    for (QWidget* w : std::initializer_list<QWidget*>{
             findChild<QWidget*>("2135"), group, lengthLabel, angleLabel, rotateGroup, scaleGroup,
             factorLabel, description, m_comboLength, m_comboAngle, m_checkActive})
        if (w != nullptr)
            w->setFont(font);
    connect(m_checkActive, &QCheckBox::clicked, this, &CTransferPanel::ReadInputs);
    // The list pick and typed text are both watched, so the frame's steps follow at once. The
    // factor box is left out because Scale reads it when pressed.
    for (QComboBox* combo : {m_comboLength, m_comboAngle}) {
        connect(combo, &QComboBox::activated, this, [this] { ReadInputs(); });
        connect(combo, &QComboBox::editTextChanged, this, [this] { ReadInputs(); });
    }
    // This covers the widgets that exist now, including the edit fields inside the combo boxes, so
    // it has to come after the controls are built.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // The first list entry, 0.1, would otherwise be preset; a factor of 1 stands for no change in
    // size.
    m_comboFactor->setEditText("1");
    ShowSettings();
}

void CTransferPanel::ShowSettings() {
    const NudgeSettings nudge = m_pFrame->GetNudgeSettings();
    // Without the blockers, setting the length text would run ReadInputs while the angle box still
    // shows its old value. It would also store the rounded display text: a step of 2.54 would come
    // back as 2.5. The check box needs none, as setChecked does not emit clicked.
    const QSignalBlocker blockLength(m_comboLength);
    const QSignalBlocker blockAngle(m_comboAngle);
    m_checkActive->setChecked(nudge.m_bEnabled);
    m_comboLength->setEditText(QString::asprintf("%.1f", nudge.m_dMoveStep));
    m_comboAngle->setEditText(QString::asprintf("%.1f", nudge.m_dRotateStep));
}

// Any mode but 0 is only remembered and leaves the present texts as they are.
void CTransferPanel::Relabel(int mode) {
    m_nRelabelMode = mode;
    if (mode != 0)
        return;
    const struct {
        const char* id;
        int text;
    } kTexts[] = {{"1900", 1382},
                  {"1648", 1378},
                  {"2131", 1379},
                  {"2132", 1380},
                  {"2128", 1381},
                  {"2130", 1383},
                  {"2129", 1384},
                  {"2133", 1385},
                  {"2134", 1384},
                  {"2135", kTextMirrorUpDown},
                  {"2136", kTextMirrorLeftRight}};
    for (const auto& t : kTexts) {
        QWidget* w = findChild<QWidget*>(t.id);
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(Text(t.text));
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            box->setTitle(Text(t.text));
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(Text(t.text));
    }
}

void CTransferPanel::ReadInputs() {
    // Starts from the frame's current settings so that fields without an input here keep their
    // values.
    NudgeSettings nudge = m_pFrame->GetNudgeSettings();
    nudge.m_bEnabled = m_checkActive->isChecked();
    // Text that is no number reads as 0, which makes the step zero.
    nudge.m_dMoveStep = m_comboLength->currentText().toDouble();
    nudge.m_dRotateStep = m_comboAngle->currentText().toDouble();
    m_pFrame->SetNudgeSettings(nudge);
}

// The panel is hidden rather than closed, so closeEvent does not run and the nudge state is reset
// here as well. Unlike closeEvent, this path also clears the selection.
void CTransferPanel::ClosePanel() {
    NudgeSettings nudge = m_pFrame->GetNudgeSettings();
    nudge.m_bEnabled = false;
    m_pFrame->SetNudgeSettings(nudge);
    m_pFrame->SetTransferPanelOpened(false);
    m_checkActive->setChecked(false);
    if (CRuviRIView* view = m_pFrame->View())
        if (CRuviRIDoc* document = view->GetDocument())
            document->ClearSelection();
    hide();
}

// The step is first laid out in screen directions and then turned into table coordinates for the
// origin corner.
void CTransferPanel::StepMove(int button) {
    CRuviRIView* view = m_pFrame->View();
    if (view == nullptr)
        return;
    const double s = m_pFrame->GetNudgeSettings().m_dMoveStep;
    const int corner = view->Card().m_Para.m_bOriginPosition;
    // Up, down, left and right on the screen at corner 0; the other corners turn the table.
    double dx = 0.0, dy = 0.0;
    switch (button) {
        case 2125:
            dy = s;
            break;
        case 2122:
            dy = -s;
            break;
        case 2123:
            dx = -s;
            break;
        case 2124:
            dx = s;
            break;
        default:
            return;
    }
    double mx = dx, my = dy;
    // For "up" with a step of 5, (0, 5) stays as it is at corner 0 and becomes (5, 0) at corner 1,
    // (0, -5) at corner 2 and (-5, 0) at corner 3.
    switch (corner) {
        case 1:
            mx = dy;
            my = -dx;
            break;
        case 2:
            mx = -dx;
            my = -dy;
            break;
        case 3:
            mx = -dy;
            my = dx;
            break;
        default:
            break;
    }
    view->MoveSelectedCurves(mx, my);
    view->update();
}

// The sign is 1 for the counter-clockwise button and -1 for the clockwise one.
void CTransferPanel::StepRotate(int sign) {
    if (CRuviRIView* view = m_pFrame->View()) {
        view->RotateSelectedCurves(sign * m_pFrame->GetNudgeSettings().m_dRotateStep);
        view->update();
    }
}

void CTransferPanel::Scale() {
    CRuviRIView* view = m_pFrame->View();
    CRuviRIDoc* document = view != nullptr ? view->GetDocument() : nullptr;
    if (document == nullptr)
        return;
    // The operation is started by member pointer without arguments, so the factor must be in the
    // document before the start.
    document->m_dOpArg1 = m_comboFactor->currentText().toDouble();
    document->StartBackgroundOperation(&CRuviRIDoc::ScaleSelection);
}

void CTransferPanel::Mirror(int button) {
    CRuviRIView* view = m_pFrame->View();
    CRuviRIDoc* document = view != nullptr ? view->GetDocument() : nullptr;
    if (document == nullptr)
        return;
    ReadInputs();
    // Corners 1 and 3 turn the table a quarter, so the two buttons swap their axes there and the
    // curves flip the same way on the screen whatever the corner.
    const int corner = view->Card().m_Para.m_bOriginPosition;
    const bool turned = corner == 1 || corner == 3;
    // At corners 0 and 2, button 2136 gives mode 0 and button 2135 gives mode 1; at corners 1 and
    // 3 it is the other way round.
    const bool aboutHorizontal = button == 2136 ? turned : !turned;
    document->m_nMirrorMode = aboutHorizontal ? 1 : 0;
    document->StartBackgroundOperation(&CRuviRIDoc::MirrorSelection);
    view->update();
}

// Handles a close that does not come through the "<<" button. Nudging is switched off and the
// frame is told that the panel is gone, but the selection stays.
void CTransferPanel::closeEvent(QCloseEvent* event) {
    NudgeSettings nudge = m_pFrame->GetNudgeSettings();
    nudge.m_bEnabled = false;
    m_pFrame->SetNudgeSettings(nudge);
    m_pFrame->SetTransferPanelOpened(false);
    m_checkActive->setChecked(false);
    QDialog::closeEvent(event);
}

bool CTransferPanel::eventFilter(QObject* watched, QEvent* event) {
    // The arrow keys never move the focus inside the panel.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true stops the key before the child sees it, so the arrows neither change a
        // combo box entry nor move its text cursor.
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The event filter sits on the child widgets only; arrow keys sent to the dialog itself are
// dropped here.
void CTransferPanel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
        return;
    QDialog::keyPressEvent(event);
}

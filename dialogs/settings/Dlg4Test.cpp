/*
 * Builds the window for calibrating a cutting head by test cuts and turns what the operator
 * measures into new eccentric distances in the card's parameter set. A test handler checks and
 * stores its length, makes the chosen head current, starts a worker on the card and returns
 * without waiting. It also notes which test was started; the correction handler takes the
 * parameter from that note and the sign from the chosen picture, so a correction has no effect
 * before a test. The dialog holds lengths in the displayed unit, the parameter set in millimetres.
 */
#include "dialogs/settings/Dlg4Test.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "base/LangTable.h"
#include "dialogs/CardCommandStart.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr int kTextAreYouSure = 620;
constexpr int kTextLengthTooShort = 703;
constexpr double kShortestTest = 10.0;

// The two cut results a picture shows side by side, to be matched with the radio buttons below
// its halves: the return cut (Y test) or the square's closing corner (X test) lying to one side
// or to the other.
QPixmap CutPicture(bool yTest) {
    QPixmap picture(240, 90);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 2));
    for (int half = 0; half < 2; ++half) {
        // Each half is 120 pixels wide: the left one draws its black line from x0 = 15 to 105, the
        // right one from 135 to 225. The red line lies 6 pixels up or left in the first half and 6
        // down or right in the second, so the halves differ only in the sign of the error.
        const int x0 = half * 120 + 15;
        const int shift = half == 0 ? -6 : 6;
        if (yTest) {
            painter.drawLine(x0, 45, x0 + 90, 45);
            painter.setPen(QPen(Qt::red, 2));
            painter.drawLine(x0, 45 + shift, x0 + 90, 45 + shift);
            painter.setPen(QPen(Qt::black, 2));
        } else {
            painter.drawRect(x0 + 15, 15, 60, 60);
            painter.setPen(QPen(Qt::red, 2));
            painter.drawLine(x0 + 15 + shift, 15, x0 + 15 + shift, 75);
            painter.setPen(QPen(Qt::black, 2));
        }
    }
    return picture;
}

}  // namespace

CDlg4Test::CDlg4Test(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("调试功能"));
    SetArrowKeyFilter(true);
    SetExcludeButtonsFromBackground(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1858, QStringLiteral("机头号")), 0, 0);
    m_pHeadList = AddCombo(1551);
    // The activated signal comes only from a choice by the user, so the setCurrentIndex calls in
    // OnInitDialog and OnHeadChanged do not run the handler again.
    connect(m_pHeadList, qOverload<int>(&QComboBox::activated), this,
            [this](int entry) { OnHeadChanged(entry); });
    layout->addWidget(m_pHeadList, 0, 1);
    layout->addWidget(AddLabel(1029, QStringLiteral("刀具")), 0, 2);
    m_pToolList = AddCombo(1552);
    m_pToolList->setEnabled(false);
    layout->addWidget(m_pToolList, 0, 3);
    layout->addWidget(AddLabel(1859, QStringLiteral("切线长度")), 1, 0);
    layout->addWidget(AddEdit(1383), 1, 1);
    layout->addWidget(AddLabel(-1, QStringLiteral("mminch")), 1, 2);
    layout->addWidget(AddLabel(1860, QStringLiteral("正方形边长")), 2, 0);
    layout->addWidget(AddEdit(1384), 2, 1);
    layout->addWidget(AddLabel(-1, QStringLiteral("mminch")), 2, 2);
    SetFieldLabel(1383, 1859);
    SetFieldLabel(1384, 1860);
    SetFieldRange(1383, "m_test_line_length", FieldUnit::Length);
    SetFieldRange(1384, "m_test_square_length", FieldUnit::Length);
    layout->addWidget(AddCheck(1784, QStringLiteral("传感器")), 3, 0);
    auto* yTest = AddButton(1986, QStringLiteral("Y偏心调试"));
    auto* xTest = AddButton(1987, QStringLiteral("X偏心调试"));
    auto* offsetTest = AddButton(1988, QStringLiteral("机头偏置调试"));
    auto* stop = AddButton(1611, QStringLiteral("急停"));
    connect(yTest, &QPushButton::clicked, this, [this] { OnYTest(); });
    connect(xTest, &QPushButton::clicked, this, [this] { OnXTest(); });
    connect(offsetTest, &QPushButton::clicked, this, [this] { OnHeadOffsetTest(); });
    connect(stop, &QPushButton::clicked, this, [this] { OnEmergencyStop(); });
    auto* tests = new QHBoxLayout;
    for (QPushButton* button : {yTest, xTest, offsetTest, stop})
        tests->addWidget(button);
    layout->addLayout(tests, 4, 0, 1, 4);
    layout->addWidget(AddLabel(1997, QStringLiteral("根据切割情况选择对应的图片并测量出长度")), 5, 0, 1, 4);
    auto* pictureY = AddLabel(1993, QString());
    pictureY->setPixmap(CutPicture(true));
    auto* pictureX = AddLabel(1992, QString());
    pictureX->setPixmap(CutPicture(false));
    pictureX->hide();
    // Both pictures share one grid cell, and ShowPicture shows one while hiding the other. The Y
    // picture is the visible one until an X test is started.
    layout->addWidget(pictureY, 6, 0, 1, 4, Qt::AlignCenter);
    layout->addWidget(pictureX, 6, 0, 1, 4, Qt::AlignCenter);
    auto* first = new QRadioButton(QStringLiteral("1"), this);
    first->setObjectName(ControlName(1995));
    auto* second = new QRadioButton(QStringLiteral("2"), this);
    second->setObjectName(ControlName(1996));
    auto* radios = new QHBoxLayout;
    radios->addStretch();
    radios->addWidget(first);
    radios->addStretch();
    radios->addWidget(second);
    radios->addStretch();
    layout->addLayout(radios, 7, 0, 1, 4);
    layout->addWidget(AddLabel(1998, QStringLiteral("长度值")), 8, 0);
    layout->addWidget(AddEdit(1999), 8, 1);
    SetFieldLabel(1999, 1998);
    // The measured length corrects the head's eccentric distance.
    SetFieldRange(1999, "m_deccentricDis_XX", FieldUnit::Length);
    auto* correction = AddButton(1661, QStringLiteral("设置"));
    connect(correction, &QPushButton::clicked, this, [this] { OnCorrection(); });
    layout->addWidget(correction, 8, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton(QStringLiteral("确定")));
    buttons->addWidget(AddCancelButton(QStringLiteral("取消")));
    layout->addLayout(buttons, 9, 0, 1, 4);
}

BOOL CDlg4Test::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    const MachineParameters& p = m_pCard->m_Para;
    auto text = [](int n) { return QString::fromUtf8(GetLangText(n).GetString()); };
    const QString head = text(485);
    QString entries[3];
    // The first three entries depend on the machine type. An entry that a type does not offer
    // stays in the list as a placeholder with text 135, so that the index of an entry can be used
    // for m_iCurrentTool on each type. OnHeadChanged turns the choice of a placeholder back to
    // entry 0.
    switch (p.m_iMachineType) {
        case 3:
            entries[0] = "#1" + text(484) + "#1" + head;
            entries[1] = "#2" + text(484) + "#1" + head;
            entries[2] = text(135);
            break;
        case 0:
            entries[0] = "#1" + head;
            entries[1] = entries[2] = text(135);
            break;
        case 1:
            entries[0] = "#1" + head;
            entries[1] = "#2" + head;
            entries[2] = text(135);
            break;
        default:
            entries[0] = "#1" + head;
            entries[1] = "#2" + head;
            entries[2] = "#3" + head;
            break;
    }
    m_pHeadList->clear();
    for (const QString& entry : entries)
        m_pHeadList->addItem(entry);
    m_pHeadList->addItem(text(139) + head);
    m_pHeadList->addItem(text(140) + head);
    m_pToolList->clear();
    for (int n : {135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 974, 1129, 1030})
        m_pToolList->addItem(text(n));
    const int active = m_pCard->GetCurrentHead();
    m_pHeadList->setCurrentIndex(active >= 0 && active < 5 ? active : 0);
    const int current = HeadEntry();
    // The list is one ahead of the tool number: -1 selects entry 0 with text 135, and tool 3
    // selects entry 4 with text 139.
    m_pToolList->setCurrentIndex(p.m_iCurrentTool[current] + 1);
    SetLanguageTexts();
    LoadValues();
    SetBackgroundColor(kBackgroundColor);
    UpdateData(FALSE);
    // The sensor way of the head offset test is not built: its choice stays greyed, with the
    // reason as its tip (a stored choice still gets that message from the run).
    if (QWidget* sensor = GetDlgItem(1784)) {
        sensor->setEnabled(false);
        sensor->setToolTip(QString::fromUtf8(GetLangText(9260).GetString()));
    }
    return TRUE;
}

void CDlg4Test::SetLanguageTexts() {
    SetWindowText(GetLangText(951));
    const int texts[][2] = {{1858, 146},  {1029, 147}, {1859, 955},     {1860, 956}, {1997, 1033},
                            {1998, 1034}, {1986, 952}, {1987, 953},     {1988, 954}, {1611, 958},
                            {1661, 227},  {IDOK, 753}, {IDCANCEL, 754}, {1784, 957}};
    for (const auto& t : texts)
        SetLangText(t[0], t[1]);
    UpdateUnitLabels();
}

void CDlg4Test::LoadValues() {
    const MachineParameters& p = m_pCard->m_Para;
    m_dLineLength = MmToUnit(p.m_test_line_length);
    m_dSquareSide = MmToUnit(p.m_test_square_length);
    m_bSensor = p.m_bOffsetConfigurationFuncionUseSensor;
}

// Nothing reaches the parameter set when a field is refused, so the three values change together
// or not at all. The measured length and the picture are not stored here: they act only through
// OnCorrection.
bool CDlg4Test::StoreValues() {
    if (!UpdateData(TRUE))
        return false;
    MachineParameters& p = m_pCard->m_Para;
    p.m_bOffsetConfigurationFuncionUseSensor = m_bSensor;
    p.m_test_line_length = UnitToMm(m_dLineLength);
    p.m_test_square_length = UnitToMm(m_dSquareSide);
    return true;
}

void CDlg4Test::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, 1784, m_bSensor);
    DDX_Text(dx, 1383, m_dLineLength);
    DDX_Text(dx, 1384, m_dSquareSide);
    DDX_Text(dx, 1999, m_dMeasured);
    auto* first = findChild<QRadioButton*>(ControlName(1995));
    auto* second = findChild<QRadioButton*>(ControlName(1996));
    if (first == nullptr || second == nullptr)
        return;
    if (dx.m_bSaveAndValidate) {
        // -1 means that neither button is checked, and OnCorrection then changes nothing.
        m_iPicture = second->isChecked() ? 1 : first->isChecked() ? 0 : -1;
    } else {
        first->setChecked(m_iPicture == 0);
        second->setChecked(m_iPicture == 1);
    }
}

// The result is used directly as an index into per-head arrays and as a head number, so an empty
// selection, where currentIndex is -1, gives 0.
int CDlg4Test::HeadEntry() const {
    const int entry = m_pHeadList->currentIndex();
    return entry >= 0 && entry < 5 ? entry : 0;
}

void CDlg4Test::OnHeadChanged(int entry) {
    const int type = m_pCard->m_Para.m_iMachineType;
    // Entries the machine type does not offer jump back to the first: entries 1 to 3 on type 0,
    // entry 2 on types 1 and 3. The variable has to become 0 as well, or the tool shown below
    // would be read for the refused entry.
    if ((type == 0 && entry >= 1 && entry <= 3) || ((type == 1 || type == 3) && entry == 2)) {
        m_pHeadList->setCurrentIndex(0);
        entry = 0;
    }
    m_pToolList->setCurrentIndex(m_pCard->m_Para.m_iCurrentTool[entry] + 1);
    UpdateData(FALSE);
}

void CDlg4Test::OnOK() {
    if (!NoJobRunning(m_pCard))
        return;
    // A refused field keeps the window open on it.
    if (!StoreValues())
        return;
    accept();
}

void CDlg4Test::ShowPicture(bool yTest) {
    ShowItem(1993, yTest);
    ShowItem(1992, !yTest);
}

// The steps run from check to effect: the card must be free, the operator must agree, the fields
// must be accepted and the length must reach kShortestTest. Only then are the parameter and the
// current head changed, so a refusal leaves both as they were.
void CDlg4Test::OnYTest() {
    // During a job or a move the card runs no test cut: the window says so and keeps the head.
    if (!ruviri::CanMoveFromWindow(*m_pCard))
        return;
    if (AfxMessageBox(GetLangText(kTextAreYouSure).GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!UpdateData(TRUE))
        return;
    if (m_dLineLength < kShortestTest) {
        AfxMessageBox(GetLangText(kTextLengthTooShort).GetString());
        return;
    }
    m_pCard->m_Para.m_test_line_length = UnitToMm(m_dLineLength);
    m_pCard->SetCurrentHead(HeadEntry());
    // The lambda captures a copy of the card pointer and not the dialog, since the cut may still
    // run after the dialog has been closed and destroyed.
    CNewMotionCard* card = m_pCard;
    card->StartWorker([card] { card->TestCut4Worker(); });
    ShowPicture(true);
    m_eLastTest = LastTest::Y;
}

// Works as OnYTest does, with the side of the square as the length, TestCut3Worker as the cut and
// the X picture. Only the test started last counts for OnCorrection, so a Y test has to be
// corrected before the X test is started.
void CDlg4Test::OnXTest() {
    // During a job or a move the card runs no test cut: the window says so and keeps the head.
    if (!ruviri::CanMoveFromWindow(*m_pCard))
        return;
    if (AfxMessageBox(GetLangText(kTextAreYouSure).GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!UpdateData(TRUE))
        return;
    if (m_dSquareSide < kShortestTest) {
        AfxMessageBox(GetLangText(kTextLengthTooShort).GetString());
        return;
    }
    m_pCard->m_Para.m_test_square_length = UnitToMm(m_dSquareSide);
    m_pCard->SetCurrentHead(HeadEntry());
    CNewMotionCard* card = m_pCard;
    card->StartWorker([card] { card->TestCut3Worker(); });
    ShowPicture(false);
    m_eLastTest = LastTest::X;
}

void CDlg4Test::OnCorrection() {
    // The running job cuts with the eccentric distances.
    if (!NoJobRunning(m_pCard))
        return;
    if (!UpdateData(TRUE))
        return;
    const double length = UnitToMm(m_dMeasured);
    // The change is added to the stored distance, so the measured length must come from a cut made
    // with the distance stored now; a second press adds the same length again.
    MachineParameters& p = m_pCard->m_Para;
    const int head = HeadEntry();
    // The Y test measures between a cut and its return cut, and half of that is applied: with 4.0
    // stored, 0.6 mm measured and picture 1 chosen, m_deccentricDis_YX becomes 4.3, with picture 2
    // it becomes 3.7.
    if (m_eLastTest == LastTest::Y) {
        if (m_iPicture == 0)
            p.m_deccentricDis_YX[head] += length / 2.0;
        else if (m_iPicture == 1)
            p.m_deccentricDis_YX[head] -= length / 2.0;
    } else if (m_eLastTest == LastTest::X) {
        // The X length counts in full: 0.6 mm measured turns 4.0 into 4.6 with picture 1 and into
        // 3.4 with picture 2.
        if (m_iPicture == 0)
            p.m_deccentricDis_XX[head] += length;
        else if (m_iPicture == 1)
            p.m_deccentricDis_XX[head] -= length;
    }
}

void CDlg4Test::OnHeadOffsetTest() {
    // The Part's system-modal questions are application-modal boxes.
    auto ask = [](int text) {
        return AfxMessageBox(GetLangText(text).GetString(), MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL) ==
               IDYES;
    };
    if (!ruviri::CanMoveFromWindow(*m_pCard))
        return;
    const int entry = HeadEntry();
    CNewMotionCard* card = m_pCard;
    // Entry 4 tests with the head that is already active and does not switch to another, so that
    // head must be one of 0 to 2. It asks two questions of its own before the general one.
    if (entry == 4) {
        if (!ask(623) || !ask(624))
            return;
        const int active = card->GetCurrentHead();
        if (active < 0 || active > 2) {
            AfxMessageBox(GetLangText(625).GetString(), MB_YESNO | MB_ICONHAND | MB_SYSTEMMODAL);
            return;
        }
        if (!ask(kTextAreYouSure))
            return;
        card->StartWorker([card] { card->TestCut2Worker(); });
        return;
    }
    if (entry == 3) {
        if (!ask(622))
            return;
        card->SetCurrentHead(4);
    } else {
        if (!ask(kTextAreYouSure))
            return;
        card->SetCurrentHead(entry);
    }
    card->StartWorker([card] { card->OffsetTestWorker(); });
}

// Goes straight to the card, with no question, no reading of fields and no check for a running
// job, as a cut in progress is just when it is needed. It can be clicked during a test because the
// cuts run on workers and leave the event loop free.
void CDlg4Test::OnEmergencyStop() {
    m_pCard->StopCutting();
}

/*
 * Edits a machine's quick nesting settings through a working copy. The constructor builds the
 * controls, copies the record into the members and shows them; UpdateData then moves values
 * between members and controls in either direction. The three maximum boxes act at once, but only
 * on the members and the edits. The record is read by the constructor and the size handlers and
 * written in accept alone, after every edit has parsed, so a refused entry or a cancelled dialog
 * leaves it as it was.
 */
#include "dialogs/nest/DlgQuickNest.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

namespace {

// Fifteen significant digits keep a typed decimal intact without showing binary noise: 0.1 comes
// out as "0.1" and 1234.5 as "1234.5", with no padding zeros.
QString Number(double value) {
    return QString::number(value, 'g', 15);
}

}  // namespace

CDlgQuickNest::CDlgQuickNest(QWidget* parent, MachineParameters& record) : QDialog(parent), m_record(record) {
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QString::fromUtf8("快速排版"));
    // The object name is the control's numeric id as text, so a control can be found by its id.
    auto edit = [this](int id) {
        auto* line = new QLineEdit(this);
        line->setObjectName(QString::number(id));
        return line;
    };
    auto check = [this](int id, const char* text) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QString::number(id));
        return box;
    };
    m_pLength = edit(1383);
    m_pWidth = edit(1384);
    m_pTotal = edit(1385);
    m_pGap = edit(1386);
    m_pLayers = edit(1387);
    m_pLengthMax = check(1183, "最大值");
    m_pWidthMax = check(1184, "最大值");
    m_pTotalMax = check(1185, "最大值");
    m_pRotation = check(1186, "允许旋转180°");
    m_pCross = check(1187, "交叉排列");
    m_pHorizontal = new QRadioButton(QString::fromUtf8("水平优先"), this);
    m_pHorizontal->setObjectName("1054");
    m_pVertical = new QRadioButton(QString::fromUtf8("竖直优先"), this);
    m_pVertical->setObjectName("1055");

    auto* sheet = new QGroupBox(QString::fromUtf8("底板尺寸"), this);
    auto* sheetGrid = new QGridLayout(sheet);
    // The captions and the member names differ: the edit captioned as width is m_pLength and goes
    // with the table's X size, the one captioned as height is m_pWidth and goes with Y.
    sheetGrid->addWidget(new QLabel(QString::fromUtf8("宽度(mm)"), sheet), 0, 0);
    sheetGrid->addWidget(m_pLength, 0, 1);
    sheetGrid->addWidget(m_pLengthMax, 0, 2);
    sheetGrid->addWidget(new QLabel(QString::fromUtf8("高度(mm)"), sheet), 1, 0);
    sheetGrid->addWidget(m_pWidth, 1, 1);
    sheetGrid->addWidget(m_pWidthMax, 1, 2);
    auto* amount = new QGroupBox(QString::fromUtf8("排版数量"), this);
    auto* amountGrid = new QGridLayout(amount);
    amountGrid->addWidget(new QLabel(QString::fromUtf8("数量"), amount), 0, 0);
    amountGrid->addWidget(m_pTotal, 0, 1);
    amountGrid->addWidget(m_pTotalMax, 0, 2);
    amountGrid->addWidget(new QLabel(QString::fromUtf8("层数"), amount), 1, 0);
    amountGrid->addWidget(m_pLayers, 1, 1);
    auto* options = new QGroupBox(QString::fromUtf8("排版参数"), this);
    auto* optionsGrid = new QGridLayout(options);
    optionsGrid->addWidget(new QLabel(QString::fromUtf8("间距(mm)"), options), 0, 0);
    optionsGrid->addWidget(m_pGap, 0, 1);
    optionsGrid->addWidget(m_pRotation, 0, 2);
    // Adding the two radio buttons to this grid makes the group box their common parent, and Qt
    // keeps sibling radio buttons exclusive; moved to different parents, both could be on at once.
    optionsGrid->addWidget(m_pHorizontal, 1, 0);
    optionsGrid->addWidget(m_pVertical, 1, 1);
    optionsGrid->addWidget(m_pCross, 1, 2);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("1");
    ok->setDefault(true);
    buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole)->setObjectName("2");
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgQuickNest::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgQuickNest::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sheet);
    layout->addWidget(amount);
    layout->addWidget(options);
    layout->addWidget(buttons);
    // clicked is sent for a user's click but not for setChecked. UpdateData(false) sets these
    // boxes from inside the handlers, so a signal that also follows setChecked, such as toggled,
    // could call them again.
    connect(m_pLengthMax, &QCheckBox::clicked, this, &CDlgQuickNest::OnLengthMax);
    connect(m_pWidthMax, &QCheckBox::clicked, this, &CDlgQuickNest::OnWidthMax);
    connect(m_pTotalMax, &QCheckBox::clicked, this, &CDlgQuickNest::OnTotalMax);

    // Initialisation: the members from the record, the edits of a maximum disabled.
    m_dBinSize_len = m_record.m_dBinSize_len;
    m_dBinSize_width = m_record.m_dBinSize_width;
    m_bBinSize_len_Max = m_record.m_bBinSize_len_Max;
    m_bBinSize_width_Max = m_record.m_bBinSize_width_Max;
    m_iPartTotalSz = m_record.m_iPartTotalSz;
    m_bTotalSz_Max = m_record.m_bTotalSz_Max;
    m_bAllowRotation = m_record.m_bAllowRotation;
    m_dNestGap = m_record.m_dNestGap;
    m_bDirPreference = m_record.m_bDirPreference;
    m_bEnableCross = m_record.m_bEnableCross;
    m_iNestLayers = m_record.m_iNestLayers;
    // A ticked maximum locks its edit from the start, the same state the click handlers leave
    // behind.
    m_pLength->setEnabled(m_bBinSize_len_Max == 0);
    m_pWidth->setEnabled(m_bBinSize_width_Max == 0);
    m_pTotal->setEnabled(m_bTotalSz_Max == 0);
    UpdateData(false);
}

// With save false the members go to the controls, which cannot fail. With save true the controls
// are parsed into locals first and the members change only after all five edits are accepted, so a
// failure halfway leaves no mixture of old and new values.
bool CDlgQuickNest::UpdateData(bool save) {
    if (!save) {
        m_pLength->setText(Number(m_dBinSize_len));
        m_pWidth->setText(Number(m_dBinSize_width));
        m_pTotal->setText(QString::number(m_iPartTotalSz));
        m_pGap->setText(Number(m_dNestGap));
        m_pLayers->setText(QString::number(m_iNestLayers));
        m_pLengthMax->setChecked(m_bBinSize_len_Max != 0);
        m_pWidthMax->setChecked(m_bBinSize_width_Max != 0);
        m_pTotalMax->setChecked(m_bTotalSz_Max != 0);
        m_pRotation->setChecked(m_bAllowRotation != 0);
        m_pCross->setChecked(m_bEnableCross != 0);
        m_pHorizontal->setChecked(m_bDirPreference == 0);
        m_pVertical->setChecked(m_bDirPreference != 0);
        return true;
    }
    // Every edit must hold a number of its kind; the first that does not keeps the dialog open.
    auto refuse = [this](QLineEdit* line) {
        AfxMessageBox(GetLangText(kTextNotANumber).GetString(), MB_OK | MB_ICONEXCLAMATION);
        line->setFocus();
        line->selectAll();
        return false;
    };
    bool ok = false;
    const double length = m_pLength->text().trimmed().toDouble(&ok);
    if (!ok)
        return refuse(m_pLength);
    const double width = m_pWidth->text().trimmed().toDouble(&ok);
    if (!ok)
        return refuse(m_pWidth);
    const int total = m_pTotal->text().trimmed().toInt(&ok);
    if (!ok)
        return refuse(m_pTotal);
    const double gap = m_pGap->text().trimmed().toDouble(&ok);
    if (!ok)
        return refuse(m_pGap);
    const int layers = m_pLayers->text().trimmed().toInt(&ok);
    if (!ok)
        return refuse(m_pLayers);
    m_dBinSize_len = length;
    m_dBinSize_width = width;
    m_iPartTotalSz = total;
    m_dNestGap = gap;
    m_iNestLayers = layers;
    m_bBinSize_len_Max = m_pLengthMax->isChecked() ? 1 : 0;
    m_bBinSize_width_Max = m_pWidthMax->isChecked() ? 1 : 0;
    m_bTotalSz_Max = m_pTotalMax->isChecked() ? 1 : 0;
    m_bAllowRotation = m_pRotation->isChecked() ? 1 : 0;
    m_bEnableCross = m_pCross->isChecked() ? 1 : 0;
    // Reading one button is enough because the pair is exclusive: 0 stands for horizontal first, 1
    // for vertical first.
    m_bDirPreference = m_pVertical->isChecked() ? 1 : 0;
    return true;
}

// The controls are read in before anything else because UpdateData(false) rewrites all of them;
// without that, text just typed in another edit would be lost. With a table 2500 wide, ticking the
// box shows 2500 and locks the edit. Clearing it unlocks the edit and leaves 2500 there as the
// starting value.
void CDlgQuickNest::OnLengthMax() {
    if (!UpdateData(true))
        return;
    if (m_bBinSize_len_Max != 0) {
        // The machine's table is the largest sheet it takes.
        m_dBinSize_len = m_record.m_dTableSizeX;
        UpdateData(false);
    }
    m_pLength->setEnabled(m_bBinSize_len_Max == 0);
}

// Works as OnLengthMax does, with the table's Y size.
void CDlgQuickNest::OnWidthMax() {
    if (!UpdateData(true))
        return;
    if (m_bBinSize_width_Max != 0) {
        m_dBinSize_width = m_record.m_dTableSizeY;
        UpdateData(false);
    }
    m_pWidth->setEnabled(m_bBinSize_width_Max == 0);
}

// No number is put in for the maximum quantity: the typed figure stays visible in the locked edit
// and is stored next to the flag.
void CDlgQuickNest::OnTotalMax() {
    if (!UpdateData(true))
        return;
    m_pTotal->setEnabled(m_bTotalSz_Max == 0);
}

// UpdateData has already told the operator about a bad edit when it returns false, so there is
// nothing more to report here. The base accept comes last because it ends the dialog with the
// Accepted result.
void CDlgQuickNest::accept() {
    if (!UpdateData(true))
        return;
    m_record.m_dBinSize_len = m_dBinSize_len;
    m_record.m_dBinSize_width = m_dBinSize_width;
    m_record.m_bBinSize_len_Max = m_bBinSize_len_Max;
    m_record.m_bBinSize_width_Max = m_bBinSize_width_Max;
    m_record.m_iPartTotalSz = m_iPartTotalSz;
    m_record.m_bTotalSz_Max = m_bTotalSz_Max;
    m_record.m_bAllowRotation = m_bAllowRotation;
    m_record.m_dNestGap = m_dNestGap;
    m_record.m_bDirPreference = m_bDirPreference;
    m_record.m_bEnableCross = m_bEnableCross;
    m_record.m_iNestLayers = m_iNestLayers;
    QDialog::accept();
}

/*
 * Lets the operator assign the tool magazine's input and output ports and the two spindle delays.
 * Opening takes a copy of the card's magazine set and shows it; saving reads all controls first
 * and then changes the card's set in one call. The table of port members and the table of list
 * identifiers share one order, which ties each list to its member in both directions. Without a
 * card the dialog opens but loads and stores nothing.
 */
#include "dialogs/tools/DlgMillToolIOSetting.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <string>

#include "base/LangTable.h"
#include "controls/PortCombo.h"
#include "machine/card/NewMotionCard.h"

namespace {

// Item 0 is "none", so an item's index is the port number itself: index 5 is port 5, and 16 is the
// last one.
constexpr int kPortItems = 17;  // "none", "1" ... "16"
constexpr int kSpindleOnDelay = 1413;
constexpr int kSpindleOffDelay = 1420;

// The set's port members in the order of the lists 1606 to 1614.
int* PortMembers(MillToolLibParameters& set, int index) {
    // The order must match kPortLists: index 0 is list 1606, index 8 is list 1614. The result
    // points into the set passed in, so it is valid only as long as that set, and the index is not
    // checked.
    int* members[] = {
        &set.m_combo_GripperPort,         &set.m_combo_CoverOpenCheckPort, &set.m_combo_CoverCloseCheckPort,
        &set.m_combo_ToolManulCtrlPort,   &set.m_combo_CoverOpenPort,      &set.m_combo_CoverClosePort,
        &set.m_combo_ToolTableUpDownPort, &set.m_combo_ToolDuidaoPort,     &set.m_combo_millDuidaoLimitPort};
    return members[index];
}

// Controls and the numbers of their language texts, applied when the dialog opens.
constexpr struct {
    int id;
    int text;
} kTexts[] = {{1747, 330},  {1898, 1453}, {1899, 1454}, {1900, 1455}, {1904, 1456},
              {1905, 1457}, {1748, 329},  {1901, 1458}, {1902, 1459}, {1903, 1460},
              {1897, 1461}, {1751, 1467}, {1753, 1468}, {1489, 127},  {IDOK, 460}};

}  // namespace

CDlgMillToolIOSetting::CDlgMillToolIOSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("Dialog"));
    auto* layout = new QGridLayout(this);
    // Adds one row: the label and a list with the items "none" and 1 to 16. The row is only the
    // place on the screen; which member the list belongs to follows from its identifier.
    auto addPort = [this](QGridLayout* grid, int row, int label, const QString& text, int list) {
        grid->addWidget(AddLabel(label, text), row, 0);
        QComboBox* combo = AddCombo(list);
        combo->addItem(NoPortText());
        for (int n = 1; n < kPortItems; ++n)
            combo->addItem(QString::number(n));
        grid->addWidget(combo, row, 1);
    };
    QGroupBox* inputs = AddGroup(1747, QStringLiteral("输入端口"));
    auto* in = new QGridLayout(inputs);
    addPort(in, 0, 1898, QStringLiteral("刀盖开检测"), 1607);
    addPort(in, 1, 1899, QStringLiteral("刀盖关检测"), 1608);
    addPort(in, 2, 1900, QStringLiteral("手控刀具端口"), 1609);
    addPort(in, 3, 1904, QStringLiteral("对刀端口"), 1613);
    addPort(in, 4, 1905, QStringLiteral("对刀极限端口"), 1614);
    layout->addWidget(inputs, 0, 0);
    QGroupBox* outputs = AddGroup(1748, QStringLiteral("输出端口"));
    auto* out = new QGridLayout(outputs);
    addPort(out, 0, 1901, QStringLiteral("刀盖开"), 1610);
    addPort(out, 1, 1902, QStringLiteral("刀盖关"), 1611);
    addPort(out, 2, 1903, QStringLiteral("刀座升降"), 1612);
    // Shown last, yet it is the first list in kPortLists and belongs to the first port member.
    addPort(out, 3, 1897, QStringLiteral("换刀端口"), 1606);
    // The three buttons beside the cover and tool table outputs; their card operations switch
    // nothing and report success.
    const struct {
        int id;
        int row;
        int (CNewMotionCard::*hook)();
    } hooks[] = {{1490, 0, &CNewMotionCard::ToolHookA},
                 {1491, 1, &CNewMotionCard::ToolHookB},
                 {1492, 2, &CNewMotionCard::ToolHookC}};
    for (const auto& h : hooks) {
        QPushButton* button = AddButton(h.id, QStringLiteral("..."));
        button->setMaximumWidth(32);
        // Copied so that the click handler holds the member pointer by value; the loop variable is
        // gone by the time of a click.
        const auto hook = h.hook;
        connect(button, &QPushButton::clicked, this, [this, hook] {
            if (m_pCard != nullptr)
                (m_pCard->*hook)();
        });
        out->addWidget(button, h.row, 2);
    }
    layout->addWidget(outputs, 0, 1);
    auto* delays = new QGridLayout;
    delays->addWidget(AddLabel(1751, QStringLiteral("主轴开启延迟")), 0, 0);
    delays->addWidget(AddEdit(kSpindleOnDelay), 0, 1);
    delays->addWidget(AddLabel(1753, QStringLiteral("主轴关闭延迟")), 1, 0);
    delays->addWidget(AddEdit(kSpindleOffDelay), 1, 1);
    layout->addLayout(delays, 1, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* save = AddButton(kSave, QStringLiteral("保存参数"));
    // Saving leaves the dialog open, and the OK button does not call it, so changes not saved
    // before closing are dropped.
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    buttons->addWidget(save);
    buttons->addWidget(AddOkButton(QStringLiteral("确定")));
    layout->addLayout(buttons, 2, 0, 1, 2);
    SetArrowKeyFilter(true);
}

BOOL CDlgMillToolIOSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetWindowText(GetLangText(1452));
    for (const auto& t : kTexts)
        SetLangText(t.id, t.text);
    SetFieldLabel(kSpindleOnDelay, 1751);
    SetFieldLabel(kSpindleOffDelay, 1753);
    // These ranges are the ones OnSave tests the typed delays against, so they have to be set even
    // when there is no card to load from.
    SetFieldRange(kSpindleOnDelay, ruviri::kDelay, "m_iDelay4Spindle");
    SetFieldRange(kSpindleOffDelay, ruviri::kDelay, "m_iDelay4SpindleOff");
    if (m_pCard == nullptr)
        return TRUE;
    // A private copy: showing the values cannot change the card's set, and PortMembers needs a set
    // it may point into.
    MillToolLibParameters set = m_pCard->CopyMillToolLib();
    for (int i = 0; i < kPortCount; ++i) {
        // A stored port from 0 to 16 selects the item of the same index. Any other value, say 20,
        // leaves the list unselected, which OnSave takes as a sign to keep the stored port.
        const int port = *PortMembers(set, i);
        qobject_cast<QComboBox*>(GetDlgItem(kPortLists[i]))
            ->setCurrentIndex(port >= 0 && port < kPortItems ? port : -1);
    }
    SetDlgItemText(kSpindleOnDelay, CString(std::to_string(set.m_iDelay4Spindle).c_str()));
    SetDlgItemText(kSpindleOffDelay, CString(std::to_string(set.m_iDelay4SpindleOff).c_str()));
    return TRUE;
}

void CDlgMillToolIOSetting::OnSave() {
    if (m_pCard == nullptr)
        return;
    // The lists are read into local values before the set is changed, so the change itself touches
    // no control.
    int ports[kPortCount];
    for (int i = 0; i < kPortCount; ++i)
        ports[i] = qobject_cast<QComboBox*>(GetDlgItem(kPortLists[i]))->currentIndex();
    // The leading number, as the delays were always read ("250ms" is 250, an empty field 0), held
    // to a delay's range: a negative delay or one of years is refused, naming the field.
    int delays[2] = {};
    const int delayEdits[2] = {kSpindleOnDelay, kSpindleOffDelay};
    for (int i = 0; i < 2; ++i) {
        // Read in a wide type so that a long entry such as 5000000000 is tested at its real size;
        // it is narrowed to int only after it has passed the range.
        const long long typed = std::strtoll(GetDlgItemText(delayEdits[i]).GetString(), nullptr, 10);
        // Leaving here, before the set is touched, means that one refused delay also holds back
        // the ports and the other delay.
        if (!InsideFieldRange(delayEdits[i], static_cast<double>(typed)))
            return;
        delays[i] = static_cast<int>(typed);
    }
    const int onDelay = delays[0];
    const int offDelay = delays[1];
    // Ports and delays go in through one call, and the members not named here keep what the card's
    // set holds.
    m_pCard->ChangeMillToolLib([&](MillToolLibParameters& set) {
        for (int i = 0; i < kPortCount; ++i) {
            // A list left without a selection (a stored port it cannot show) keeps the stored
            // port instead of storing -1 for a port nobody chose.
            if (ports[i] >= 0)
                *PortMembers(set, i) = ports[i];
        }
        set.m_iDelay4Spindle = onDelay;
        set.m_iDelay4SpindleOff = offDelay;
    });
}

// The head selector of the machine control strip: one button per head with its tool type's icon
// and colour digit, a dual tool split into two halves, and the selection of the head that jog,
// tool setting and the move to the origin act on.
#include <QLabel>
#include <QToolButton>

#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "ui/DlgBottomCtrlPannel.h"
#include "ui/DlgLeft3.h"
#include "ui/DlgLeftInfoPannel.h"
#include "ui/LeftPanel.h"
#include "ui/MachineIcons.h"
#include "ui/MainFrame.h"
#include "view/RuviRIView.h"

namespace {

// Indexed by head (0 to 2). The ids are not consecutive, since the third head's button is 1188, so
// a button has to be looked up here and not computed from 1183.
constexpr int kHeadButtons[3] = {1183, 1184, 1188};
constexpr int kSubToolButton = 1187;
constexpr unsigned kHeadCommands[4] = {ID_ASSIGN_HEAD1, ID_ASSIGN_HEAD2, ID_ASSIGN_HEAD3, ID_ASSIGN_HEAD4};

// Icon number, tooltip text number, and whether the head's place is shared by two buttons.
struct ToolLook {
    int icon;
    int text;
    bool split;
};

// Types 15 and 16 have a look of their own at head 0 alone; on another head they fall to the same
// look as an unknown type. A type of -1 from ToolTypeOf takes the default as well, so the result
// can be used without a check.
ToolLook LookOf(int type, int head, bool dualSmall) {
    switch (type) {
        case 0:
            return {326, 136, false};
        case 1:
            return {328, 137, false};
        case 2:
            return {330, 138, false};
        case 5:
            return {417, 141, false};
        case 6:
            return {372, 142, false};
        case 7:
            return {363, 143, false};
        case 8:
        case 12:
            return {416, 144, dualSmall};
        case 9:
            return {435, 145, false};
        case 10:
            return {643, 974, true};
        case 11:
            return {373, 1129, false};
        case 13:
            return {774, 1492, false};
        case 14:
            return {784, 1537, false};
        case 15:
            return head == 0 ? ToolLook{787, 1538, false} : ToolLook{415, 135, false};
        case 16:
            return head == 0 ? ToolLook{788, 1540, false} : ToolLook{415, 135, false};
        case 17:
            return {643, 1538, false};
        default:
            return {415, 135, false};
    }
}

// The number holds red in its lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128,
// blue 255. QColor takes red first, so the number cannot be handed over as it is.
QColor ColourOf(int colorref) {
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

}  // namespace

// Gives -1 for a head outside the parameter array, such as 4 for no head, which callers treat as a
// head without a known tool.
int CDlgBottomCtrlPannel::ToolTypeOf(int head) const {
    if (head < 0 || head >= kCutterCount)
        return -1;
    return Card().m_Para.m_iCurrentTool[head];
}

bool CDlgBottomCtrlPannel::HeadHasDualTool(int head) const {
    const int type = ToolTypeOf(head);
    if (type == 10)
        return true;
    // The Q7 small-table machine's dual tool is an option this parameter set does not carry.
    return false;
}

// Rebuilds the row from m_nSelectedHead, m_nSubTool and the card's tool types. Checks are set
// first, then every head button gets its full rectangle back, and after that the split heads are
// cut in two, so a head whose tool is no longer dual loses its half width.
void CDlgBottomCtrlPannel::RefreshHeadButtons() {
    for (int id : {1183, 1184, 1187, 1188, 1186, 1185}) {
        Button(id)->setCheckable(true);
        Button(id)->setChecked(false);
    }
    SetButtonIcon(1186, 332);
    SetTooltip(1186, 139);
    SetButtonIcon(1185, 333);
    SetTooltip(1185, 140);
    // With a dual tool on the selected head, m_nSubTool decides which half is checked: 1187 when
    // it is set, otherwise the head's own button.
    const int head = m_nSelectedHead;
    if (head >= 0 && head <= 2)
        Button(HeadHasDualTool(head) && m_nSubTool ? kSubToolButton : kHeadButtons[head])->setChecked(true);
    else if (head == 3)
        Button(1186)->setChecked(true);
    else
        Button(1185)->setChecked(true);
    Button(kSubToolButton)->hide();
    Button(kSubToolButton)->setEnabled(false);
    for (int i = 0; i < 3; ++i)
        Button(kHeadButtons[i])->setGeometry(m_rcHead[i]);
    for (int i = 0; i < 3; ++i) {
        const ToolLook look = LookOf(ToolTypeOf(i), i, false);
        const bool split = look.split || HeadHasDualTool(i);
        if (split) {
            const QRect r = m_rcHead[i];
            // The second half takes the odd pixel: a width of 49 gives 24 on the left and 25 on
            // the right, so the two buttons fill the rectangle without a gap.
            const int half = r.width() / 2;
            Button(kHeadButtons[i])->setGeometry(r.left(), r.top(), half, r.height());
            Button(kSubToolButton)->setGeometry(r.left() + half, r.top(), r.width() - half, r.height());
            Button(kSubToolButton)->show();
            Button(kSubToolButton)->setEnabled(true);
            SetButtonIcon(kSubToolButton, look.icon);
        }
        SetButtonIcon(kHeadButtons[i], look.icon);
        SetTooltip(kHeadButtons[i], look.text);
        CentreHeadLabel(i + 1);
    }
    RedrawHeadLabels();
}

// Places the buttons for the machine's head order. A split is recognised by a button's present
// width, so RefreshHeadButtons has to have sized the buttons before this runs.
void CDlgBottomCtrlPannel::ArrangeHeadButtons() {
    const MachineParameters& p = Card().m_Para;
    QToolButton* b1 = Button(1183);
    QToolButton* b2 = Button(1184);
    QToolButton* b3 = Button(1188);
    QToolButton* sub = Button(kSubToolButton);
    auto leftHalf = [](const QRect& r) { return QRect(r.left(), r.top(), r.width() / 2, r.height()); };
    auto rightHalf = [](const QRect& r) {
        return QRect(r.left() + r.width() / 2, r.top(), r.width() - r.width() / 2, r.height());
    };
    if (p.m_bIsGearMachine && p.m_iPort4Cutter3 > 0) {
        b1->setGeometry(m_rcHead[1]);
        b2->setGeometry(m_rcHead[0]);
        b3->setGeometry(m_rcHead[2]);
        std::swap(m_rcHead[0], m_rcHead[2]);
    } else if (p.m_bChangeCutterIconPos) {
        // A split button is half its rectangle wide, and the 2 pixels are slack: for a width of 48
        // the limit is 26, which a half of 24 is under and a whole button of 48 is not.
        const bool firstSplit = b1->width() < m_rcHead[0].width() / 2 + 2;
        const bool thirdSplit = b3->width() < m_rcHead[2].width() / 2 + 2;
        if (firstSplit) {
            b1->setGeometry(leftHalf(m_rcHead[2]));
            sub->setGeometry(rightHalf(m_rcHead[2]));
            b2->setGeometry(m_rcHead[1]);
            b3->setGeometry(m_rcHead[0]);
        } else if (thirdSplit) {
            b3->setGeometry(leftHalf(m_rcHead[0]));
            sub->setGeometry(rightHalf(m_rcHead[0]));
            b2->setGeometry(m_rcHead[1]);
            b1->setGeometry(m_rcHead[2]);
        } else {
            b1->setGeometry(m_rcHead[2]);
            b2->setGeometry(m_rcHead[1]);
            b3->setGeometry(m_rcHead[0]);
            // Buttons 1 and 3 have changed places, so their rectangles change too. m_rcHead[i] is
            // then again the place of head i, and a later RefreshHeadButtons keeps the mirrored
            // order.
            std::swap(m_rcHead[0], m_rcHead[2]);
        }
    } else {
        QToolButton* buttons[3] = {b1, b2, b3};
        for (int i = 0; i < 3; ++i) {
            const bool split = buttons[i]->width() < m_rcHead[i].width() / 2 + 2;
            buttons[i]->setGeometry(split ? leftHalf(m_rcHead[i]) : m_rcHead[i]);
            if (split)
                sub->setGeometry(rightHalf(m_rcHead[i]));
        }
    }
    for (int n = 1; n <= 3; ++n)
        CentreHeadLabel(n);
}

// Takes the head number from 1, while the arrays count from 0. The label is placed from the
// button's geometry at this moment, so it has to be called again after each move of a button. On a
// split head it is centred on the left half: left 100, width 24 and a label of 10 give x = 107.
void CDlgBottomCtrlPannel::CentreHeadLabel(int n) {
    if (n < 1 || n > 3 || m_pHeadLabel[n - 1] == nullptr)
        return;
    QLabel* label = m_pHeadLabel[n - 1];
    const QRect button = Button(kHeadButtons[n - 1])->geometry();
    label->move(button.left() + (button.width() - label->width()) / 2,
                button.top() + (button.height() - label->height()) / 2);
    // The digit has the colour assigned to the tool type, and stays black for a type outside the
    // colour table.
    const int type = ToolTypeOf(n - 1);
    QColor colour(0, 0, 0);
    if (type >= 0 && type < kToolCount)
        colour = ColourOf(Card().m_Para.m_color_assign[type]);
    label->setStyleSheet(QString("QLabel { color: %1; background: transparent; }").arg(colour.name()));
}

// The labels lie over the buttons, so they are raised to stay visible above them.
void CDlgBottomCtrlPannel::RedrawHeadLabels() {
    for (QLabel* label : m_pHeadLabel)
        if (label != nullptr) {
            label->raise();
            label->update();
        }
}

void CDlgBottomCtrlPannel::RunDocumentCommand(unsigned id) {
    if (m_pFrame != nullptr)
        m_pFrame->OnCommand(id);
}

// The index goes straight into kButtons and must be 0 to 4; indexes 3 and 4 are buttons 1186 and
// 1185. The selection is held in m_nSelectedHead, in g_nSelectedHead and in the card, and the
// three are changed together.
void CDlgBottomCtrlPannel::OnBnClickedHead(int index) {
    static constexpr int kButtons[5] = {1183, 1184, 1188, 1186, 1185};
    QToolButton* clicked = Button(kButtons[index]);
    // A click has already switched the check of a checkable button, so a refused one has to be set
    // back. With the second tool of head 0 selected, button 1183 goes back to unchecked, because
    // 1187 stands for the selection.
    if (RunGoing()) {
        // The selection does not change during a run: the clicked button shows it.
        clicked->setChecked(index == m_nSelectedHead && !(index <= 2 && m_nSubTool));
        return;
    }
    for (int id : kButtons)
        Button(id)->setChecked(id == kButtons[index]);
    if (index != 4)
        Button(kSubToolButton)->setChecked(false);
    m_nSelectedHead = index;
    g_nSelectedHead = index;
    Card().SetCurrentHead(index);
    if (index <= 2)
        m_nSubTool = 0;
    if (m_pFrame != nullptr && m_pFrame->LeftInfoPanel() != nullptr)
        m_pFrame->LeftInfoPanel()->LayerPanel()->SelectHead(index);
    // Index 4 means no head and has no entry in kHeadCommands.
    if (index <= 3)
        RunDocumentCommand(kHeadCommands[index]);
    FocusActiveView();
    RedrawHeadLabels();
}

// Selects the second tool of the first head that carries type 10 or 8. During a run only the check
// of the button is put back.
void CDlgBottomCtrlPannel::OnBnClickedSubTool() {
    QToolButton* sub = Button(kSubToolButton);
    if (RunGoing()) {
        sub->setChecked(m_nSubTool != 0);
        return;
    }
    int head = -1;
    for (int i = 0; i < 3 && head < 0; ++i)
        if (ToolTypeOf(i) == 10 || ToolTypeOf(i) == 8)
            head = i;
    if (head >= 0) {
        CRuviRIDoc* document =
            m_pFrame != nullptr && m_pFrame->View() != nullptr ? m_pFrame->View()->GetDocument() : nullptr;
        for (int id : {1183, 1184, 1188, 1186, 1185})
            Button(id)->setChecked(false);
        sub->setChecked(true);
        m_nSelectedHead = head;
        m_nSubTool = 1;
        g_nSelectedHead = head;
        Card().SetCurrentHead(head);
        if (m_pFrame != nullptr && m_pFrame->LeftInfoPanel() != nullptr)
            m_pFrame->LeftInfoPanel()->LayerPanel()->SelectHead(head);
        // The flag is 1 just around the head command, so code that runs inside that call sees the
        // second tool. Work put off until after the call would find 0 again.
        if (document != nullptr)
            document->m_bSecondTool = 1;
        RunDocumentCommand(kHeadCommands[head]);
        if (document != nullptr)
            document->m_bSecondTool = 0;
    } else {
        // No head has such a tool: the check that the click set is taken away and the selection
        // stays.
        sub->setChecked(false);
    }
    RedrawHeadLabels();
}

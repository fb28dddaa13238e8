/*
 * Builds a vertical strip of tool buttons from one table and turns each click into an action. A
 * click reaches OnButton, which first looks the id up among the posted menu commands and otherwise
 * runs a case that flips a display flag, changes the edit mode, opens a pop-out or calls a hook.
 * The document is looked up through the card at every use, so handlers cope with there being none.
 * The global g_iEditMode is shared with the rest of the program, and new modes start here only
 * while it is 0. Pop-outs are made on first use and then kept for reuse, while the hooks have to
 * be filled before the bar is constructed for their buttons to be enabled.
 */
#include "ui/DlgLeftControl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/document/DocCommands.h"
#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "controls/PanelDrawParameter.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "ui/MainFrame.h"
#include "ui/TransferPanel.h"
#include "view/RuviRIView.h"
#include "view/WorkerEntryPoints.h"

namespace {

// The 33 pixel buttons plus the layout's margin of 1 pixel on each side: 33 + 1 + 1 = 35.
// PlacePopout uses the same width as its offset, so a change here moves the pop-outs too.
constexpr int kBarWidth = 35;
// The tooltip of button 1694, which shows and hides the path bar.
constexpr int kTextPathBarTip = 9800;
// Values the bar compares with or writes to g_iEditMode. 0 is the idle state, and a mode is
// entered from here only out of 0.
constexpr int kVertexEditMode = 10;
constexpr int kAreaToolMode = 11;
constexpr int kDragMode = 2;

// The buttons top to bottom: control id, tooltip text (0 none, -1 the fixed "Measure"), the
// picture's glyph, and whether the button stays pressed (a toggle).
struct ButtonRow {
    int id;
    int tooltip;
    const char* glyph;
    bool toggle;
};
// The constructor and RelabelButtons both walk this table, and its order is the order on screen. A
// new row also needs an entry in PostedCommands or a case in OnButton, otherwise its click does
// nothing. The ids the constructor and the toggle handlers take from m_buttons must stay in the
// table, because indexing the map with a missing id yields a null pointer that is then used.
constexpr ButtonRow kButtons[] = {
    {1655, 731, "vtx", true},   {1678, 728, "all", false},   {1680, 40, "grp", false},
    {1681, 41, "ugp", false},   {1682, 23, "mov", false},    {11095, 22, "rot", false},
    {1684, 21, "scl", false},   {1685, 727, "org", false},   {1658, 729, "rul", true},
    {1657, 730, "seq", true},   {1688, -1, "msr", true},     {1689, 723, "rst", false},
    {1690, 722, "line", false}, {1691, 720, "rect", false},  {1696, 721, "ell", false},
    {1697, 719, "area", false}, {1698, 1096, "ring", false}, {1699, 0, "grid", false},
    {1742, 718, "seal", false}, {1743, 717, "edge", false},  {1935, 716, "join", false},
    {11097, 44, "xfer", false}, {11098, 43, "aln", false},   {11099, 42, "arr", false},
    {1679, 67, "nest", false},  {1683, 1211, "name", false}, {1692, 990, "code", false},
    {11100, 27, "cont", false}, {1693, 47, "ofs", false},    {1694, kTextPathBarTip, "path", false},
    {1687, 724, "que", false},  {11096, 725, "inv", false},  {1686, 726, "start", false},
};

// The buttons that post a menu command to the main window.
const std::map<int, unsigned>& PostedCommands() {
    // OnButton searches this map before its switch, so a case for an id listed here would not be
    // reached.
    static const std::map<int, unsigned> commands = {
        {1678, ID_SELECT_ALL},          {1680, ID_GROUP},           {1681, ID_UNGROUP},
        {11095, ID_ROTATE_INTERACTIVE}, {1684, ID_SCALE_SELECTION}, {1685, ID_PLACE_AT_STATION_ORIGINS},
        {1683, ID_CURVE_NAME},          {1692, ID_CODE_TEETH},      {11100, ID_CONTOUR},
        {1693, ID_OFFSET_CURVES},       {11096, ID_INVERT},         {1686, ID_START_POINT}};
    return commands;
}

// The button's picture: a shape for the drawing buttons, else its short name on a tile.
QIcon ButtonPicture(const ButtonRow& row, bool on) {
    QPixmap pixmap(30, 30);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The green of the pressed tile is the same colour the style sheet gives a checked button, so
    // picture and background match.
    painter.setBrush(on ? QColor(200, 230, 200) : QColor(228, 232, 240));
    painter.setPen(QPen(QColor(120, 130, 150), 1));
    painter.drawRoundedRect(QRectF(1, 1, 28, 28), 4, 4);
    const QString glyph = row.glyph;
    painter.setPen(QPen(QColor(30, 60, 120), 2));
    painter.setBrush(Qt::NoBrush);
    if (glyph == "line") {
        painter.drawLine(7, 23, 23, 7);
    } else if (glyph == "rect") {
        painter.drawRect(7, 9, 16, 12);
    } else if (glyph == "ell") {
        painter.drawEllipse(QRectF(5, 9, 20, 12));
    } else if (glyph == "ring") {
        painter.drawEllipse(QRectF(5, 5, 20, 20));
        painter.drawEllipse(QRectF(10, 10, 10, 10));
    } else if (glyph == "grid") {
        // k = 0, 1, 2 puts the lines at 6, 15 and 24 in both directions, which draws a field of
        // two by two cells.
        for (int k = 0; k <= 2; ++k) {
            painter.drawLine(6 + 9 * k, 6, 6 + 9 * k, 24);
            painter.drawLine(6, 6 + 9 * k, 24, 6 + 9 * k);
        }
    } else {
        QFont font = painter.font();
        // Names of four or more letters, such as "xfer" or "start", get the 8 pixel font to fit
        // the 30 pixel tile; three letters, such as "vtx", get 10.
        font.setPixelSize(glyph.size() > 3 ? 8 : 10);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 30, 30), Qt::AlignCenter, glyph);
    }
    return QIcon(pixmap);
}

QString TooltipOf(int text) {
    if (text < 0)
        return "Measure";
    return text == 0 ? QString() : QString::fromUtf8(GetLangText(text).GetString());
}

// The shape the drawing panel asks for, added to the document; a type outside the five adds none.
void AddDrawnShape(CRuviRIDoc& document, const DrawShapeRequest& shape) {
    // The types run in the same order as the pages that OnButton opens: 0 line, 1 rectangle, 2
    // ellipse, 3 ring, 4 grid. Of these only the grid uses the two counts.
    switch (shape.type) {
        case 0:
            document.AddLineShape(shape.x, shape.y, shape.param1, shape.param2);
            break;
        case 1:
            document.AddRectangleShape(shape.x, shape.y, shape.param1, shape.param2);
            break;
        case 2:
            document.AddEllipseShape(shape.x, shape.y, shape.param1, shape.param2);
            break;
        case 3:
            document.AddRingShape(shape.x, shape.y, shape.param1, shape.param2);
            break;
        case 4:
            document.AddGridShape(shape.x, shape.y, shape.param1, shape.param2, shape.countX, shape.countY);
            break;
        default:
            break;
    }
}

}  // namespace

// One set of hooks serves the whole program. The constructor reads it once to enable the buttons,
// so a hook filled later still works in OnButton but leaves its button greyed, and a greyed button
// sends no click.
CDlgLeftControl::Hooks& CDlgLeftControl::WindowHooks() {
    static Hooks hooks;
    return hooks;
}

// Works in a fixed order: buttons first, then their pressed and enabled states, which index
// m_buttons, and the path bar last. The frame must already have its card, because the machine
// parameters are read here.
CDlgLeftControl::CDlgLeftControl(CMainFrame* frame, QWidget* parent) : QWidget(parent), m_pFrame(frame) {
    setObjectName("455");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    // The hover colour of the buttons: a lighter background and a green text.
    setStyleSheet(
        "QToolButton { border: none; padding: 0px; }"
        "QToolButton:hover { background: rgb(245, 250, 245); color: rgb(0, 128, 0); }"
        "QToolButton:checked { background: rgb(200, 230, 200); }");
    const MachineParameters& para = Card().m_Para;
    for (const ButtonRow& row : kButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::number(row.id));
        button->setAutoRaise(true);
        button->setIconSize(QSize(30, 30));
        button->setFixedSize(33, 33);
        QIcon icon = ButtonPicture(row, false);
        // The icon carries a second picture for the On state, so a toggle changes its tile without
        // any handler swapping icons.
        icon.addPixmap(ButtonPicture(row, true).pixmap(30, 30), QIcon::Normal, QIcon::On);
        button->setIcon(icon);
        button->setCheckable(row.toggle);
        button->setToolTip(TooltipOf(row.tooltip));
        button->installEventFilter(this);
        const int id = row.id;
        // Qt flips a checkable button before it emits clicked. The toggle handlers therefore set
        // the pressed state themselves from the real state instead of relying on the flip.
        connect(button, &QToolButton::clicked, this, [this, id] { OnButton(id); });
        layout->addWidget(button);
        m_buttons[row.id] = button;
    }
    layout->addStretch(1);
    // setChecked does not emit clicked, so taking over the saved display flags does not run
    // ToggleDisplay and flip them back.
    m_buttons[1657]->setChecked(para.m_bDisplayCuttingSequence != 0);
    m_buttons[1658]->setChecked(para.m_bIsShowRuler != 0);
    // The buttons whose windows or document operations are not built show greyed.
    const Hooks& hooks = WindowHooks();
    m_buttons[1742]->setEnabled(static_cast<bool>(hooks.openSealPart));
    m_buttons[1743]->setEnabled(static_cast<bool>(hooks.openEdgeDetection));
    m_buttons[11098]->setEnabled(static_cast<bool>(hooks.createAlignPanel));
    for (int id : {1935, 1679})
        m_buttons[id]->setEnabled(false);
    // The hook receives the bar with all its buttons in place. The result is kept in the frame,
    // not in the bar, and must be stored before button 1694 is enabled, since that test reads it.
    if (hooks.createPathBar)
        m_pFrame->m_pPathBar = hooks.createPathBar(*this);
    m_buttons[1694]->setEnabled(m_pFrame->m_pPathBar != nullptr || static_cast<bool>(hooks.togglePathBar));
    setFixedWidth(kBarWidth);
}

CDlgLeftControl::~CDlgLeftControl() = default;

CNewMotionCard& CDlgLeftControl::Card() const {
    // The bar is one of the frame's panels, which end before its view and card.
    return *m_pFrame->Card();
}

// Searches with find because indexing the map would insert a null entry for an unknown id.
QToolButton* CDlgLeftControl::Button(int id) const {
    const auto found = m_buttons.find(id);
    return found != m_buttons.end() ? found->second : nullptr;
}

// Each button holds a copy of its tooltip text, so a language switch shows up only after the texts
// are fetched again.
void CDlgLeftControl::RelabelButtons() {
    for (const ButtonRow& row : kButtons)
        if (QToolButton* button = Button(row.id))
            button->setToolTip(TooltipOf(row.tooltip));
}

CRuviRIDoc* CDlgLeftControl::Document() const {
    return DocumentOfCard(Card());
}

// The command is queued and runs from the event loop after the click handler has returned. The
// lambda holds the frame rather than the bar, and with the frame as context object Qt drops the
// call if the frame is destroyed first.
void CDlgLeftControl::PostCommand(unsigned id) {
    CMainFrame* frame = m_pFrame;
    QMetaObject::invokeMethod(
        frame, [frame, id] { frame->OnCommand(id); }, Qt::QueuedConnection);
}

void CDlgLeftControl::NotAvailable(const char* what) {
    WriteLog((std::string("tool bar: ") + what + " is not available").c_str());
}

// Left edge from the bar, top edge from its parent. With the bar at x = 100 and scrolled to y =
// -30 under a parent whose top is at 50, the panel lands at (135, 50). The coordinates are global,
// which suits a panel that is a window of its own.
void CDlgLeftControl::PlacePopout(QWidget* panel) {
    // The top of the bar as the pane shows it: the pane may have scrolled the bar.
    const QWidget* shown = parentWidget() != nullptr ? parentWidget() : this;
    const QPoint topLeft(mapToGlobal(QPoint(0, 0)).x(), shown->mapToGlobal(QPoint(0, 0)).y());
    panel->adjustSize();
    panel->move(topLeft.x() + kBarWidth, topLeft.y());
    panel->show();
    panel->raise();
}

// The kind names the slot to spare; a value outside 0 to 3, such as -1, spares none. The pointers
// stay set after closing and the same panel is shown again later, so a pop-out must not delete
// itself on close.
void CDlgLeftControl::ClosePopouts(int kind) {
    if (kind != 0 && m_pDrawParameter != nullptr)
        m_pDrawParameter->close();
    if (kind != 1 && m_pTransferPanel != nullptr && m_pTransferPanel->isVisible())
        m_pTransferPanel->ClosePanel();
    if (kind != 2 && m_pAlignPanel != nullptr)
        m_pAlignPanel->close();
    if (kind != 3 && m_pFourthPanel != nullptr)
        m_pFourthPanel->close();
}

// The panel is created and given its handlers once, but the machine values are loaded at every
// opening. The ring and grid pages pass false for closeOthers and leave the other pop-outs as they
// are.
void CDlgLeftControl::OpenDrawParameter(int page, bool closeOthers) {
    if (closeOthers)
        ClosePopouts(0);
    if (m_pDrawParameter == nullptr) {
        m_pDrawParameter = new CPanelDrawParameter(this);
        // The document is fetched when a shape arrives, not when the panel is made, so the shape
        // goes to the document current at that moment; without one it is dropped.
        m_pDrawParameter->SetDrawShapeHandler([this](const DrawShapeRequest& shape) {
            if (CRuviRIDoc* document = Document())
                AddDrawnShape(*document, shape);
        });
        // Reads the live parameters at each call, so a changed table origin needs no new handler.
        m_pDrawParameter->SetTableOriginSource([this](double& x, double& y) {
            x = Card().m_Para.m_dTableOriginX;
            y = Card().m_Para.m_dTableOriginY;
            return true;
        });
    }
    m_pDrawParameter->LoadFromMachine();
    PlacePopout(m_pDrawParameter);
    m_pDrawParameter->SetDrawType(page);
}

// Needs at least one curve. An existing selection with a curve is used as it is, otherwise
// everything is selected, and if that still gives no curve the method ends before any pop-out is
// closed or the frame is touched.
void CDlgLeftControl::OpenTransferPanel() {
    CRuviRIDoc* document = Document();
    if (document == nullptr)
        return;
    if (!document->SelectionHasCurve()) {
        // The document's own rule: every curve of the current page.
        document->SelectAll();
        if (!document->SelectionHasCurve())
            return;
    }
    // Emptied first, so that curves from an earlier opening do not remain among the objects to
    // transfer.
    document->m_arrSelObjects.RemoveAll();
    for (CCompoundCurve* curve : document->GetSelectedCurves())
        document->m_arrSelObjects.Add(curve);
    ClosePopouts(1);
    if (m_pTransferPanel == nullptr)
        m_pTransferPanel = new CTransferPanel(m_pFrame, this);
    m_pFrame->SetTransferPanelOpened(true);
    // Read, changed and written back as a whole, so the other nudge settings keep their values.
    NudgeSettings nudge = m_pFrame->GetNudgeSettings();
    nudge.m_bEnabled = true;
    m_pFrame->SetNudgeSettings(nudge);
    m_pTransferPanel->ShowSettings();
    m_pTransferPanel->ReadInputs();
    PlacePopout(m_pTransferPanel);
    m_pTransferPanel->Relabel(0);
}

// Starts vertex editing on the first selected curve, or finishes it when it is already running.
// Every way out sets the pressed state, because the click has already flipped it.
void CDlgLeftControl::ToggleVertexEdit() {
    QToolButton* button = m_buttons[1655];
    CRuviRIDoc* document = Document();
    if (document == nullptr) {
        button->setChecked(false);
        return;
    }
    if (g_iEditMode == kVertexEditMode) {
        button->setChecked(false);
        document->FinishVertexEdit();
        return;
    }
    // Another mode is running, for example 11 from the area tool. It is left alone and the button
    // comes back up.
    if (g_iEditMode != 0) {
        button->setChecked(g_iEditMode == kVertexEditMode);
        return;
    }
    if (document->m_arrSelKind.GetSize() == 0) {
        button->setChecked(false);
        document->m_pEditCurve = nullptr;
        return;
    }
    // Only the first selection entry counts. It must be of kind 6 with an index inside
    // m_arrCurves: with five curves, index 4 is accepted, while 5 leads to the message below.
    const int index = document->m_arrSelIndex[0];
    if (document->m_arrSelKind[0] == 6 && index >= 0 && index < document->m_arrCurves.GetSize()) {
        CCompoundCurve* curve = document->m_arrCurves[index];
        document->m_pEditCurve = curve;
        // The curve trades its selected mark for the vertex edit mark, and the flags of its
        // vertices are cleared so that no vertex starts out marked from earlier.
        curve->m_bSelected = 0;
        curve->m_bVertexEdit = 1;
        for (int i = 0; i < curve->m_aVertices.GetSize(); ++i)
            curve->m_aVertices[i]->SetFlag(0);
        button->setChecked(true);
        g_iEditMode = kVertexEditMode;
        document->RefreshViews();
        return;
    }
    ShowMessageBox("No curve", 0, 0);
    button->setChecked(false);
}

void CDlgLeftControl::QueueRemainingJobs() {
    CRuviRIDoc* document = Document();
    if (g_iEditMode != 0 || document == nullptr)
        return;
    // Two results have a message of their own and end the method; every other value is taken as
    // success and goes on to the drawing of the queue.
    const int result = document->QueueHeadRemainingJobs(Card().GetCurrentHead());
    if (result == CRuviRIDoc::kQueueNoHead) {
        ShowMessageBox(GetLangText(733).GetString(), 0, 0);
        return;
    }
    if (result == CRuviRIDoc::kQueueNoJob) {
        ShowMessageBox(GetLangText(732).GetString(), 0, 0);
        return;
    }
    // The view draws the queue and its numbers while the operator picks the order.
    if (CRuviRIView* view = m_pFrame->View()) {
        document->m_listManualOrder.m_pTextPrinter = view;
        view->update();
    }
}

// Any id other than 1658 acts on the cutting sequence flag, so callers must pass only 1657 or
// 1658. The reference changes the card's parameters directly.
void CDlgLeftControl::ToggleDisplay(int id) {
    MachineParameters& para = Card().m_Para;
    int& flag = id == 1658 ? para.m_bIsShowRuler : para.m_bDisplayCuttingSequence;
    // Every non-zero value counts as on, so the flag becomes 0 from any of them and 1 only from 0.
    flag = flag != 0 ? 0 : 1;
    m_buttons[id]->setChecked(flag != 0);
    if (CRuviRIDoc* document = Document())
        if (id == 1658 || flag != 0)
            document->RefreshViews();
}

// m_bMeasure decides the direction, not the button, and it changes even when there is no document
// to draw in.
void CDlgLeftControl::ToggleMeasure() {
    CRuviRIDoc* document = Document();
    QToolButton* button = m_buttons[1688];
    if (m_bMeasure) {
        button->setChecked(false);
        m_bMeasure = false;
        if (document != nullptr) {
            document->m_DynamicDraw.Clear();
            document->m_DynamicDraw.Reset();
        }
    } else {
        button->setChecked(true);
        m_bMeasure = true;
        if (document != nullptr)
            document->m_DynamicDraw.SetType(0);
    }
    if (document != nullptr)
        document->RefreshViews();
}

// True means the id belongs to the bar, not that something happened: a click refused for a missing
// document or a running edit mode also returns true.
bool CDlgLeftControl::OnButton(int id) {
    const auto posted = PostedCommands().find(id);
    if (posted != PostedCommands().end()) {
        PostCommand(posted->second);
        return true;
    }
    CRuviRIDoc* document = Document();
    const Hooks& hooks = WindowHooks();
    switch (id) {
        case 1655:
            ToggleVertexEdit();
            return true;
        case IDC_MOVE_SELECTED:
            // The drag mode from the bar, without the view's hit test: the command collects
            // the moving set.
            if (g_iEditMode == 0) {
                // The mode is set before the command is posted. Since the command runs later, a
                // second click in between finds a mode other than 0 and posts nothing more.
                g_iEditMode = kDragMode;
                g_nEditKind = 2;
                PostCommand(ID_DRAG_SELECTION);
            }
            return true;
        case 1657:
        case 1658:
            ToggleDisplay(id);
            return true;
        case 1688:
            ToggleMeasure();
            return true;
        case IDC_RESET_DISPLAY:
            if (CRuviRIView* view = m_pFrame->View())
                view->ResetEditModes();
            return true;
        case 1690:
            OpenDrawParameter(0, true);
            return true;
        case 1691:
            OpenDrawParameter(1, true);
            return true;
        case 1696:
            OpenDrawParameter(2, true);
            return true;
        case 1698:
            OpenDrawParameter(3, false);
            return true;
        case 1699:
            OpenDrawParameter(4, false);
            return true;
        case 1697:
            // Pop-outs close even when the tool cannot start; the tool itself needs mode 0 and a
            // document.
            ClosePopouts(-1);
            if (g_iEditMode == 0 && document != nullptr) {
                g_iEditMode = kAreaToolMode;
                document->m_DynamicDraw.SetType(4);
                document->m_DynamicDraw.CreateShapeObject();
            }
            return true;
        case 1742:
            if (hooks.openSealPart)
                hooks.openSealPart(this);
            else
                NotAvailable("the seal part dialog");
            return true;
        case 1743:
            if (hooks.openEdgeDetection)
                hooks.openEdgeDetection(this);
            else
                NotAvailable("the edge detection dialog");
            return true;
        case 11097:
            OpenTransferPanel();
            return true;
        case 11098:
            if (!hooks.createAlignPanel) {
                NotAvailable("the align panel");
                return true;
            }
            // Aligning needs two or more selected entries with a curve among them. The test comes
            // before ClosePopouts, so a refused click leaves the open panels alone.
            if (document == nullptr || document->m_arrSelKind.GetSize() <= 1 ||
                !document->SelectionHasCurve())
                return true;
            ClosePopouts(2);
            if (m_pAlignPanel == nullptr)
                m_pAlignPanel = hooks.createAlignPanel(*this, *document);
            // Tested again because the hook may return no panel.
            if (m_pAlignPanel != nullptr)
                PlacePopout(m_pAlignPanel);
            return true;
        case 11099:
            if (document != nullptr && document->SelectionHasCurve())
                document->OnArray();
            return true;
        case 1694:
            // The path bar stays open beside the pop-outs: it is no part of ClosePopouts.
            if (hooks.togglePathBar)
                hooks.togglePathBar(*this);
            else if (QWidget* pathBar = m_pFrame->m_pPathBar; pathBar == nullptr)
                NotAvailable("the path bar");
            else if (pathBar->isVisible())
                pathBar->hide();
            else
                PlacePopout(pathBar);
            return true;
        case IDC_JOIN_SELECTED:
            NotAvailable("the stitch of the selected curves");
            return true;
        case 1679:
            ClosePopouts(-1);
            NotAvailable("the nesting commands of the bar");
            return true;
        case 1687:
            QueueRemainingJobs();
            return true;
        default:
            return false;
    }
}

// PlacePopout sets a position once and the panel does not follow the bar, so the drawing panel is
// closed when the bar changes size. It stays allocated for the next opening.
void CDlgLeftControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pDrawParameter != nullptr)
        m_pDrawParameter->close();
}

// Installed on the buttons only. Returning true ends the event, so a swallowed key reaches neither
// the button nor its parents. Arrow keys are stopped on press and release, Enter and Esc on press
// alone, and the space bar still presses the focused button.
bool CDlgLeftControl::eventFilter(QObject* watched, QEvent* event) {
    // The arrow keys do not move the focus between the buttons; Enter and Esc press nothing.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
            return true;
        if (event->type() == QEvent::KeyPress &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The view's menus: the main menu (menu 128) and the context menus 208, 226, 432, 433 and 490 as
// they are loaded, their captions from the language table with their shortcut hints, the items
// the machine does not offer, the check marks of language and unit, and the accelerators.
#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QShortcutEvent>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "machine/parameters/GlobalFunctions.h"
#include "view/RuviRIView.h"
#include "view/ViewFrameLink.h"

namespace {

// One entry of a menu as loaded: an item (command, caption text number, shortcut hint), a
// separator, or a popup with its entries. Caption 0 keeps the loaded text.
struct MenuNode {
    unsigned command = 0;
    int caption = 0;
    const char* hint = "";
    const char* text = "";
    bool separator = false;
    std::vector<MenuNode> children;
};

MenuNode Item(unsigned command, int caption, const char* hint = "") {
    return {command, caption, hint, "", false, {}};
}
MenuNode Fixed(unsigned command, const char* text) {
    return {command, 0, "", text, false, {}};
}
MenuNode Separator() {
    return {0, 0, "", "", true, {}};
}
MenuNode Popup(int caption, const char* text, std::vector<MenuNode> children) {
    return {0, caption, "", text, false, std::move(children)};
}

// The main menu, popup by popup.
const std::vector<MenuNode>& MainMenuTable() {
    static const std::vector<MenuNode> table = {
        Popup(2, "File(&F)",
              {Item(57600, 7, "\tCtrl+N"), Item(32779, 8, "\tCtrl+O"), Item(33211, 9, "\tCtrl+I"),
               Item(33336, 1210), Item(32992, 10, "\tAlt+S"), Item(33194, 11, "\tAlt+P"), Item(33258, 13)}),
        Popup(3, "Parameter(&P)",
              {Item(33019, 15, "\tCtrl+U"), Item(33017, 16, "\tCtrl+T"), Item(32946, 17, "\tCtrl+S"),
               Item(33087, 18, "\tCtrl+P"), Item(33264, 19), Item(33342, 1333), Item(33330, 1142),
               Item(33286, 20), Item(33357, 0), Item(33363, 9265), Item(33362, 1347)}),
        Popup(4, "Graphic",
              {Item(33041, 21, "\tshift+S"), Item(33043, 22, "\tshift+R"), Item(33068, 24, "\tshift+P"),
               Popup(25, "Mirror", {Fixed(33237, "x"), Fixed(33238, "y"), Fixed(33236, "o")}),
               // The text tool: a click in the view then opens the text input window.
               Item(33262, 26), Item(33283, 27)}),
        Popup(5, "Tool",
              {Item(33080, 28), Item(33112, 29), Item(33114, 30), Item(33123, 31), Item(33307, 989),
               Item(33358, 0)}),
        Popup(6, "Help(&H)",
              {Item(57664, 32),
               Popup(33, "Language", {Item(33207, 34), Item(33208, 35), Item(33291, 735), Item(33293, 736)}),
               Popup(899, "Unit", {Fixed(33296, "mm"), Fixed(33297, "inch")}), Item(33341, 1310),
               Item(33350, 1465)}),
    };
    return table;
}

// The first popup of each context menu, with the separators where no item stands.
MenuNode CurveMenuTable() {
    return Popup(0, "Parameter Setting",
                 {Item(32808, 36),
                  Item(32918, 37),
                  Item(33095, 38),
                  Item(33158, 39),
                  Separator(),
                  Item(33119, 40),
                  Item(33121, 41),
                  Popup(1479, "select", {Item(33352, 1480), Item(33353, 1481)}),
                  Item(33284, 42),
                  Popup(43, "align",
                        {Item(33148, 76), Item(33149, 77), Item(33150, 78), Item(33151, 79), Item(33152, 80),
                         Item(33153, 81), Item(33156, 82)}),
                  Popup(44, "edit", {Item(33271, 45), Item(33272, 46), Item(33273, 25), Item(33274, 47)}),
                  Item(32913, 48),
                  Item(32914, 49),
                  Item(33132, 50),
                  Item(33294, 867),
                  Item(33335, 1189),
                  Item(33337, 1211),
                  Item(33331, 1020),
                  Item(33338, 1238),
                  Item(33339, 1243),
                  Item(33340, 1269),
                  Item(33360, 1547),
                  Separator(),
                  Item(33039, 51, "\t F1"),
                  Item(33040, 52, "\t F2"),
                  Item(33172, 53, "\t F3"),
                  Item(33065, 54, "\t F4"),
                  Item(33092, 55, "\t F9"),
                  Separator(),
                  Item(33244, 56),
                  Item(33085, 57),
                  Separator(),
                  Item(33270, 67),
                  Separator(),
                  Item(33299, 946),
                  Item(33186, 58),
                  Item(33129, 59),
                  Item(50000, 60),
                  Item(33334, 1041)});
}

MenuNode OriginMenuTable() {
    return Popup(0, "wait",
                 {Item(33022, 61, "\tAlt +T"), Item(33023, 62, "\tAlt +C"), Item(33027, 63, "\t F10"),
                  Item(33178, 64, "\tAlt + A"), Item(33025, 65), Item(33266, 66), Item(33269, 67),
                  Item(33332, 1036), Item(33333, 1040), Item(33085, 57)});
}

MenuNode CreasingMenuTable() {
    return Popup(0, "Creasing", {Item(33137, 68), Item(33139, 69), Item(33141, 70), Item(33092, 55)});
}

MenuNode ClinedMenuTable() {
    return Popup(0, "Clined", {Item(33063, 71), Item(33155, 72), Item(33092, 55), Item(32918, 37)});
}

MenuNode DrawEndMenuTable() {
    return Popup(0, "drawend", {Item(33219, 73), Item(33221, 74), Item(33223, 75)});
}

// The rotation steps of the rotate, drag-and-drop and paste modes (menu 443), in degrees.
MenuNode RotateStepMenuTable() {
    return Popup(0, "rotate step",
                 {Fixed(33171, "1"), Fixed(33312, "3"), Fixed(33313, "5"), Fixed(33314, "10"),
                  Fixed(33167, "15"), Fixed(33168, "30"), Fixed(33169, "45"), Fixed(33170, "90")});
}

// The grades of the area pick (menu 584).
MenuNode GradeMenuTable() {
    return Popup(0, "grade",
                 {Fixed(33324, "A"), Fixed(33325, "B"), Fixed(33326, "C"), Fixed(33327, "D"),
                  Fixed(33328, "E"), Fixed(33329, "F")});
}

// The accelerator tables' keys that the application's own key handling does not route already.
struct Accelerator {
    QKeyCombination key;
    unsigned command;
};
const std::vector<Accelerator>& Accelerators() {
    static const std::vector<Accelerator> table = {
        {Qt::CTRL | Qt::Key_N, 57600},
        {Qt::CTRL | Qt::Key_O, 32779},
        {Qt::CTRL | Qt::Key_U, 33019},
        {Qt::CTRL | Qt::Key_T, 33017},
        {Qt::CTRL | Qt::Key_S, 32946},
        {Qt::SHIFT | Qt::Key_S, 33041},
        {Qt::ALT | Qt::Key_T, 33022},
        {Qt::ALT | Qt::Key_C, 33023},
        {QKeyCombination(Qt::Key_F10), 33027},
        {Qt::ALT | Qt::Key_A, 33178},
        {Qt::ALT | Qt::Key_S, 32992},
        {Qt::ALT | Qt::Key_P, 33194},
        {Qt::ALT | Qt::Key_N, 33316},
        {Qt::ALT | Qt::Key_O, 33049},
        {Qt::SHIFT | Qt::Key_F, 33055},
        {Qt::SHIFT | Qt::Key_P, 33068},
        {Qt::SHIFT | Qt::Key_N, 33310},
        {Qt::SHIFT | Qt::Key_O, 33048},
        {Qt::SHIFT | Qt::Key_R, 33043},
        {Qt::SHIFT | Qt::Key_M, 33046},
        {Qt::CTRL | Qt::Key_C, 33158},
        {Qt::CTRL | Qt::Key_V, 33315},
        {Qt::CTRL | Qt::Key_B, 33159},
        {Qt::CTRL | Qt::Key_E, 33254},
        {Qt::CTRL | Qt::Key_I, 33211},
        {Qt::CTRL | Qt::Key_P, 33087},
        {Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_O, 33311},
        {Qt::CTRL | Qt::Key_W, 33344},
    };
    return table;
}

// Whether the main window answers the command now; without a registered window every item is on.
bool Available(unsigned command) {
    const IViewFrameLink* frame = GetViewFrameLink();
    return frame == nullptr || frame->IsCommandAvailable(command);
}

// The items that show a check mark.
bool IsCheckable(unsigned command) {
    switch (command) {
        case 33207:
        case 33208:
        case 33296:
        case 33297:
        case 33137:
        case 33139:
        case 33141:
        case 33063:
        case 33155:
            return true;
        default:
            return false;
    }
}

QString Caption(int number, const QByteArray& hint) {
    return QString::fromUtf8((GetLangText(number) + hint.constData()).GetString());
}

// Whether the machine offers the item, and the caption it then has.
bool Offered(const MachineParameters& para, unsigned command, int& caption) {
    switch (command) {
        case 33342:
            return para.m_bUsePrinterFun != 0;
        case 33330:
            if (para.m_bIsGearMachine) {
                caption = 1009;
                return true;
            }
            caption = 1142;
            return para.m_iMachineType == 4;
        case 33286:
            return para.m_iMachineType == 3;
        case 33357:
        case 33358:
            return false;
        default:
            return true;
    }
}

// The actions of a popup as loaded, in their loaded order, whether shown now or not.
std::vector<QAction*> LoadedActions(QMenu& popup) {
    std::vector<QAction*> actions;
    for (QObject* child : popup.children()) {
        QAction* action = qobject_cast<QAction*>(child);
        if (auto* sub = qobject_cast<QMenu*>(child))
            action = sub->menuAction();
        // The popup's own action is its child too.
        if (action != nullptr && action != popup.menuAction() && action->property("pos").isValid())
            actions.push_back(action);
    }
    std::sort(actions.begin(), actions.end(),
              [](QAction* a, QAction* b) { return a->property("pos").toInt() < b->property("pos").toInt(); });
    return actions;
}

// Rewrites the caption of every item that has a text number, sub-popups included.
void Relabel(QMenu& menu) {
    for (QAction* action : menu.actions()) {
        const QVariant caption = action->property("caption");
        if (caption.isValid() && caption.toInt() > 0)
            action->setText(Caption(caption.toInt(), action->property("hint").toByteArray()));
        if (QMenu* sub = action->menu())
            Relabel(*sub);
    }
}

void SetChecked(QMenu& menu, unsigned command, bool checked) {
    for (QAction* action : menu.findChildren<QAction*>())
        if (action->data().toUInt() == command && action->menu() == nullptr)
            action->setChecked(checked);
}

// Builds one popup or item of a table into the parent menu; pos is its place as loaded. Items
// send their command through the view.
void AddNode(CRuviRIView& view, QMenu& parent, const MenuNode& node, int pos) {
    QAction* action = nullptr;
    if (node.separator) {
        action = parent.addSeparator();
    } else if (!node.children.empty()) {
        QMenu* popup =
            parent.addMenu(node.caption > 0 ? Caption(node.caption, "") : QString::fromUtf8(node.text));
        action = popup->menuAction();
        for (std::size_t k = 0; k < node.children.size(); ++k)
            AddNode(view, *popup, node.children[k], static_cast<int>(k));
    } else {
        action = parent.addAction(node.caption > 0 ? Caption(node.caption, node.hint)
                                                   : QString::fromUtf8(node.text));
        action->setData(node.command);
        action->setCheckable(IsCheckable(node.command));
        const unsigned command = node.command;
        QObject::connect(action, &QAction::triggered, &view,
                         [&view, command] { emit view.CommandRequested(command); });
    }
    action->setProperty("pos", pos);
    if (node.caption > 0) {
        action->setProperty("caption", node.caption);
        action->setProperty("hint", QByteArray(node.hint));
    }
}

}  // namespace

void CRuviRIView::AddCommandItem(QMenu& menu, const CString& text, unsigned command) {
    QAction* action = menu.addAction(QString::fromUtf8(text.GetString()));
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { emit CommandRequested(command); });
}

namespace {

// The first popup of a context menu as built, which receives the station entries.
QMenu* FirstPopup(QMenu& menu) {
    for (QAction* action : menu.actions())
        if (action->menu() != nullptr)
            return action->menu();
    return nullptr;
}

bool IsStationCommand(const QAction* action) {
    const unsigned command = action->data().toUInt();
    return command > 50000 && command < 53000;
}

// Takes the menu's last action off when it is a station entry.
void RemoveLastStationItem(QMenu* menu) {
    if (menu == nullptr || menu->actions().isEmpty())
        return;
    QAction* last = menu->actions().last();
    if (IsStationCommand(last)) {
        menu->removeAction(last);
        delete last;
    }
}

}  // namespace

void CRuviRIView::SetRotationCentre(double x, double y) {
    delete m_pRotateCenter;
    m_pRotateCenter = new CDot(x, y, 0.0);
}

void CRuviRIView::AddStationMenuItems(int station) {
    const int number = station + 2;
    CString suffix;
    suffix.Format("#%d", number);
    if (QMenu* wait = FirstPopup(m_menuOrigin)) {
        AddCommandItem(*wait, GetLangText(679) + suffix, 52000 + station + 1);
        AddCommandItem(*wait, GetLangText(681) + suffix, 51000 + station + 1);
    }
    if (QMenu* curve = FirstPopup(m_menuPopup))
        AddCommandItem(*curve, GetLangText(680) + " " + suffix, 50000 + station + 1);
}

void CRuviRIView::RemoveStationMenuItems() {
    QMenu* wait = FirstPopup(m_menuOrigin);
    RemoveLastStationItem(wait);
    RemoveLastStationItem(wait);
    RemoveLastStationItem(FirstPopup(m_menuPopup));
}

void CRuviRIView::EnableItemsOnShow(QMenu& menu) {
    connect(&menu, &QMenu::aboutToShow, this, [&menu] {
        for (QAction* action : menu.actions())
            if (action->menu() == nullptr && !action->isSeparator() && action->data().isValid())
                action->setEnabled(Available(action->data().toUInt()));
    });
    for (QMenu* sub : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        EnableItemsOnShow(*sub);
}

void CRuviRIView::BuildMainMenu() {
    m_menuMain.clear();
    const std::vector<MenuNode>& table = MainMenuTable();
    for (std::size_t k = 0; k < table.size(); ++k)
        AddNode(*this, m_menuMain, table[k], static_cast<int>(k));
    EnableItemsOnShow(m_menuMain);
}

void CRuviRIView::BuildContextMenus() {
    const std::pair<QMenu*, MenuNode> menus[] = {
        {&m_menuPopup, CurveMenuTable()},  {&m_menuOrigin, OriginMenuTable()},
        {&m_menu432, CreasingMenuTable()}, {&m_menu433, ClinedMenuTable()},
        {&m_menu490, DrawEndMenuTable()},  {&m_menu443, RotateStepMenuTable()},
        {&m_menu584, GradeMenuTable()}};
    for (const auto& [menu, table] : menus) {
        menu->clear();
        AddNode(*this, *menu, table, 0);
        EnableItemsOnShow(*menu);
    }
}

void CRuviRIView::RegisterAccelerators() {
    for (const Accelerator& accelerator : Accelerators()) {
        auto* shortcut = new QShortcut(QKeySequence(accelerator.key), this);
        // The keys belong to the main window: a dialog or a menu over it keeps its own keys.
        shortcut->setContext(Qt::WindowShortcut);
        const unsigned command = accelerator.command;
        auto run = [this, command] {
            if (Available(command))
                emit CommandRequested(command);
        };
        connect(shortcut, &QShortcut::activated, this, run);
        // A key that a menu-bar title also claims (Alt+P of "Parameter(&P)") reaches one of the two
        // as ambiguous; either way the accelerator's command runs, once.
        connect(shortcut, &QShortcut::activatedAmbiguously, this, run);
        m_vecAccelerators.emplace_back(shortcut, command);
    }
}

void CRuviRIView::RefreshAcceleratorStates() {
    for (const auto& [shortcut, command] : m_vecAccelerators)
        shortcut->setEnabled(Available(command));
}

std::vector<CRuviRIView::AcceleratorKey> CRuviRIView::AcceleratorKeys() const {
    std::vector<AcceleratorKey> keys;
    for (const auto& [shortcut, command] : m_vecAccelerators)
        keys.push_back({shortcut->key(), command, shortcut->isEnabled()});
    return keys;
}

bool CRuviRIView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Shortcut && qobject_cast<QMenuBar*>(watched) != nullptr) {
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        for (const Accelerator& accelerator : Accelerators())
            if (QKeySequence(accelerator.key) == key && Available(accelerator.command)) {
                emit CommandRequested(accelerator.command);
                return true;
            }
    }
    return CGLEnabledView::eventFilter(watched, event);
}

void CRuviRIView::InstallMainMenu() {
    auto* frame = qobject_cast<QMainWindow*>(window());
    if (frame == nullptr || frame == static_cast<QWidget*>(this))
        return;
    QMenuBar* bar = frame->menuBar();
    bar->installEventFilter(this);
    bar->clear();
    for (QAction* popup : m_menuMain.actions())
        bar->addAction(popup);
    bar->update();
}

void CRuviRIView::ApplyLanguageTexts() {
    if (QWidget* frame = window(); frame != this)
        frame->setWindowTitle(QString::fromUtf8(GetLangText(1).GetString()));
    // The popups keep their loaded items; each call shows exactly the items the machine offers, in
    // their loaded order, so calls in a row leave the same menu.
    const MachineParameters& para = Params();
    for (QAction* top : m_menuMain.actions()) {
        QMenu* popup = top->menu();
        if (popup == nullptr)
            continue;
        const std::vector<QAction*> loaded = LoadedActions(*popup);
        std::vector<QAction*> shown;
        for (QAction* action : loaded) {
            int caption = action->property("caption").toInt();
            if (action->menu() == nullptr && action->data().isValid() &&
                !Offered(para, action->data().toUInt(), caption))
                continue;
            if (caption > 0)
                action->setProperty("caption", caption);
            shown.push_back(action);
        }
        const QList<QAction*> current = popup->actions();
        if (std::vector<QAction*>(current.begin(), current.end()) != shown) {
            for (QAction* action : current)
                popup->removeAction(action);
            for (QAction* action : shown)
                popup->addAction(action);
        }
    }
    Relabel(m_menuMain);
    SetChecked(m_menuMain, 33207, g_iLanguage == 1);
    SetChecked(m_menuMain, 33208, g_iLanguage != 1);
    SetChecked(m_menuMain, 33296, g_iDisplayUnit != 1);
    SetChecked(m_menuMain, 33297, g_iDisplayUnit == 1);
    InstallMainMenu();
    for (QMenu* menu : {&m_menuPopup, &m_menuOrigin, &m_menu432, &m_menu433, &m_menu490})
        Relabel(*menu);
    if (IViewFrameLink* frame = GetViewFrameLink())
        frame->ApplyPanelLanguageTexts();
    if (g_pDialogCamera != nullptr)
        g_pDialogCamera->ApplyLanguageTexts();
    if (CRuviRIDoc* document = GetDocument(); document != nullptr)
        RelabelNestDialog(document->m_pNestDemoDlg);
}

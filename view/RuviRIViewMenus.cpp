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
#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "machine/parameters/GlobalFunctions.h"
#include "view/RuviRIView.h"
#include "view/ViewFrameLink.h"

namespace {

// One entry of a menu as loaded: an item (command, caption text number, shortcut hint), a
// separator, or a popup with its entries. Caption 0 keeps the loaded text.
struct MenuNode {
    // Stays 0 for separators and popups, which send no command.
    unsigned command = 0;
    int caption = 0;
    // Hint and text are bare pointers that the node does not own, so they must point to string
    // literals or other storage that outlives it.
    const char* hint = "";
    const char* text = "";
    bool separator = false;
    // AddNode recognises a popup by this list not being empty; a popup without entries would be
    // built as an ordinary item.
    std::vector<MenuNode> children;
};

// The hint is display text only and binds no key; the keys bound here are listed in Accelerators.
MenuNode Item(unsigned command, int caption, const char* hint = "") {
    return {command, caption, hint, "", false, {}};
}
// For texts that are the same in every language. With caption 0 the action gets no caption
// property, and Relabel passes it over.
MenuNode Fixed(unsigned command, const char* text) {
    return {command, 0, "", text, false, {}};
}
MenuNode Separator() {
    return {0, 0, "", "", true, {}};
}
// The text is shown only when the caption is 0; otherwise the language table supplies the title.
MenuNode Popup(int caption, const char* text, std::vector<MenuNode> children) {
    return {0, caption, "", text, false, std::move(children)};
}

// The main menu, popup by popup.
const std::vector<MenuNode>& MainMenuTable() {
    // Built once, on the first call. The order of the entries is the order on screen, because
    // AddNode stores each index as the "pos" by which LoadedActions sorts.
    static const std::vector<MenuNode> table = {
        Popup(
            2, "File(&F)",
            {Item(ID_FILE_NEW, 7, "\tCtrl+N"), Item(ID_OPEN_FILE, 8, "\tCtrl+O"),
             Item(ID_IMPORT, 9, "\tCtrl+I"), Item(ID_IMPORT_FOLDER, 1210), Item(ID_SAVE_FILE, 10, "\tAlt+S"),
             Item(ID_PRINT_SHEET, 11, "\tAlt+P"), Item(ID_RESTORE_SNAPSHOT, 13)}),
        Popup(3, "Parameter(&P)",
              {Item(ID_USER_PARAMETERS, 15, "\tCtrl+U"), Item(ID_CUTTER_PARAMETER, 16, "\tCtrl+T"),
               Item(ID_SYSTEM_PARAMETERS, 17, "\tCtrl+S"), Item(ID_INFILL_PARAMETERS, 18, "\tCtrl+P"),
               Item(ID_PROJECTOR, 19), Item(ID_PAINTER, 1333), Item(ID_ENGRAVING_MACHINE, 1142),
               Item(ID_DUAL_BEAM, 20), Item(ID_LARGE_MACHINE, 0), Item(ID_LARGE_CUT_MACHINE, 9265),
               Item(ID_BIG_CAMERA, 1347)}),
        Popup(
            4, "Graphic",
            {Item(ID_SCALE_SELECTION, 21, "\tshift+S"), Item(ID_ROTATE_INTERACTIVE, 22, "\tshift+R"),
             Item(ID_OFFSET_CURVES, 24, "\tshift+P"),
             Popup(25, "Mirror", {Fixed(ID_MIRROR_X, "x"), Fixed(ID_MIRROR_Y, "y"), Fixed(ID_MIRROR_O, "o")}),
             // The text tool: a click in the view then opens the text input window.
             Item(ID_PICK_STATE, 26), Item(ID_CONTOUR, 27)}),
        Popup(5, "Tool",
              {Item(ID_HEIGHT_MAP, 28), Item(ID_BACKUP_SYSTEM_PARAMETERS, 29),
               Item(ID_IMPORT_SYSTEM_PARAMETERS, 30), Item(ID_MODIFY_PASSWORD, 31), Item(ID_CODE_TEETH, 989),
               Item(ID_PLOT, 0)}),
        Popup(6, "Help(&H)",
              {Item(ID_APP_ABOUT, 32),
               Popup(33, "Language",
                     {Item(ID_LANGUAGE_ENGLISH, 34), Item(ID_LANGUAGE_OTHER, 35),
                      Item(ID_UPDATE_LANGUAGE_FILES, 735), Item(ID_OPEN_LANGUAGE_WORKBOOK, 736)}),
               Popup(899, "Unit", {Fixed(ID_UNIT_MM, "mm"), Fixed(ID_UNIT_INCH, "inch")}),
               Item(ID_CHECK_LOG_FILE, 1310), Item(ID_SHORTCUT_HELP, 1465)}),
    };
    return table;
}

// The first popup of each context menu, with the separators where no item stands.
MenuNode CurveMenuTable() {
    // The whole menu is one popup inside the context menu, the form FirstPopup searches for when
    // station entries are added. Returned by value, since the table is needed only while the menu
    // is built.
    return Popup(0, "Parameter Setting",
                 {Item(ID_START_POINT, 36),
                  Item(ID_INVERT, 37),
                  Item(ID_INOUT_REVERSE, 38),
                  Item(ID_COPY_CURVES, 39),
                  Separator(),
                  Item(ID_GROUP, 40),
                  Item(ID_UNGROUP, 41),
                  Popup(1479, "select", {Item(ID_SELECT_BY_NAME, 1480), Item(ID_SELECT_BY_COLOR, 1481)}),
                  Item(ID_ARRAY, 42),
                  Popup(43, "align",
                        {Item(ID_ALIGN_TOP, 76), Item(ID_ALIGN_BOTTOM, 77), Item(ID_ALIGN_LEFT, 78),
                         Item(ID_ALIGN_RIGHT, 79), Item(ID_ALIGN_CENTRE_X, 80), Item(ID_ALIGN_CENTRE_Y, 81),
                         Item(ID_ALIGN_CENTRES, 82)}),
                  Popup(44, "edit",
                        {Item(ID_EDIT_MOVE, 45), Item(ID_EDIT_ROTATE, 46), Item(ID_EDIT_MIRROR, 25),
                         Item(ID_EDIT_OFFSET, 47)}),
                  Item(ID_COMBINE, 48),
                  Item(ID_DISCRETIZE, 49),
                  Item(ID_STITCH, 50),
                  Item(ID_ONE_LINE, 867),
                  Item(ID_EXTEND_LENGTH, 1189),
                  Item(ID_CURVE_NAME, 1211),
                  Item(ID_NAME_PARTS, 1020),
                  Item(ID_MODIFY_DEPTH, 1238),
                  Item(ID_DOT_LINE, 1243),
                  Item(ID_CUT_DOT, 1269),
                  Item(ID_CIRCLE_FIT, 1547),
                  Separator(),
                  Item(ID_ASSIGN_HEAD1, 51, "\t F1"),
                  Item(ID_ASSIGN_HEAD2, 52, "\t F2"),
                  Item(ID_ASSIGN_HEAD3, 53, "\t F3"),
                  Item(ID_ASSIGN_HEAD4, 54, "\t F4"),
                  Item(ID_CLEAR_CUTTER, 55, "\t F9"),
                  Separator(),
                  Item(ID_INFILL, 56),
                  Item(ID_CLEAR_INFILL, 57),
                  Separator(),
                  Item(ID_NEST_TASK, 67),
                  Separator(),
                  Item(ID_MOVE_TO_ORIGIN, 946),
                  Item(ID_CHECK_SEAL_PART, 58),
                  Item(ID_MARK_ROUGH, 59),
                  Item(ID_ASSIGN_ORIGIN_FIRST, 60),
                  Item(ID_COPY_TO_ALL_STATIONS, 1041)});
}

MenuNode OriginMenuTable() {
    // AddStationMenuItems appends two entries per further station behind these, and
    // RemoveStationMenuItems takes them off the end again.
    return Popup(0, "wait",
                 {Item(ID_SET_STOP_POINT, 61, "\tAlt +T"), Item(ID_CANCEL_STOP_POINT, 62, "\tAlt +C"),
                  Item(ID_ORIGIN_CURRENT, 63, "\t F10"), Item(ID_ADD_ORIGIN, 64, "\tAlt + A"),
                  Item(ID_MOVE_HERE, 65), Item(ID_CLEAR_BACK_IMAGE, 66), Item(ID_NEST_TASK_ORIGIN, 67),
                  Item(ID_ADD_STATIONS, 1036), Item(ID_DELETE_STATIONS, 1040), Item(ID_CLEAR_INFILL, 57)});
}

MenuNode CreasingMenuTable() {
    // The three crease commands are checkable, see IsCheckable; clearing the cutter is a plain
    // command shared with the curve menu.
    return Popup(0, "Creasing",
                 {Item(ID_CREASE_MINUS, 68), Item(ID_CREASE_ZERO, 69), Item(ID_CREASE_PLUS, 70),
                  Item(ID_CLEAR_CUTTER, 55)});
}

MenuNode ClinedMenuTable() {
    return Popup(
        0, "Clined",
        {Item(ID_CLINED_ON, 71), Item(ID_CLINED_OFF, 72), Item(ID_CLEAR_CUTTER, 55), Item(ID_INVERT, 37)});
}

MenuNode DrawEndMenuTable() {
    return Popup(0, "drawend", {Item(ID_DRAW_CANCEL, 73), Item(ID_DRAW_FINISH, 74), Item(ID_DRAW_CLOSE, 75)});
}

// The rotation steps of the rotate, drag-and-drop and paste modes (menu 443), in degrees.
MenuNode RotateStepMenuTable() {
    // Fixed texts throughout, so this menu and the grade menu need no relabelling when the
    // language changes.
    return Popup(
        0, "rotate step",
        {Fixed(ID_ROTATE_STEP_1, "1"), Fixed(ID_ROTATE_STEP_3, "3"), Fixed(ID_ROTATE_STEP_5, "5"),
         Fixed(ID_ROTATE_STEP_10, "10"), Fixed(ID_ROTATE_STEP_15, "15"), Fixed(ID_ROTATE_STEP_30, "30"),
         Fixed(ID_ROTATE_STEP_45, "45"), Fixed(ID_ROTATE_STEP_90, "90")});
}

// The grades of the area pick (menu 584).
MenuNode GradeMenuTable() {
    return Popup(0, "grade",
                 {Fixed(ID_GRADE_A, "A"), Fixed(ID_GRADE_B, "B"), Fixed(ID_GRADE_C, "C"),
                  Fixed(ID_GRADE_D, "D"), Fixed(ID_GRADE_E, "E"), Fixed(ID_GRADE_F, "F")});
}

// The accelerator tables' keys that the application's own key handling does not route already.
struct Accelerator {
    // Key and modifiers in one value, compared as a QKeySequence in eventFilter.
    QKeyCombination key;
    unsigned command;
};
const std::vector<Accelerator>& Accelerators() {
    // Used twice: RegisterAccelerators makes a shortcut of each row, and eventFilter searches the
    // rows for keys that reach the menu bar. Each key stands here once; in a second row with the
    // same key, eventFilter would never get past the first available one.
    static const std::vector<Accelerator> table = {
        {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
        {Qt::CTRL | Qt::Key_O, ID_OPEN_FILE},
        {Qt::CTRL | Qt::Key_U, ID_USER_PARAMETERS},
        {Qt::CTRL | Qt::Key_T, ID_CUTTER_PARAMETER},
        {Qt::CTRL | Qt::Key_S, ID_SYSTEM_PARAMETERS},
        {Qt::SHIFT | Qt::Key_S, ID_SCALE_SELECTION},
        {Qt::ALT | Qt::Key_T, ID_SET_STOP_POINT},
        {Qt::ALT | Qt::Key_C, ID_CANCEL_STOP_POINT},
        {QKeyCombination(Qt::Key_F10), ID_ORIGIN_CURRENT},
        {Qt::ALT | Qt::Key_A, ID_ADD_ORIGIN},
        {Qt::ALT | Qt::Key_S, ID_SAVE_FILE},
        {Qt::ALT | Qt::Key_P, ID_PRINT_SHEET},
        {Qt::ALT | Qt::Key_N, ID_SHOW_NEST_CLIENT},
        {Qt::ALT | Qt::Key_O, ID_CENTRE_AT_STATION_ORIGINS},
        {Qt::SHIFT | Qt::Key_F, ID_START_AT_CORNER},
        {Qt::SHIFT | Qt::Key_P, ID_OFFSET_CURVES},
        {Qt::SHIFT | Qt::Key_N, ID_NEST_CLIENT_VIEW},
        {Qt::SHIFT | Qt::Key_O, ID_PLACE_AT_STATION_ORIGINS},
        {Qt::SHIFT | Qt::Key_R, ID_ROTATE_INTERACTIVE},
        {Qt::SHIFT | Qt::Key_M, ID_DRAG_SELECTION},
        {Qt::CTRL | Qt::Key_C, ID_COPY_CURVES},
        {Qt::CTRL | Qt::Key_V, ID_PASTE_CURVES},
        {Qt::CTRL | Qt::Key_B, ID_COPY_MIRRORED},
        {Qt::CTRL | Qt::Key_E, ID_EXPORT_TEMPLATE},
        {Qt::CTRL | Qt::Key_I, ID_IMPORT},
        {Qt::CTRL | Qt::Key_P, ID_INFILL_PARAMETERS},
        {Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_O, ID_PLACE_ALL_AT_ZERO},
        {Qt::CTRL | Qt::Key_W, ID_MACHINE_VIEW},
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
    // AddNode asks this once while building. A command left out here gets a plain action, on which
    // a later setChecked has no effect.
    switch (command) {
        case ID_LANGUAGE_ENGLISH:
        case ID_LANGUAGE_OTHER:
        case ID_UNIT_MM:
        case ID_UNIT_INCH:
        case ID_CREASE_MINUS:
        case ID_CREASE_ZERO:
        case ID_CREASE_PLUS:
        case ID_CLINED_ON:
        case ID_CLINED_OFF:
            return true;
        default:
            return false;
    }
}

QString Caption(int number, const QByteArray& hint) {
    // The hint starts with a tab, and Qt shows what follows a tab in a menu text in the shortcut
    // column. Text 7 with "\tCtrl+N" thus shows the key at the right edge.
    return QString::fromUtf8((GetLangText(number) + hint.constData()).GetString());
}

// Whether the machine offers the item, and the caption it then has.
bool Offered(const MachineParameters& para, unsigned command, int& caption) {
    // The caption goes in as stored on the action and is changed only for the engraving machine
    // item; the other cases leave it alone.
    switch (command) {
        case ID_PAINTER:
            return para.m_bUsePrinterFun != 0;
        case ID_ENGRAVING_MACHINE:
            // A gear machine offers this item under its own caption, whatever the machine type.
            if (para.m_bIsGearMachine) {
                caption = 1009;
                return true;
            }
            // Set back explicitly, because the action may still carry 1009 from an earlier call
            // made for a gear machine.
            caption = 1142;
            return para.m_iMachineType == 4;
        case ID_DUAL_BEAM:
            return para.m_iMachineType == 3;
        // These two are built with the menu but never shown, which is why their table rows can do
        // without a caption.
        case ID_LARGE_MACHINE:
        case ID_PLOT:
            return false;
        default:
            return true;
    }
}

// The actions of a popup as loaded, in their loaded order, whether shown now or not.
std::vector<QAction*> LoadedActions(QMenu& popup) {
    std::vector<QAction*> actions;
    // Goes through the children and not actions(): an item taken off the popup remains its child,
    // and this is how it is found again when the machine offers it later.
    for (QObject* child : popup.children()) {
        QAction* action = qobject_cast<QAction*>(child);
        // A sub-popup's action belongs to the sub-popup, so it is reached through the child menu.
        if (auto* sub = qobject_cast<QMenu*>(child))
            action = sub->menuAction();
        // The popup's own action is its child too.
        if (action != nullptr && action != popup.menuAction() && action->property("pos").isValid())
            actions.push_back(action);
    }
    // The stored place decides, not the current display order or the order of the child list.
    std::sort(actions.begin(), actions.end(),
              [](QAction* a, QAction* b) { return a->property("pos").toInt() < b->property("pos").toInt(); });
    return actions;
}

// Rewrites the caption of every item that has a text number, sub-popups included.
void Relabel(QMenu& menu) {
    // Covers the actions now in the menu. Hidden ones are left out and get their text in the call
    // that shows them again, as ApplyLanguageTexts relabels after choosing the items.
    for (QAction* action : menu.actions()) {
        const QVariant caption = action->property("caption");
        if (caption.isValid() && caption.toInt() > 0)
            action->setText(Caption(caption.toInt(), action->property("hint").toByteArray()));
        if (QMenu* sub = action->menu())
            Relabel(*sub);
    }
}

void SetChecked(QMenu& menu, unsigned command, bool checked) {
    // findChildren searches all levels, so the marks inside the Language and Unit popups are
    // reached from the main menu. Popups are skipped because they carry no command.
    for (QAction* action : menu.findChildren<QAction*>())
        if (action->data().toUInt() == command && action->menu() == nullptr)
            action->setChecked(checked);
}

// Builds one popup or item of a table into the parent menu; pos is its place as loaded. Items
// send their command through the view.
void AddNode(CRuviRIView& view, QMenu& parent, const MenuNode& node, int pos) {
    QAction* action = nullptr;
    // The order of the tests matters: a separator has no children and would otherwise end up as an
    // empty item.
    if (node.separator) {
        action = parent.addSeparator();
    } else if (!node.children.empty()) {
        QMenu* popup =
            parent.addMenu(node.caption > 0 ? Caption(node.caption, "") : QString::fromUtf8(node.text));
        // The place and caption set at the end go on this action, the one that represents the
        // popup in its parent.
        action = popup->menuAction();
        for (std::size_t k = 0; k < node.children.size(); ++k)
            AddNode(view, *popup, node.children[k], static_cast<int>(k));
    } else {
        action = parent.addAction(node.caption > 0 ? Caption(node.caption, node.hint)
                                                   : QString::fromUtf8(node.text));
        // EnableItemsOnShow and ApplyLanguageTexts take valid data as the sign of a command item,
        // so popups and separators get none.
        action->setData(node.command);
        action->setCheckable(IsCheckable(node.command));
        // Copied out of the node, since the context menu tables are gone by the time the item is
        // clicked. The lambda captures the number, not the node.
        const unsigned command = node.command;
        QObject::connect(action, &QAction::triggered, &view,
                         [&view, command] { emit view.CommandRequested(command); });
    }
    // Separators and popups get a place as well; without it LoadedActions would drop them when the
    // popup is refilled.
    action->setProperty("pos", pos);
    // Relabel finds its text number and hint in these two properties. Items with fixed text have
    // neither.
    if (node.caption > 0) {
        action->setProperty("caption", node.caption);
        action->setProperty("hint", QByteArray(node.hint));
    }
}

}  // namespace

// For entries added after the menu is built. They carry neither place nor caption, so Relabel
// leaves their text alone.
void CRuviRIView::AddCommandItem(QMenu& menu, const CString& text, unsigned command) {
    QAction* action = menu.addAction(QString::fromUtf8(text.GetString()));
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { emit CommandRequested(command); });
}

namespace {

// The first popup of a context menu as built, which receives the station entries.
QMenu* FirstPopup(QMenu& menu) {
    // Gives null when the menu holds no popup; the callers test for that.
    for (QAction* action : menu.actions())
        if (action->menu() != nullptr)
            return action->menu();
    return nullptr;
}

bool IsStationCommand(const QAction* action) {
    const unsigned command = action->data().toUInt();
    // The lower bound itself is excluded because it is a fixed item of the curve menu; station
    // entries start one above their base number. The test relies on the assign, delete and move
    // ranges all lying between these bounds.
    return command > ID_ASSIGN_ORIGIN_FIRST && command < ID_MOVE_ORIGIN_FIRST + 1000;
}

// Takes the menu's last action off when it is a station entry.
void RemoveLastStationItem(QMenu* menu) {
    if (menu == nullptr || menu->actions().isEmpty())
        return;
    QAction* last = menu->actions().last();
    // Without this check, removing more stations than were added would eat into the fixed items of
    // the menu.
    if (IsStationCommand(last)) {
        menu->removeAction(last);
        // removeAction only takes the action off the menu; it would live on as a child, so it is
        // deleted here.
        delete last;
    }
}

}  // namespace

void CRuviRIView::SetRotationCentre(double x, double y) {
    // The view owns the centre and replaces it on each call. Deleting null does nothing, so the
    // first call needs no special case.
    delete m_pRotateCenter;
    m_pRotateCenter = new CDot(x, y, 0.0);
}

void CRuviRIView::AddStationMenuItems(int station) {
    // The station index counts the further stations from 0, while the shown number starts at 2:
    // station 0 appears as "#2" and uses the base commands plus 1.
    const int number = station + 2;
    CString suffix;
    suffix.Format("#%d", number);
    if (QMenu* wait = FirstPopup(m_menuOrigin)) {
        // Move first, then delete. RemoveStationMenuItems relies on exactly two entries here and
        // one in the curve menu; a new entry per station needs another removal there.
        AddCommandItem(*wait, GetLangText(679) + suffix, ID_MOVE_ORIGIN_FIRST + station + 1);
        AddCommandItem(*wait, GetLangText(681) + suffix, ID_DELETE_ORIGIN_FIRST + station + 1);
    }
    if (QMenu* curve = FirstPopup(m_menuPopup))
        AddCommandItem(*curve, GetLangText(680) + " " + suffix, ID_ASSIGN_ORIGIN_FIRST + station + 1);
}

// Undoes the latest AddStationMenuItems: two entries off the origin menu, one off the curve menu.
// Stations therefore go in reverse order of adding.
void CRuviRIView::RemoveStationMenuItems() {
    QMenu* wait = FirstPopup(m_menuOrigin);
    RemoveLastStationItem(wait);
    RemoveLastStationItem(wait);
    RemoveLastStationItem(FirstPopup(m_menuPopup));
}

void CRuviRIView::EnableItemsOnShow(QMenu& menu) {
    // The states are worked out afresh each time the menu opens. The lambda reads the action list
    // at that moment, so station entries added later are covered too.
    connect(&menu, &QMenu::aboutToShow, this, [&menu] {
        for (QAction* action : menu.actions())
            if (action->menu() == nullptr && !action->isSeparator() && action->data().isValid())
                action->setEnabled(Available(action->data().toUInt()));
    });
    // Direct children only, as the recursion handles the deeper levels; a full search would
    // connect nested popups more than once.
    for (QMenu* sub : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        EnableItemsOnShow(*sub);
}

// Fills a menu that serves as a holder: InstallMainMenu puts its popups on the window's menu bar,
// and ApplyLanguageTexts sorts out what the machine does not offer.
void CRuviRIView::BuildMainMenu() {
    m_menuMain.clear();
    const std::vector<MenuNode>& table = MainMenuTable();
    for (std::size_t k = 0; k < table.size(); ++k)
        AddNode(*this, m_menuMain, table[k], static_cast<int>(k));
    EnableItemsOnShow(m_menuMain);
}

void CRuviRIView::BuildContextMenus() {
    // Pairs each menu member with its freshly made table. The tables live until this function
    // returns, long enough for AddNode to read them.
    const std::pair<QMenu*, MenuNode> menus[] = {
        {&m_menuPopup, CurveMenuTable()},  {&m_menuOrigin, OriginMenuTable()},
        {&m_menu432, CreasingMenuTable()}, {&m_menu433, ClinedMenuTable()},
        {&m_menu490, DrawEndMenuTable()},  {&m_menu443, RotateStepMenuTable()},
        {&m_menu584, GradeMenuTable()}};
    for (const auto& [menu, table] : menus) {
        menu->clear();
        // Every context menu has a single top entry, so its place is 0.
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
        // Availability is tested again when the key is pressed, because the state set by
        // RefreshAcceleratorStates may be out of date by then.
        auto run = [this, command] {
            if (Available(command))
                emit CommandRequested(command);
        };
        connect(shortcut, &QShortcut::activated, this, run);
        // A key that a menu-bar title also claims (Alt+P of "Parameter(&P)") reaches one of the two
        // as ambiguous; either way the accelerator's command runs, once.
        connect(shortcut, &QShortcut::activatedAmbiguously, this, run);
        // Kept so that RefreshAcceleratorStates and AcceleratorKeys can get from a shortcut to its
        // command.
        m_vecAccelerators.emplace_back(shortcut, command);
    }
}

void CRuviRIView::RefreshAcceleratorStates() {
    // A disabled shortcut no longer claims its key, so the key press goes on to the widget with
    // the focus.
    for (const auto& [shortcut, command] : m_vecAccelerators)
        shortcut->setEnabled(Available(command));
}

// A copy of keys, commands and enabled states as they are now; it does not follow later refreshes.
std::vector<CRuviRIView::AcceleratorKey> CRuviRIView::AcceleratorKeys() const {
    std::vector<AcceleratorKey> keys;
    for (const auto& [shortcut, command] : m_vecAccelerators)
        keys.push_back({shortcut->key(), command, shortcut->isEnabled()});
    return keys;
}

bool CRuviRIView::eventFilter(QObject* watched, QEvent* event) {
    // Watches the menu bar, on which InstallMainMenu installs this filter. Alt+P, for example, may
    // arrive there as the mnemonic of the Parameter title.
    if (event->type() == QEvent::Shortcut && qobject_cast<QMenuBar*>(watched) != nullptr) {
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        for (const Accelerator& accelerator : Accelerators())
            if (QKeySequence(accelerator.key) == key && Available(accelerator.command)) {
                emit CommandRequested(accelerator.command);
                // Consumes the event, so the menu bar does not open its popup as well. If the
                // command is not available the loop finds nothing, and the key opens the popup as
                // usual.
                return true;
            }
    }
    return CGLEnabledView::eventFilter(watched, event);
}

void CRuviRIView::InstallMainMenu() {
    auto* frame = qobject_cast<QMainWindow*>(window());
    // A view without a main window around it has no menu bar to fill.
    if (frame == nullptr || frame == static_cast<QWidget*>(this))
        return;
    QMenuBar* bar = frame->menuBar();
    // This runs on every language change. Qt keeps one entry per filter object, so repeated calls
    // do not make the filter run twice.
    bar->installEventFilter(this);
    bar->clear();
    // The bar shares the popups with m_menuMain and holds no copies, so relabelling and check
    // marks show on it directly.
    for (QAction* popup : m_menuMain.actions())
        bar->addAction(popup);
    bar->update();
}

void CRuviRIView::ApplyLanguageTexts() {
    // A view that is its own window keeps its title.
    if (QWidget* frame = window(); frame != this)
        frame->setWindowTitle(QString::fromUtf8(GetLangText(1).GetString()));
    // The popups keep their loaded items; each call shows exactly the items the machine offers, in
    // their loaded order, so calls in a row leave the same menu.
    const MachineParameters& para = Params();
    for (QAction* top : m_menuMain.actions()) {
        QMenu* popup = top->menu();
        if (popup == nullptr)
            continue;
        // Includes the items hidden by an earlier call; working from the visible ones alone, an
        // item once hidden could never return.
        const std::vector<QAction*> loaded = LoadedActions(*popup);
        std::vector<QAction*> shown;
        for (QAction* action : loaded) {
            int caption = action->property("caption").toInt();
            // Popups and separators are not subject to the machine test and always stay.
            if (action->menu() == nullptr && action->data().isValid() &&
                !Offered(para, action->data().toUInt(), caption))
                continue;
            // Stored before Relabel runs below, which reads the caption from this property. This
            // is how the engraving item changes between 1009 and 1142.
            if (caption > 0)
                action->setProperty("caption", caption);
            shown.push_back(action);
        }
        const QList<QAction*> current = popup->actions();
        // An unchanged list is left as it is. Otherwise all actions come off first, since
        // addAction appends and the order would be lost if just the missing ones were added.
        if (std::vector<QAction*>(current.begin(), current.end()) != shown) {
            for (QAction* action : current)
                popup->removeAction(action);
            for (QAction* action : shown)
                popup->addAction(action);
        }
    }
    // Comes after the selection above, so that items just brought back also get the current
    // language.
    Relabel(m_menuMain);
    // Language 1 marks English and any other value marks the other item, so exactly one of the two
    // is checked. The units work the same way, with 1 for inch.
    SetChecked(m_menuMain, ID_LANGUAGE_ENGLISH, g_iLanguage == 1);
    SetChecked(m_menuMain, ID_LANGUAGE_OTHER, g_iLanguage != 1);
    SetChecked(m_menuMain, ID_UNIT_MM, g_iDisplayUnit != 1);
    SetChecked(m_menuMain, ID_UNIT_INCH, g_iDisplayUnit == 1);
    InstallMainMenu();
    // The rotation step and grade menus are left out because their texts are fixed.
    for (QMenu* menu : {&m_menuPopup, &m_menuOrigin, &m_menu432, &m_menu433, &m_menu490})
        Relabel(*menu);
    // The window, the camera dialog and the document may each be absent, so each is tested before
    // its texts are renewed.
    if (IViewFrameLink* frame = GetViewFrameLink())
        frame->ApplyPanelLanguageTexts();
    if (g_pDialogCamera != nullptr)
        g_pDialogCamera->ApplyLanguageTexts();
    if (CRuviRIDoc* document = GetDocument(); document != nullptr)
        RelabelNestDialog(document->m_pNestDemoDlg);
}

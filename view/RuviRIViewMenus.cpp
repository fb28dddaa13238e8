// The view's main menu (menu 128) and its captions from the language table.
#include <QAction>
#include <QMenu>
#include <QWidget>

#include "base/LangTable.h"
#include "view/RuviRIView.h"
#include "view/ViewFrameLink.h"

namespace {

// One item of a popup: its command (0 for a sub-popup), caption text number and shortcut hint.
struct MenuItem {
    unsigned command;
    int caption;
    const char* hint;
};

struct Popup {
    int caption;
    std::vector<MenuItem> items;
};

const std::vector<Popup>& MainMenuTable() {
    static const std::vector<Popup> table = {
        {2,
         {{57600, 7, "\tCtrl+N"},
          {32779, 8, "\tCtrl+O"},
          {33211, 9, "\tCtrl+I"},
          {33336, 1210, ""},
          {32992, 10, "\tAlt+S"},
          {33194, 11, "\tAlt+P"},
          {33258, 13, ""}}},
        {3,
         {{33019, 15, "\tCtrl+U"},
          {33017, 16, "\tCtrl+T"},
          {32946, 17, "\tCtrl+S"},
          {33087, 18, "\tCtrl+P"},
          {33264, 19, ""},
          {33342, 1333, ""},
          {33330, 1142, ""},
          {33286, 20, ""}}},
        {4, {{33041, 21, "\tshift+S"}, {33043, 22, "\tshift+R"}, {33068, 24, "\tshift+P"}, {33283, 27, ""}}},
        {5, {{33080, 28, ""}, {33112, 29, ""}, {33114, 30, ""}, {33123, 31, ""}, {33307, 989, ""}}},
        {6, {{57664, 32, ""}, {33341, 1310, ""}, {33350, 1465, ""}}},
    };
    return table;
}

QString Caption(int number, const char* hint) {
    return QString::fromUtf8((GetLangText(number) + hint).GetString());
}

// Whether the machine configuration offers the command, and the caption it then has.
bool Offered(const MachineParameters& para, const MenuItem& item, int& caption) {
    caption = item.caption;
    switch (item.command) {
        case 33342:
            return para.m_bUsePrinterFun != 0;
        case 33330:
            if (para.m_bIsGearMachine) {
                caption = 1009;
                return true;
            }
            return para.m_iMachineType == 4;
        case 33286:
            return para.m_iMachineType == 3;
        default:
            return true;
    }
}

}  // namespace

void CRuviRIView::BuildMainMenu() {
    m_menuMain.clear();
    const MachineParameters& para = Params();
    for (const Popup& popup : MainMenuTable()) {
        QMenu* menu = m_menuMain.addMenu(Caption(popup.caption, ""));
        menu->menuAction()->setData(-popup.caption);
        for (const MenuItem& item : popup.items) {
            int caption = 0;
            if (!Offered(para, item, caption))
                continue;
            QAction* action = menu->addAction(Caption(caption, item.hint));
            action->setData(item.command);
            action->setProperty("caption", caption);
            action->setProperty("hint", item.hint);
            const unsigned command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { emit CommandRequested(command); });
        }
    }
}

void CRuviRIView::ApplyLanguageTexts() {
    if (QWidget* frame = window(); frame != this)
        frame->setWindowTitle(QString::fromUtf8(GetLangText(1).GetString()));
    for (QAction* popup : m_menuMain.actions()) {
        const int caption = -popup->data().toInt();
        if (caption > 0)
            popup->setText(Caption(caption, ""));
        if (QMenu* menu = popup->menu())
            for (QAction* action : menu->actions())
                if (action->property("caption").isValid())
                    action->setText(Caption(action->property("caption").toInt(),
                                            action->property("hint").toByteArray().constData()));
    }
    if (IViewFrameLink* frame = GetViewFrameLink())
        frame->ApplyPanelLanguageTexts();
}

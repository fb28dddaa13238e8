/*
 * Checks how the panel look, control texts and panel font are applied to real Qt widgets. Look
 * cases build a fresh set of controls, apply one PanelLook and compare palette colours. The text
 * case goes through the global g_LangTable, which must be filled before the texts are applied and
 * is cleared at the end so that later tests don't inherit it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "base/LangTable.h"
#include "ui/PanelAppearance.h"

namespace {

// A panel with one control of each kind the look distinguishes.
struct Panel {
    // Declared first because the initialisers below take its address as parent; as parent it also
    // deletes the controls, so the raw pointers need no delete.
    QWidget window;
    QLabel* label = new QLabel("text", &window);
    QGroupBox* group = new QGroupBox("group", &window);
    QCheckBox* check = new QCheckBox("check", &window);
    QPushButton* button = new QPushButton("push", &window);
    QLineEdit* edit = new QLineEdit(&window);
    QComboBox* combo = new QComboBox(&window);
    QListWidget* list = new QListWidget(&window);
    QTreeWidget* tree = new QTreeWidget(&window);
};

// Compares the Window role alone, so a control whose other palette roles changed still counts as
// uncoloured.
bool OnPanelColour(const QWidget* widget) {
    return widget->palette().color(QPalette::Window) == PanelColor();
}

TEST(PanelAppearance, PanelColourIsOneValue) {
    // Red sits in the lowest byte: 239 + 247 * 256 + 253 * 65536 = 16644079, the same colour as
    // the QColor below.
    EXPECT_EQ(kPanelColor, 16644079u);
    EXPECT_EQ(PanelColor(), QColor(239, 247, 253));
}

TEST(PanelAppearance, VariantsColourWhatTheySay) {
    struct Case {
        PanelLook look;
        bool window, label, buttons;
    };
    // The two variants differ in the buttons flag alone, which covers check box, push button and
    // group box together.
    for (const Case& c :
         {Case{PanelLook::VariantA, true, true, false}, Case{PanelLook::VariantB, true, true, true},
          Case{PanelLook::BackgroundOnly, true, false, false}, Case{PanelLook::None, false, false, false}}) {
        Panel panel;
        ApplyPanelAppearance(&panel.window, c.look);
        const int variant = static_cast<int>(c.look);
        EXPECT_EQ(OnPanelColour(&panel.window), c.window) << variant;
        EXPECT_EQ(OnPanelColour(panel.label), c.label) << variant;
        EXPECT_EQ(OnPanelColour(panel.check), c.buttons) << variant;
        EXPECT_EQ(OnPanelColour(panel.button), c.buttons) << variant;
        EXPECT_EQ(OnPanelColour(panel.group), c.buttons) << variant;
        // Edit fields, combo boxes, list boxes and tree views keep the system colours always.
        for (QWidget* system : {static_cast<QWidget*>(panel.edit), static_cast<QWidget*>(panel.combo),
                                static_cast<QWidget*>(panel.list), static_cast<QWidget*>(panel.tree)})
            EXPECT_EQ(system->palette().color(QPalette::Base),
                      QApplication::palette(system).color(QPalette::Base))
                << variant;
        EXPECT_FALSE(OnPanelColour(panel.edit)) << variant;
    }
}

TEST(PanelAppearance, ControlTextsComeFromTheLanguageTable) {
    QWidget window;
    auto* check = new QCheckBox(&window);
    check->setObjectName("1001");
    auto* label = new QLabel(&window);
    label->setObjectName("1002");
    auto* group = new QGroupBox(&window);
    group->setObjectName("1003");
    std::vector<CString> texts(10);
    texts[3] = "Speed";
    texts[4] = "Depth";
    texts[5] = "Tools";
    g_LangTable.SetTexts(texts);
    // Pairs are control number and text index; the number is matched with the object name, so
    // {1001, 3} gives the check box "Speed".
    ApplyControlTexts(&window, {{1001, 3}, {1002, 4}, {1003, 5}});
    EXPECT_EQ(check->text(), "Speed");
    EXPECT_EQ(label->text(), "Depth");
    EXPECT_EQ(group->title(), "Tools");
    // A text number beyond the language file leaves the control empty.
    ApplyControlTexts(&window, {{1001, 500}});
    EXPECT_EQ(check->text(), "");
    g_LangTable.Clear();
}

TEST(PanelAppearance, PanelFontIsArialOfTheHeightAndWeight) {
    const QFont font = PanelFont(20, 700);
    EXPECT_EQ(font.family(), "Arial");
    // The height must be set in pixels: with a point size, pixelSize() would return -1 instead of
    // 20.
    EXPECT_EQ(font.pixelSize(), 20);
    EXPECT_EQ(font.weight(), QFont::Bold);
}

}  // namespace

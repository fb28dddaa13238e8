/*
 * Builds one window with a titled box for each control, fills the controls with sample data,
 * renders the window to an image and writes it as controls.png into the folder named by
 * RUVIRI_SCREENSHOT_DIR. The checks concern only the picture: it must exist, be saved, and read
 * back wider than 400 pixels. How the controls look is left to the person viewing it. Widgets made
 * with new pass to the window through the layouts, while the image lists and the progress dialog
 * are locals, so the dialog is taken out again once the picture is made.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/BitSlider.h"
#include "controls/ImageButton.h"
#include "controls/ImageList.h"
#include "controls/MyRadioButton.h"
#include "controls/ProgressDlg.h"
#include "controls/Resources.h"
#include "controls/TreeCtrlEx.h"
#include "controls/listCtrl/DragDropListCtrl.h"

namespace {

// The layout makes the content a child of the box, and the grid later makes the box a child of the
// window, so the window deletes both.
QGroupBox* Box(const QString& title, QWidget* content) {
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

// A window holding one of each control, saved as a picture for a person to look at.
TEST(Screenshot, OneOfEachControl) {
    QWidget window;
    window.setWindowTitle("Common controls");
    auto* grid = new QGridLayout(&window);

    auto* tree = new CTreeCtrlEx;
    QTreeWidgetItem* tools = tree->InsertItem("Milling tools");
    for (const char* name : {"Flat end mill 6 mm", "Ball nose 3 mm", "V-bit 60 deg"}) {
        tree->InsertItem(name, tools);
    }
    QTreeWidgetItem* blades = tree->InsertItem("Blades");
    tree->InsertItem("Drag knife", blades);
    tree->InsertItem("Oscillating knife", blades);
    tree->expandAll();
    // SelectItem sets the first selection and the two calls after it add to it, so the picture
    // shows three selected items spread over two branches.
    tree->SelectItem(tools->child(0));
    tree->AddItemToSelection(tools->child(2));
    tree->AddItemToSelection(blades->child(1));
    tree->setMinimumSize(220, 180);
    grid->addWidget(Box("Multi-selection tree", tree), 0, 0);

    CImageList rowImages;
    rowImages.Create(16, 16, CImageList::ILC_COLOR24 | CImageList::ILC_MASK, 0, 1);
    rowImages.Add(LoadIconResource(335));
    rowImages.Add(LoadIconResource(327));
    auto* list = new CDragDropListCtrl;
    list->SetImageList(&rowImages);
    list->SetExtendedStyle(CDragDropListCtrl::LVS_EX_CHECKBOXES);
    list->InsertColumn(0, "Path", 70);
    list->InsertColumn(1, "Tool", 90);
    list->InsertColumn(2, "Depth", 60);
    for (int i = 0; i < 6; ++i) {
        // Odd rows take image 1 and the text "Ball nose", even rows image 0 and "Flat end". The
        // depth grows by 0.5 a row, from 0.5 in row 0 to 3.0 in row 5.
        list->InsertItem(i, QString::number(i), i % 2);
        list->SetItemText(i, 1, i % 2 ? "Ball nose" : "Flat end");
        list->SetItemText(i, 2, QString::number(0.5 * (i + 1), 'f', 1));
        list->SetCheck(i, i != 3);
    }
    list->SetItemState(1, CDragDropListCtrl::LVIS_SELECTED, CDragDropListCtrl::LVIS_SELECTED);
    list->SetItemState(4, CDragDropListCtrl::LVIS_SELECTED, CDragDropListCtrl::LVIS_SELECTED);
    list->setMinimumSize(260, 180);
    grid->addWidget(Box("Drag-and-drop list", list), 0, 1);

    auto* slider = new CBitSlider;
    slider->setRange(0, 100);
    slider->SetBitmaps(765, 764);
    slider->CreateThumb(766, 15, 30);
    slider->SetThumbOffset(3);
    slider->setValue(42);
    grid->addWidget(Box("Bitmap slider at 42%", slider), 1, 0);

    CImageList buttonImages;
    buttonImages.Create(24, 24, CImageList::ILC_COLOR24 | CImageList::ILC_MASK, 0, 1);
    buttonImages.Add(LoadIconResource(335));
    buttonImages.Add(LoadIconResource(327));
    auto* buttons = new QWidget;
    auto* buttonRow = new QVBoxLayout(buttons);
    auto* layers = new ImageButton("Layers");
    layers->SetImageList(&buttonImages);
    layers->SetImageIndex(0);
    auto* apply = new ImageButton("Apply");
    apply->SetImageList(&buttonImages);
    apply->SetImageIndex(1);
    for (ImageButton* button : {layers, apply}) {
        button->setFixedSize(160, 40);
        buttonRow->addWidget(button);
    }
    grid->addWidget(Box("Image buttons", buttons), 1, 1);

    auto* radios = new QWidget;
    auto* radioRow = new QVBoxLayout(radios);
    auto* metric = new CMyRadioButton("Millimetres");
    auto* imperial = new CMyRadioButton("Inches");
    metric->setChecked(true);
    radioRow->addWidget(metric);
    radioRow->addWidget(imperial);
    grid->addWidget(Box("Radio buttons without arrow keys", radios), 2, 0);

    // The progress dialog's face, shown inside the test window.
    CProgressDlg progress;
    progress.SetRange(0, 100);
    progress.SetPos(42);
    // A dialog is a top-level window by default; with the Qt::Widget flag it can sit in a layout
    // like a plain child.
    progress.setParent(nullptr, Qt::Widget);
    grid->addWidget(Box("Progress dialog at 42%", &progress), 2, 1);

    window.show();
    QCoreApplication::processEvents();
    tree->setFocus();
    QCoreApplication::processEvents();
    const QImage shot = window.grab().toImage();
    // The dialog's parent is its group box. The dialog is a local object, so it is detached here,
    // before the assertions below can return early, and no parent is left that would delete it.
    grid->removeWidget(progress.parentWidget());
    progress.setParent(nullptr);

    ASSERT_FALSE(shot.isNull());
    const QString folder = RUVIRI_SCREENSHOT_DIR;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/controls.png";
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    // Reading the file back proves it decodes: an unreadable picture gives a null image of width
    // 0.
    EXPECT_GT(QImage(path).width(), 400);
}

}  // namespace

// The colour and bitmap buttons and the colour chooser of the settings dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QEnterEvent>
#include <QPainter>
#include <QTimer>

#include "controls/BitmapButton.h"
#include "controls/ButtonST.h"
#include "controls/ColorDialog.h"

namespace {

// Six colours are kept under the indexes 0 to 5, so 6 and -1 are refused. The reads by number rely
// on BTNST_COLOR_FG_IN being 1 and BTNST_COLOR_FG_OUT being 3. With no mouse over the button, the
// "out" foreground is the current one.
TEST(ButtonST, ColoursByIndexAndState) {
    CButtonST button;
    EXPECT_TRUE(button.SetColor(CButtonST::BTNST_COLOR_FG_IN, RGB(1, 2, 3)));
    EXPECT_TRUE(button.SetColor(CButtonST::BTNST_COLOR_FG_OUT, RGB(4, 5, 6)));
    EXPECT_FALSE(button.SetColor(6, RGB(9, 9, 9)));
    EXPECT_FALSE(button.SetColor(-1, RGB(9, 9, 9)));
    EXPECT_EQ(button.GetColor(1), RGB(1, 2, 3));
    EXPECT_EQ(button.GetColor(3), RGB(4, 5, 6));
    EXPECT_EQ(button.CurrentForeground(), RGB(4, 5, 6));

    button.SetAllColors(RGB(0, 128, 255));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(button.GetColor(i), RGB(0, 128, 255)) << i;
    }
    button.resize(40, 20);
    // grab paints the button without showing it. Pixel (20, 10) is the middle of the 40 by 20
    // face, away from any border.
    const QImage face = button.grab().toImage();
    EXPECT_EQ(face.pixelColor(20, 10), QColor(0, 128, 255));
}

TEST(ButtonST, TheHoverOffsetLightensTheBackgroundWhileTheMouseIsOver) {
    CButtonST button;
    button.SetAllColors(RGB(100, 240, 10));
    // The offset is set after SetAllColors and before the foreground colour, which is then given
    // its own value to show that the offset leaves it alone.
    button.SetHoverBackgroundOffset(30);
    button.SetColor(CButtonST::BTNST_COLOR_FG_IN, RGB(0, 128, 0));
    // Sending the event directly puts the button in its hover state at once, wherever the real
    // pointer is.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&button, &enter);
    // 30 is added to each channel and capped at 255: 100 becomes 130, 240 would be 270 and stops
    // at 255, 10 becomes 40.
    EXPECT_EQ(button.CurrentBackground(), RGB(130, 255, 40));
    EXPECT_EQ(button.CurrentForeground(), RGB(0, 128, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.CurrentBackground(), RGB(100, 240, 10));
}

TEST(ButtonST, TooltipFlatCheckAndTransparentBitmap) {
    CButtonST button;
    button.SetTooltipText("R0 G128 B255");
    EXPECT_EQ(button.toolTip(), "R0 G128 B255");
    button.SetFlat();
    EXPECT_TRUE(button.IsFlat());
    button.SetAutoCheck();
    button.click();
    EXPECT_EQ(button.GetCheck(), 1);
    button.click();
    EXPECT_EQ(button.GetCheck(), 0);

    QPixmap bitmap(10, 10);
    bitmap.fill(Qt::red);
    {
        // The inner block ends the painter before the pixmap is handed to the button.
        QPainter painter(&bitmap);
        painter.fillRect(3, 3, 4, 4, Qt::blue);
    }
    button.SetAllColors(RGB(0, 255, 0));
    button.SetBitmaps(bitmap, RGB(255, 0, 0));
    button.resize(10, 10);
    const QImage face = button.grab().toImage();
    // Red is transparent: the face shows through; blue is drawn.
    EXPECT_EQ(face.pixelColor(1, 1), QColor(0, 255, 0));
    EXPECT_EQ(face.pixelColor(5, 5), QColor(0, 0, 255));
}

TEST(BitmapButton, ShowsItsPressedBitmapAndIsSizedToTheBitmap) {
    QPixmap up(24, 16);
    up.fill(Qt::white);
    QPixmap down(24, 16);
    down.fill(Qt::black);
    CBitmapButton button;
    // A null pixmap is refused with false.
    EXPECT_FALSE(button.LoadBitmaps(QPixmap()));
    EXPECT_TRUE(button.LoadBitmaps(up, down));
    button.SizeToContent();
    EXPECT_EQ(button.size(), QSize(24, 16));
    // Copies of a QPixmap share its cache key, so equal keys show that this very bitmap is current
    // without comparing pixels.
    EXPECT_EQ(button.CurrentBitmap().cacheKey(), up.cacheKey());
    button.setDown(true);
    EXPECT_EQ(button.CurrentBitmap().cacheKey(), down.cacheKey());
}

// Answers the open chooser with the colour, or cancels it after choosing one.
void AnswerChooser(const QColor& colour, bool accept) {
    // Must be called before DoModal, which blocks: the timer fires inside the dialog's own event
    // loop, when the chooser is the active modal widget.
    QTimer::singleShot(0, [colour, accept] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->objectName(), CColorDialog::kObjectName);
        chooser->setCurrentColor(colour);
        if (accept) {
            chooser->accept();
        } else {
            chooser->reject();
        }
    });
}

TEST(ColorDialog, GivesTheChosenColourWithRedInTheLowestByteAndKeepsItOnCancel) {
    CColorDialog chosen(RGB(10, 20, 30), CC_FULLOPEN);
    AnswerChooser(QColor(0, 128, 255), true);
    EXPECT_EQ(chosen.DoModal(), IDOK);
    // Blue 255 is the high byte, green 128 (0x80) the middle one and red 0 the lowest, which gives
    // 0xFF8000.
    EXPECT_EQ(chosen.GetColor(), 0xFF8000u);

    CColorDialog cancelled(RGB(10, 20, 30), CC_FULLOPEN);
    AnswerChooser(QColor(0, 128, 255), false);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // The chooser already showed the new colour when it was rejected, yet the starting colour is
    // what GetColor returns.
    EXPECT_EQ(cancelled.GetColor(), RGB(10, 20, 30));

    EXPECT_EQ(ColorRefToQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(QColorToColorRef(QColor(1, 2, 3)), RGB(1, 2, 3));
}

}  // namespace

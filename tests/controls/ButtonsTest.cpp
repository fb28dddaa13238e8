/*
 * Checks two buttons: one that places an icon from an image list by the length of its caption and
 * looks sunken while pressed, and a radio button that ignores the arrow keys. The fixture fills
 * the list and shows the button but does not connect them; a test does that with SetImageList,
 * because without a list the button paints nothing at all.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QTest>
#include <QVBoxLayout>

#include "controls/ImageButton.h"
#include "controls/ImageList.h"
#include "controls/MyRadioButton.h"
#include "controls/Resources.h"

namespace {

// The left layer panel's image list: 24 by 24, icons 335 and 327.
class ImageButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        images.Create(24, 24, CImageList::ILC_COLOR24 | CImageList::ILC_MASK, 0, 1);
        // Add returns the index of the new image, so 335 becomes 0 and 327 becomes 1. A failed
        // assertion here keeps the test body from running.
        ASSERT_EQ(images.Add(LoadIconResource(335)), 0);
        ASSERT_EQ(images.Add(LoadIconResource(327)), 1);
        button.resize(160, 40);
        button.show();
    }
    QImage Shot() { return button.grab().toImage(); }

    // Declared before the button and so destroyed after it; the button is given a pointer to this
    // list.
    CImageList images;
    ImageButton button{"Layer"};
};

TEST_F(ImageButtonTest, NothingIsPaintedWithoutAnImageList) {
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::magenta);
    parent.setPalette(palette);
    auto* bare = new ImageButton("Layer", &parent);
    bare->setGeometry(0, 0, 160, 40);
    parent.resize(160, 40);
    parent.show();
    const QImage shot = parent.grab().toImage();
    // Every third pixel in both directions is enough to find a frame, caption or background, and
    // the assertion stops at the first one.
    for (int y = 0; y < 40; y += 3) {
        for (int x = 0; x < 160; x += 3) {
            ASSERT_EQ(shot.pixelColor(x, y), QColor(Qt::magenta)) << x << "," << y;
        }
    }
}

TEST_F(ImageButtonTest, IconPlacedByTheCaptionsByteLength) {
    // ASCII characters count one and Chinese ones two, as in a double-byte code page: 4 + 1 + 1 =
    // 6 for the third caption. In UTF-8 the second caption would take 6 bytes, not 4.
    EXPECT_EQ(ImageButton::CaptionByteLength("Layer"), 5);
    EXPECT_EQ(ImageButton::CaptionByteLength(QString::fromUtf8("图层")), 4);
    EXPECT_EQ(ImageButton::CaptionByteLength(QString::fromUtf8("图层 A")), 6);
    const QSize client(160, 40);
    const QSize icon(24, 24);
    // An empty caption centres the icon: (160 - 24) / 2 = 68 and (40 - 24) / 2 = 8. Each byte then
    // moves it left by 7.5 pixels, rounded down in total: 7 for one, 15 for two. Odd button sizes
    // round down as well, so 161 gives the same place as 160.
    EXPECT_EQ(ImageButton::IconPosition(client, icon, ""), QPoint(68, 8));
    EXPECT_EQ(ImageButton::IconPosition(client, icon, "A"), QPoint(61, 8));   // 80 - 7 - 12
    EXPECT_EQ(ImageButton::IconPosition(client, icon, "AB"), QPoint(53, 8));  // 80 - 15 - 12
    EXPECT_EQ(ImageButton::IconPosition(client, icon, QString::fromUtf8("图")), QPoint(53, 8));
    EXPECT_EQ(ImageButton::IconPosition(QSize(161, 41), icon, "A"), QPoint(61, 8));

    // The icon is drawn there.
    button.SetImageList(&images);
    button.SetImageIndex(1);
    const QPoint at = ImageButton::IconPosition(button.size(), icon, button.text());
    const QImage shot = Shot();
    const QImage expected = images.GetImage(1).toImage();
    // Going through QColor drops the alpha, which may differ between the grabbed image and the
    // icon.
    EXPECT_EQ(QColor(shot.pixel(at + QPoint(12, 12))), QColor(expected.pixel(12, 12)));
}

TEST_F(ImageButtonTest, PressShowsSunkenAndDragOffRaisedAgain) {
    button.SetImageList(&images);
    // Paints the button anew on each call and reads a pixel just inside its outer edge.
    auto lightness = [this] { return QColor(Shot().pixel(1, 1)).lightness(); };
    const int raised = lightness();
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(80, 20));
    EXPECT_TRUE(button.IsPressed());
    const int sunken = lightness();
    EXPECT_LT(sunken + 40, raised);  // the inner ring turns dark
    // Column 200 is outside the button, which is 160 wide, while the mouse button stays down.
    QTest::mouseMove(&button, QPoint(200, 20));
    EXPECT_FALSE(button.IsPressed());
    EXPECT_GT(lightness(), sunken + 40);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    EXPECT_FALSE(button.IsPressed());
}

TEST_F(ImageButtonTest, ClicksReachTheParent) {
    button.SetImageList(&images);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(80, 20));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.IsPressed());
}

TEST(MyRadioButton, ArrowKeysDoNotMoveTheChoice) {
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    // Radio buttons with the same parent exclude each other, and in Qt the arrow keys would
    // normally move both the focus and the choice among them.
    CMyRadioButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new CMyRadioButton(QString("choice %1").arg(i), &dialog);
        layout->addWidget(buttons[i]);
    }
    auto* after = new QPushButton("next", &dialog);
    layout->addWidget(after);
    buttons[1]->setChecked(true);
    dialog.show();
    // A widget has the keyboard focus only in the active window, so the focus checks depend on
    // this.
    QApplication::setActiveWindow(&dialog);
    buttons[1]->setFocus();
    ASSERT_TRUE(buttons[1]->hasFocus());
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(buttons[1], key);
        EXPECT_TRUE(buttons[1]->hasFocus()) << key;
        EXPECT_TRUE(buttons[1]->isChecked()) << key;
        EXPECT_FALSE(buttons[0]->isChecked() || buttons[2]->isChecked()) << key;
    }
    // Key releases of the arrows and other keys pass: Space chooses, Tab moves the focus.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(buttons[1], &release);
    // Taking the focus does not choose the button; the Space that follows does.
    buttons[0]->setFocus();
    QTest::keyClick(buttons[0], Qt::Key_Space);
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());
    QTest::keyClick(buttons[0], Qt::Key_Tab);
    EXPECT_FALSE(buttons[0]->hasFocus());
}

}  // namespace

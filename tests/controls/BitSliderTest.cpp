/*
 * Checks the bitmap controls from the lowest layer up. CBitItem loads a bitmap by resource number,
 * divides it into equal frames and draws frames or parts; CBitWnd shows one frame of an item and
 * picks it by mouse state; CBitSlider paints its channel from two bitmaps, one on each side of a
 * CBitWnd that serves as thumb. Results are mostly read as pixels from an image or a grabbed
 * widget, so the colours and sizes of the test bitmaps are part of the expected values. The
 * widgets need a QApplication that exists before they are built.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include "controls/BitItem.h"
#include "controls/BitSlider.h"
#include "controls/BitWnd.h"
#include "controls/Resources.h"

namespace {

// Test strips: 90001 is 30 by 45 (red, green, blue stacked), 90002 is 45 by 30 (side by
// side), 90003 one yellow frame of 15 by 30.
constexpr unsigned kStacked = 90001;
constexpr unsigned kSideBySide = 90002;
constexpr unsigned kOneFrame = 90003;

// White is in none of the test strips, so a white pixel means nothing was drawn there.
QImage Canvas(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

struct StripCase {
    unsigned id;
    int frameWidth, frameHeight;
    int frames;
    bool vertical;
    // Place of the third frame, counted from 0; a null rectangle says the strip has no such frame.
    QRect frame2;
};

TEST(BitItem, FramesOfAStrip) {
    const StripCase cases[] = {
        {kSideBySide, 15, 30, 3, false, QRect(30, 0, 15, 30)},
        {kStacked, 30, 15, 3, true, QRect(0, 30, 30, 15)},
        {kSideBySide, 20, 30, 2, false, QRect()},  // a partial frame is no frame
    };
    for (const StripCase& c : cases) {
        // Whole frames are counted: 45 / 20 gives 2, and the 5 columns left over are not
        // reachable.
        CBitItem item(c.id, c.frameWidth, c.frameHeight);
        EXPECT_EQ(item.GetFrameCount(), c.frames) << c.id;
        EXPECT_EQ(item.IsVertical(), c.vertical);
        QRect rect;
        EXPECT_EQ(item.GetFrameRect(&rect, 2, true), !c.frame2.isNull());
        if (!c.frame2.isNull()) {
            EXPECT_EQ(rect, c.frame2);
        }
        // Frame numbers run from 0 to the count less one, so the first number past the end is
        // refused, as is -1.
        EXPECT_FALSE(item.GetFrameRect(&rect, c.frames));
        EXPECT_FALSE(item.GetFrameRect(&rect, -1));
    }
    // Zero frame sizes: the bitmap is one frame.
    CBitItem whole(kSideBySide);
    EXPECT_EQ(whole.GetFrameCount(), 1);
    EXPECT_EQ(whole.GetFrameWidth(), 45);
    EXPECT_EQ(whole.GetFrameHeight(), 30);
}

TEST(BitItem, PositionsAndHitTest) {
    CBitItem item(kSideBySide, 15, 30);
    QRect rect;
    const QPoint at(100, 50);
    // The origin is added to the frame's place in the strip: frame 1 starts at 100 + 15 = 115.
    ASSERT_TRUE(item.GetFrameRect(&rect, 1, false, &at));
    EXPECT_EQ(rect, QRect(115, 50, 15, 30));
    // The bounds take in the whole strip, 3 * 15 = 45 wide, unlike the hit test below.
    item.GetBounds(&rect, &at);
    EXPECT_EQ(rect, QRect(100, 50, 45, 30));
    // This is the last pixel inside: 100 + 15 - 1 = 114 and 50 + 30 - 1 = 79.
    EXPECT_TRUE(item.PtInItem(QPoint(114, 79), &at));
    EXPECT_FALSE(item.PtInItem(QPoint(115, 60), &at));  // frame 0 only
}

TEST(BitItem, UnknownResourceDrawsNothing) {
    // The item is built even though its bitmap cannot be loaded, and with a work copy asked for;
    // the calls that follow must cope with having neither.
    CBitItem item(12345, 15, 30, true);
    EXPECT_EQ(item.GetFrameCount(), 0);
    QImage canvas = Canvas(20, 20);
    QPainter painter(&canvas);
    EXPECT_FALSE(item.DrawFrame(&painter, 0));
    EXPECT_FALSE(item.Draw(&painter, 0, 0));
    item.ResetWorkCopy();
    painter.end();
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_FALSE(CBitItem(0).GetImageDC());
}

TEST(BitItem, DrawsFramesAndParts) {
    CBitItem item(kSideBySide, 15, 30);
    QImage canvas = Canvas(60, 40);
    QPainter painter(&canvas);
    const QPoint at(5, 5);
    EXPECT_TRUE(item.DrawFrame(&painter, 2, false, &at));  // blue at (5,5)
    EXPECT_TRUE(item.DrawFrame(&painter, 1, true, &at));   // green at (5+15, 5)
    EXPECT_FALSE(item.DrawFrame(nullptr, 0));
    // The painter has to end before the canvas is replaced by a new image, since an image must not
    // be exchanged under an active painter.
    painter.end();
    // Blue covers x 5 to 19 and green x 20 to 34, so 40 lies past both.
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(25, 10), QColor(Qt::green));
    EXPECT_EQ(canvas.pixelColor(40, 10), QColor(Qt::white));

    // A copy of a part from a source point; 0 sizes mean the whole bitmap.
    canvas = Canvas(60, 40);
    painter.begin(&canvas);
    // Takes 10 by 10 pixels starting at x 30 of the strip, where blue begins; x 12 is outside the
    // copied part and stays white.
    item.Draw(&painter, 0, 0, 10, 10, 30, 0);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(12, 5), QColor(Qt::white));
    canvas = Canvas(60, 40);
    painter.begin(&canvas);
    item.Draw(&painter, 0, 0, 0, 0);
    painter.end();
    // (44, 29) is the last pixel of the 45 by 30 bitmap, so the full size was drawn.
    EXPECT_EQ(canvas.pixelColor(44, 29), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(46, 5), QColor(Qt::white));

    // Centred in a larger target, and stretched into one.
    canvas = Canvas(65, 40);
    painter.begin(&canvas);
    // Centring leaves (65 - 45) / 2 = 10 columns at the left and (40 - 30) / 2 = 5 rows at the
    // top, hence white at x 9 and at y 4.
    item.Draw(&painter, 0, 0, 65, 40, 0, 0, false, true);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(9, 20), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(10, 20), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(10, 4), QColor(Qt::white));
    canvas = Canvas(90, 30);
    painter.begin(&canvas);
    // Stretching 45 columns to 90 doubles each frame to 30, so red ends at x 29 and green begins
    // at x 30.
    item.Draw(&painter, QRect(0, 0, 90, 30), 0, 0, true, false);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(29, 10), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(31, 10), QColor(Qt::green));
    EXPECT_EQ(canvas.pixelColor(89, 29), QColor(Qt::blue));
}

TEST(BitItem, WorkCopyTakesOverlaidFrames) {
    CBitItem work(kSideBySide, 15, 30, true);
    CBitItem source(kOneFrame, 15, 30);
    ASSERT_TRUE(work.HasWorkCopy());
    work.OverlayFrame(&source, 0);  // yellow over frame 0 of the work copy
    work.OverlayFrame(&source, 1);  // no frame 1 in the source: nothing
    work.OverlayFrame(nullptr, 0);
    QImage canvas = Canvas(45, 30);
    QPainter painter(&canvas);
    // Draw reads the work copy when the item has one, so the overlaid yellow shows, while frame 1
    // keeps its green.
    work.Draw(&painter, 0, 0);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::yellow));
    EXPECT_EQ(canvas.pixelColor(20, 5), QColor(Qt::green));
    // Frames are drawn from the loaded bitmap, never from the work copy.
    canvas = Canvas(45, 30);
    painter.begin(&canvas);
    work.DrawFrame(&painter, 0);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::red));
    // Refills the work copy from the loaded bitmap, which removes the overlay.
    work.ResetWorkCopy();
    canvas = Canvas(45, 30);
    painter.begin(&canvas);
    work.Draw(&painter, 0, 0);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::red));
}

// Opens the window's state for the checks.
class BitWndUnderTest : public CBitWnd {
public:
    using CBitWnd::m_bChecked;
    using CBitWnd::m_bToggle;
    using CBitWnd::m_nState;
};

TEST(BitWnd, FramesFollowTheMouse) {
    // Declared before the windows created in it, so they are destroyed first and take themselves
    // out of the parent; the other way round the parent would try to delete objects on the stack.
    QWidget parent;
    parent.resize(100, 60);
    BitWndUnderTest three;
    ASSERT_TRUE(three.Create(CBitWnd::WS_CHILD | CBitWnd::WS_VISIBLE, &parent, 7));
    // The window takes the size of one frame, not of the whole strip.
    three.SetBitmap(kSideBySide, 15, 30);
    EXPECT_EQ(three.geometry(), QRect(0, 0, 15, 30));
    // The number passed to Create is kept as the object name.
    EXPECT_EQ(three.objectName(), "7");
    BitWndUnderTest one;
    ASSERT_TRUE(one.Create(CBitWnd::WS_CHILD | CBitWnd::WS_VISIBLE, &parent, 8));
    CBitItem yellow(kOneFrame, 15, 30);
    one.SetBitmapItem(&yellow);
    // Moved beside the first window, which would otherwise lie at the same place.
    one.move(40, 0);
    parent.show();
    int clicks = 0;
    QObject::connect(&three, &CBitWnd::clicked, [&clicks] { ++clicks; });

    QTest::mouseMove(&three, QPoint(5, 5));
    // Hover may be noticed only once events are processed, so this retries for a while. The state
    // is also the frame shown: 0 red, 1 green under the mouse, 2 blue while pressed.
    QTRY_COMPARE(three.m_nState, 1);
    EXPECT_EQ(three.grab().toImage().pixelColor(5, 5), QColor(Qt::green));
    QTest::mousePress(&three, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(three.m_nState, 2);
    EXPECT_EQ(three.grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
    // The click is signalled on release, not on press.
    EXPECT_EQ(clicks, 0);
    QTest::mouseRelease(&three, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The mouse is still over the window after the release, so the state falls back to hover and
    // not to 0.
    EXPECT_EQ(three.m_nState, 1);
    EXPECT_EQ(clicks, 1);
    // Sent by hand, so the result does not hang on where the real pointer is.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&three, &leave);
    EXPECT_EQ(three.m_nState, 0);
    EXPECT_EQ(three.grab().toImage().pixelColor(5, 5), QColor(Qt::red));

    // A one-frame strip stays on frame 0 through hover, press and release.
    QTest::mouseMove(&one, QPoint(5, 5));
    // Gives a late hover event time to arrive. Retrying until the state is 0 would prove nothing,
    // because it starts at 0.
    QTest::qWait(20);
    EXPECT_EQ(one.m_nState, 0);
    QTest::mousePress(&one, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(one.m_nState, 0);
    QTest::mouseRelease(&one, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(one.m_nState, 0);
    EXPECT_EQ(one.grab().toImage().pixelColor(5, 5), QColor(Qt::yellow));

    // A toggle window stays pressed while checked.
    three.m_bToggle = true;
    // The first click checks the window and the second unchecks it; in between, even a leave event
    // must not bring it back to frame 0.
    QTest::mouseClick(&three, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(three.m_bChecked);
    EXPECT_EQ(three.m_nState, 2);
    QCoreApplication::sendEvent(&three, &leave);
    EXPECT_EQ(three.m_nState, 2);
    QTest::mouseClick(&three, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(three.m_bChecked);

    // A child window without a parent is refused.
    EXPECT_FALSE(CBitWnd().Create(CBitWnd::WS_CHILD, nullptr, 1));
}

// Records the mouse events that reach it.
class Recorder : public QWidget {
public:
    std::vector<std::pair<QEvent::Type, QPoint>> events;

protected:
    // The handlers do not call the base class, which would ignore the event and let it travel on
    // to a parent.
    void mousePressEvent(QMouseEvent* e) override { events.emplace_back(e->type(), e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        events.emplace_back(e->type(), e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override { events.emplace_back(e->type(), e->position().toPoint()); }
};

TEST(BitWnd, ForwardsTheMouseInTheParentsCoordinates) {
    Recorder parent;
    // Without tracking, Qt delivers moves to a widget only while a button is down, and the first
    // move below has none down.
    parent.setMouseTracking(true);
    parent.resize(100, 60);
    CBitWnd wnd;
    wnd.Create(CBitWnd::WS_CHILD | CBitWnd::WS_VISIBLE, &parent, 0);
    wnd.SetBitmap(kSideBySide, 15, 30);
    wnd.move(30, 20);
    wnd.SetForwardMouse(true);
    parent.show();
    QTest::mouseMove(&wnd, QPoint(2, 3));
    QTest::mousePress(&wnd, Qt::LeftButton, Qt::NoModifier, QPoint(4, 5));
    QTest::mouseRelease(&wnd, Qt::LeftButton, Qt::NoModifier, QPoint(4, 5));
    // Exactly three: an event that was forwarded must not arrive a second time by Qt's own passing
    // of ignored events to the parent.
    ASSERT_EQ(parent.events.size(), 3u);
    // The window's position is added: (2, 3) in a window at (30, 20) is (32, 23) in the parent.
    EXPECT_EQ(parent.events[0], std::make_pair(QEvent::MouseMove, QPoint(32, 23)));
    EXPECT_EQ(parent.events[1], std::make_pair(QEvent::MouseButtonPress, QPoint(34, 25)));
    EXPECT_EQ(parent.events[2], std::make_pair(QEvent::MouseButtonRelease, QPoint(34, 25)));
}

// The left layer panel's ratio slider: channel 764 and 765, thumb 766, offset 3.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        slider.setRange(0, 100);
        // The bitmap for the part after the thumb comes first, the one for the part before it
        // second.
        slider.SetBitmaps(765, 764);
        slider.CreateThumb(766, 15, 30);
        slider.SetThumbOffset(3);
        slider.show();
        // Lets the pending show and paint run, as painting is what puts the thumb in its place.
        QCoreApplication::processEvents();
    }
    QImage Grab() { return slider.grab().toImage(); }

    CBitSlider slider;
};

TEST_F(SliderTest, SizedByTheChannelBitmap) {
    // The slider takes the size of its channel bitmap, while the thumb takes that of one frame, a
    // third of the 45 columns of 766.
    EXPECT_EQ(slider.size(), QSize(185, 38));
    EXPECT_EQ(slider.GetThumbWnd()->size(), QSize(15, 30));
    EXPECT_EQ(LoadBitmapResource(766).size(), QSize(45, 30));
    EXPECT_EQ(LoadBitmapResource(765).size(), QSize(185, 38));
}

TEST_F(SliderTest, ChannelAndThumbFollowThePosition) {
    const QImage before = LoadBitmapResource(764).toImage();
    const QImage after = LoadBitmapResource(765).toImage();
    for (int position : {0, 30, 100}) {
        slider.setValue(position);
        // The grab has to come before the geometry check, since it paints the slider and thereby
        // moves the thumb to the new position.
        const QImage shot = Grab();
        const QRect thumb = slider.GetThumbRect();
        EXPECT_EQ(slider.GetThumbWnd()->geometry(), thumb) << position;
        // The offset is the distance from the top, so row 15 of the shot, read further down, is
        // row 15 - 3 = 12 of the thumb.
        EXPECT_EQ(thumb.top(), 3);
        if (thumb.left() > 0) {
            EXPECT_EQ(shot.pixel(thumb.left() - 1, 19), before.pixel(thumb.left() - 1, 19)) << position;
        }
        // First column past the thumb; QRect::right() would give the last column inside it.
        const int right = thumb.left() + thumb.width();
        if (right < 185) {
            EXPECT_EQ(shot.pixel(right, 19), after.pixel(right, 19)) << position;
        }
        // The thumb shows frame 0 of 766.
        EXPECT_EQ(shot.pixel(thumb.left() + 7, 15), LoadBitmapResource(766).toImage().pixel(7, 12))
            << position;
    }
    // The thumb sits centred by the thumb arithmetic on the slider's own thumb, and moves right.
    slider.setValue(0);
    const int left0 = slider.GetThumbRect().left();
    slider.setValue(100);
    // The thumb can travel at most 185 - 15 = 170 columns; 100 leaves room for margins of the
    // style.
    EXPECT_GT(slider.GetThumbRect().left(), left0 + 100);
}

TEST_F(SliderTest, PositionZeroWithoutFullDrawing) {
    // The before part has zero width, which means the bitmap's full width; the after part
    // then covers everything right of the thumb.
    slider.setValue(0);
    const QRect thumb = slider.GetThumbRect();
    QImage canvas(185, 38, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Draws straight onto the canvas, so the thumb window does not cover the channel and the
    // pixels behind it can be read.
    slider.DrawChannel(&painter, false);
    painter.end();
    const QImage before = LoadBitmapResource(764).toImage();
    const QImage after = LoadBitmapResource(765).toImage();
    const int right = thumb.left() + thumb.width();
    EXPECT_EQ(canvas.pixel(right + 20, 19), after.pixel(right + 20, 19));
    EXPECT_EQ(canvas.pixel(thumb.left() + 1, 19), before.pixel(thumb.left() + 1, 19));
}

TEST_F(SliderTest, ToolTipShowsThePercentage) {
    slider.setValue(0);
    // The pointer is far from the thumb on purpose: the text must follow the slider's position,
    // not the pointer's.
    QTest::mouseMove(&slider, QPoint(150, 10));
    EXPECT_EQ(slider.toolTip(), "0%");
    EXPECT_EQ(slider.GetThumbWnd()->toolTip(), "0%");
    slider.setValue(100);
    QTest::mouseMove(&slider, QPoint(20, 10));
    EXPECT_EQ(slider.toolTip(), "100%");
    EXPECT_EQ(slider.GetThumbWnd()->toolTip(), "100%");
    slider.setValue(42);
    // A right click must leave the position at 42.
    QTest::mouseClick(&slider, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(slider.ToolTipText(), "42%");
    // In milliseconds; the slider is passed along because a style can answer differently for each
    // widget.
    EXPECT_EQ(slider.style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &slider), 100);
}

TEST_F(SliderTest, MouseWheelLeavesThePosition) {
    slider.setValue(50);
    // In Qt's units a usual wheel notch is 120, so this is one notch up, one down and four up at
    // once.
    for (int delta : {120, -120, 480}) {
        QWheelEvent wheel(QPointF(90, 19), slider.mapToGlobal(QPointF(90, 19)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&slider, &wheel);
        // An accepted event is not handed on, so a scrolling parent would not move either.
        EXPECT_TRUE(wheel.isAccepted());
    }
    EXPECT_EQ(slider.value(), 50);
    // Keys still move it, as on any slider.
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.value(), 51);
}

TEST_F(SliderTest, DraggingTheBitmapThumbMovesTheSlider) {
    slider.setValue(20);
    QCoreApplication::processEvents();  // the paint moves the thumb
    CBitWnd* thumb = slider.GetThumbWnd();
    const QPoint grip(thumb->width() / 2, thumb->height() / 2);
    QTest::mousePress(thumb, Qt::LeftButton, Qt::NoModifier, grip);
    // The press lands on the thumb window, yet the slider itself must count as held.
    EXPECT_TRUE(slider.isSliderDown());
    QTest::mouseMove(thumb, grip + QPoint(60, 0));
    QTest::mouseRelease(thumb, Qt::LeftButton, Qt::NoModifier, grip + QPoint(60, 0));
    EXPECT_FALSE(slider.isSliderDown());
    // With at most 170 columns of travel, 60 are worth about 35 of the 100 steps, which takes 20
    // to about 55; the bound leaves slack.
    EXPECT_GT(slider.value(), 45);
    EXPECT_EQ(slider.toolTip(), slider.ToolTipText());
}

TEST(BitSlider, PaintsNothingWithoutThumbOrItems) {
    for (int variant = 0; variant < 2; ++variant) {
        QWidget parent;
        // The parent fills itself with magenta, which shows through wherever the slider paints
        // nothing.
        parent.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::magenta);
        parent.setPalette(palette);
        auto* slider = new CBitSlider(Qt::Horizontal, &parent);
        if (variant == 0) {
            slider->SetBitmaps(765, 764);  // no thumb
        } else {
            slider->CreateThumb(766, 15, 30);  // no channel items
            // Without channel bitmaps nothing gives the slider its size, and the sampled point has
            // to lie inside it.
            slider->resize(185, 38);
        }
        parent.resize(200, 50);
        parent.show();
        const QImage shot = parent.grab().toImage();
        EXPECT_EQ(shot.pixelColor(100, 19), QColor(Qt::magenta)) << variant;
    }
}

TEST(BitSlider, ItemsHandedInStayTheCallers) {
    // Declared outside the block so that they outlive the slider; it borrows them and must not
    // delete them.
    CBitItem after(765);
    CBitItem before(764);
    CBitItem thumb(766, 15, 30);
    {
        CBitSlider slider;
        slider.SetBitmaps(765, 764);
        slider.SetBitmapItems(&after, &before);  // the slider's own items go, these stay
        slider.CreateThumbFromItem(&thumb);
        slider.CreateThumb(766, 15, 30);  // a thumb is created once
        // The second CreateThumb changed nothing: the thumb still shows the item that was handed
        // in.
        EXPECT_EQ(slider.GetThumbWnd()->GetItem(), &thumb);
        EXPECT_EQ(slider.size(), QSize(185, 38));
    }
    EXPECT_EQ(thumb.GetFrameCount(), 3);  // still alive
    EXPECT_EQ(before.GetBitmapWidth(), 185);
}

TEST(BitSlider, VerticalThumbRect) {
    CBitSlider slider(Qt::Vertical);
    slider.setRange(0, 100);
    slider.resize(38, 185);
    slider.CreateThumb(kStacked, 30, 15);
    // On a vertical slider the offset counts from the left edge, not from the top.
    slider.SetThumbOffset(4);
    const QRect rect = slider.GetThumbRect();
    EXPECT_EQ(rect.left(), 4);
    EXPECT_EQ(rect.size(), QSize(30, 15));
}

}  // namespace

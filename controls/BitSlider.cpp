/*
 * Paints a slider from two channel bitmaps and keeps a child window in place as its thumb. The
 * value stays in QSlider: each paint asks the style where the native handle would be, derives the
 * thumb rectangle from it, draws the channel on both sides and moves the thumb there. Until both
 * items are set and the thumb is created, nothing is painted. Mouse input on the thumb comes back
 * to the slider through the thumb's forwarding.
 */
#include "controls/BitSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "controls/BitItem.h"

namespace {
// Changes one style hint, the wait before a tooltip appears, and leaves the rest to the base
// style. One instance serves both the slider and its thumb.
class ToolTipDelayStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) {
            return CBitSlider::kToolTipDelay;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}  // namespace

CBitSlider::CBitSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    setMouseTracking(true);
}

CBitSlider::~CBitSlider() {
    ReleaseItems();
    if (m_toolTip) {
        // setStyle does not take ownership, so both widgets must let go of the style before
        // m_toolTip frees it. The thumb is the first member and is destroyed after the style.
        m_wndThumb.setStyle(nullptr);
        setStyle(nullptr);
    }
}

// The raw pointers refer either to the owned items or to the caller's. For the caller's, the
// owners are empty and the pointers are merely forgotten.
void CBitSlider::ReleaseItems() {
    m_pOwnedBefore.reset();
    m_pOwnedAfter.reset();
    m_pBefore = nullptr;
    m_pAfter = nullptr;
    m_bOwnItems = false;
}

void CBitSlider::SetBitmapItems(CBitItem* pAfter, CBitItem* pBefore) {
    if (!pAfter || !pBefore) {
        return;
    }
    // Items handed in stay the caller's; ones made here before are let go first.
    ReleaseItems();
    // Assigned after ReleaseItems, which clears both pointers.
    m_pAfter = pAfter;
    m_pBefore = pBefore;
    setFixedSize(m_pBefore->GetFrameWidth(), m_pBefore->GetFrameHeight());
    update();
}

void CBitSlider::SetBitmaps(unsigned nAfterID, unsigned nBeforeID) {
    ReleaseItems();
    m_pOwnedAfter = std::make_unique<CBitItem>(nAfterID);
    m_pOwnedBefore = std::make_unique<CBitItem>(nBeforeID);
    m_pAfter = m_pOwnedAfter.get();
    m_pBefore = m_pOwnedBefore.get();
    m_bOwnItems = true;
    setFixedSize(m_pBefore->GetBitmapWidth(), m_pBefore->GetBitmapHeight());
    update();
}

void CBitSlider::CreateThumbFromItem(CBitItem* pItem) {
    if (m_wndThumb.IsCreated() || !pItem) {
        return;
    }
    m_wndThumb.Create(CBitWnd::WS_CHILD | CBitWnd::WS_VISIBLE, this, 0);
    // The thumb only borrows the item, so pItem must outlive it. Setting it also gives the thumb
    // the size that GetThumbRect reads.
    m_wndThumb.SetBitmapItem(pItem);
    FinishThumb();
}

void CBitSlider::CreateThumb(unsigned nID, int nFrameWidth, int nFrameHeight) {
    if (m_wndThumb.IsCreated() || nID == 0) {
        return;
    }
    m_wndThumb.Create(CBitWnd::WS_CHILD | CBitWnd::WS_VISIBLE, this, 0);
    m_wndThumb.SetBitmap(nID, nFrameWidth, nFrameHeight);
    FinishThumb();
}

void CBitSlider::FinishThumb() {
    // A press, move or release on the bitmap thumb acts on the slider at the same point.
    m_wndThumb.SetForwardMouse(true);
    m_wndThumb.SetWndCursor(m_hCursor);
    CreateToolTip();
}

void CBitSlider::CreateToolTip() {
    // Runs once, because both create methods return early when the thumb exists. A second run
    // would free a style the widgets still use.
    m_toolTip = std::make_unique<ToolTipDelayStyle>();
    setStyle(m_toolTip.get());
    m_wndThumb.setStyle(m_toolTip.get());
    UpdateToolTip();
}

QString CBitSlider::ToolTipText() const {
    // Prints the raw value without scaling, so it reads as a percentage for a range of 0 to 100.
    return QString::asprintf("%d%%", value());
}

void CBitSlider::UpdateToolTip() {
    if (!m_toolTip) {
        return;
    }
    const QString text = ToolTipText();
    setToolTip(text);
    m_wndThumb.setToolTip(text);
}

void CBitSlider::SetSliderCursor(const std::optional<QCursor>& cursor) {
    m_hCursor = cursor;
    CBitWnd::ApplyCursor(this, cursor);
    m_wndThumb.SetWndCursor(cursor);
}

QRect CBitSlider::GetThumbRect() const {
    QStyleOptionSlider option;
    // Copies the current range and position into the option, so the style's handle rectangle
    // follows the value.
    initStyleOption(&option);
    const QRect native = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QSize thumb = m_wndThumb.size();
    if (orientation() == Qt::Horizontal) {
        const int left = native.left() + (thumb.width() - native.width()) / 2;
        return QRect(left, m_nThumbOffset, thumb.width(), thumb.height());
    }
    const int top = native.top() + (thumb.height() - native.height()) / 2;
    return QRect(m_nThumbOffset, top, thumb.width(), thumb.height());
}

// With a thumb at x = 40, 20 wide, in a slider 200 wide, a full paint copies 0..60 from the before
// bitmap and the remaining 140 from x = 60 of the after bitmap. Without bFull the first copy stops
// at 40 and the strip under the thumb is left as it was.
void CBitSlider::DrawChannel(QPainter* pDC, bool bFull) {
    if (!pDC || !m_wndThumb.IsCreated() || !m_pBefore || !m_pAfter) {
        return;
    }
    const QRect thumb = GetThumbRect();
    const QRect client = rect();
    // Plain copies, so that both channel bitmaps line up pixel for pixel with the control.
    if (orientation() == Qt::Horizontal) {
        const int thumbLeft = thumb.x();
        // Position plus width, since QRect::right() would be one pixel less.
        const int thumbRight = thumb.x() + thumb.width();
        m_pBefore->Draw(pDC, 0, 0, bFull ? thumbRight : thumbLeft, client.height(), 0, 0);
        m_pAfter->Draw(pDC, thumbRight, 0, client.width() - thumbRight, client.height(), thumbRight, 0);
    } else {
        const int thumbTop = thumb.y();
        const int thumbBottom = thumb.y() + thumb.height();
        m_pBefore->Draw(pDC, 0, 0, client.width(), bFull ? thumbBottom : thumbTop, 0, 0);
        m_pAfter->Draw(pDC, 0, thumbBottom, client.width(), client.height() - thumbBottom, 0, thumbBottom);
    }
    // Moving the thumb from the paint lets it follow the value however that changed; the
    // comparison skips the move once it is in place.
    if (bFull && m_wndThumb.geometry() != thumb) {
        m_wndThumb.setGeometry(thumb);
    }
}

void CBitSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawChannel(&painter, true);
}

void CBitSlider::mouseMoveEvent(QMouseEvent* event) {
    // Painting happens in paint events only: the move asks for a repaint of the channel.
    update();
    UpdateToolTip();
    // The update above is only queued, so the repaint runs after this call and shows the new
    // position.
    QSlider::mouseMoveEvent(event);
}

void CBitSlider::mouseReleaseEvent(QMouseEvent* event) {
    update();
    UpdateToolTip();
    QSlider::mouseReleaseEvent(event);
}

void CBitSlider::wheelEvent(QWheelEvent* event) {
    // Accepting the event without using it also keeps it from passing on to the parent, which
    // might scroll.
    event->accept();
}

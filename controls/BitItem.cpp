/*
 * Cuts one bitmap into equal frames and paints from it. The constructor fixes the frame size and
 * count, and GetFrameRect turns an index into a rectangle for the hit test, DrawFrame and
 * OverlayFrame, refusing an index out of range. DrawFrame reads the loaded bitmap, while Draw
 * prefers the work copy, which OverlayFrame changes and ResetWorkCopy restores.
 */
#include "controls/BitItem.h"

#include <QPainter>

#include "controls/Resources.h"

CBitItem::CBitItem(unsigned nBitmapID, int nFrameWidth, int nFrameHeight, bool bWorkCopy) {
    if (nBitmapID != 0) {
        m_bitmap = LoadBitmapResource(nBitmapID);
    }
    // Leaves the frame count at 0, so every index is refused, and keeps a zero size out of the
    // divisions below.
    if (m_bitmap.isNull()) {
        return;
    }
    m_bm = m_bitmap.size();
    if (bWorkCopy) {
        m_bitmapWork = LoadBitmapResource(nBitmapID);
        m_bWorkCopy = !m_bitmapWork.isNull();
    }
    // A square bitmap counts as horizontal.
    m_bVertical = m_bm.width() < m_bm.height();
    m_nFrameWidth = nFrameWidth > 0 ? nFrameWidth : m_bm.width();
    m_nFrameHeight = nFrameHeight > 0 ? nFrameHeight : m_bm.height();
    // Whole frames only: a strip 100 wide with frames of 30 has 3, and a frame wider than the
    // strip gives 0.
    m_nFrameCount = m_bVertical ? m_bm.height() / m_nFrameHeight : m_bm.width() / m_nFrameWidth;
}

CBitItem::~CBitItem() = default;

bool CBitItem::GetFrameRect(QRect* pRect, int nFrame, bool bRelative, const QPoint* pPos) const {
    if (nFrame < 0 || nFrame >= m_nFrameCount) {
        return false;
    }
    QPoint topLeft = m_bVertical ? QPoint(0, nFrame * m_nFrameHeight) : QPoint(nFrame * m_nFrameWidth, 0);
    if (!bRelative) {
        topLeft += pPos ? *pPos : m_ptPos;
    }
    // The rectangle is optional, so a null pRect makes the call a plain range check.
    if (pRect) {
        *pRect = QRect(topLeft, QSize(m_nFrameWidth, m_nFrameHeight));
    }
    return true;
}

void CBitItem::GetBounds(QRect* pRect, const QPoint* pPos) const {
    if (pRect) {
        *pRect = QRect(pPos ? *pPos : m_ptPos, m_bm);
    }
}

bool CBitItem::PtInItem(const QPoint& point, const QPoint* pPos) const {
    QRect frame;
    return GetFrameRect(&frame, 0, false, pPos) && frame.contains(point);
}

bool CBitItem::DrawFrame(QPainter* pDC, int nFrame, bool bAtFrameOffset, const QPoint* pPos) const {
    QRect source;
    if (!pDC || !GetFrameRect(&source, nFrame, true)) {
        return false;
    }
    QPoint target = pPos ? *pPos : m_ptPos;
    if (bAtFrameOffset) {
        // Puts the frame where it sits in the strip: frame 2 of a horizontal strip with frames 20
        // wide lands 40 to the right.
        target += source.topLeft();
    }
    pDC->drawPixmap(target, m_bitmap, source);
    return true;
}

bool CBitItem::Draw(QPainter* pDC, int x, int y, int nWidth, int nHeight, int xSrc, int ySrc, bool bStretch,
                    bool bCentre) const {
    const QPixmap& source = m_bWorkCopy ? m_bitmapWork : m_bitmap;
    if (!pDC || source.isNull()) {
        return false;
    }
    const int bmWidth = m_bm.width();
    const int bmHeight = m_bm.height();
    // Zero stands for the full size, so a width that a caller computes as 0 does not mean "draw
    // nothing"; a negative one does.
    if (nWidth == 0) {
        nWidth = bmWidth;
    }
    if (nHeight == 0) {
        nHeight = bmHeight;
    }
    if (nWidth < 0 || nHeight < 0) {
        return true;  // an empty target
    }
    if (bCentre) {
        x = nWidth > bmWidth ? (nWidth - bmWidth) / 2 : 0;
        y = nHeight > bmHeight ? (nHeight - bmHeight) / 2 : 0;
    }
    // Centring keeps the bitmap's own size on an axis with room to spare. A 60 x 60 bitmap in a
    // 100 x 40 target gets x = 20 and y = 0, so it is drawn 60 wide and squeezed to 40 high.
    if (bStretch) {
        if (bCentre && x > 0) {
            nWidth = bmWidth;
        }
        if (bCentre && y > 0) {
            nHeight = bmHeight;
        }
        // Pixels are repeated or dropped, not blended.
        pDC->save();
        pDC->setRenderHint(QPainter::SmoothPixmapTransform, false);
        pDC->drawPixmap(QRect(x, y, nWidth, nHeight), source, source.rect());
        pDC->restore();
    } else {
        pDC->drawPixmap(x, y, source, xSrc, ySrc, nWidth, nHeight);
    }
    return true;
}

bool CBitItem::Draw(QPainter* pDC, const QRect& rect, int xSrc, int ySrc, bool bStretch, bool bCentre) const {
    return Draw(pDC, rect.x(), rect.y(), rect.width(), rect.height(), xSrc, ySrc, bStretch, bCentre);
}

void CBitItem::ResetWorkCopy() {
    if (!m_bWorkCopy) {
        return;
    }
    QPainter painter(&m_bitmapWork);
    // Source mode replaces the alpha too; with the default blending, transparent pixels of the
    // original would leave old overlays showing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, m_bitmap);
}

void CBitItem::OverlayFrame(const CBitItem* pSource, int nFrame) {
    QRect source;
    if (!m_bWorkCopy || !pSource || nFrame < 0 || !pSource->GetFrameRect(&source, nFrame, true)) {
        return;
    }
    QPainter painter(&m_bitmapWork);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The same offset serves as source and target, so the frame lands at its own strip position in
    // the work copy.
    painter.drawPixmap(source.topLeft(), pSource->m_bitmap, source);
}

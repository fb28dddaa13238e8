#pragma once
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

// One bitmap resource cut into equal frames (a film strip), drawn whole, in part or frame by
// frame. The frames run left to right, or top to bottom when the bitmap is narrower than it
// is high. The pixmaps stand for the bitmaps that stay selected in their memory device
// contexts for the item's whole life, so drawing is one copy with no loading.
class CBitItem {
public:
    // Loads the bitmap resource; zero frame sizes mean the bitmap's size. A resource that
    // cannot be loaded, or frames larger than the bitmap, give an item of no frames that
    // draws nothing.
    CBitItem(unsigned nBitmapID, int nFrameWidth = 0, int nFrameHeight = 0, bool bWorkCopy = false);
    ~CBitItem();
    CBitItem(const CBitItem&) = delete;
    CBitItem& operator=(const CBitItem&) = delete;

    int GetFrameCount() const { return m_nFrameCount; }
    int GetFrameWidth() const { return m_nFrameWidth; }
    int GetFrameHeight() const { return m_nFrameHeight; }
    int GetBitmapWidth() const { return m_bm.width(); }
    int GetBitmapHeight() const { return m_bm.height(); }
    bool HasWorkCopy() const { return m_bWorkCopy; }
    bool IsVertical() const { return m_bVertical; }
    const QPixmap* GetImageDC() const { return m_bitmap.isNull() ? nullptr : &m_bitmap; }

    bool GetFrameRect(QRect* pRect, int nFrame, bool bRelative = false, const QPoint* pPos = nullptr) const;
    void GetBounds(QRect* pRect, const QPoint* pPos = nullptr) const;
    bool PtInItem(const QPoint& point, const QPoint* pPos = nullptr) const;
    bool DrawFrame(QPainter* pDC, int nFrame, bool bAtFrameOffset = false,
                   const QPoint* pPos = nullptr) const;
    // A width or height of 0 means the bitmap's; with bCentre the bitmap is centred in the
    // target; with bStretch the whole bitmap is stretched into the target, else the target
    // size is copied from the source point.
    bool Draw(QPainter* pDC, int x, int y, int nWidth = 0, int nHeight = 0, int xSrc = 0, int ySrc = 0,
              bool bStretch = false, bool bCentre = false) const;
    bool Draw(QPainter* pDC, const QRect& rect, int xSrc = 0, int ySrc = 0, bool bStretch = false,
              bool bCentre = false) const;
    void ResetWorkCopy();
    // Copies frame nFrame of another item (one without a work copy) into the work copy.
    void OverlayFrame(const CBitItem* pSource, int nFrame);

private:
    int m_nFrameCount = 0;
    int m_nFrameWidth = 0;
    int m_nFrameHeight = 0;
    bool m_bWorkCopy = false;
    bool m_bVertical = false;
    QPoint m_ptPos;
    QSize m_bm;
    QPixmap m_bitmap;
    QPixmap m_bitmapWork;
};

#pragma once
#include <QCursor>
#include <QSlider>
#include <memory>
#include <optional>

#include "controls/BitWnd.h"

class CBitItem;
class QProxyStyle;

// A slider painted entirely from bitmaps: the channel before the thumb from one strip, the
// channel after it from another, and a CBitWnd as the thumb. Range, position, keys, mouse
// tracking and the value signals stay the slider's own; the slider adds a tooltip with the
// position as a percentage and ignores the mouse wheel.
class CBitSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr int kToolTipDelay = 100;  // ms

    explicit CBitSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    ~CBitSlider() override;

    // Shows the caller's items (which must outlive the slider) and sizes the slider to the
    // before item's frame.
    void SetBitmapItems(CBitItem* pAfter, CBitItem* pBefore);
    // Makes both items from bitmap resources (owned) and sizes the slider to the before bitmap.
    void SetBitmaps(unsigned nAfterID, unsigned nBeforeID);
    // Each creates the thumb once; later calls are ignored.
    void CreateThumbFromItem(CBitItem* pItem);
    void CreateThumb(unsigned nID, int nFrameWidth = 0, int nFrameHeight = 0);
    void SetSliderCursor(const std::optional<QCursor>& cursor);
    void SetThumbOffset(int nOffset) { m_nThumbOffset = nOffset; }

    // Where the bitmap thumb sits: across the channel at the thumb offset, along it centred
    // (as the thumb's own arithmetic has it) on the slider's own thumb.
    QRect GetThumbRect() const;
    // Paints the channel; full also paints up to the thumb's far edge and moves the thumb.
    void DrawChannel(QPainter* pDC, bool bFull);
    CBitWnd* GetThumbWnd() { return &m_wndThumb; }
    QString ToolTipText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ReleaseItems();
    void FinishThumb();
    void CreateToolTip();
    void UpdateToolTip();

    CBitWnd m_wndThumb;
    CBitItem* m_pBefore = nullptr;
    CBitItem* m_pAfter = nullptr;
    std::optional<QCursor> m_hCursor;
    bool m_bOwnItems = false;
    int m_nThumbOffset = 0;
    // The tooltip's delay comes from the widgets' style; the text is set on both tools.
    std::unique_ptr<QProxyStyle> m_toolTip;
    std::unique_ptr<CBitItem> m_pOwnedBefore;
    std::unique_ptr<CBitItem> m_pOwnedAfter;
};

#pragma once
#include <QCursor>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class CBitItem;

// A small child window that shows one frame of a strip by its mouse state: frame 0 at rest,
// frame 1 under the mouse, frame 2 while pressed (a one-frame strip always shows frame 0).
// It can pass its mouse moves and left-button presses and releases on to its parent, in the
// parent's coordinates, so that a bitmap thumb acts on the slider beneath it.
class CBitWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned WS_VISIBLE = 0x10000000;
    static constexpr unsigned WS_CHILD = 0x40000000;

    CBitWnd();
    ~CBitWnd() override;

    // Makes the window a child of pParentWnd with identifier nID (its object name); false
    // without a parent.
    bool Create(unsigned dwStyle, QWidget* pParentWnd, unsigned nID);
    bool IsCreated() const { return m_bCreated; }
    void SetBitmap(unsigned nID, int nFrameWidth = 0, int nFrameHeight = 0);
    void SetBitmapItem(CBitItem* pItem);
    void SetForwardMouse(bool bForward) { m_bForwardMouse = bForward; }
    void SetWndCursor(const std::optional<QCursor>& cursor);
    CBitItem* GetItem() const { return m_pItem; }
    // Gives widget the cursor, or its class cursor again when there is none.
    static void ApplyCursor(QWidget* widget, const std::optional<QCursor>& cursor);

signals:
    void clicked();  // the click command to the parent, once per click

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void OnMouseHover();
    void ForwardToParent(QMouseEvent* event);
    int FrameCount() const;

    int m_nState = 0;
    CBitItem* m_pItem = nullptr;
    std::optional<QCursor> m_hCursor;
    bool m_bChecked = false;
    bool m_bToggle = false;
    bool m_bForwardMouse = false;
    bool m_bTracking = false;
    bool m_bOwnItem = false;
    bool m_bNotifyOnDown = false;

private:
    void ResizeToFrame();

    std::unique_ptr<CBitItem> m_pOwnedItem;
    QTimer m_hoverTimer;
    bool m_bCreated = false;
};

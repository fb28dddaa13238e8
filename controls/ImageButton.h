#pragma once
#include <QPushButton>

class CImageList;

// A push button that draws itself: an icon from an image list followed by its caption,
// framed by a raised edge, sunken while pressed. Nothing at all is drawn without an image
// list. Clicks reach the parent as the button's ordinary clicked signal.
class ImageButton : public QPushButton {
    Q_OBJECT
public:
    explicit ImageButton(QWidget* parent = nullptr);
    explicit ImageButton(const QString& text, QWidget* parent = nullptr);

    void SetImageList(const CImageList* pImageList);
    void SetImageIndex(int nImage);
    bool IsPressed() const { return m_bPressed; }

    // The caption's length as the icon placement counts it: 1 per ASCII character, 2 per
    // other character (the byte length of the caption in the Chinese ANSI code page), so that
    // Chinese captions sit where they always did.
    static int CaptionByteLength(const QString& caption);
    // Where the icon goes in a client area of the given size.
    static QPoint IconPosition(const QSize& client, const QSize& icon, const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const CImageList* m_pImageList = nullptr;
    int m_nImage = 0;
    bool m_bPressed = false;
};

#pragma once
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <vector>

class QPainter;

// A list of equally sized images that buttons and lists draw by index.
class CImageList {
public:
    static constexpr unsigned ILC_MASK = 0x0001;
    static constexpr unsigned ILC_COLOR24 = 0x0018;
    static constexpr unsigned ILC_COLOR32 = 0x0020;
    static constexpr unsigned ILD_NORMAL = 0x0000;
    static constexpr unsigned ILD_TRANSPARENT = 0x0001;

    // Images are held at cx by cy; colour depth, initial size and growth are the list's
    // own business here (pixmaps keep their alpha).
    bool Create(int cx, int cy, unsigned nFlags, int nInitial, int nGrow);
    // Adds the icon scaled to the list's size; the index of the new image, or -1.
    int Add(const QIcon& icon);
    int Add(const QPixmap& pixmap);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    QSize GetIconSize() const { return m_size; }
    QPixmap GetImage(int nImage) const;
    bool Draw(QPainter* pDC, int nImage, const QPoint& pt, unsigned nStyle) const;

private:
    QSize m_size;
    std::vector<QPixmap> m_images;
};

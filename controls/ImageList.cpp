/*
 * Keeps pixmaps of one size in a vector and hands out their positions as indices. Create must
 * succeed first, since Add refuses while the size is empty; a later successful Create drops the
 * images and makes earlier indices void.
 */
#include "controls/ImageList.h"

#include <QPainter>

bool CImageList::Create(int cx, int cy, unsigned, int nInitial, int) {
    if (cx <= 0 || cy <= 0) {
        return false;
    }
    m_size = QSize(cx, cy);
    m_images.clear();
    // The test keeps a negative count from turning into a huge size_t.
    m_images.reserve(nInitial > 0 ? static_cast<size_t>(nInitial) : 0);
    return true;
}

int CImageList::Add(const QIcon& icon) {
    if (icon.isNull() || m_size.isEmpty()) {
        return -1;
    }
    return Add(icon.pixmap(m_size));
}

int CImageList::Add(const QPixmap& pixmap) {
    if (pixmap.isNull() || m_size.isEmpty()) {
        return -1;
    }
    // Stretches without keeping proportions: a 32 by 16 image in a 16 by 16 list is squeezed to
    // half its width.
    m_images.push_back(pixmap.size() == m_size
                           ? pixmap
                           : pixmap.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return GetImageCount() - 1;
}

QPixmap CImageList::GetImage(int nImage) const {
    return nImage >= 0 && nImage < GetImageCount() ? m_images[static_cast<size_t>(nImage)] : QPixmap();
}

bool CImageList::Draw(QPainter* pDC, int nImage, const QPoint& pt, unsigned) const {
    const QPixmap image = GetImage(nImage);
    if (!pDC || image.isNull()) {
        return false;
    }
    pDC->drawPixmap(pt, image);
    return true;
}

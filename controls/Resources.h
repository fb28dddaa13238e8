#pragma once
#include <QIcon>
#include <QPixmap>

// The program's own bitmaps and icons, found by their resource numbers (764, 335, ...).
// A null pixmap or icon when the number is unknown.
QPixmap LoadBitmapResource(unsigned nID);
QIcon LoadIconResource(unsigned nID);

#pragma once
// The pictures of the path windows' buttons and rows, drawn rather than loaded: the path bar's
// icons 736, 737, 738 and 741, the path list's row icon 745 and the generate window's entry
// bitmap 748.
#include <QPixmap>

QPixmap PathPicture(int id, int size);

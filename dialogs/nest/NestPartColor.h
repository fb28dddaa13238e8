#pragma once
// The part colour cycle of the nesting task dialog and the nesting client view.
#include "platform/mfc/Types.h"

// Advances index by one (wrapping to 0 after the tenth colour) and gives the colour there; an
// index that starts at -1 gives 0x007FFF first.
inline COLORREF NextPartColor(int& index) {
    static constexpr COLORREF kColors[10] = {0x007FFF, 0x00FF00, 0xFFFF00, 0xFF7F00, 0xFF007F,
                                             0xFF00FF, 0x7F00FF, 0xD8BFD8, 0xE1E4FF, 0x32CD9A};
    index = (index + 1 >= 10 || index + 1 < 0) ? 0 : index + 1;
    return kColors[index];
}

#pragma once
// The process name of every tool type, for texts and DXF layers. Row i names tool type
// code i - 1, so row 0 stands for a head without a tool type.
#include "platform/mfc/Mfc.h"

inline constexpr int kProcessNameCount = 20;
extern const CString g_strProcessNames[kProcessNameCount];

// The name of a tool type code (-1 to 18); an empty name outside the table.
CString GetToolTypeName(int toolType);
// The process name of a curve on the given head (its layer index): "N/A" outside heads 0 to 4;
// "KISSCUTY" for tool type 8 with the kiss-cut variant flag set; else the tool type's name.
CString GetProcessName(int layerIndex, int toolTypeOfHead, int kissCutVariant);

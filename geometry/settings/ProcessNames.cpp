/*
 * Maps tool type codes to names through one table shifted by a row; the head check and the
 * kiss-cut variant are decided before the lookup.
 */
#include "geometry/settings/ProcessNames.h"

const CString g_strProcessNames[kProcessNameCount] = {
    "N/A",      "CUT",    "VCUT",    "EOT",      "MARK",     "LIGHT", "POT",
    "CREASING", "ROUTER", "KISSCUT", "WHEELCUT", "PUNCH",    "PEN",   "FOLLOWKISSCUT",
    "TAPE",     "PLOT",   "CARPET",  "VCARPET",  "KISSCUT2", "",
};

CString GetToolTypeName(int toolType) {
    // Code -1 lands on row 0, "N/A"; code 8 on row 9, "KISSCUT"; code 18 on the empty last row.
    const int row = toolType + 1;
    if (row < 0 || row >= kProcessNameCount) {
        return CString();
    }
    return g_strProcessNames[row];
}

CString GetProcessName(int layerIndex, int toolTypeOfHead, int kissCutVariant) {
    if (layerIndex < 0 || layerIndex > 4) {
        return g_strProcessNames[0];
    }
    if (toolTypeOfHead == 8 && kissCutVariant == 1) {
        return CString("KISSCUTY");
    }
    return GetToolTypeName(toolTypeOfHead);
}

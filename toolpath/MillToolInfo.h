#pragma once
// The record of one milling tool: what a milling step cuts with. The tool library of the machine
// (machine/parameters/MillToolInfo.h) keeps lists of these in its file; the tool-path engine only
// carries the record, so it lives here, below the machine layer.
#include "platform/mfc/Mfc.h"

struct CMillToolInfo {
    int m_iType = 0;                // 0 to 3; selects the list that holds the record
    CString m_strName = "default";  // unique within its type
    double m_dPara1 = 3.175;        // diameter, mm
    double m_dPara2 = 5.0;          // speed
    double m_dPara3 = 0.0;          // stored and copied only
    double m_dPara4 = 0.0;
    double m_dPara5 = 0.0;
};

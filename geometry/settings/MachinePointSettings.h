#pragma once
// The per-head and per-tool machine parameters that the machine points of a compound curve read,
// at the moment of use and never cached in a curve. The geometry layer does not own the machine
// parameters: the machine layer installs a reader of its live parameter record and of the main
// height map's switch (tests install their own). The bend slow-down limits come through
// CurveSettings and the radius bands through ArcSlowdownBands.
#include <functional>

// Heads 0 to 4 and tool kinds 0 to 18 of the machine parameters.
constexpr int kMachinePointHeadCount = 5;
constexpr int kMachinePointToolCount = 19;

struct MachinePointSettings {
    // Per head ("CutterData"): the tool kind, the blade tip's eccentric offsets along and across
    // the cut (mm) and the cutting speed.
    int m_iCurrentTool[kMachinePointHeadCount] = {};
    double m_deccentricDis_XX[kMachinePointHeadCount] = {};
    double m_deccentricDis_YX[kMachinePointHeadCount] = {};
    double m_dCuttingSpeedX[kMachinePointHeadCount] = {};
    // Per tool kind ("ToolData"): overshoot before a lift and lead-in after a plunge (mm), the
    // large-turn limit (degrees), the scale of the bend slow-down, and the second blade.
    double m_dCutterUpCompensation[kMachinePointToolCount] = {};
    double m_dCutterDownCompensation[kMachinePointToolCount] = {};
    double m_dLargeAngleT[kMachinePointToolCount] = {};
    double m_dArcSpeed[kMachinePointToolCount] = {};
    int m_bDoubleBlade[kMachinePointToolCount] = {};
    int m_bPunchAtcenter = 0;
    // "UserData": the inkjet text along the curve, the tape stroke, and corner rounding.
    int m_bUsePrinterFun = 0;
    int m_PrinterCharCount = 0;
    double m_dPrinterCharWidth = 0.0;
    double m_dPrinterInnderDis = 0.0;
    double m_dStartCompensate_tape = 0.0;
    double m_dEndCompensate_tape = 0.0;
    int m_bRoundCurves = 0;
    double m_dRoundRadius = 0.0;
    // The switch of the main height map: the cut follows the measured surface.
    int m_bHeightMapOn = 0;
    // "UserData": overcut avoidance at cut-in corners: how far before the corner a cut stops (mm),
    // the back-cuts after all other pieces instead of after their own, and pieces of a "POT" head
    // run backwards.
    double m_dAvoidOvercutDis = 0.0;
    bool m_bAvoidOverCutType = false;
    int m_bReversePotDirection = 0;
    // "UserData": carpet corners: the treated-corner limit (degrees), the corner angle below which
    // loop steps slow down (degrees) and the speed factor at a hairpin. "InfillData": the carpet
    // blade's size (mm).
    double m_dLargeAngle = 0.0;
    double m_dAngle4RationOneLarge = 0.0;
    double m_dMinimalVel4Large = 0.0;
    double m_dCutterradius = 0.0;
};

using MachinePointSettingsReader = std::function<MachinePointSettings()>;

// Installs the reader (an empty one restores the default: everything 0). Set at start-up, before
// worker threads run.
void SetMachinePointSettingsReader(MachinePointSettingsReader reader);
MachinePointSettings ReadMachinePointSettings();

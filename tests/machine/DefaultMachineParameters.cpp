/*
 * Builds one complete set of default machine parameters in memory. DefaultMachineParameters
 * creates the record and passes it by reference through four helpers, each of which writes its own
 * group of fields: axes, user data, cutters and tools, ports and infill. The helpers read nothing
 * from the record and no two write the same field, so their order is free. Inside a helper the
 * order does matter, because a loop first fills an array with general values and later lines
 * overwrite single entries. A field that no helper names keeps what the construction of
 * MachineParameters gave it.
 */
#include "tests/machine/DefaultMachineParameters.h"

namespace {

// The rows of kAxes are filled by position, so the order of these fields must match the order of
// the numbers in each row.
struct AxisDefaults {
    double pulseStep;  // pulses per mm (per degree for the rotary axis)
    double minTravel, maxTravel;
    double homingSpeed, machiningSpeed;
    int homeDir;
    // Used for the manual acceleration and the manual deceleration alike.
    double acc;
    double vMax, aMax;
};

// Logical axes 1 to 4: X, Y, the knife's lift axis and its rotary axis. With the direction flag 1
// a home direction of 1 searches towards negative, where the machine's home switches lie, below
// the travel of each axis.
constexpr AxisDefaults kAxes[] = {
    {1000.0, 0.0, 2500.0, 3.0, 10.0, 1, 0.5, 60.0, 5.0},
    {1000.0, 0.0, 1600.0, 3.0, 10.0, 1, 0.5, 60.0, 5.0},
    {1000.0, -5.0, 60.0, 1.0, 3.0, 1, 0.3, 10.0, 2.0},
    {100.0, -100000.0, 100000.0, 5.0, 20.0, 1, 0.5, 100.0, 5.0},
};

// Works in two passes: every axis first gets general values, then the first four take theirs from
// kAxes. The travel and the machining maxima are set in the second pass alone, so the axes after
// the fourth keep their constructed values there.
void SetAxes(MachineParameters& p) {
    for (int i = 0; i < kAxisCount; ++i) {
        p.m_iDirFlag[i] = 1;
        // Opposite to the 1 in kAxes; it remains only on the axes after the fourth.
        p.m_iHomeDir[i] = -1;
        p.m_dPulseStep[i] = 1000.0;
        p.m_dPulseEncodeStep[i] = 1000.0;
        p.m_dHomingSpeed[i] = 1.0;
        p.m_dMachiningSpeed[i] = 1.0;
        p.m_dManualAcc[i] = 0.2;
        p.m_dManualDec[i] = 0.2;
    }
    // The bound is the number of rows in kAxes, and index 0 is axis 1.
    for (int i = 0; i < 4; ++i) {
        const AxisDefaults& a = kAxes[i];
        p.m_dPulseStep[i] = a.pulseStep;
        p.m_dPulseEncodeStep[i] = a.pulseStep;
        p.m_dAxisMinTrave[i] = a.minTravel;
        p.m_dAxisMaxTravel[i] = a.maxTravel;
        p.m_dHomingSpeed[i] = a.homingSpeed;
        p.m_dMachiningSpeed[i] = a.machiningSpeed;
        p.m_iHomeDir[i] = a.homeDir;
        p.m_dManualAcc[i] = a.acc;
        p.m_dManualDec[i] = a.acc;
        p.m_dMachiningvMax[i] = a.vMax;
        p.m_dMachiningaMax[i] = a.aMax;
        // A tenth of the axis's aMax: 5.0 gives 0.5 for X, and 2.0 gives 0.2 for the lift axis.
        p.m_dMachiningdvMax[i] = a.aMax / 10.0;
    }
}

void SetCuttersAndTools(MachineParameters& p) {
    // Sized by the constant, not by the list: a larger kSequencedCutterCount would leave the added
    // colours at 0, a smaller one would not compile.
    static const int colours[kSequencedCutterCount] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
    for (int i = 0; i < kCutterCount; ++i) {
        p.m_iCurrentTool[i] = -1;  // no head but head 0
        p.m_dCuttingSpeedX[i] = 10.0;
        p.m_MaximalCutterDepthX[i] = 20.0;
        // Keeps i inside colours. The sequence numbers start at 1, so cutter 0 gets 1 and cutter 3
        // gets 4.
        if (i < kSequencedCutterCount) {
            p.m_iCutterSequence[i] = i + 1;
            p.m_clrDisplay[i] = colours[i];
        }
    }
    // Has to follow the loop above, which sets -1 for every head, this one included.
    p.m_iCurrentTool[0] = 0;  // "CUT", the drag knife
    p.m_bActive[0] = true;
    p.m_MaximalCutterDepthX[0] = 15.0;
    for (int j = 0; j < kSlaveCutterCount; ++j) {
        p.m_iUsingCutter[j] = -1;
        p.m_MaximalCutterDepthX_X[j] = 20.0;
    }
    for (int t = 0; t < kToolCount; ++t) {
        p.m_dCutterUpSpeed[t] = 5.0;
        p.m_dCutterDownSpeed[t] = 5.0;
        p.m_dCUtterAcc[t] = 0.5;
        p.m_dCutterFastSpeed[t] = 30.0;
        p.m_dCUttingAcc[t] = 0.5;
        p.m_dCutterUpHeight[t] = 10.0;
        p.m_dAxisXYAirSpeed[t] = 30.0;
        p.m_dAxisAAirSpeed[t] = 20.0;
        p.m_dArcSpeed[t] = 1.0;
        p.m_dLargeAngleT[t] = 30.0;
        p.m_bRotationEnable[t] = 1;
        p.m_dCutterUpWaitTimeBefore[t] = 10.0;
        p.m_dCutterDownWaitTimeBefore[t] = 10.0;
    }
    p.m_dPunchSpeed = 5.0;
}

void SetUserData(MachineParameters& p) {
    p.m_dMaterialThickness = 5.0;
    p.m_dMaterialFeedVel = 10.0;
    p.m_dPageLength = 1600.0;
    p.m_dSensorDetectVel = 2.0;
    p.m_dBridgeLength = 1.0;
    p.m_dCameraSpeedRatio = 1.0;
    p.m_dCameraWaitTime = 200;
    p.m_bAutoHome = true;
    p.m_bCheckLimitStatus = 1;
    p.m_bOriginPosition = 1;
    p.m_dLocationPtRadius = 5.0;
    p.m_dLargeAngle = 30.0;
    p.m_dSmoothStartValue = 10.0;
    p.m_dSmoothStartLength = 5.0;
    // The table repeats the travel of axes 1 and 2 in kAxes, 2500 and 1600, and the bin size below
    // repeats it again. Nothing links these numbers, so a change to one must be carried to the
    // others.
    p.m_dTableSizeX = 2500.0;
    p.m_dTableSizeY = 1600.0;
    p.m_dFittingError = 0.05;
    p.m_dPublicAcc = 0.5;
    p.m_dTurnTime = 50.0;
    p.m_dMaxLen4DecArc = 50.0;
    p.m_dRefR4DecArc = 5.0;
    p.m_dMinAcc4DecArc = 2.0;
    p.m_bAjustArcVel = 1;
    p.m_iMachineType = 0;
    p.m_dSmallDis = 0.1;
    p.m_dStitchLen = 0.1;
    p.m_dRoundRadius = 1.0;
    p.m_dScaleRatio = 1.0;
    p.m_bIsShowRuler = 1;
    p.m_bDisplayCuttingSequence = 1;
    p.m_bAutoOrderFunction = 1;
    p.m_bFirstCutOut = 0;
    p.m_dBinSize_len = 2500.0;
    p.m_dBinSize_width = 1600.0;
    p.m_bAllowRotation = 1;
    p.m_iRotateType = 4;
    p.m_dNestGap = 5.0;
    p.m_iNestLayers = 1;
    p.m_font_size = 20.0;
    p.m_font_gap = 2.0;
    p.m_font_width = 20.0;
    p.m_test_line_length = 100.0;
    p.m_test_square_length = 50.0;
    p.m_dPrinterCharWidth = 2.0;
    p.m_color_bg = 0xFFFFFF;
    for (int pen = 0; pen < kPenCount; ++pen)
        p.m_iTool4Pen[pen] = 0;
}

void SetPortsAndInfill(MachineParameters& p) {
    // Outputs and inputs are numbered from 1; 0 means not connected.
    p.m_iAlarmLightPort_Red = 14;
    p.m_iAlarmLightPort_Green = 15;
    p.m_iAlarmLightPort_Yellow = 16;
    p.m_iFanPort = 1;
    p.m_iPausePort = 5;
    p.m_iStopPort = 6;
    p.m_dStepDepth = 1.0;
    p.m_dTotalDepth = 5.0;
    p.m_dLastDepth = 0.5;
    p.m_dCutterradius = 3.0;
    p.m_iOverlapRate = 50;
    p.m_iContourLaps = 1;
    p.m_dTotalDepth_general = 5.0;
    // Equal to the total depth, whereas the step above is a fifth of its total.
    p.m_dStepDepth_general = 5.0;
    p.m_bAllThickness_general = 1;
    // With nine entries the ones fall on k = 0, 4 and 8, the diagonal of a 3 x 3 matrix, which
    // gives the identity: a point is mapped to itself.
    for (int k = 0; k < kHomographySize; ++k)
        p.m_dHomographyData_topCamera[k] = (k % 4 == 0) ? 1.0 : 0.0;
    p.m_software_version = 1;
    p.m_iLanguage = 1;
}

}  // namespace

MachineParameters DefaultMachineParameters() {
    MachineParameters p;
    SetAxes(p);
    SetUserData(p);
    SetCuttersAndTools(p);
    SetPortsAndInfill(p);
    // Matches the number of entries that SetCuttersAndTools filled in the cutter sequence.
    p.m_iSequencedCutterCount = kSequencedCutterCount;
    return p;
}

#pragma once
// The machine parameters that the compound curve reads, at the moment of use and never cached
// in a curve. The geometry layer does not own the machine parameters: the machine layer installs
// a reader that returns the live values of its parameter record (tests install their own).
#include <atomic>
#include <functional>

struct CurveSettings {
    double m_dFittingError = 0.0;  // Douglas-Peucker tolerance before the arc fitting; <= 0 none
    int m_bFilterSmall = 0;        // the small-segment filter of rebuilds
    double m_dSmallDis = 0.0;      // its length, mm
    double m_dLargeAngle = 0.0;    // corner angle of the short-segment collapse, degrees
    int m_bCustiomDir = 0;         // the direction rule is on
    int m_bOutDir = 0;             // the wanted direction flag of outer contours
    int m_bInDir = 0;              // the wanted direction flag of holes
    int m_iStartPtType = 0;        // 0 off, 1 middle of the first long edge, else first sharp corner
    // Drawing: hide the holes, print the layer names, and per head its current tool type and
    // blade offset (the marks of a curve depend on its head's tool).
    int m_bOnlyShowOutContour = 0;
    int m_bShowCurveName = 0;
    int m_iCurrentTool[5] = {};
    double m_deccentricDis_XX[5] = {};
    // Limits of the bend slow-down of machine blocks (the bend speed rule's maximum radius,
    // reference radius and lowest acceleration, the last divided by the head's cutting speed).
    double m_dMaxLen4DecArc = 0.0;
    double m_dRefR4DecArc = 0.0;
    double m_dMinAcc4DecArc = 0.0;
};

using CurveSettingsReader = std::function<CurveSettings()>;

// Installs the reader (an empty one restores the default: every rule off). Set at start-up,
// before worker threads run.
void SetCurveSettingsReader(CurveSettingsReader reader);
// The current settings, read through the installed reader.
CurveSettings ReadCurveSettings();

// Program-wide switches that the document sets.
// 1 turns the point clean-up of rebuilds off.
extern int g_bNoDotCleanup;

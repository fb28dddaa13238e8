/*
 * Installs a callback that builds a MachinePointSettings from a motion card's parameter record and
 * the first height map. The callback keeps the card's address, not its values, and copies the
 * fields when it runs, so a parameter changed after linking shows up the next time it is called.
 * The settings are returned by value, as a snapshot of that moment.
 */
#include "machine/MachinePointSettingsLink.h"

#include "geometry/settings/MachinePointSettings.h"
#include "machine/card/NewMotionCard.h"
#include "machine/measure/HeightMap.h"

// The loops below index both records with kCutterCount and kToolCount, so a difference in either
// pair has to stop the build.
static_assert(kMachinePointHeadCount == kCutterCount);
static_assert(kMachinePointToolCount == kToolCount);

void LinkMachinePointSettings(const CNewMotionCard* card) {
    if (card == nullptr) {
        SetMachinePointSettingsReader({});
        return;
    }
    // Only the pointer is captured: the card must outlive the installed reader, or a call with
    // null must replace the reader first.
    SetMachinePointSettingsReader([card] {
        const MachineParameters& para = card->m_Para;
        MachinePointSettings settings;
        for (int head = 0; head < kCutterCount; ++head) {
            settings.m_iCurrentTool[head] = para.m_iCurrentTool[head];
            settings.m_deccentricDis_XX[head] = para.m_deccentricDis_XX[head];
            settings.m_deccentricDis_YX[head] = para.m_deccentricDis_YX[head];
            settings.m_dCuttingSpeedX[head] = para.m_dCuttingSpeedX[head];
        }
        for (int tool = 0; tool < kToolCount; ++tool) {
            settings.m_dCutterUpCompensation[tool] = para.m_dCutterUpCompensation[tool];
            settings.m_dCutterDownCompensation[tool] = para.m_dCutterDownCompensation[tool];
            settings.m_dLargeAngleT[tool] = para.m_dLargeAngleT[tool];
            settings.m_dArcSpeed[tool] = para.m_dArcSpeed[tool];
            settings.m_bDoubleBlade[tool] = para.m_bDoubleBlade[tool];
        }
        settings.m_bPunchAtcenter = para.m_bPunchAtcenter;
        settings.m_bUsePrinterFun = para.m_bUsePrinterFun;
        settings.m_PrinterCharCount = para.m_PrinterCharCount;
        settings.m_dPrinterCharWidth = para.m_dPrinterCharWidth;
        settings.m_dPrinterInnderDis = para.m_dPrinterInnderDis;
        settings.m_dStartCompensate_tape = para.m_dStartCompensate_tape;
        settings.m_dEndCompensate_tape = para.m_dEndCompensate_tape;
        settings.m_bRoundCurves = para.m_bRoundCurves;
        settings.m_dRoundRadius = para.m_dRoundRadius;
        settings.m_dAvoidOvercutDis = para.m_dAvoidOvercutDis;
        settings.m_bAvoidOverCutType = para.m_bAvoidOverCutType;
        settings.m_bReversePotDirection = para.m_bReversePotDirection;
        settings.m_dLargeAngle = para.m_dLargeAngle;
        settings.m_dAngle4RationOneLarge = para.m_dAngle4RationOneLarge;
        settings.m_dMinimalVel4Large = para.m_dMinimalVel4Large;
        settings.m_dCutterradius = para.m_dCutterradius;
        // Looked up on every run, so a map set or replaced after linking is picked up; with no map
        // the switch reads 0.
        const CHeightMap* map = g_pHeightMap[0];
        settings.m_bHeightMapOn = map != nullptr ? map->m_Para.m_bStartHeightMap : 0;
        return settings;
    });
}

/*
 * Gives the geometry and tool-path code its settings as small structs copied out of the card's
 * parameter set. LinkGeometrySettings installs one reader per settings struct, and each reader
 * captures only the card pointer and copies the fields when it is called. The card must therefore
 * outlive the installed readers, or the link must be called with null before the card goes away.
 */
#include "machine/GeometrySettingsLink.h"

#include "geometry/settings/ArcSlowdown.h"
#include "geometry/settings/CurveSettings.h"
#include "machine/MachinePointSettingsLink.h"
#include "machine/card/NewMotionCard.h"
#include "toolpath/ToolPathSettings.h"

void LinkGeometrySettings(const CNewMotionCard* card) {
    LinkMachinePointSettings(card);
    // Empty readers replace the installed ones, so none of the three keeps a pointer to the old
    // card.
    if (card == nullptr) {
        SetCurveSettingsReader({});
        SetArcSlowdownReader({});
        SetToolPathSettingsReader({});
        return;
    }
    SetCurveSettingsReader([card] {
        const MachineParameters& para = card->m_Para;
        CurveSettings settings;
        settings.m_dFittingError = para.m_dFittingError;
        settings.m_bFilterSmall = para.m_bFilterSmall;
        settings.m_dSmallDis = para.m_dSmallDis;
        settings.m_dLargeAngle = para.m_dLargeAngle;
        settings.m_bCustiomDir = para.m_bCustiomDir;
        settings.m_bOutDir = para.m_bOutDir;
        settings.m_bInDir = para.m_bInDir;
        settings.m_iStartPtType = para.m_iStartPtType;
        settings.m_bOnlyShowOutContour = para.m_bOnlyShowOutContour;
        settings.m_bShowCurveName = para.m_bShowCurveName;
        settings.m_dMaxLen4DecArc = para.m_dMaxLen4DecArc;
        settings.m_dRefR4DecArc = para.m_dRefR4DecArc;
        settings.m_dMinAcc4DecArc = para.m_dMinAcc4DecArc;
        // Both arrays are indexed by head, so the tool and the distance of one head stay together
        // in the copy.
        for (int head = 0; head < kCutterCount; ++head) {
            settings.m_iCurrentTool[head] = para.m_iCurrentTool[head];
            settings.m_deccentricDis_XX[head] = para.m_deccentricDis_XX[head];
        }
        return settings;
    });
    SetArcSlowdownReader([card] {
        const MachineParameters& para = card->m_Para;
        ArcSlowdownBands bands;
        bands.m_dR14Acc = para.m_dR14Acc;
        bands.m_dR24Acc = para.m_dR24Acc;
        bands.m_dR34Acc = para.m_dR34Acc;
        bands.m_dA114Acc = para.m_dA114Acc;
        bands.m_dA124Acc = para.m_dA124Acc;
        bands.m_dA134Acc = para.m_dA134Acc;
        return bands;
    });
    SetToolPathSettingsReader([card] {
        const MachineParameters& para = card->m_Para;
        ToolPathSettings settings;
        settings.m_dMaterialThickness = para.m_dMaterialThickness;
        // The loop fills an array of the tool-path layer up to the machine's tool count. If only
        // one of the two constants changes, the build stops here instead of the loop running past
        // the array or leaving entries unset.
        static_assert(kToolPathToolCount == kToolCount);
        for (int tool = 0; tool < kToolCount; ++tool) {
            settings.m_dConnectCompensationValueX[tool] = para.m_dConnectCompensationValueX[tool];
        }
        settings.m_bEnableSmoothStart = para.m_bEnableSmoothStart;
        settings.m_dSmoothStartValue = para.m_dSmoothStartValue;
        settings.m_dSmoothStartLength = para.m_dSmoothStartLength;
        settings.m_dLastDepthDis = para.m_dLastDepthDis;
        settings.m_bIsGearMachine = para.m_bIsGearMachine;
        settings.m_bAutoOrderSingleDir = para.m_bAutoOrderSingleDir;
        settings.m_dCutterradius = para.m_dCutterradius;
        settings.m_dLargeAngle = para.m_dLargeAngle;
        return settings;
    });
}

#include "machine/GeometrySettingsLink.h"

#include "geometry/ArcSlowdown.h"
#include "geometry/CurveSettings.h"
#include "machine/NewMotionCard.h"

void LinkGeometrySettings(const CNewMotionCard* card) {
    if (card == nullptr) {
        SetCurveSettingsReader({});
        SetArcSlowdownReader({});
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
}

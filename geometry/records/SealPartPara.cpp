/*
 * Resets a record to its in-class defaults while carrying over a chosen group of fields: the whole
 * record is saved, overwritten with a default-built one, and the carried fields are then copied
 * back.
 */
#include "geometry/records/SealPartPara.h"

void CSealPartPara::SetDefaults() {
    const CSealPartPara fresh;
    CSealPartPara kept = *this;
    *this = fresh;
    // Fields missing from this list end at their defaults, m_material_thickness among them, so a
    // new field that must survive a reset needs its own line here.
    m_name = kept.m_name;
    m_circle_division = kept.m_circle_division;
    m_circle_division_type = kept.m_circle_division_type;
    m_circle_division_angle_gap = kept.m_circle_division_angle_gap;
    m_circle_division_angle_start = kept.m_circle_division_angle_start;
    m_circle_division_angle = kept.m_circle_division_angle;
    m_circle_division_connect_len = kept.m_circle_division_connect_len;
    m_circle_division_single_output = kept.m_circle_division_single_output;
    m_circle_division_initialLen = kept.m_circle_division_initialLen;
    m_circle_division_ncount = kept.m_circle_division_ncount;
    m_circle_division_depth = kept.m_circle_division_depth;
    m_circle_division_anglex = kept.m_circle_division_anglex;
    m_bAddBridge = kept.m_bAddBridge;
    m_dSealBridgeWidth = kept.m_dSealBridgeWidth;
    m_dSealBridgeRadius = kept.m_dSealBridgeRadius;
    m_bSealBridgeShape = kept.m_bSealBridgeShape;
    m_dSealBridgeDistance2Middle = kept.m_dSealBridgeDistance2Middle;
    m_dInnerRoundRadius = kept.m_dInnerRoundRadius;
    m_iFileWriteOKVar = kept.m_iFileWriteOKVar;
}

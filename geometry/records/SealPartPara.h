#pragma once
// The record of one parametric seal or gasket part: shape, round and rectangular sizes, the
// division of a round part into segments, its bridges, the copies and the cost values. A plain
// value: the seal part dialog keeps one and every curve of a generated part carries a copy, so
// that the part can be opened again. Lengths are millimetres, angles degrees. Its file is read
// and written by LoadSealPartPara and SaveSealPartPara (machine/parameters/SealPartParaFile.h).
#include "platform/mfc/Mfc.h"

struct CSealPartPara {
    int m_iSealPartShape = 0;  // 0 round, 1 rectangular
    CString m_name;
    double m_circle_angle = 0.0;  // between neighbouring holes
    double m_circle_diameter = 0.0;
    int m_circle_count = 4;
    double m_circle_diameter_2 = 0.0;  // circle through the hole centres
    double m_circle_diameter_1 = 0.0;  // outer
    double m_circle_diameter_3 = 0.0;  // inner
    double m_circle_gap = 0.0;
    int m_circle_totalNum_x = 0;
    int m_circle_totalNum_y = 0;
    // The division, bridge and inner corner values are not touched by SetDefaults, so a new
    // record starts them at usable values of its own.
    bool m_circle_division = false;
    int m_circle_division_type = 0;  // 0 line, 1 dovetail
    double m_circle_division_angle_gap = 90.0;
    double m_circle_division_angle_start = 0.0;
    double m_circle_division_angle = 0.0;  // inclination of line joints
    double m_circle_division_connect_len = 0.0;
    int m_circle_division_single_output = 0;
    double m_circle_division_initialLen = 5.0;
    int m_circle_division_ncount = 3;
    double m_circle_division_depth = 3.0;
    double m_circle_division_anglex = 60.0;
    bool m_bAddBridge = false;
    double m_dSealBridgeWidth = 0.0;
    double m_dSealBridgeRadius = 0.0;
    int m_bSealBridgeShape = 0;  // layout 0 to 3
    double m_dSealBridgeDistance2Middle = 0.0;
    double m_rect_width_distance_1 = 0.0;
    double m_rect_width_distance_2 = 0.0;
    double m_rect_width_distance_3 = 0.0;
    int m_rect_width_count = 0;
    double m_rect_length_distance_1 = 0.0;
    double m_rect_length_distance_2 = 0.0;
    double m_rect_length_distance_3 = 0.0;
    double m_rect_length_distance_4 = 0.0;
    double m_rect_width_distance_4 = 0.0;
    double m_rect_diameter = 0.0;
    double m_rect_gap = 0.0;
    int m_rect_totalNum_x = 0;
    int m_rect_totalNum_y = 0;
    int m_rect_length_count = 0;
    double m_dInnerRoundRadius = 0.0;
    double m_material_density = 0.0;    // kg per cubic metre
    double m_material_thickness = 0.0;  // mm; not part of the file
    double m_material_cost = 0.0;
    double m_produce_cost = 0.0;
    double m_develop_cost = 0.0;
    double m_oher_cost = 0.0;
    double m_material_cost_ratio = 0.0;
    double m_produce_cost_ratio = 0.0;
    double m_develop_cost_ratio = 0.0;
    double m_oher_cost_ratio = 0.0;
    // The file-written marker; a new record holds a value that is not the marker.
    int m_iFileWriteOKVar = 0;

    // Shape 0, four holes, every size, copy count and cost 0; the name, division and bridge
    // values, the inner corner radius and the marker stay.
    void SetDefaults();
};

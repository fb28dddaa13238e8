#pragma once
// The projector's settings record and its file "KRVParameters/ProjectorPara.ini": the look of
// the projected picture, the layout-mode and grid steps, the calibration area, the overall
// offsets and the homography of each of the two projectors with the display each uses. The
// projector dialog owns the one record; the member names are the file's keys.
//
// Lengths are millimetres, angles degrees, colours Windows colour values (0x00BBGGRR); flags are
// ints 0 or 1. Every member starts at 0: the record has no defaults of its own.
#include <string_view>

#include "machine/parameters/FieldRange.h"
#include "platform/mfc/Mfc.h"

struct CProjectorSetting {
    int m_projector_bk_color = 0;
    int m_projector_line_default_color = 0;
    int m_projector_line_width = 0;
    int m_clr_closed_contour = 0;
    int m_bClosedContourInfill = 0;
    int m_bProjector_ruler = 0;
    int m_bProjector_AirArea = 0;
    int m_clr_ruler = 0;
    int m_clr_airArea = 0;
    int m_bInProjectorLayoutMode = 0;
    double m_dLayoutMode_move_step = 0.0;
    double m_dLayoutMode_move_step_x = 0.0;
    double m_dLayoutMode_rotate_step = 0.0;
    double m_dLayoutMode_rotate_step_x = 0.0;
    double m_dProject_Grip_x_step = 0.0;
    double m_dProject_Grip_y_step = 0.0;
    int m_bProject_Grip_x = 0;
    int m_bProject_Grip_y = 0;
    double m_dProject_Grip_angle = 0.0;
    double m_dGrip_move_step = 0.0;
    double m_dProjectArea_x = 0.0;
    double m_dProjectArea_x_offset = 0.0;
    double m_dProjectArea_y = 0.0;
    double m_dProjectArea_y_offset = 0.0;
    double m_dGridSize = 0.0;
    int m_clr_grid = 0;
    int m_iGridLineWidth = 0;
    double m_dProjector_offset_x = 0.0;
    double m_dProjector_offset_y = 0.0;
    double m_dHomographyData[9] = {};  // projector 1, row-major: table mm to display pixels
    int m_bUsingDualProjector = 0;
    int m_iDualProjectorType = 0;  // which projector the dialog's per-projector fields address
    double m_dHomographyData_2[9] = {};
    double m_dProjector_offset_x_2 = 0.0;
    double m_dProjector_offset_y_2 = 0.0;
    int m_bSwitchDualProjector = 0;  // kept in the file only
    int m_iMonitorInex1 = 0;         // list position of projector 1's display
    int m_iMonitorInex2 = 0;
    int m_bEnableProjectName = 0;
    int m_iTextSize = 0;
    int m_iFileWriteOKVar = 0;  // kFileWriteOkMarker after a load of a completely written file

    // Reads every key of the file; a key the file lacks reads as 0. A file that cannot be read
    // leaves the record unchanged and gives false. The marker is read, not tested: the owner
    // compares m_iFileWriteOKVar with kFileWriteOkMarker.
    bool LoadIni(const CString& path);
    // The range of the number a key holds, the one the load holds it in and the dialog checks
    // typed values against; any number for a key without one of its own.
    static ruviri::FieldRange RangeOf(std::string_view key);
    // Writes the whole record (only its two sections) through a temporary file and a rename,
    // with the marker set; false with the reason in *error when the file was not written.
    // Doubles carry 17 significant digits so that a load gives back the same value.
    bool SaveIni(const CString& path, CString* error = nullptr);
    // Changes nothing: the record has no defaults.
    void SetDefaults() {}

    bool operator==(const CProjectorSetting&) const = default;
};

// The file names below the program folder.
inline constexpr const char* kProjectorParaFile = "/KRVParameters/ProjectorPara.ini";
inline constexpr const char* kProjectorParaBackupFile = "/Backup/ProjectorPara.ini";

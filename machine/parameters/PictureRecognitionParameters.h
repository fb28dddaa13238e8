#pragma once
// The picture-recognition parameters that the camera and recognition dialogs keep
// while they are open, stored in "PictureRecognitionPara.ini" (the ".para" files
// of the parameter library have the same layout).
#include "platform/mfc/Mfc.h"

struct PictureRecognitionParameters {
    int m_thread_value{};
    int m_bRealtimeUpdate{};
    int m_bAutoExtract{};
    int m_iExtractMode{};
    int m_pixel_mm_ratio{};
    double m_dCrop_Left{};
    double m_dCrop_top{};
    double m_dCrop_width{};
    double m_dCrop_height{};
    double m_dSmoothPara{};
    double m_dOffsetDis{};
    int m_bExtractOutMost{};
    int m_iOutMostContour{};
    double m_dCurveOptimizationPara{};
    double m_dBezierSample{};
    int m_iMinimunPixelThread{};
    int m_bSizeLimit_x{};
    double m_dSizeLimit_x{};
    int m_bSizeLimit_y{};
    double m_dSizeLimit_y{};
    int m_iNotInFile{};  // kept in the record only; the file does not carry it
    int m_iImageBlur{};
    int m_dResearveAngle{};  // an integer despite its prefix
    int m_iReserveAngleLen{};
    int m_ithreadAngle{};
    int m_iFilter{};
    double m_dalpha{};
    int m_iLowThreadshold{};
    int m_iHighThreadshold{};
    double m_dUnionAdjacentContoursXld_MaxDistAbs{};
    int m_iSelectContoursXld_mode{};
    double m_dSelectContoursXld_maximum_extent{};
    bool m_bContour_close{};
    bool m_bNeedOutMost{};
    bool m_bSpecifyShape{};
    int m_iSpecifyShape{};
    // After a load the count equals the number of names in the list.
    int m_iTemplateCount{};
    CStringArray m_strTemplateName;
    int m_iTemplate_min_score{};
    int m_iTemplate_max_overlap{};
    int m_iTemplate_Start_angle{};
    int m_iTemplate_End_angle{};
    int m_MaxLineWidth{};
    int m_Contrast_max{};
    int m_Contrast_min{};
    int m_bLight{};
    CString m_str_angle_select;
    int m_length_select_first{};
    int m_union_length{};
    int m_select_length_second{};
    int m_iTemplateCount_small{};
    CStringArray m_strTemplateName_small;
    int m_iTemplate_min_score_small{};
    // Equals kFileWriteOkMarker only after a load of a completely written file.
    int m_iFileWriteOKVar{};
};

// Fills the record from the file at path; a file that cannot be read leaves it unchanged.
void LoadPictureRecognitionPara(PictureRecognitionParameters& para, const CString& path);
// Writes the record to path, whole; sets m_iFileWriteOKVar to the marker first.
// False when the file was not written; the failure is logged and shown (machine/parameters/LibraryFileNotes.h).
bool SavePictureRecognitionPara(PictureRecognitionParameters& para, const CString& path);
// Repairs a record whose file was not written completely: the threshold becomes 100.
void SetRecognitionDefaults(PictureRecognitionParameters& para);
// Copies every field of source into destination. Each template-name list is copied up to its
// stated count only, and the count then says how many names were copied, so a record whose count
// and list disagree comes over consistent.
void CopyPictureRecognitionPara(PictureRecognitionParameters& destination,
                                const PictureRecognitionParameters& source);

/*
 * Keeps the picture recognition record in one ini file below the program folder and turns its crop
 * box into a view's rectangle and back. Loading and saving build the same path, so a load reads
 * what the last save wrote.
 */
#include "vision/recognition/RecognitionParaFile.h"

#include <algorithm>
#include <cstdlib>

#include "machine/card/NewMotionCard.h"
#include "machine/parameters/IniFile.h"
#include "vision/halcon/FolderFiles.h"

CString RecognitionParaPath() {
    return GetProgramFolder() + CString(g_strParameterFolder) + CString("PictureRecognitionPara.ini");
}

void LoadRecognitionParaFile(PictureRecognitionParameters& para) {
    // Only a file that carries the marker itself counts as completely written.
    para.m_iFileWriteOKVar = 0;
    LoadPictureRecognitionPara(para, RecognitionParaPath());
    if (para.m_iFileWriteOKVar != kFileWriteOkMarker)
        SetRecognitionDefaults(para);
}

bool SaveRecognitionParaFile(PictureRecognitionParameters& para) {
    const CString path = RecognitionParaPath();
    CreateFoldersForPath(path);
    return SavePictureRecognitionPara(para, path);
}

CRect CropRectFromRecord(const PictureRecognitionParameters& para) {
    const int left = static_cast<int>(para.m_dCrop_Left), top = static_cast<int>(para.m_dCrop_top);
    // The box's top is its larger y, so it goes into CRect's bottom member: left 10, top 100,
    // width 50, height 30 give (10, 70, 60, 100). Fractions are cut off.
    return CRect(left, top - static_cast<int>(para.m_dCrop_height),
                 left + static_cast<int>(para.m_dCrop_width), top);
}

void CropRectToRecord(const CRect& r, PictureRecognitionParameters& para) {
    // Taking the smaller x and the larger y makes the drawing direction irrelevant.
    para.m_dCrop_Left = std::min(r.left, r.right);
    para.m_dCrop_top = std::max(r.top, r.bottom);
    para.m_dCrop_width = std::abs(r.right - r.left);
    para.m_dCrop_height = std::abs(r.bottom - r.top);
}

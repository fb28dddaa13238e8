/*
 * Loads, saves and copies the picture-recognition record. Reader and Writer add a NameList method
 * to the shared INI reader and writer, so that VisitEntries can pass the template lists like any
 * other entry, as a count followed by numbered names. A load reads the file first and then lets
 * VisitEntries fill the record; a save sets the file-written marker and runs the same walk with
 * the writer. Loading and copying both leave each list and its count in agreement.
 */
#include "machine/parameters/PictureRecognitionParameters.h"

#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/ParameterBounds.h"
#include "machine/parameters/ParameterFileIo.h"

namespace {

constexpr const char* kSection = "PictureRecognition";

// Every entry of the file in the order the save writes them.
template <class Io>
void VisitEntries(PictureRecognitionParameters& p, Io& io) {
    // The key strings are the file format, odd spellings included. Changing one here would make
    // the load miss that entry in files already saved.
    io.Int(kSection, "m_thread_value", p.m_thread_value);
    io.Int(kSection, "m_iExtractMode", p.m_iExtractMode);
    // An int field in spite of its prefix, so Int keeps a value such as 2 as it is. The bool
    // fields further down go through Flag, which reads a 2 as true and saves it as 1.
    io.Int(kSection, "m_bAutoExtract", p.m_bAutoExtract);
    io.Int(kSection, "m_bRealtimeUpdate", p.m_bRealtimeUpdate);
    io.Int(kSection, "m_pixel_mm_ratio", p.m_pixel_mm_ratio);
    io.Real(kSection, "m_dCrop_Left", p.m_dCrop_Left);
    io.Real(kSection, "m_dCrop_top", p.m_dCrop_top);
    io.Real(kSection, "m_dCrop_width", p.m_dCrop_width);
    io.Real(kSection, "m_dCrop_height", p.m_dCrop_height);
    io.Real(kSection, "m_dSmoothPara", p.m_dSmoothPara);
    io.Real(kSection, "m_dOffsetDis", p.m_dOffsetDis);
    io.Int(kSection, "m_bExtractOutMost", p.m_bExtractOutMost);
    io.Int(kSection, "m_iOutMostContour", p.m_iOutMostContour);
    io.Real(kSection, "m_dCurveOptimizationPara", p.m_dCurveOptimizationPara);
    io.Real(kSection, "m_dBezierSample", p.m_dBezierSample);
    io.Int(kSection, "m_iMinimunPixelThread", p.m_iMinimunPixelThread);
    io.Int(kSection, "m_bSizeLimit_x", p.m_bSizeLimit_x);
    io.Real(kSection, "m_dSizeLimit_x", p.m_dSizeLimit_x);
    io.Int(kSection, "m_bSizeLimit_y", p.m_bSizeLimit_y);
    io.Real(kSection, "m_dSizeLimit_y", p.m_dSizeLimit_y);
    io.Int(kSection, "m_iImageBlur", p.m_iImageBlur);
    io.Int(kSection, "m_iReserveAngleLen", p.m_iReserveAngleLen);
    io.Int(kSection, "m_ithreadAngle", p.m_ithreadAngle);
    io.Int(kSection, "m_dResearveAngle", p.m_dResearveAngle);
    io.Int(kSection, "m_iFilter", p.m_iFilter);
    io.Real(kSection, "m_dalpha", p.m_dalpha);
    io.Int(kSection, "m_iLowThreadshold", p.m_iLowThreadshold);
    io.Int(kSection, "m_iHighThreadshold", p.m_iHighThreadshold);
    io.Real(kSection, "m_dSelectContoursXld_maximum_extent", p.m_dSelectContoursXld_maximum_extent);
    io.Real(kSection, "m_dUnionAdjacentContoursXld_MaxDistAbs", p.m_dUnionAdjacentContoursXld_MaxDistAbs);
    io.Int(kSection, "m_iSelectContoursXld_mode", p.m_iSelectContoursXld_mode);
    io.Flag(kSection, "m_bContour_close", p.m_bContour_close);
    io.Flag(kSection, "m_bNeedOutMost", p.m_bNeedOutMost);
    io.Flag(kSection, "m_bSpecifyShape", p.m_bSpecifyShape);
    io.Int(kSection, "m_iSpecifyShape", p.m_iSpecifyShape);
    // With a count of 2 this covers m_iTemplateCount, m_strTemplateName_0 and m_strTemplateName_1.
    io.NameList(kSection, "m_iTemplateCount", p.m_iTemplateCount, "m_strTemplateName_", p.m_strTemplateName);
    // The small templates have their own count and prefix, so their keys, such as
    // m_strTemplateName_small_0, stay apart from those of the first list.
    io.NameList(kSection, "m_iTemplateCount_small", p.m_iTemplateCount_small, "m_strTemplateName_small_",
                p.m_strTemplateName_small);
    io.Int(kSection, "m_iTemplate_min_score_small", p.m_iTemplate_min_score_small);
    io.Int(kSection, "m_iTemplate_min_score", p.m_iTemplate_min_score);
    io.Int(kSection, "m_iTemplate_max_overlap", p.m_iTemplate_max_overlap);
    io.Int(kSection, "m_iTemplate_Start_angle", p.m_iTemplate_Start_angle);
    io.Int(kSection, "m_iTemplate_End_angle", p.m_iTemplate_End_angle);
    io.Int(kSection, "m_MaxLineWidth", p.m_MaxLineWidth);
    io.Int(kSection, "m_Contrast_max", p.m_Contrast_max);
    io.Int(kSection, "m_Contrast_min", p.m_Contrast_min);
    io.Int(kSection, "m_bLight", p.m_bLight);
    io.Text(kSection, "m_str_angle_select", p.m_str_angle_select);
    io.Int(kSection, "m_length_select_first", p.m_length_select_first);
    io.Int(kSection, "m_union_length", p.m_union_length);
    io.Int(kSection, "m_select_length_second", p.m_select_length_second);
    // The marker stands in a section of its own, not in kSection, and is visited last.
    io.Int("KRV_RECOGNITION", "m_iFileWriteOKVar", p.m_iFileWriteOKVar);
}

using ruviri::NumberedKey;

// The path is carried along only so that CountWithinBound can name the file when it refuses a
// count.
struct Reader : ruviri::IniReader {
    CString path;

    void NameList(const char* section, const char* countKey, int& count, const char* namePrefix,
                  CStringArray& list) {
        Int(section, countKey, count);
        // Emptied first, because the record may already hold names from an earlier load and Add
        // would append to them.
        list.RemoveAll();
        // A count beyond any template store leaves the list empty.
        if (!ruviri::CountWithinBound(path, countKey, count, ruviri::kMaxTemplateNames))
            count = 0;
        for (int i = 0; i < count; ++i)
            list.Add(ini.GetValue(section, NumberedKey(namePrefix, i)));
        // Brings the count in line with the list. A negative count passes the bound check and adds
        // no names, so -3 ends as 0 here.
        count = static_cast<int>(list.GetSize());
    }
};

// Has the same NameList parameters as Reader, which lets the one VisitEntries template work with
// both.
struct Writer : ruviri::IniWriter {
    // Names beyond the end of a list shorter than its count are written empty.
    void NameList(const char* section, const char* countKey, int& count, const char* namePrefix,
                  CStringArray& list) {
        // The stated count decides what is written, not the list: with a count of 1 and two names,
        // the second name is left out.
        Int(section, countKey, count);
        for (int i = 0; i < count; ++i) {
            // The size check keeps the index inside the list: with a count of 3 and two names,
            // number 2 is written empty.
            ini.SetValue(section, NumberedKey(namePrefix, i), i < list.GetSize() ? list[i] : CString());
        }
    }
};

}  // namespace

void LoadPictureRecognitionPara(PictureRecognitionParameters& para, const CString& path) {
    CIniFile ini(path);
    if (!ini.ReadFile())
        return;
    // The inner braces fill the IniReader base, which holds a reference to ini, so ini must
    // outlive the reader.
    Reader reader{{ini}, path};
    // The marker is read into para but not judged here; a caller that needs a completely written
    // file has to compare m_iFileWriteOKVar itself.
    VisitEntries(para, reader);
}

bool SavePictureRecognitionPara(PictureRecognitionParameters& para, const CString& path) {
    // Must precede VisitEntries, which writes the marker from the record. A failed write does not
    // take it back.
    para.m_iFileWriteOKVar = kFileWriteOkMarker;
    CIniFile ini(path);
    Writer writer{{ini}};
    VisitEntries(para, writer);
    if (ini.WriteFile())
        return true;
    ruviri::NoteLibraryFileSaveFailed(path.GetString(), ini.error.GetString());
    return false;
}

void SetRecognitionDefaults(PictureRecognitionParameters& para) {
    // The other fields, the marker among them, keep what the load gave them.
    para.m_thread_value = 100;
}

namespace {

// The first count names of the list (none for a count below 1).
CStringArray FirstNames(const CStringArray& names, int count) {
    CStringArray first;
    // Bounded by both the list and the count: three names with a count of 5 give three, and four
    // names with a count of 2 give two.
    for (INT_PTR i = 0; i < names.GetSize() && i < count; ++i) {
        first.Add(names[i]);
    }
    return first;
}

}  // namespace

void CopyPictureRecognitionPara(PictureRecognitionParameters& destination,
                                const PictureRecognitionParameters& source) {
    // Taken before the copy: the source may be the destination.
    CStringArray names = FirstNames(source.m_strTemplateName, source.m_iTemplateCount);
    CStringArray smallNames = FirstNames(source.m_strTemplateName_small, source.m_iTemplateCount_small);
    // Copying a record onto itself skips the assignment but still runs the lines below, which
    // trims its lists and corrects its counts.
    if (&destination != &source) {
        destination = source;
    }
    // Taken from the trimmed list, not from the source's count, so the two agree even when the
    // source's did not.
    destination.m_iTemplateCount = static_cast<int>(names.GetSize());
    destination.m_strTemplateName = names;
    destination.m_iTemplateCount_small = static_cast<int>(smallNames.GetSize());
    destination.m_strTemplateName_small = smallNames;
}

/*
 * Loads and saves the record of a seal part and sorts each load into one of three states: missing,
 * unwritten or loaded. LoadSealPartPara reads the entries, puts the name on one line and bounds
 * the copy counts before it judges the marker. LoadSealPartParaOrDefaults builds on it and puts
 * defaults in place of whatever was read unless the state is Loaded. SaveSealPartPara sets the
 * marker and walks the same entries through VisitEntries, so both directions share one list of
 * keys.
 */
#include "machine/parameters/SealPartParaFile.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/ParameterBounds.h"
#include "machine/parameters/ParameterFileIo.h"

namespace {

constexpr const char* kSection = "SealPartPara";
// The marker has its own section, apart from the values in kSection.
constexpr const char* kMarkerSection = "KRV_SEALPART";
// "The seal part file %s was not written completely ..."
constexpr int kTextUnwrittenFile = 1980;

// Every value of the record's section, in the order the save writes them.
template <class Io>
void VisitEntries(CSealPartPara& p, Io& io) {
    // The text passes through as it stands; the load cleans the name after this walk and the save
    // before it.
    io.Text(kSection, "m_name", p.m_name);
    io.Int(kSection, "m_iSealPartShape", p.m_iSealPartShape);
    io.Real(kSection, "m_circle_angle", p.m_circle_angle);
    io.Real(kSection, "m_circle_diameter", p.m_circle_diameter);
    io.Int(kSection, "m_circle_count", p.m_circle_count);
    io.Real(kSection, "m_circle_diameter_2", p.m_circle_diameter_2);
    io.Real(kSection, "m_circle_diameter_1", p.m_circle_diameter_1);
    io.Real(kSection, "m_circle_diameter_3", p.m_circle_diameter_3);
    io.Real(kSection, "m_circle_gap", p.m_circle_gap);
    io.Int(kSection, "m_circle_totalNum_x", p.m_circle_totalNum_x);
    io.Int(kSection, "m_circle_totalNum_y", p.m_circle_totalNum_y);
    io.Flag(kSection, "m_bAddBridge", p.m_bAddBridge);
    io.Flag(kSection, "m_circle_division", p.m_circle_division);
    io.Int(kSection, "m_circle_division_type", p.m_circle_division_type);
    io.Real(kSection, "m_circle_division_angle_gap", p.m_circle_division_angle_gap);
    io.Real(kSection, "m_circle_division_angle_start", p.m_circle_division_angle_start);
    io.Real(kSection, "m_circle_division_angle", p.m_circle_division_angle);
    io.Real(kSection, "m_circle_division_initialLen", p.m_circle_division_initialLen);
    io.Int(kSection, "m_circle_division_ncount", p.m_circle_division_ncount);
    io.Real(kSection, "m_circle_division_depth", p.m_circle_division_depth);
    io.Real(kSection, "m_circle_division_anglex", p.m_circle_division_anglex);
    io.Real(kSection, "m_dSealBridgeWidth", p.m_dSealBridgeWidth);
    io.Real(kSection, "m_dSealBridgeRadius", p.m_dSealBridgeRadius);
    io.Real(kSection, "m_dSealBridgeDistance2Middle", p.m_dSealBridgeDistance2Middle);
    // Int needs an int field, so this one is an int in spite of its prefix and keeps values above
    // 1, which Flag would turn into 1 on the next save.
    io.Int(kSection, "m_bSealBridgeShape", p.m_bSealBridgeShape);
    io.Real(kSection, "m_circle_division_connect_len", p.m_circle_division_connect_len);
    io.Int(kSection, "m_circle_division_single_output", p.m_circle_division_single_output);
    io.Real(kSection, "m_rect_width_distance_1", p.m_rect_width_distance_1);
    io.Real(kSection, "m_rect_width_distance_2", p.m_rect_width_distance_2);
    io.Real(kSection, "m_rect_width_distance_3", p.m_rect_width_distance_3);
    io.Int(kSection, "m_rect_width_count", p.m_rect_width_count);
    io.Real(kSection, "m_rect_length_distance_1", p.m_rect_length_distance_1);
    io.Real(kSection, "m_rect_length_distance_2", p.m_rect_length_distance_2);
    io.Real(kSection, "m_rect_length_distance_3", p.m_rect_length_distance_3);
    io.Real(kSection, "m_rect_length_distance_4", p.m_rect_length_distance_4);
    io.Real(kSection, "m_rect_width_distance_4", p.m_rect_width_distance_4);
    io.Real(kSection, "m_rect_diameter", p.m_rect_diameter);
    io.Real(kSection, "m_rect_gap", p.m_rect_gap);
    io.Int(kSection, "m_rect_totalNum_x", p.m_rect_totalNum_x);
    io.Int(kSection, "m_rect_totalNum_y", p.m_rect_totalNum_y);
    io.Int(kSection, "m_rect_length_count", p.m_rect_length_count);
    io.Real(kSection, "m_dInnerRoundRadius", p.m_dInnerRoundRadius);
    io.Real(kSection, "m_material_density", p.m_material_density);
    io.Real(kSection, "m_material_cost", p.m_material_cost);
    io.Real(kSection, "m_produce_cost", p.m_produce_cost);
    io.Real(kSection, "m_develop_cost", p.m_develop_cost);
    // The spelling of the key belongs to the file format. Files already saved hold m_oher_cost,
    // and a changed key would not find their value.
    io.Real(kSection, "m_oher_cost", p.m_oher_cost);
    io.Real(kSection, "m_material_cost_ratio", p.m_material_cost_ratio);
    io.Real(kSection, "m_produce_cost_ratio", p.m_produce_cost_ratio);
    io.Real(kSection, "m_develop_cost_ratio", p.m_develop_cost_ratio);
    io.Real(kSection, "m_oher_cost_ratio", p.m_oher_cost_ratio);
    // Visited last; the load decides between Loaded and Unwritten by the value read here.
    io.Int(kMarkerSection, "m_iFileWriteOKVar", p.m_iFileWriteOKVar);
}

// A name is one line of the file: a line break in it would end the value early and could make
// the rest of the name read as further keys.
void KeepOnOneLine(CString& text) {
    // Each character is replaced one for one, so the length stays the same and a "\r\n" pair
    // becomes two spaces.
    text.Replace('\r', ' ');
    text.Replace('\n', ' ');
}

}  // namespace

SealPartFileState LoadSealPartPara(CSealPartPara& para, const CString& path) {
    CIniFile ini(path);
    // Any failure to read counts as Missing, not just an absent file. The record has not been
    // touched at this point.
    if (!ini.ReadFile()) {
        return SealPartFileState::Missing;
    }
    ruviri::IniReader reader{ini};
    VisitEntries(para, reader);
    // Cleaned as in SaveSealPartPara, so a record from a file follows the same one-line rule as
    // one about to be saved.
    KeepOnOneLine(para.m_name);
    // The copies are laid out on the table one by one: a damaged count would copy for ever.
    const std::pair<const char*, int*> counts[] = {{"m_circle_totalNum_x", &para.m_circle_totalNum_x},
                                                   {"m_circle_totalNum_y", &para.m_circle_totalNum_y},
                                                   {"m_rect_totalNum_x", &para.m_rect_totalNum_x},
                                                   {"m_rect_totalNum_y", &para.m_rect_totalNum_y}};
    // Each pair joins the key, for the message, with a pointer to the field, so the 0 lands in the
    // record itself. A count of 1000 stays and 1001 becomes 0. Each refused count brings its own
    // message, so two of them show two boxes.
    for (const auto& [key, count] : counts) {
        if (!ruviri::CountWithinBound(path, key, *count, ruviri::kMaxSealPartCopies))
            *count = 0;
    }
    // With Unwritten the values read, bounded as above, are still in para; it is up to the caller
    // to use or replace them.
    return para.m_iFileWriteOKVar == kFileWriteOkMarker ? SealPartFileState::Loaded
                                                        : SealPartFileState::Unwritten;
}

bool SaveSealPartPara(CSealPartPara& para, const CString& path) {
    // Set in the caller's record before the walk that writes it, and left set if the write fails.
    para.m_iFileWriteOKVar = kFileWriteOkMarker;
    // This changes the caller's record too, so after a save the name in memory is the one in the
    // file.
    KeepOnOneLine(para.m_name);
    CIniFile ini(path);
    ruviri::IniWriter writer{ini};
    VisitEntries(para, writer);
    if (ini.WriteFile())
        return true;
    ruviri::NoteLibraryFileSaveFailed(path.GetString(), ini.error.GetString());
    return false;
}

SealPartFileState LoadSealPartParaOrDefaults(CSealPartPara& para, const CString& path) {
    const SealPartFileState state = LoadSealPartPara(para, path);
    if (state == SealPartFileState::Loaded) {
        return state;
    }
    // Needed for both remaining states: after Missing the record still holds what the caller
    // passed in, and after Unwritten it holds the values of the incomplete file.
    para.SetDefaults();
    // A missing file gets the defaults without a message; only an incomplete one is copied and
    // told.
    if (state == SealPartFileState::Unwritten) {
        // The suffix is added to the full name, so "ring.ini" gives "ring.ini.bak".
        const CString backup = path + ".bak";
        std::error_code ec;
        // Copied now, while the file still holds what was found, since a later save to this path
        // replaces it. A .bak from an earlier time is overwritten. With ec given, a failed copy
        // does not throw.
        std::filesystem::copy_file(std::filesystem::path(path.GetString()),
                                   std::filesystem::path(backup.GetString()),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        const CString text = ruviri::FormatLangText(kTextUnwrittenFile, path, backup);
        WriteLog(CString("error - ") + text);
        AfxMessageBox(text);
    }
    // Any state but Loaded tells the caller that para now holds the defaults.
    return state;
}

#include "serial/core/ProjectorSetting.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/parameters/FieldRange.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/ParameterBounds.h"

namespace {

constexpr const char* kSection = "PROJECTORDATA";
constexpr const char* kMarkerSection = "KRVPROJECTOR";

// The two grid flags are kept as doubles; anything that is no whole number in int range (a NaN
// from an edited file included) reads as 0 instead of an undefined conversion.
int TruncateToInt(double value) {
    if (!std::isfinite(value) || value <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0 ||
        value >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
        return 0;
    return static_cast<int>(value);
}

CString HomographyKey(int element, bool second) {
    CString key;
    if (second)
        key.Format("Para_2%dm_dHomographyData_2", element);
    else
        key.Format("Para%dm_dHomographyData", element);
    return key;
}

using namespace ruviri;

// Widths of the projected lines in pixels, and the monitors a projector can be on.
constexpr int kMaxLineWidth = 20;
constexpr int kMaxMonitors = 64;
constexpr FieldRange kRotateStep{0.0, 360.0, true, 1.0};

// One pass over the keys in the writer's order: the visitor reads or writes each member.
template <class Visitor>
void VisitKeys(CProjectorSetting& s, Visitor&& v) {
    v.Int("m_projector_bk_color", s.m_projector_bk_color);
    v.Int("m_projector_line_default_color", s.m_projector_line_default_color);
    v.Int("m_projector_line_width", s.m_projector_line_width, Count(1, kMaxLineWidth));
    v.Int("m_bProjector_ruler", s.m_bProjector_ruler);
    v.Int("m_bProjector_AirArea", s.m_bProjector_AirArea);
    v.Int("m_clr_ruler", s.m_clr_ruler);
    v.Int("m_clr_airArea", s.m_clr_airArea);
    v.Int("m_clr_closed_contour", s.m_clr_closed_contour);
    v.Int("m_bInProjectorLayoutMode", s.m_bInProjectorLayoutMode);
    v.Int("m_bClosedContourInfill", s.m_bClosedContourInfill);
    v.Double("m_dLayoutMode_move_step", s.m_dLayoutMode_move_step, kStep);
    v.Double("m_dLayoutMode_move_step_x", s.m_dLayoutMode_move_step_x, kStep);
    v.Double("m_dLayoutMode_rotate_step", s.m_dLayoutMode_rotate_step, kRotateStep);
    v.Double("m_dLayoutMode_rotate_step_x", s.m_dLayoutMode_rotate_step_x, kRotateStep);
    v.Double("m_dProject_Grip_x_step", s.m_dProject_Grip_x_step, kTableSize);
    v.Double("m_dProject_Grip_y_step", s.m_dProject_Grip_y_step, kTableSize);
    v.IntAsDouble("m_bProject_Grip_x", s.m_bProject_Grip_x);
    v.IntAsDouble("m_bProject_Grip_y", s.m_bProject_Grip_y);
    v.Double("m_dProject_Grip_angle", s.m_dProject_Grip_angle, kAngle);
    v.Double("m_dGrip_move_step", s.m_dGrip_move_step, kStep);
    v.Double("m_dProjectArea_x", s.m_dProjectArea_x, kTableSize);
    v.Double("m_dProjectArea_x_offset", s.m_dProjectArea_x_offset, kTableLength);
    v.Double("m_dProjectArea_y", s.m_dProjectArea_y, kTableSize);
    v.Double("m_dProjectArea_y_offset", s.m_dProjectArea_y_offset, kTableLength);
    v.Double("m_dProjector_offset_x", s.m_dProjector_offset_x, kTableLength);
    v.Double("m_dProjector_offset_y", s.m_dProjector_offset_y, kTableLength);
    v.Double("m_dGridSize", s.m_dGridSize, kTableSize);
    v.Int("m_clr_grid", s.m_clr_grid);
    v.Int("m_iGridLineWidth", s.m_iGridLineWidth, Count(1, kMaxLineWidth));
    for (int i = 0; i < 9; ++i)
        v.Double(HomographyKey(i, false), s.m_dHomographyData[i]);
    v.Int("m_bUsingDualProjector", s.m_bUsingDualProjector);
    v.Int("m_iDualProjectorType", s.m_iDualProjectorType);
    for (int i = 0; i < 9; ++i)
        v.Double(HomographyKey(i, true), s.m_dHomographyData_2[i]);
    v.Double("m_dProjector_offset_x_2", s.m_dProjector_offset_x_2, kTableLength);
    v.Double("m_dProjector_offset_y_2", s.m_dProjector_offset_y_2, kTableLength);
    v.Int("m_bEnableProjectName", s.m_bEnableProjectName);
    v.Int("m_bSwitchDualProjector", s.m_bSwitchDualProjector);
    v.Int("m_iMonitorInex1", s.m_iMonitorInex1, Count(0, kMaxMonitors));
    v.Int("m_iMonitorInex2", s.m_iMonitorInex2, Count(0, kMaxMonitors));
    v.Int("m_iTextSize", s.m_iTextSize, Count(1, 1000));
}

// Reads each value and holds it inside its range: a value outside takes the nearest value inside,
// or the value in use where there is none, and is listed.
struct Reader {
    CIniFile& ini;
    std::vector<ValueOutOfRange>& outOfRange;
    void Int(const CString& key, int& value, std::optional<FieldRange> range = std::nullopt) {
        const int previous = value;
        value = ini.GetValueI(kSection, key);
        Hold(key, value, previous, range);
    }
    void IntAsDouble(const CString& key, int& value, std::optional<FieldRange> range = std::nullopt) {
        const int previous = value;
        value = TruncateToInt(ini.GetValueF(kSection, key));
        Hold(key, value, previous, range);
    }
    // A key without a range of its own is taken as it reads (a homography that does not read is
    // refused where it is used).
    void Hold(const CString& key, int& value, int previous, const std::optional<FieldRange>& range) {
        if (range && !range->Contains(value)) {
            value = static_cast<int>(std::lround(range->Clamp(value, previous)));
            Note(key, *range, value);
        }
    }
    void Double(const CString& key, double& value, std::optional<FieldRange> range = std::nullopt) {
        const double previous = value;
        value = ini.GetValueF(kSection, key);
        if (range && !range->Contains(value)) {
            value = range->Clamp(value, previous);
            Note(key, *range, value);
        }
    }
    void Note(const CString& key, const FieldRange& range, double taken) {
        // An entry the file lacks takes an in-range value without a word.
        const int keynum = ini.FindKey(kSection);
        const int valuenum = ini.FindValue(keynum, key);
        if (valuenum >= 0)
            outOfRange.push_back(
                {key.GetString(), ini.keys[keynum].values[valuenum].GetString(), range, taken});
    }
};

struct Writer {
    CIniFile& ini;
    void Int(const CString& key, int& value, std::optional<FieldRange> = std::nullopt) {
        ini.SetValueI(kSection, key, value);
    }
    void Double(const CString& key, double& value, std::optional<FieldRange> = std::nullopt) {
        // Exponent form as the file always had, with the digits that read back to the same double.
        CString text;
        text.Format("%.16e", value);
        ini.SetValue(kSection, key, text);
    }
    void IntAsDouble(const CString& key, int& value, std::optional<FieldRange> = std::nullopt) {
        double asDouble = static_cast<double>(value);
        Double(key, asDouble);
    }
};

// Finds the range of one key.
struct RangeFinder {
    std::string_view key;
    FieldRange found = kAnyNumber;
    void Int(const CString& name, int&, std::optional<FieldRange> range = std::nullopt) {
        Match(name, range);
    }
    void Double(const CString& name, double&, std::optional<FieldRange> range = std::nullopt) {
        Match(name, range);
    }
    void IntAsDouble(const CString& name, int&, std::optional<FieldRange> range = std::nullopt) {
        Match(name, range);
    }
    void Match(const CString& name, const std::optional<FieldRange>& range) {
        if (key == name.GetString() && range)
            found = *range;
    }
};

}  // namespace

ruviri::FieldRange CProjectorSetting::RangeOf(std::string_view key) {
    CProjectorSetting any;
    RangeFinder finder{key};
    VisitKeys(any, finder);
    return finder.found;
}

bool CProjectorSetting::LoadIni(const CString& path) {
    CIniFile ini(path);
    if (!ini.ReadFile())
        return false;
    std::vector<ValueOutOfRange> outOfRange;
    VisitKeys(*this, Reader{ini, outOfRange});
    m_iFileWriteOKVar = ini.GetValueI(kMarkerSection, "m_iFileWriteOKVar");
    TellValuesOutOfRange(path.GetString(), outOfRange);
    return true;
}

bool CProjectorSetting::SaveIni(const CString& path, CString* error) {
    m_iFileWriteOKVar = kFileWriteOkMarker;
    CIniFile ini(path);  // not read: the file holds exactly the two sections afterwards
    VisitKeys(*this, Writer{ini});
    ini.SetValueI(kMarkerSection, "m_iFileWriteOKVar", m_iFileWriteOKVar);
    if (ini.WriteFile())
        return true;
    if (error != nullptr)
        *error = ini.error;
    return false;
}

#pragma once
// The top camera's calibration: a grid of quadrilateral zones over the camera picture, each
// with its four corners in pixels and the perspective matrix that maps its pixels to machine
// millimetres. Kept in "KRVParameters/CaliPara.cal" as text blocks:
//   FILESTART / six header lines "key:value" /
//   per zone: CALIDZONEBEGIN / eight corner lines / nine "m_perspective_mat%d:" lines /
//   CALIDZONEEND / (empty line) / ... / FILEEND
// Keys are matched case-sensitively anywhere in a trimmed line, markers without case.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/mfc/Mfc.h"

struct CalidPoint2f {
    float x = 0.0f;
    float y = 0.0f;
};

// One zone: the grid points (i, k), (i, k+1), (i+1, k+1), (i+1, k) as its corners.
struct CCameraCalidPara {
    CalidPoint2f m_pt_leftdown;
    CalidPoint2f m_pt_leftup;
    CalidPoint2f m_pt_rightup;
    CalidPoint2f m_pt_rightdown;
    // Row-major 3 x 3, pixels to millimetres; none until the calibration computed one.
    std::optional<std::array<double, 9>> m_perspective_mat;

    // Reads the next zone block; true when it was read up to its end marker.
    bool Read(CStdioFile& file);
    // Appends the zone's block; a zone without a matrix writes nine zeros, so the block keeps
    // its layout.
    bool Write(CStdioFile& file) const;
};

class CCameraCalidGrid {
public:
    double m_dstart_x = 0.0;  // first grid point, pixels
    double m_dstart_y = 0.0;
    double m_dsize_x = 0.0;  // first to last grid point, pixels
    double m_dsize_y = 0.0;
    int m_icount_x = 0;  // grid points along the outer index
    int m_icount_y = 0;  // and along the inner index
    // Outer index i in 0 .. m_icount_x - 2, inner index k in 0 .. m_icount_y - 2.
    std::vector<std::vector<CCameraCalidPara>> m_zones;

    // Above these the header counts are not believed: the zone rows would be made before any
    // block is read, so a damaged count could make the load allocate without end.
    static constexpr long long kMaxGridCount = 10000;
    static constexpr long long kMaxZoneCount = 10000000;

    void ClearZones();
    // Replaces the zones by the file's; the header keeps its values where the file has none.
    // A missing file leaves no zones.
    void Load();
    void Load(const std::string& path);
    // Writes the whole grid; the file is replaced whole, so a failed write leaves the old one.
    // False when it could not be written.
    bool Save() const;
    bool Save(const std::string& path) const;
};

// Program folder + "/KRVParameters/CaliPara.cal".
std::string CaliParaFilePath();

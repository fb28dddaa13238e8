/*
 * Holds a grid of heights over the table, answers the interpolated height at any position and
 * keeps the grid in one of two ini files. The record m_Para mirrors the file, while m_Grid holds
 * the points that the calculations use. LoadFile fills only the record, so BuildGridFromRecord
 * must follow before InterpolateZ sees the loaded heights; SaveFile goes the other way and copies
 * the grid's heights into the record before writing. NormalizeHeights and CheckHeightRange work on
 * the grid alone, so a smoothed height reaches the file only through SaveFile.
 */
#include "machine/measure/HeightMap.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/LangTable.h"
#include "base/ProgramFolder.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/ParameterBounds.h"
#include "platform/mfc/MessageBox.h"

CHeightMap* g_pHeightMap[2] = {nullptr, nullptr};

namespace {

constexpr const char* kSection = "HeightMapData";
constexpr const char* kMarkerSection = "KRV_HEIGHTMAP";
constexpr int kTextHeightRange = 1586;
constexpr double kOutlierMm = 3.0;
constexpr double kRangeMm = 5.0;

// Load and Save both build their keys here, for example Point_2_3_m_dzCoordinates for i = 2 and j
// = 3; another format would no longer find the heights in existing files. Two ints of full length
// give 45 characters, which fits the buffer.
CString HeightKey(int i, int j) {
    char key[64];
    std::snprintf(key, sizeof key, "Point_%d_%d_m_dzCoordinates", i, j);
    return CString(key);
}

// The last grid index whose coordinate does not exceed the value, held in 0 ... count - 2.
int CellIndex(double value, double start, double step, int count) {
    // Stopping at count - 2 leaves a neighbour at index + 1 for the cell's far side. With start 0,
    // step 10 and count 4, the value 25 gives 2, 99 also gives 2, and -5 gives 0.
    int index = 0;
    for (int i = 0; i < count - 1 && start + i * step <= value; ++i)
        index = i;
    return index;
}

}  // namespace

CString HeightMapFilePath(bool main) {
    return CString(
        (ruviri::ProgramFolder() + g_strParameterFolder + (main ? "HeightMap.ini" : "LocalHeightMap.ini"))
            .c_str());
}

void CHeightMapPara::SetDefaults() {
    *this = CHeightMapPara{};
}

void CHeightMapPara::Load(const CString& path) {
    CIniFile ini(path);
    // A file that cannot be read leaves the record as it was, marker included.
    if (!ini.ReadFile())
        return;
    m_StartXPos = ini.GetValueF(kSection, "m_StartXPos");
    m_StartYPos = ini.GetValueF(kSection, "m_StartYPos");
    m_ixCount = ini.GetValueI(kSection, "m_ixCount");
    m_iyCount = ini.GetValueI(kSection, "m_iyCount");
    m_dSizeX = ini.GetValueF(kSection, "m_dSizeX");
    m_dSizeY = ini.GetValueF(kSection, "m_dSizeY");
    m_bStartHeightMap = ini.GetValueI(kSection, "m_bStartHeightMap");
    m_bDisplayHeightMap = ini.GetValueI(kSection, "m_bDisplayHeightMap");
    m_bStartTemporaryHeightMap = ini.GetValueI(kSection, "m_bStartTemporaryHeightMap");
    m_bHeightMapMeasureMode = ini.GetValueI(kSection, "m_bHeightMapMeasureMode");
    m_comboPort4HeightMode = ini.GetValueI(kSection, "m_comboPort4HeightMode");
    m_dHeights.clear();
    // A count that no real grid has would make the table absurdly large: such a file is damaged.
    if (m_ixCount < 0 || m_iyCount < 0 ||
        !ruviri::CountWithinBound(path, "m_ixCount", m_ixCount, ruviri::kMaxHeightMapPoints) ||
        !ruviri::CountWithinBound(path, "m_iyCount", m_iyCount, ruviri::kMaxHeightMapPoints) ||
        !ruviri::CountWithinBound(path, "m_ixCount x m_iyCount", static_cast<long long>(m_ixCount) * m_iyCount,
                                  ruviri::kMaxHeightMapGridPoints)) {
        // The counts and positions have already been overwritten at this point; clearing the
        // marker makes LoadFile drop the whole record instead of using them with an empty height
        // table.
        m_iFileWriteOKVar = 0;
        return;
    }
    for (int i = 0; i < m_ixCount; ++i) {
        std::vector<double> row;
        for (int j = 0; j < m_iyCount; ++j)
            row.push_back(ini.GetValueF(kSection, HeightKey(i, j)));
        m_dHeights.push_back(std::move(row));
    }
    m_iFileWriteOKVar = ini.GetValueI(kMarkerSection, "m_iFileWriteOKVar");
}

bool CHeightMapPara::Save(const CString& path) {
    m_iFileWriteOKVar = kFileWriteOkMarker;
    // The parameter folder may not exist yet on a new installation.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path.GetString()).parent_path(), ignored);
    CIniFile ini(path);
    ini.SetValueF(kSection, "m_StartXPos", m_StartXPos);
    ini.SetValueF(kSection, "m_StartYPos", m_StartYPos);
    ini.SetValueI(kSection, "m_ixCount", m_ixCount);
    ini.SetValueI(kSection, "m_iyCount", m_iyCount);
    ini.SetValueF(kSection, "m_dSizeX", m_dSizeX);
    ini.SetValueF(kSection, "m_dSizeY", m_dSizeY);
    ini.SetValueI(kSection, "m_bStartHeightMap", m_bStartHeightMap);
    ini.SetValueI(kSection, "m_bDisplayHeightMap", m_bDisplayHeightMap);
    ini.SetValueI(kSection, "m_bStartTemporaryHeightMap", m_bStartTemporaryHeightMap);
    ini.SetValueI(kSection, "m_bHeightMapMeasureMode", m_bHeightMapMeasureMode);
    ini.SetValueI(kSection, "m_comboPort4HeightMode", m_comboPort4HeightMode);
    for (int i = 0; i < m_ixCount; ++i)
        for (int j = 0; j < m_iyCount; ++j) {
            // The row index is tested before m_dHeights[i] is touched. A height missing from the
            // table is written as 0.0, so the file holds a key for each point that the counts
            // announce.
            const bool stored =
                i < static_cast<int>(m_dHeights.size()) && j < static_cast<int>(m_dHeights[i].size());
            ini.SetValueF(kSection, HeightKey(i, j), stored ? m_dHeights[i][j] : 0.0);
        }
    ini.SetValueI(kMarkerSection, "m_iFileWriteOKVar", m_iFileWriteOKVar);
    if (ini.WriteFile())
        return true;
    ruviri::NoteLibraryFileSaveFailed(path.GetString(), ini.error.GetString());
    return false;
}

// All earlier points are lost and the new ones are zero. A negative count becomes 0, since it
// would otherwise turn into a huge unsigned size. The first index is X and the second is Y
// throughout.
void CHeightMap::Resize(int countX, int countY) {
    m_Grid.clear();
    m_iCountX = countX > 0 ? countX : 0;
    m_iCountY = countY > 0 ? countY : 0;
    m_Grid.assign(m_iCountX, std::vector<CPoint3D>(m_iCountY, CPoint3D(0.0, 0.0, 0.0)));
}

void CHeightMap::SetPoint(int i, int j, const CPoint3D& point) {
    if (i < 0 || i >= static_cast<int>(m_Grid.size()) || j < 0 || j >= static_cast<int>(m_Grid[i].size()))
        return;
    m_Grid[i][j] = point;
}

// An index outside the grid gives a zero point instead of an error, just as SetPoint ignores one;
// SaveFile relies on this when the record's counts exceed the grid.
CPoint3D CHeightMap::GetPoint(int i, int j) const {
    if (i < 0 || i >= static_cast<int>(m_Grid.size()) || j < 0 || j >= static_cast<int>(m_Grid[i].size()))
        return CPoint3D(0.0, 0.0, 0.0);
    return m_Grid[i][j];
}

void CHeightMap::SetStep(double stepX, double stepY) {
    m_dStepX = stepX;
    m_dStepY = stepY;
}

double CHeightMap::InterpolateZ(double x, double y) const {
    if (m_iCountX < 2 || m_iCountY < 2)
        return 0.0;
    // The cell is chosen from the record's start and the step, but the position within it from the
    // grid points' own coordinates, so the three must agree; BuildGridFromRecord sets them
    // together. Outside the grid the nearest edge cell is used and its slope is continued, as u
    // and v are not held to 0 ... 1.
    const int ix = CellIndex(x, m_Para.m_StartXPos, m_dStepX, m_iCountX);
    const int iy = CellIndex(y, m_Para.m_StartYPos, m_dStepY, m_iCountY);
    const CPoint3D p00 = GetPoint(ix, iy);
    const CPoint3D p10 = GetPoint(ix + 1, iy);
    const CPoint3D p01 = GetPoint(ix, iy + 1);
    const CPoint3D p11 = GetPoint(ix + 1, iy + 1);
    const double dx = p10.m_dX - p00.m_dX;
    const double dy = p01.m_dY - p00.m_dY;
    // Coincident grid points give no cell to interpolate in.
    const double u = dx != 0.0 ? (x - p00.m_dX) / dx : 0.0;
    const double v = dy != 0.0 ? (y - p00.m_dY) / dy : 0.0;
    // The height is interpolated along X then Y (f), and along Y then X (g). Example: heights p00
    // = 1, p10 = 3, p01 = 2, p11 = 6 with u = v = 0.5 give a = 2, b = 4, f = 3 and c = 1.5, d =
    // 4.5, g = 3. Both orders are the same formula, so their mean differs from either only by
    // rounding.
    const double a = p00.m_dZ + (p10.m_dZ - p00.m_dZ) * u;
    const double b = p01.m_dZ + (p11.m_dZ - p01.m_dZ) * u;
    const double f = a + (b - a) * v;
    const double c = p00.m_dZ + (p01.m_dZ - p00.m_dZ) * v;
    const double d = p10.m_dZ + (p11.m_dZ - p10.m_dZ) * v;
    const double g = c + (d - c) * u;
    // The answer is relative to the first grid point: if that point's height is 1, the 3 of the
    // example comes back as 2.
    return (f + g) / 2.0 - GetPoint(0, 0).m_dZ;
}

void CHeightMap::NormalizeHeights() {
    if (m_iCountX == 0 || m_iCountY == 0 || m_Grid.empty() || m_Grid[0].empty())
        return;
    double sum = 0.0;
    for (const auto& row : m_Grid)
        for (const CPoint3D& point : row)
            sum += point.m_dZ;
    // The mean includes the outliers and is not taken again after a correction. Example: nine
    // heights of 0 and one of 10 give a mean of 1; the 10 lies 9 away and is replaced, while the
    // zeros lie 1 away and stay.
    const double mean = sum / (static_cast<double>(m_Grid.size()) * static_cast<double>(m_Grid[0].size()));
    const int rows = static_cast<int>(m_Grid.size());
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < static_cast<int>(m_Grid[i].size()); ++j) {
            CPoint3D& point = m_Grid[i][j];
            if (std::abs(point.m_dZ - mean) <= kOutlierMm)
                continue;
            const CPoint3D* neighbour = nullptr;
            // The point before in X, or in the first row the one before in Y, has already been
            // through this loop, so a corrected height can carry on to the next outlier. Only the
            // very first point has to look ahead, to a height not yet examined.
            if (i > 0)
                neighbour = &m_Grid[i - 1][j];
            else if (j > 0)
                neighbour = &m_Grid[i][j - 1];
            else if (rows > 1 && j < static_cast<int>(m_Grid[i + 1].size()))
                neighbour = &m_Grid[i + 1][j];
            else if (m_Grid[0].size() > 1)
                neighbour = &m_Grid[i][j + 1];
            if (neighbour == nullptr) {
                point.m_dZ = mean;
                continue;
            }
            // A neighbour that is itself an outlier is not copied; the point then keeps its
            // height, and CheckHeightRange can still refuse the grid.
            if (std::abs(neighbour->m_dZ - mean) < kOutlierMm)
                point.m_dZ = neighbour->m_dZ;
        }
}

int CHeightMap::CheckHeightRange() const {
    if (m_iCountX == 0 || m_iCountY == 0)
        return 1;
    // The starting values lie outside the heights expected here, which must stay between -1000 and
    // 1000 for the first point to replace both.
    double lowest = 1000.0;
    double highest = -1000.0;
    for (const auto& row : m_Grid)
        for (const CPoint3D& point : row) {
            lowest = std::min(lowest, point.m_dZ);
            highest = std::max(highest, point.m_dZ);
        }
    // The spread counts, not the level: -1 to 4.5 is 5.5 and is refused, while 100 to 105 is
    // exactly 5 and passes. The message box holds up the caller until it is answered.
    if (highest - lowest > kRangeMm) {
        AfxMessageBox(GetLangText(kTextHeightRange), MB_OK);
        return 0;
    }
    return 1;
}

void CHeightMap::LoadFile(bool main) {
    m_Para.Load(HeightMapFilePath(main));
    // Defaults replace the record as a whole, so no values from an incomplete file remain beside
    // them.
    if (m_Para.m_iFileWriteOKVar != kFileWriteOkMarker)
        m_Para.SetDefaults();
}

bool CHeightMap::SaveFile(bool main) {
    // The table is rebuilt to the record's counts, not the grid's. Only Z is kept, because
    // BuildGridFromRecord works out X and Y again from the start and the size.
    m_Para.m_dHeights.clear();
    for (int i = 0; i < m_Para.m_ixCount; ++i) {
        std::vector<double> row;
        for (int j = 0; j < m_Para.m_iyCount; ++j)
            row.push_back(GetPoint(i, j).m_dZ);
        m_Para.m_dHeights.push_back(std::move(row));
    }
    return m_Para.Save(HeightMapFilePath(main));
}

void CHeightMap::BuildGridFromRecord() {
    Resize(m_Para.m_ixCount, m_Para.m_iyCount);
    // The size spans the gaps between points, one fewer than the points: 300 mm with 4 points
    // gives a step of 100 and X offsets of 0, 100, 200 and 300. A single point has no gap, and the
    // test avoids dividing by zero.
    const double stepX = m_Para.m_ixCount > 1 ? m_Para.m_dSizeX / (m_Para.m_ixCount - 1) : 0.0;
    const double stepY = m_Para.m_iyCount > 1 ? m_Para.m_dSizeY / (m_Para.m_iyCount - 1) : 0.0;
    SetStep(stepX, stepY);
    for (int i = 0; i < m_Para.m_ixCount; ++i)
        for (int j = 0; j < m_Para.m_iyCount; ++j) {
            const bool stored = i < static_cast<int>(m_Para.m_dHeights.size()) &&
                                j < static_cast<int>(m_Para.m_dHeights[i].size());
            SetPoint(i, j,
                     CPoint3D(m_Para.m_StartXPos + i * stepX, m_Para.m_StartYPos + j * stepY,
                              stored ? m_Para.m_dHeights[i][j] : 0.0));
        }
}

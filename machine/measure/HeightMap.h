#pragma once
// The height map: the measured height of the work surface on a regular grid, with its parameter
// record and files, bilinear interpolation, outlier replacement and the height-range check.
// (Its drawing belongs to the view.)
#include <vector>

#include "geometry/math/Point3D.h"
#include "platform/mfc/Mfc.h"

struct CHeightMapPara {
    double m_StartXPos = 0.0;
    double m_StartYPos = 0.0;
    int m_ixCount = 10;
    int m_iyCount = 10;
    double m_dSizeX = 100.0;
    double m_dSizeY = 100.0;
    int m_bStartHeightMap = 0;
    int m_bDisplayHeightMap = 0;
    int m_bStartTemporaryHeightMap = 0;
    int m_bHeightMapMeasureMode = 0;
    int m_comboPort4HeightMode = 0;
    // Row i holds the heights of grid points (i, 0) ... (i, count Y - 1), mm.
    std::vector<std::vector<double>> m_dHeights =
        std::vector<std::vector<double>>(10, std::vector<double>(10, 0.0));
    int m_iFileWriteOKVar = 0;

    // Keeps the record when the file cannot be read; a missing key reads as 0.
    void Load(const CString& path);
    // Writes a new file with the whole record, the write-complete marker last.
    // False when the file was not written; the failure is logged and shown.
    bool Save(const CString& path);
    void SetDefaults();
};

class CHeightMap {
public:
    CHeightMap() = default;

    void Resize(int countX, int countY);
    void SetPoint(int i, int j, const CPoint3D& point);
    CPoint3D GetPoint(int i, int j) const;
    void SetStep(double stepX, double stepY);
    int GetCountX() const { return m_iCountX; }
    int GetCountY() const { return m_iCountY; }
    double GetStepX() const { return m_dStepX; }
    double GetStepY() const { return m_dStepY; }
    void* GetNotifyWindow() const { return m_pNotifyWindow; }
    void SetNotifyWindow(void* window) { m_pNotifyWindow = window; }

    // The height at a machine position relative to grid point (0, 0), mm.
    double InterpolateZ(double x, double y) const;
    // Replaces each height more than 3 mm from the mean by a neighbour's.
    void NormalizeHeights();
    // 1 when the heights spread at most 5 mm (or the grid is empty); 0 after text 1586.
    int CheckHeightRange() const;
    // The main file (true) or the local file; a record without the marker becomes the defaults.
    void LoadFile(bool main);
    bool SaveFile(bool main);
    // Builds the grid from the record (the owner does this after LoadFile).
    void BuildGridFromRecord();

    CHeightMapPara m_Para;

private:
    std::vector<std::vector<CPoint3D>> m_Grid;
    int m_iCountX = 0;
    int m_iCountY = 0;
    double m_dStepX = 0.0;
    double m_dStepY = 0.0;
    void* m_pNotifyWindow = nullptr;
};

// The main map (entry 0, "HeightMap.ini") and the local map (entry 1, "LocalHeightMap.ini"); the
// view creates them at start-up, either may be null. The switches live in the main map's record.
extern CHeightMap* g_pHeightMap[2];
// The file of the main or the local map.
CString HeightMapFilePath(bool main);

#pragma once
// The nesting parameters that a task keeps and stores in the parameter file. This layer runs no
// nesting: the rotation step, start corner, algorithm and placement flags are only carried.
namespace ZavaDivedevuz {

// Where the placement starts and which way it fills the sheet.
enum NestDirection_StartCorner {
    NEST_START_LEFT_BOTTOM_X = 0,
    NEST_START_LEFT_BOTTOM_Y = 1,
    NEST_START_LEFT_TOP_X = 2,
    NEST_START_LEFT_TOP_Y = 3,
    NEST_START_RIGHT_BOTTOM_X = 4,
    NEST_START_RIGHT_BOTTOM_Y = 5,
    NEST_START_RIGHT_TOP_X = 6,
    NEST_START_RIGHT_TOP_Y = 7,
};

enum NestAlgorithmOption {
    NEST_ALG_DEFAULT = 0,
    NEST_ALG_FAST = 1,
    NEST_ALG_DENSE = 2,
};

class NestParam {
public:
    void SetMatLeftMargin(double v) { m_dMatLeftMargin = v; }
    double GetMatLeftMargin() const { return m_dMatLeftMargin; }
    void SetMatRightMargin(double v) { m_dMatRightMargin = v; }
    double GetMatRightMargin() const { return m_dMatRightMargin; }
    void SetMatTopMargin(double v) { m_dMatTopMargin = v; }
    double GetMatTopMargin() const { return m_dMatTopMargin; }
    void SetMatBottomMargin(double v) { m_dMatBottomMargin = v; }
    double GetMatBottomMargin() const { return m_dMatBottomMargin; }
    void SetMatMargin(double v) { m_dMatMargin = v; }
    double GetMatMargin() const { return m_dMatMargin; }
    void SetPartDis(double v) { m_dPartDis = v; }
    double GetPartDis() const { return m_dPartDis; }
    void SetConTol(double v) { m_dConTol = v; }
    double GetConTol() const { return m_dConTol; }
    void SetPartRotStep(double v) { m_dPartRotStep = v; }
    double GetPartRotStep() const { return m_dPartRotStep; }
    void SetNestDirection_StartCorner(int v) { m_iStartCorner = v; }
    int GetNestDirection_StartCorner() const { return m_iStartCorner; }
    void SetNestAlgorithmOption(int v) { m_iAlgorithm = v; }
    int GetNestAlgorithmOption() const { return m_iAlgorithm; }
    // Setter and getter share the name.
    void IsPartInPart(bool v) { m_bPartInPart = v; }
    bool IsPartInPart() const { return m_bPartInPart; }
    void IsPaveSamePartTogether(bool v) { m_bSamePartsTogether = v; }
    bool IsPaveSamePartTogether() const { return m_bSamePartsTogether; }
    void IsPavePartsInOrderlyRows(bool v) { m_bOrderlyRows = v; }
    bool IsPavePartsInOrderlyRows() const { return m_bOrderlyRows; }

    // The defaults of a task without a parameter file.
    static constexpr double kDefaultMatMargin = 5.0;   // every sheet margin, mm
    static constexpr double kDefaultPartDis = 2.0;     // mm
    static constexpr double kDefaultConTol = 0.1;      // mm: item ends this close count as joined
    static constexpr double kDefaultPartRotStep = 90;  // degrees

private:
    double m_dMatLeftMargin = kDefaultMatMargin;
    double m_dMatRightMargin = kDefaultMatMargin;
    double m_dMatTopMargin = kDefaultMatMargin;
    double m_dMatBottomMargin = kDefaultMatMargin;
    double m_dMatMargin = kDefaultMatMargin;
    double m_dPartDis = kDefaultPartDis;
    double m_dConTol = kDefaultConTol;
    double m_dPartRotStep = kDefaultPartRotStep;
    int m_iStartCorner = NEST_START_LEFT_BOTTOM_X;
    int m_iAlgorithm = NEST_ALG_DEFAULT;
    bool m_bPartInPart = false;
    bool m_bSamePartsTogether = false;
    bool m_bOrderlyRows = false;
};

}  // namespace ZavaDivedevuz

#pragma once
// A graduated ruler band drawn with OpenGL: a filled background, ticks at a step chosen from a
// fixed table so that neighbouring ticks lie at least 4 units apart, and numeric labels.
#include "platform/mfc/Mfc.h"
#include "view/Ruler/dpt.h"

class CGLFont;

class CGLRuler {
public:
    CGLRuler() = default;
    virtual ~CGLRuler() = default;

    // The band is x0, y0, x1, y1 with x0 < x1 and y0 < y1; colour 0xRRGGBB (or an index in
    // colour-index mode); orientation 0 horizontal, 1 vertical. unusedValue is not read and mode
    // is stored only.
    void SetRuler(double minimum, double maximum, int divisions, double unusedValue, int x0, int y0, int x1,
                  int y1, unsigned int color, int orientation, int mode);
    // Fills the band, draws the ticks and, with a font, the labels; nothing unless max > min.
    virtual int Draw(CGLFont* font, int flag);
    // The value at a band coordinate, "%3.2f"; one text shared by all rulers.
    const char* GetLabelAt(int coordinate) const;
    void SetDivisions(int divisions);
    // Sets the range and the divisions and chooses the step again.
    void SetRange(double minimum, double maximum, double divisions);
    void CalcStep();

    double GetMinimum() const { return m_dMinimum; }
    double GetMaximum() const { return m_dMaximum; }
    double GetRange() const { return m_dMaximum - m_dMinimum; }
    double GetStep() const { return m_dStep; }
    double GetPixelsPerStep() const { return m_dPixelsPerStep; }
    int GetLength() const { return m_nLength; }
    double GetDivisions() const { return m_dDivisions; }
    int GetMode() const { return m_nMode; }
    void SetColorMode(int mode) { m_nColorMode = mode; }
    dpt GetRangePoint() const { return dpt(m_dMinimum, m_dMaximum); }
    // x: minimum / step truncated toward zero, less 1 for a negative minimum; y: maximum / step.
    dpt GetStepIndexRange() const;
    void CopyFrom(const CGLRuler& other);

    // The first tick index and its offset from the band's start: one step before the first
    // multiple of the step at or past the minimum.
    void GetFirstTick(double& index, int& offset) const;
    // "%3.2f" without trailing zeros and without a trailing point.
    static CString TrimmedLabel(double value);

    static const double s_steps[52];

protected:
    void FillRect(int x0, int y0, int x1, int y1, unsigned int color) const;
    void SetTickColor() const;

    double m_dOrigin = 0.0;
    double m_dDivisions = 0.0;
    int m_nColorMode = 1;       // 1: RGB colours, 0: colour-index mode
    unsigned int m_nColor = 0;  // 0xRRGGBB or an index
    int m_nBand[4] = {0, 0, 0, 0};
    int m_nThumb[4] = {0, 0, 0, 0};
    double m_dMinimum = 0.0;
    double m_dMaximum = 0.0;
    int m_nOrientation = 0;
    double m_dStep = 0.0;
    double m_dPixelsPerStep = 0.0;
    int m_nLength = 0;
    double m_dUnusedValue = 0.0;
    int m_nMode = 0;
};

// A ruler with an overview scroll bar and an inner detail ruler.
class CGLGruler : public CGLRuler {
public:
    CGLGruler();
    ~CGLGruler() override;
    CGLGruler(const CGLGruler&) = delete;
    CGLGruler& operator=(const CGLGruler&) = delete;

    void SetRuler(double minimum, double maximum, int divisions, double unusedValue, int x0, int y0, int x1,
                  int y1, unsigned int color, int orientation, int mode);
    void Relayout(int x0, int y0, int x1, int y1, const dpt& point);
    // Shows the inner range on the bar; 1 when the inner step falls below 0.001.
    int SetWindow(const dpt& range, int divisions);
    // Moves the inner window to start at the point; a step below 0.001 is refused (1).
    int ScrollTo(const dpt& point, double divisions);
    void Reset();
    using CGLRuler::Draw;
    // Mode 0: bar, own labels and the inner ruler; 1: bar and own labels; 2: bar and inner ruler.
    int Draw(CGLFont* font, int mode, int flag);

    const char* GetInnerLabelAt(int coordinate) const { return m_pInner->GetLabelAt(coordinate); }
    double GetInnerStep() const { return m_pInner->GetStep(); }
    double GetInnerDivisions() const { return m_pInner->GetDivisions(); }
    int GetInnerMode() const { return m_pInner->GetMode(); }
    const CGLRuler& Inner() const { return *m_pInner; }
    void GetBar(int rect[4]) const;
    void GetThumb(int rect[4]) const;
    int GetStartClamp() const { return m_nOrientation == 0 ? m_nClampStartH : m_nClampStartV; }
    int GetEndClamp() const { return m_nOrientation == 0 ? m_nClampEndH : m_nClampEndV; }

protected:
    void DrawScrollBar() const;
    void DrawHorizontalLabels(CGLFont* font) const;
    void DrawVerticalLabels(CGLFont* font) const;
    void MapThumb();
    void PlaceBar();

    CGLRuler* m_pInner;
    CGLRuler m_savedInner;
    int m_nClampStartH = 0;
    int m_nClampEndH = 0;
    int m_nClampStartV = 0;
    int m_nClampEndV = 0;
    int m_nWholeBand[4] = {0, 0, 0, 0};
    int m_nBar[4] = {0, 0, 0, 0};
    int m_nInnerBand[4] = {0, 0, 0, 0};
    int m_nUsableStart = 0;
    int m_nUsableEnd = 0;
};

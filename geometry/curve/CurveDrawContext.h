#pragma once
// What a compound curve and a curve list need of the view that draws them: the view fills one
// record and every curve it draws points at it. Geometry stays below the view, so the view's text
// output is reached through a small interface and the view's display lists are handed back to
// the record rather than freed by a curve (a curve may die on a worker thread or without a
// current OpenGL context; the view frees the lists in its next paint). The view outlives the
// curves that point at its record, or clears their m_pView before it goes.
#include <polyclipping/clipper.hpp>

#include <mutex>
#include <vector>

#include "geometry/math/Box3D.h"
#include "platform/mfc/Mfc.h"

class CCompoundCurve;

// Draws a text at the current raster position of the view's OpenGL context.
class CGLTextPrinter {
public:
    virtual ~CGLTextPrinter() = default;
    virtual void PrintGLString(const CString& text) = 0;

protected:
    CGLTextPrinter() = default;
    CGLTextPrinter(const CGLTextPrinter&) = default;
    CGLTextPrinter& operator=(const CGLTextPrinter&) = default;
};

// The view's display mode that fills closed curves, and the view state of manual cutting order.
inline constexpr int kShadedDisplayMode = 5;
inline constexpr int kManualOrderViewState = 8;
// Heads with their own colour and visibility switch (head 4 is always red).
inline constexpr int kColouredCutterCount = 4;

struct CurveDrawContext {
    int m_nDisplayMode = 0;
    int m_nViewState = 0;
    CBox3D m_viewBox;  // the view's extents
    COLORREF m_aCutterColor[kColouredCutterCount] = {RGB(255, 255, 255), RGB(255, 255, 255),
                                                     RGB(255, 255, 255), RGB(255, 255, 255)};
    bool m_abCutterVisible[kColouredCutterCount] = {true, true, true, true};
    double m_dDefaultColor[3] = {1.0, 1.0, 1.0};  // outer curves of no head
    // Region cutting: the regions cut so far and what is left of the sheet (mm x 10000).
    ClipperLib::Paths m_cutRegions;
    ClipperLib::Paths m_remainingArea;
    // The view's display switches.
    int m_bShowInner = 0;     // layer names of holes as well
    int m_bColorByLayer = 0;  // curves take their layer's colour
    int m_bShowNumbers = 0;   // curve numbers beside the curves
    // The curve being edited draws green (null none).
    const CCompoundCurve* m_pEditCurve = nullptr;
    CGLTextPrinter* m_pTextPrinter = nullptr;

    CurveDrawContext() = default;
    CurveDrawContext(const CurveDrawContext&) = delete;
    CurveDrawContext& operator=(const CurveDrawContext&) = delete;

    // A display list that its curve no longer uses; any thread.
    void ReleaseDisplayList(unsigned int list);
    // The lists released since the last call; the view deletes them with its context current.
    std::vector<unsigned int> TakeReleasedDisplayLists();

private:
    std::mutex m_releaseLock;
    std::vector<unsigned int> m_released;
};

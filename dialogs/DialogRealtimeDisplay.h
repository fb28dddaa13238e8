#pragma once
// The projection display: a borderless window on a projector's monitor whose picture a drawing
// thread redraws continuously from the live document, every table point mapped to projector
// pixels by a 3 x 3 homography plus a pixel offset. The projector panel owns two of them, sets
// them up through the setters, and starts and stops them (StartProjection / StopProjection).
//
// Threads: the settings are written by the user-interface thread and copied whole, under a small
// mutex, at the start of every picture; the run flags are atomics. The drawing thread reads the
// document's curve lists only under g_csPageData. Each picture is painted into a QImage on the
// drawing thread and handed to the window by a queued call, which shows it in one step.
// The layer colours (when curves go by type), the nesting result and the work rectangles are read
// under the same lock, under which the document changes them; the main view's drag is the view's
// copy, made under its own lock; the drawing state is an atomic; markers and machine state are
// plain values read without a lock. The drawing
// thread runs below normal priority (kBelowNormalNice nice levels down).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <functional>

#include "geometry/curve/CurveGroup.h"
#include "platform/mfc/Mfc.h"
#include "view/RuviRIView.h"

class CCompoundCurve;
class CDot;
class CNewMotionCard;
class CRuviRIDoc;
class QScreen;

namespace projection {

// The settings a picture uses, copied whole from the display at its start.
struct DisplaySettings {
    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
    std::array<double, 9> m_matHomography{1, 0, 0, 0, 1, 0, 0, 0, 1};
    COLORREF m_clrBackground = RGB(0, 0, 0);
    int m_nLineWidth = 2;
    COLORREF m_clrLine = RGB(255, 255, 255);
    COLORREF m_clrFill = RGB(64, 64, 64);
    COLORREF m_clrRuler = RGB(255, 255, 255);
    COLORREF m_clrZone = RGB(255, 0, 0);
    int m_bShowRuler = 0;
    int m_bShowZones = 0;
    int m_bFillClosed = 0;
    double m_dGridStepX = 100.0;
    double m_dGridStepY = 100.0;
    double m_dGridAngle = 0.0;
    int m_bGridX = 0;
    int m_bGridY = 0;
    double m_dGridOffsetX = 0.0;
    double m_dGridOffsetY = 0.0;
    COLORREF m_clrGrid = RGB(255, 255, 255);
    int m_nGridLineWidth = 1;
    int m_bShowNames = 0;
    int m_nNameSize = 10;
};

// Maps (x, y) in table millimetres to projector pixels in place; false (and the point left
// unchanged) when the homography's w is practically 0 there.
bool MapToProjector(const DisplaySettings& s, double& x, double& y);
// The same through the homography alone, without the overall offset: what a calibration fits,
// since the window adds the offset to whatever the homography gives.
bool MapThroughHomography(const DisplaySettings& s, double& x, double& y);
// The mapped point truncated to whole pixels.
QPoint MapToPixel(const DisplaySettings& s, double x, double y);

// One thing to paint, in projector pixels.
struct Primitive {
    enum Kind { Line, Polyline, FilledPolygon, Text, Circle };
    Kind m_kind = Line;
    std::vector<QPoint> m_points;  // Line: 2; Polyline/FilledPolygon: the outline; Text/Circle: 1
    COLORREF m_colour = 0;
    COLORREF m_fill = 0;  // Circle's brush
    int m_nWidth = 1;
    bool m_bDashed = false;
    QString m_text;
    QFont m_font;
    int m_nRotation = 0;  // Text: degrees clockwise
    int m_nRadius = 0;    // Circle
};
using PrimitiveList = std::vector<Primitive>;

// A line in table millimetres.
struct TableLine {
    double x0, y0, x1, y1;
};
// The grid's two families of lines in table millimetres; `wholeCount` runs the loops below the
// whole part of the line count, as the main view's copy of the grid does.
std::vector<TableLine> GridLines(const DisplaySettings& s, double tableX, double tableY, bool wholeCount);

// The layers of a picture, each a list of primitives.
struct CurveContext {
    double m_dTableX = 0.0;
    double m_dTableY = 0.0;
    // The colour of a curve's tool when curves take their tool's colour; unset when they do not.
    std::function<bool(const CCompoundCurve&, COLORREF&)> m_toolColour;
};
void AddCurves(const DisplaySettings& s, const CurveContext& c, const CCompoundCurveArray& curves,
               PrimitiveList& out);
void AddMarkers(const DisplaySettings& s, const std::vector<CCompoundCurve*>& markers, PrimitiveList& out);
void AddGrid(const DisplaySettings& s, double tableX, double tableY, PrimitiveList& out);
void AddFrameAndRulers(const DisplaySettings& s, double tableX, double tableY, PrimitiveList& out);
// The vacuum zone layout: columns (two columns of front and back zones) or rows (three rows of
// two bands of four zones).
struct VacuumLayout {
    bool m_bColumns = true;
    int m_nFront = 1;
    int m_nBack = 1;
};
// Where the state of a zone's output is found: the column zones' output list (entry counted
// from 0, front zones first), the remembered extended outputs, or the port parameter table.
enum class ZoneSource { ColumnOutputs, ExtendedOutputs, PortTable };
// Whether the zone whose output is at that entry is off.
using ZoneOffQuery = std::function<bool(ZoneSource source, int entry)>;
void AddVacuumZones(const DisplaySettings& s, double tableX, double tableY, const VacuumLayout& layout,
                    const ZoneOffQuery& isOff, PrimitiveList& out);
// The dragged selection rectangle of the main view and the document's work rectangles, each
// (x0, y0, x1, y1) in table millimetres.
struct TableRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
void AddViewDragRect(const DisplaySettings& s, bool dragging, bool selectionMode, const TableRect& drag,
                     PrimitiveList& out);
void AddWorkRect(const DisplaySettings& s, int drawingState, const TableRect& first, const TableRect& second,
                 PrimitiveList& out);
// The main view's drag as the picture needs it: a rectangle is being dragged, the view is in its
// selection mode (no zoom, pan or rotate mode, no zoom window), and the two corners.
struct ViewDrag {
    bool m_bDragging = false;
    bool m_bSelectionMode = false;
    TableRect m_rect;
};
ViewDrag ReadViewDrag(const CRuviRIView& view);
// A document box (min and max x and y) as a rectangle from (min x, min y) to (max x, max y).
TableRect ToTableRect(const CBox3D& box);
// Paints a list onto a picture.
void Paint(QImage& image, const PrimitiveList& list);

// The fonts of names and marker numbers (size = character width), axis letters and rulers.
QFont NameFont(int size);

}  // namespace projection

class CDialogRealtimeDisplay : public QWidget, public IViewOverlayWindow {
public:
    // The card's document and outputs are what the display draws; the card outlives the window.
    CDialogRealtimeDisplay(QWidget* parent, CNewMotionCard& card);
    // Ends the drawing thread if it still runs and deletes the dots of both point lists.
    ~CDialogRealtimeDisplay() override;

    // Settings (any time, user-interface thread).
    void SetTargetRect(const QRect& rect);
    void SetBackgroundColor(COLORREF colour);
    void SetLineWidth(int width);
    void SetLineColor(COLORREF colour);
    void SetFillColor(COLORREF colour);
    void SetFillClosed(int on);
    void SetRulerColor(COLORREF colour);
    void SetShowRuler(int on);
    void SetZoneColor(COLORREF colour);
    void SetShowZones(int on);
    void SetGridColor(COLORREF colour);
    void SetGridLineWidth(int width);
    void SetGrid(double stepX, double stepY, double angle, int linesX, int linesY);
    void NudgeGrid(double dx, double dy);
    void SetOffsetX(double offset);
    void SetOffsetY(double offset);
    void SetShowNames(bool on);
    void SetNameSize(int size);
    void SetPickTarget(bool on) { m_bPickTarget = on ? 1 : 0; }
    void SetHomography(const double matrix[9]);
    void SetRenderEnabled(int on) { m_bRenderEnabled = on; }
    projection::DisplaySettings Settings() const;

    // Maps a dot's x and y in place (z becomes 0); a dot where w is 0 stays unchanged.
    void MapToProjector(CDot& dot) const;

    // The window's life: OpenWindow places the frameless top-most window on m_rcTarget, shows it,
    // enables drawing and starts the drawing thread; CloseWindow clears m_bRunning, ends the
    // thread at once if it still exists, and hides the window.
    void OpenWindow();
    void CloseWindow();
    // Ends the drawing thread after the idle handshake (waited for at most one second).
    void StopRendering();
    bool HasThread() const { return m_hThread.joinable(); }
    // The drawing thread's kernel thread id while it runs (0 otherwise), and the nice value it
    // runs at: kBelowNormalNice above the nice of the thread that opened the window, or as far
    // toward it as the system allows.
    std::atomic<long> m_nThreadId{0};
    std::atomic<int> m_nThreadNice{0};
    static constexpr int kBelowNormalNice = 5;
    // Logged when the system leaves the drawing thread at the priority it started with.
    static constexpr int kTextPriorityNotLowered = 9100;

    // One picture (drawing thread; also callable directly by tests).
    QImage Render();
    // The picture's primitives for a client size, without painting.
    projection::PrimitiveList Compose();
    // The last picture the window received.
    QImage Picture() const { return m_picture; }
    // The grid in table coordinates with OpenGL, into the main view's picture while projecting.
    void DrawGridGL();
    void DrawOverlay() override { DrawGridGL(); }

    std::atomic<int> m_bRunning{0};
    std::atomic<int> m_bIdle{0};
    std::atomic<int> m_bRenderEnabled{0};
    std::atomic<int> m_bPickTarget{1};
    std::atomic<long> m_nPictures{0};  // pictures drawn so far (job or idle)
    QRect m_rcTarget;
    std::vector<CCompoundCurve*> m_arrMarkers;  // not owned; filled by the projector panel
    std::vector<CDot*> m_arrPoints1;            // owned
    std::vector<CDot*> m_arrPoints2;            // owned

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RenderThreadProc();
    void EndThread();

    CNewMotionCard& m_card;
    mutable std::mutex m_settingsMutex;
    projection::DisplaySettings m_settings;
    std::atomic<int> m_bExit{0};
    std::atomic<int> m_nWidth{0};
    std::atomic<int> m_nHeight{0};
    std::thread m_hThread;
    QImage m_picture;
};

// The projector panel's start and stop of one display: start places the window on the screen's
// geometry, opens it and switches projection on; stop switches it off, ends the thread and closes
// the window. Neither leaves a thread running or a window shown on its own.
void StartProjection(CDialogRealtimeDisplay* display, QScreen* screen);
void StopProjection(CDialogRealtimeDisplay* display);

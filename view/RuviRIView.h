#pragma once
// The main view: the one OpenGL view of the document. It draws the machine table and the job in a
// fixed order, fits the table or the curves into the window, converts window points to machine
// millimetres and shows the progress of long document operations. It is the document's view link
// (what the document asks of its view) and the curves' drawing context.
//
// The process-wide services that the view brings up: the motion card object is made by the
// program's start-up (or by the view when there is none yet), and the view opens the card; the
// language texts, the two height maps and the hooks of the windows of later subsystems.
#include <QColor>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

#include "app/document/DocViewLink.h"
#include "controls/DlgProgressBar.h"
#include "geometry/curve/CurveDrawContext.h"
#include "geometry/curve/CurveGroup.h"
#include "geometry/math/Box3D.h"
#include "geometry/math/Dot.h"
#include "geometry/math/Point3D.h"
#include "geometry/settings/CodeTeethPara.h"
#include "machine/parameters/MachineParameters.h"
#include "platform/mfc/Time.h"
#include "view/GLEnabledView.h"
#include "view/PlainCurveBatch.h"

class QDockWidget;

class CRuviRIDoc;
class CNewMotionCard;
class CDlgShowStatus;
class CHeightMap;
class CEntity;
class QStatusBar;

// The program folder as the view and the later subsystems name it.
extern CString g_strExeFolder;
// The colour of rubber bands and of untouched G-code moves (red, green, blue, 0..1).
extern double g_dDrawColor[3];
// The status overlay; made by the operations that show it, deleted by the view.
extern CDlgShowStatus* g_pDlgShowStatus;

// The windows of later subsystems that the view makes, drives or deletes are reached through one
// narrow hook each: the subsystem installs a factory at start-up; until then the pointer stays
// null and the step that uses it is skipped.
class IViewOverlayWindow {
public:
    virtual ~IViewOverlayWindow() = default;
    // Draws the window's overlay in the view's scene; true when it drew (its display flag set).
    virtual void DrawOverlay() = 0;
};
class ICameraWindow {
public:
    virtual ~ICameraWindow() = default;
    virtual void StopCapture() = 0;
    virtual void Hide() = 0;
    // Presses the "Preview" button (IDC_CAMERA_PREVIEW), shows and activates the window.
    virtual void StartPreview() = 0;
    // Rewrites the window's captions from the language table.
    virtual void ApplyLanguageTexts() {}
};
struct ViewWindowHooks {
    std::function<ICameraWindow*()> createCameraWindow;
    std::function<QObject*(QWidget* parent)> createReverseCutCapture;
};
void SetViewWindowHooks(ViewWindowHooks hooks);
// Opens a file with the desktop's program for its kind; the previous opener is returned. Tests
// record the call instead.
// True when a program took the file.
using DocumentOpener = std::function<bool(const CString& path)>;
DocumentOpener SetDocumentOpener(DocumentOpener opener);
extern ICameraWindow* g_pDialogCamera;
extern QObject* g_pDlgReverseCapture;
// The two real-time display windows (null until their subsystem makes them).
extern IViewOverlayWindow* g_pRealtimeDisplay[2];

// The text window of the text mode (mode 9): the dialogs' layer installs its factory at start-up;
// until then the mode logs that the window is not available. The view keeps the window it made.
class IViewTextDialog {
public:
    virtual ~IViewTextDialog() = default;
    // A new text for one click: along the guide curve when there is one, else at the point; the
    // window clears its text, takes its data, shows itself and centres.
    virtual void StartText(CCompoundCurve* guide, const CPoint3D& point) = 0;
    // The preview that the frame draws in every pass; null when the window has none.
    virtual IViewOverlayWindow* Preview() = 0;
};
// The view hands its card: the dialog keeps its text format there.
using ViewTextDialogFactory = std::function<QObject*(QWidget* parent, CNewMotionCard& card)>;
ViewTextDialogFactory& ViewTextDialogHook();
// The settings of the code-teeth window for mode 12; empty until that window's layer fills it.
using CodeTeethSettingsSource = std::function<CodeTeethPara()>;
CodeTeethSettingsSource& CodeTeethSettingsHook();
// The nesting client view's count of one placement in mode 5: true when it was the last one.
using PlacementCounter = std::function<bool(CRuviRIDoc& document)>;
PlacementCounter& PlacementCountHook();

// The destination becomes the source mirrored about its horizontal axis (textures run bottom-up).
void FlipImageVertically(const cv::Mat& source, cv::Mat& destination);
// Where the distance tool's label stands for the segment (x1, y1)-(x2, y2): 8 mm from the
// midpoint along the normal that does not point downwards.
void DistanceLabelPosition(double x1, double y1, double x2, double y2, double* lx, double* ly);

// The flags of the mouse handlers, as a mouse message carries them.
inline constexpr unsigned kMouseLeft = 0x0001;
inline constexpr unsigned kMouseRight = 0x0002;
inline constexpr unsigned kMouseShift = 0x0004;
inline constexpr unsigned kMouseCtrl = 0x0008;
inline constexpr unsigned kMouseMiddle = 0x0010;

// The bitmap font of the area tools' labels.
class CGLRasterFont {
public:
    CGLRasterFont();
    ~CGLRasterFont() = default;
    bool CreateNamedFont(const char* face, int height);
    void ReleaseFont();
    // Draws the text's glyphs at the raster position (x, y) in the current colour; an empty text
    // or no font draws nothing. Returns the number of glyphs drawn.
    int DrawText2D(const char* text, double x, double y);
    bool HasFont() const { return m_bHasFont; }

private:
    bool m_bHasFont = false;
    CString m_strFace;
    int m_iHeight = 0;
};

class ImportEndSubscription;

class CRuviRIView : public CGLEnabledView, public CDocViewLink, public CGLTextPrinter {
    Q_OBJECT
    DECLARE_DYNAMIC(CRuviRIView)

public:
    explicit CRuviRIView(QWidget* parent = nullptr);
    ~CRuviRIView() override;

    static CRuntimeClass* GetThisClass() { return RUNTIME_CLASS(CRuviRIView); }
    CRuviRIDoc* GetDocument() const;
    // The card this view drives, taken once when it was made; the frame hands it to its panels.
    CNewMotionCard& Card() const { return *m_pCard; }
    // The same, or null once the destructor has freed the view's own card.
    CNewMotionCard* CardIfAny() const { return m_pCard; }

    // --- Document link ------------------------------------------------------------------------
    CSize GetClientSize() const override;
    CPoint ClientToScreenPoint(CPoint point) const override;
    float GetRotation() const override { return m_fRotZ; }
    void SetZoomAndPan(double zoom, double panX, double panY) override;
    // The scale the frame draws with; the wheel changes it alone.
    double GetZoom() const override { return m_fZoom; }
    double GetPanX() const override { return m_fPanX; }
    double GetPanY() const override { return m_fPanY; }
    void Redraw() override { update(); }
    void PostBusy(bool busy) override;
    void PostRefillPageList() override;
    void SetStatusPaneText(int pane, const CString& text) override;
    int GetInteractionState() const override;
    void SetInteractionState(int state) override;
    void ResetEditModes() override;
    void AngleOperation(double) override {}
    bool IsCurveMovingMode() const override;
    double GetMoveStep() const override;
    double GetRotationStep() const override;
    void MoveSelection(double dx, double dy) override;
    void RotateSelection(double degrees) override;
    bool IsSecondLockSet() const override { return false; }
    // Whether the curves of a cutter are shown and selectable; other layer numbers always are.
    bool IsCutterShown(int cutter) const override;
    // The timer that polls the machine's push buttons and safety inputs on this thread (a test
    // that holds the simulated card's clock stops it meanwhile: a poll would wait for the card).
    QTimer& MachineInputPollTimer() { return m_timer2; }
    // The job monitor (timer 1): the job's time in the status bar, the repetition counter over the
    // view, the axis, spindle and stop alarms in the control strip, the tower light, the oil
    // valves of geared machines, and a repaint when something drawn from outside changed.
    QTimer& JobMonitorTimer() { return m_timer1; }
    void OnJobMonitorTick();
    // "<text 678>: %dH %dM %dS" of a span in seconds (the hours within the day).
    static CString JobTimeText(std::int64_t spanSeconds);
    // A value that changes whenever something the frame draws from outside the user-interface
    // thread changed: the machine position, the tracks and traces, the run and display flags, the
    // executed segment, the progress values and ready flags, the texture reload.
    std::uint64_t FrameInputsSignature();
    // The end of free drawing deletes the entity that was being drawn.
    void DiscardEntityUnderConstruction() override;
    // The interaction commands' preparations: the wheel's rotation step, the rotation centre of
    // state 1, and the menu entries of the further stations.
    void SetRotateStep(double degrees) override { m_dRotateStep = degrees; }
    void SetRotationCentre(double x, double y) override;
    void AddStationMenuItems(int station) override;
    void RemoveStationMenuItems() override;

    // --- Small public operations -----------------------------------------------------------------
    void SetViewRotation(float x, float y, float z) override;
    static void NormalizeAngle(float& angle);
    void ScreenToWorld(double x, double y, double z, double* wx, double* wy, double* wz);
    // The window point of a world point under the view transform (lower-left pixel origin
    // flipped to the top-left window origin), the inverse of ScreenToWorld.
    void WorldToScreen(double wx, double wy, double wz, double* x, double* y);
    void UpdateVisibleRect();
    int HoverCurveAt(CDot* point, double tolerance);
    void FitCurves();
    void OnFitTable() override;
    void ToggleRotateMode() { m_iViewMode = m_iViewMode == 2 ? 0 : 2; }
    QStatusBar* FindStatusBar();
    void MoveHeadTo(int operation, double value, BOOL forward, double speed, CPoint3D point);
    // The selection moves of the nudge keys; nothing while a background edit runs.
    void MoveSelectedCurves(double dx, double dy);
    void RotateSelectedCurves(double degrees);
    // The placement preview turned about its common centre, which becomes the remembered centre;
    // the selected curves turned about the remembered centre. Both undoable, never in the
    // background, and neither blocked by a running background edit.
    void RotatePreviewCurves(double degrees);
    void RotateSelectionAboutCenter(double degrees);

    // Initial update: zoom, matrices, status bar, table fit, document hand-over, lamps, texts,
    // timer 2.
    void OnInitialUpdate();
    // The keys before dispatch (key-down only); true when the key was consumed.
    bool PreTranslateKey(int key, Qt::KeyboardModifiers modifiers);
    // The view's commands; true when the identifier is one of them.
    bool OnCommand(unsigned id);
    // Whether a command of the view is checked or enabled (the update handlers).
    bool IsCommandChecked(unsigned id) const;
    bool IsCommandEnabled(unsigned id) const;
    // Whether OnCommand takes the identifier; enabled then tells whether it may run now.
    bool QueryCommand(unsigned id, bool& enabled) const;
    // Every accelerator key on while the frame answers its command and off otherwise, so a key
    // whose command is greyed reaches the menu bar's title keys instead.
    void RefreshAcceleratorStates();
    // The accelerator keys with their commands, as registered, and whether each is on now.
    struct AcceleratorKey {
        QKeySequence key;
        unsigned command;
        bool enabled;
    };
    std::vector<AcceleratorKey> AcceleratorKeys() const;
    // Relabels the main window and the view's menus from the language table, removes the items
    // the machine does not offer, sets the language and unit marks and installs the main menu in
    // the main window. Every call leaves the same menus.
    void ApplyLanguageTexts();

    // --- Mouse ---------------------------------------------------------------------------------
    // The handlers with the flags and the client point of their mouse message (the wheel: the
    // screen point). The Qt events call them.
    void OnLButtonDown(unsigned flags, CPoint point);
    void OnLButtonUp(unsigned flags, CPoint point);
    void OnMouseMove(unsigned flags, CPoint point);
    void OnRButtonUp(unsigned flags, CPoint point);
    bool OnMouseWheel(unsigned flags, short delta, CPoint screenPoint);
    void OnMButtonDown(unsigned flags, CPoint point);
    void OnMButtonUp(unsigned flags, CPoint point);
    // The cursor of the navigation mode.
    void OnSetCursor();
    // Whether the view holds the mouse capture.
    bool HasCapture() const;

    // --- Picking -------------------------------------------------------------------------------
    // A drag towards right and down selects in the box, anything else picks with a selection
    // pass over the rectangle of the two client points (at least 7 pixels each way).
    void PickAt(CPoint first, CPoint second);
    void ProcessPickHits(int hits, const GLuint* buffer);
    void SelectInBox(CPoint upperLeft, CPoint lowerRight);
    // Panes 1 and 2 from the selection; on a move the selection first loses curve entries whose
    // index is out of range. True when the selection holds curves; the box of the selected
    // ones (min above max when none) goes to box.
    bool RefreshSelectionPanes(bool onMove, CBox3D* box = nullptr);

    // --- Table commands: stop point, move here, origins, language, unit --------------------------
    // The origin ranges from ID_ASSIGN_ORIGIN_FIRST, ID_DELETE_ORIGIN_FIRST and ID_MOVE_ORIGIN_FIRST; true
    // when handled.
    bool OnOriginRangeCommand(unsigned id);
    void OnSetStopPoint();
    void OnCancelStopPoint();
    void OnMoveHere();
    void OnOriginCurrent();
    void OnAddOrigin();
    void OnClearBackImage();
    void OnLanguage(int language);
    void OnUpdateLanguageFiles();
    void OnOpenLanguageWorkbook();
    void OnUnit(int unit);

signals:
    // A menu item of the view's menus was chosen; the frame routes the command.
    void CommandRequested(unsigned id);

public:
    // Custom messages, as their handlers.
    int OnProgressBegin();  // WM_VIEW_PROGRESS_BEGIN
    int OnProgressEnd();    // WM_VIEW_PROGRESS_END
    // The one notice of a drawing conversion's end (also of a folder's batch import, which shows no
    // progress): the curves are drawn again and the fit the frame keeps for the new job runs.
    void OnImportEnded();
    std::unique_ptr<ImportEndSubscription> m_pImportEnd;
    void ShowImportProgress();
    void EndImportProgress();
    static constexpr int kTextImportProgressTitle = 9385;
    std::vector<QPointer<QDockWidget>> m_vecWaitingPanes;
    bool m_bImportCursor = false;
    int OnPagesChanged();   // WM_VIEW_PAGES_CHANGED
    int OnRestartCamera();  // WM_RESTART_CAMERA
    int OnMessage460() { return 0; }

    // --- Drawing services ------------------------------------------------------------------------
    void BuildFontLists();
    void PrintGLString(const char* text);
    void PrintGLString(const CString& text) override { PrintGLString(text.GetString()); }
    int LoadBackgroundTexture(int source);
    void DrawDocumentEntities(GLenum mode);
    void RenderForPick();
    void DrawGCodePrograms();
    // The enabled path groups' milling paths, in kPathGroupColor (orange, apart from the
    // programs' green and red).
    void DrawPathGroups();
    static constexpr float kPathGroupColor[3] = {1.0f, 0.55f, 0.0f};
    // The indices of the path groups the last frame drew.
    const std::vector<int>& DrawnPathGroups() const { return m_vecDrawnPathGroups; }
    void DrawArrowHead(float x1, float y1, float x2, float y2);
    void DrawOrigins();
    void DrawRubberBand();
    void DrawTransformFrame();
    void DrawAreaTools();
    void DrawGCodePath();
    void DrawMoveVector();
    void DrawVacuumZones();
    void DrawTableOutline();
    void DrawFeedArrow();
    void DrawToolPosition();
    void DrawHeadTracks();
    void DrawStopPoint();
    void DrawEncoderTrace();
    void DrawProfileTrace();
    void DrawSpeedTrace();
    // The view transform: scale, pan, rotations about x, y and z.
    void ApplyViewTransform() const;
    // The marker size that keeps its size on screen: client width / zoom / 80.
    float ScreenConstantSize() const;

    static int HitRectCorner(double x, double y, const CRect& rect, double tolerance);

    // Printing of the view's current frame, scaled to the page (ID_FILE_PRINT, ID_FILE_PRINT_DIRECT,
    // ID_FILE_PRINT_PREVIEW).
    void OnFilePrint(bool preview);

    // Whether the entity pass draws plain curves together (on unless a test compares both roads).
    void SetBatchPlainCurves(bool on) { m_bBatchPlainCurves = on; }
    std::size_t BatchedCurveCount() const { return m_plainCurves.CurveCount(); }
    const PlainCurveBatch& PlainCurves() const { return m_plainCurves; }
    PlainCurveBatch& PlainCurves() { return m_plainCurves; }
    // A view that drew no frame in parts for this long ends the parts, whose contexts hold tens of
    // megabytes of the renderer's, while the job waits for the operator.
    static constexpr std::chrono::milliseconds kParallelDrawIdle{5000};
    void SetParallelDrawIdle(std::chrono::milliseconds idle) { m_parallelIdle.setInterval(idle); }
    bool DrawsOutsideView(const CCompoundCurve& curve, const CurveSettings& settings) const;
    void UpdateCullBox();
    CBox3D m_rcCull;

    // A recording of the drawing steps of the last frame, for tests that check the order.
    void SetFrameRecording(bool on) { m_bRecordFrame = on; }
    const std::vector<const char*>& RecordedFrame() const { return m_vecFrameSteps; }
    // The fill of the curves' drawing context; the view refills it before every entity pass.
    CurveDrawContext& DrawContext() { return m_drawContext; }

    // Fields, in declaration order.
    CPoint m_ptDown, m_ptLast, m_ptMove;
    double m_dRotateStep = 90.0;
    CDot* m_pRotateCenter = nullptr;  // owned
    CDlgProgressBar m_dlgProgress;
    unsigned char m_bBusy = 0;
    int m_iHoverCurve = -1;
    float m_fZoom = 1.0f;
    float m_fRotX = 0.0f;
    float m_fRotY = 0.0f;
    float m_fRotZ = 0.0f;
    double m_dScale = 1.0;
    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
    float m_fPanX = 0.0f;
    float m_fPanY = 0.0f;
    int m_bZoomWindow = 0;
    int m_aViewport[4] = {};
    double m_adModelView[16] = {};
    double m_adProjection[16] = {};
    QPointer<QStatusBar> m_pStatusBar;
    CTime m_timeNow;
    CBox3D m_rcVisible;
    int m_iViewMode = 0;
    int m_bShowAxes = 1;
    int m_bShowTable = 1;
    QCursor m_hCursor;
    QMenu m_menuMain;
    // The registered accelerator keys with their commands.
    std::vector<std::pair<class QShortcut*, unsigned>> m_vecAccelerators;
    QMenu m_menuOrigin;
    QMenu m_menuPopup;
    QMenu m_menu432, m_menu433, m_menu443, m_menu490, m_menu584;
    CRect m_rcMarker;
    unsigned char m_bCornerDrag = 0;
    int m_iCorner = -1;
    int m_iClientWidth = 0;
    int m_iClientHeight = 0;
    CString m_strBackImage;
    cv::Mat m_matBackImage;
    unsigned char m_bReloadTexture = 0;
    unsigned char m_bTextureFromImage = 0;
    unsigned char m_bShowBackImage = 0;
    GLuint m_uBackTexture = 0;
    float m_fBackImageW = 0.0f;
    float m_fBackImageH = 0.0f;
    GLuint m_uFontListBase = 0;
    int m_bRubberBand = 0;
    CDot m_dotBandStart;
    CDot m_dotBandEnd;
    // The drag as other threads see it (the projection display's drawing thread): a copy that the
    // mouse handlers renew under its lock as they end.
    struct DragCopy {
        bool dragging = false;
        bool selectionMode = false;  // no zoom, pan or rotate mode and no zoom window
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    DragCopy ReadDragCopy() const;
    void PublishDrag();
    QObject* m_pTextDlg = nullptr;                 // the text input dialog, owned; null until its subsystem
    IViewOverlayWindow* m_pTextPreview = nullptr;  // that dialog's preview, when it has one
    double m_dDragDX = 0.0;
    double m_dDragDY = 0.0;
    unsigned char m_bWheelIdle = 1;
    // The job monitor's state between ticks: the inputs of the last frame, and whether the
    // control strip shows a text the monitor put there.
    std::uint64_t m_uLastFrameInputs = 0;
    std::uint64_t m_uBusyListTicks = 0;
    bool m_bMonitorTextShown = false;
    // The pieces of the last division by a drawn line (the document's curves, not owned) and the
    // curve the area division works on, when its tool set one.
    std::vector<CCompoundCurve*> m_vecAreaParts;
    CCompoundCurve* m_pAreaCurve = nullptr;
    CPoint3D m_ptMark1;
    CPoint3D m_ptMark2;
    int m_aCutterColor[4] = {};
    unsigned char m_abCutterVisible[kCutterCount] = {1, 1, 1, 1, 1};
    // The entity that free drawing (interaction state 1) builds, owned; null outside it.
    CEntity* m_pEntityUnderConstruction = nullptr;

    // How soon a frame drawn during a background edit asks for the next one, ms.
    static constexpr int kBusyRepaintMs = 40;

protected:
    void InitGLState() override;
    void RenderGL() override;
    void GetPixelFormatChoice(int& colorChoice, int& depthChoice, int& doubleBuffer) override;
    void OnSize(int width, int height) override;
    void OnDestroy() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A double click is no press of its own.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The menu bar's title keys that are accelerators too run the accelerator.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<int> m_vecDrawnPathGroups;
    void Record(const char* step) {
        if (m_bRecordFrame)
            m_vecFrameSteps.push_back(step);
    }
    void FillDrawContext();
    // False while a background edit of the document runs: the frame then leaves out the
    // document's curves and the placement preview, and asks for another frame shortly.
    bool DocumentCurvesDrawable();
    void FreeReleasedLists();
    void DrawFrameProgress();
    void DrawBackgroundPicture();
    void DrawMarker(double x, double y, float d);
    static void ColorFromCutter(int color);
    void BuildOriginMenus();
    void BuildMainMenu();
    void BuildContextMenus();
    void RegisterAccelerators();
    // Greys the menu's items whose command no handler of the frame answers, just before it shows.
    void EnableItemsOnShow(QMenu& menu);
    // Appends an item that sends the command; the origin items of further origin number
    // origin, as the n-th further origin (the three ranges' commands + n).
    void AddCommandItem(QMenu& menu, const CString& text, unsigned command);
    void AddOriginItems(int origin, unsigned number);
    // Moves the head's tool to the point limited to the table, at the machine's current z.
    void MoveHeadToTablePoint(double x, double y);
    // Shows the main menu in the main window's menu bar.
    void InstallMainMenu();
    void OnTimer(int id);
    const MachineParameters& Params() const;
    // The world point of a client point at depth 0.
    CDot WorldPoint(CPoint point);
    // Shift as the current mouse message carries it, or as the keyboard is now.
    bool IsShiftHeld() const;
    // The moving set from the curve entries of the selection, when the projector's layout mode
    // or the transfer panel uses it.
    void RebuildMovingSet();
    // The edit modes' steps; the modes whose steps are not built do nothing.
    void EditModePress(const CDot& point);
    // True when the mode ends the move handler there.
    bool EditModeMove(unsigned flags, const CDot& point);
    void EditModeRelease(CPoint point, const CDot& world);
    // A line in the status bar (and the log) when a moved curve lies beyond the table.
    void SayWhenOffTheTable(const std::vector<CCompoundCurve*>& curves);
    void EditModeRightRelease(unsigned flags, CPoint screenPoint);
    void EditModeMiddleRelease(unsigned flags);
    void EditModeWheel(unsigned flags, short delta);
    // The steps the modes share: the cancel (mode 0, no preview, text 685), the rubber band,
    // the wheel rotation of the selection about the rotation centre, the rotate-step menu, the
    // drag of the moving set and of the preview, and the steps of the area tools, the
    // placement of nested parts and the text window.
    void CancelEditMode();
    void StartRubberBand(const CDot& point);
    void EndRubberBand(CPoint point, bool pick);
    void RotateSelectionByWheel(short delta);
    void ShowRotateStepMenu(CPoint screenPoint);
    void DragMovingSet(unsigned flags, const CDot& point, bool allCurves);
    void DragPreview(unsigned flags, const CDot& point);
    static CCompoundCurveArray& PreviewList(CRuviRIDoc& document);
    void AreaToolPress(CRuviRIDoc& document, const CDot& point);
    void AreaToolRelease(CRuviRIDoc& document, const CDot& point);
    // The area tool's freehand line (kind 7) divides the area curve, or the selected or crossed
    // curves of the job, into m_vecAreaParts.
    void DivideByDrawnLine(CRuviRIDoc& document, CPolyline& drawn);
    void PlacePreviewCopies(CRuviRIDoc& document);
    void OpenTextDialog(const CDot& point);
    // The commands that enter the rotate (ID_ROTATE_INTERACTIVE), drag (ID_DRAG_SELECTION,
    // ID_DRAG_DROP_SELECTION) and paste (ID_PASTE_CURVES) modes
    // and the rotate-step menu's items; true when the identifier is one of them.
    static bool IsEditModeCommand(unsigned id);
    bool OnEditModeCommand(unsigned id);
    void SetRotateCenterToSelection();
    // The last point the preview reached in modes 4 and 5.
    CDot m_dotPreviewLast;
    void ShowPopup(QMenu& menu, CPoint screenPoint);

    std::unique_ptr<CNewMotionCard> m_pOwnCard;  // when the view had to make the card itself
    // The card the view works on (its own, or the program's that existed when it was made): set
    // by the constructor, and null again only once the destructor has freed its own card.
    CNewMotionCard* m_pCard = nullptr;
    CurveDrawContext m_drawContext;
    PlainCurveBatch m_plainCurves;
    // A frame's curves of the pages, and which of them went into the batch.
    std::vector<CCompoundCurve*> m_vecFrameCurves;
    std::vector<char> m_vecFrameTaken;
    bool m_bBatchPlainCurves = true;
    QTimer m_timer1;
    QTimer m_timer2;
    QTimer m_timer100;
    // Started again by each frame drawn in parts (SetParallelDrawIdle).
    QTimer m_parallelIdle;
    // The flags of the mouse message being handled, while one is.
    bool m_bInMouseMessage = false;
    unsigned m_uMouseFlags = 0;
    bool m_bInitialUpdateDone = false;
    bool m_bRecordFrame = false;
    // A repaint is already asked for while a background edit keeps the curves out of the frame.
    bool m_bBusyRepaintAsked = false;
    std::vector<const char*> m_vecFrameSteps;
    int m_anEditModes[4] = {1, 0, 0, 6};
    mutable std::mutex m_dragCopyLock;
    DragCopy m_dragCopy;
};

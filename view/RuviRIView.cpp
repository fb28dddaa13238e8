// The main view's state: construction and destruction with the process-wide services it brings
// up, the view transform and the window-to-world conversion, the initial update, the keys before
// dispatch, the view commands, the size handler and the custom messages.
#include "view/RuviRIView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "app/document/CardRelease.h"
#include "app/document/DocDisplayState.h"
#include "app/document/ImportState.h"
#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "controls/DlgShowStatus.h"
#include "io/import/ImportProgress.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "machine/measure/HeightMap.h"
#include "machine/parameters/GlobalFunctions.h"
#include "view/MarkTarget.h"
#include "view/MotionCardLink.h"
#include "view/QtTranslations.h"
#include "view/StatusPanes.h"
#include "view/ViewFrameLink.h"
#include "view/WorkerEntryPoints.h"

IMPLEMENT_DYNAMIC(CRuviRIView, CDocViewLink)

CString g_strExeFolder;
double g_dDrawColor[3] = {1.0, 1.0, 1.0};
// The view's destructor deletes the windows behind these four globals and sets them to null, so
// whoever stores a window here hands it over, and other code must test for null before each use.
CDlgShowStatus* g_pDlgShowStatus = nullptr;
ICameraWindow* g_pDialogCamera = nullptr;
QObject* g_pDlgReverseCapture = nullptr;
IViewOverlayWindow* g_pRealtimeDisplay[2] = {nullptr, nullptr};

namespace {

// The factories of the optional windows. An empty function means that the subsystem is absent, and
// its window pointer then stays null. They must be set before a view is constructed, because the
// constructor asks them once; only the camera factory is asked again, by OnRestartCamera.
ViewWindowHooks s_windowHooks;

// The rotation step list of keys A and D.
constexpr double kRotateSteps[] = {1, 3, 5, 10, 15, 30, 45, 90};
// Must equal the length of the list above, since the keys wrap round with it.
constexpr int kRotateStepCount = 8;

// The exact comparison works because the steps are whole numbers, which a double holds exactly,
// and the keys store only values from the list. A step set to another value gives -1, and the keys
// then leave it alone.
int RotateStepIndex(double step) {
    for (int i = 0; i < kRotateStepCount; ++i)
        if (kRotateSteps[i] == step)
            return i;
    return -1;
}

// Column-major 4 x 4 matrices as OpenGL keeps them.
using Matrix = std::array<double, 16>;

Matrix Identity() {
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// The element at (row, col) lies at col * 4 + row. The product a * b applies b to a point first
// and a after it, so multiplying a further matrix on the right does what glTranslate or glRotate
// does to the current matrix.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = sum;
        }
    return r;
}

// Axis 0, 1 or 2 is x, y or z, and i and j are the two axes after it in cyclic order. For axis 2
// they are 0 and 1, so 90 degrees puts 1 into m[1] and -1 into m[4] and takes (1, 0) to (0, 1),
// the same sense as glRotatef.
Matrix Rotation(double degrees, int axis) {
    Matrix m = Identity();
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const int i = (axis + 1) % 3;
    const int j = (axis + 2) % 3;
    m[i * 4 + i] = c;
    m[j * 4 + j] = c;
    m[i * 4 + j] = s;
    m[j * 4 + i] = -s;
    return m;
}

}  // namespace

void SetViewWindowHooks(ViewWindowHooks hooks) {
    s_windowHooks = std::move(hooks);
}

CRuviRIView::CRuviRIView(QWidget* parent) : CGLEnabledView(parent), m_dlgProgress(nullptr) {
    // The camera routines move the mark target from their own threads: the repaint is posted.
    g_pfnRepaintMarkTarget = [this] {
        // The view is also the context object of the call, so Qt drops a repaint that is still
        // queued when the view is destroyed.
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
    };
    // Step 1: the context menus.
    BuildContextMenus();
    // Step 3: the program folder.
    g_strExeFolder = ruviri::ProgramFolder().c_str();
    // Step 4: the card object; the program's start-up normally made it with its parameters.
    if (g_pMotionCard == nullptr) {
        // Only a card made here goes into m_pOwnCard, and that pointer is how the destructor knows
        // whether it has a card to release. A card that already existed is used but never deleted
        // by the view.
        m_pOwnCard = std::make_unique<CNewMotionCard>();
        m_pOwnCard->m_Para.Load(m_pOwnCard->GetParameterFilePath());
        g_pMotionCard = m_pOwnCard.get();
        ruviri::SetViewMotionCard(g_pMotionCard);
    }
    // Everything else of the view works on this card.
    m_pCard = g_pMotionCard;
    g_pRealtimeDisplay[0] = g_pRealtimeDisplay[1] = nullptr;
    m_bBusy = 0;
    // The language texts of the setting the program started with, before the card's start-up can
    // ask anything (a damaged parameter file); loaded again below only when a restored file
    // changed the setting.
    const int startLanguage = Card().m_Para.m_iLanguage;
    ruviri::LoadLanguageTexts(startLanguage);
    // Step 5.
    // The program's exit goes through the card's exit hook, which a test replaces.
    if (Card().OpenCards() != 1) {
        // Nothing returns after this call, so when a replaced exit hook comes back, the
        // constructor goes on with the card that did not open.
        AfxMessageBox("控制卡无法打开// Card cannot open", MB_OK);
        ruviri::EndProgram(0);
    }
    // A reference into the card, taken after OpenCards, so the steps below see the values as the
    // card's start-up left them.
    const MachineParameters& para = Params();
    // Step 6.
    BuildMainMenu();
    // Step 7.
    g_iLanguage = para.m_iLanguage;
    g_iDisplayUnit = para.m_unit;
    // Step 8: the language file of the setting (with the English fallback of the language table).
    if (g_iLanguage != startLanguage)
        ruviri::LoadLanguageTexts(g_iLanguage);
    ruviri::UseQtTranslations(g_iLanguage);
    // The text comes from the language table, so the table must be loaded before this line.
    WriteLog(GetLangText(1280).GetString());
    // Step 9: commands that the machine type does not have.
    auto disable = [this](unsigned id) {
        // Finds the entries by the command number that each action carries as its data, so the
        // context menus must be built by now. A number without an entry changes nothing.
        for (QAction* action : m_menuPopup.findChildren<QAction*>())
            if (action->data().toUInt() == id)
                action->setEnabled(false);
    };
    // Type 0 lacks five commands and type 1 lacks one; any other type keeps them all.
    if (para.m_iMachineType == 0) {
        for (unsigned id : {33040u, 33065u, 33129u, 33083u, 33085u})
            disable(id);
    } else if (para.m_iMachineType == 1) {
        disable(ID_ASSIGN_HEAD3);
    }
    // Step 10: the two height maps.
    for (int k = 0; k < 2; ++k) {
        // A map that is already there is kept with its contents and not loaded again.
        if (g_pHeightMap[k] != nullptr)
            continue;
        g_pHeightMap[k] = new CHeightMap;
        g_pHeightMap[k]->LoadFile(k == 0);
        // The smallest grid that gets built is 2 x 2. A record of 1 x 50, for example, is logged
        // and becomes an empty map of 0 x 0, and BuildGridFromRecord is not called for it.
        if (g_pHeightMap[k]->m_Para.m_ixCount < 2 || g_pHeightMap[k]->m_Para.m_iyCount < 2) {
            CString line;
            line.Format("height map %d: a count below 2 (%d x %d) gives an empty map", k,
                        g_pHeightMap[k]->m_Para.m_ixCount, g_pHeightMap[k]->m_Para.m_iyCount);
            WriteLog(line.GetString());
            g_pHeightMap[k]->Resize(0, 0);
        } else {
            g_pHeightMap[k]->BuildGridFromRecord();
        }
    }
    // Step 11: the cutter colours by the tool type each cutter carries.
    for (int k = 0; k < 4; ++k) {
        // The tool number is an index into the colour table. One outside 0 to kToolCount - 1 gives
        // white instead of a read past the table.
        const int tool = para.m_iCurrentTool[k];
        m_aCutterColor[k] = tool >= 0 && tool < kToolCount ? para.m_color_assign[tool] : 0xFFFFFF;
    }
    // Step 12: the camera window and the reverse-cut capture, when their subsystem is installed.
    if (g_pDialogCamera == nullptr && s_windowHooks.createCameraWindow) {
        // The window stays hidden until something shows it. The factory may return null, so the
        // result is tested before use.
        g_pDialogCamera = s_windowHooks.createCameraWindow();
        if (g_pDialogCamera != nullptr)
            g_pDialogCamera->Hide();
    }
    if (g_pDlgReverseCapture == nullptr && s_windowHooks.createReverseCutCapture)
        g_pDlgReverseCapture = s_windowHooks.createReverseCutCapture(this);
    // Step 13.
    switch (para.m_bOriginPosition) {
        // Each step of the origin position turns the view a further quarter about z, so 2 gives
        // 180 degrees. Any other value leaves the angle as it was initialised.
        case 1:
            m_fRotZ = 90.0f;
            break;
        case 2:
            m_fRotZ = 180.0f;
            break;
        case 3:
            m_fRotZ = 270.0f;
            break;
        default:
            break;
    }
    // Step 14.
    BuildOriginMenus();

    // The dialog reads a fraction that a worker may be writing, hence the atomic load. A fraction
    // of 0.5 shows as 50.
    m_dlgProgress.SetProgressSource([] { return static_cast<int>(g_dProgress[0].m_dValue.load() * 100.0); });
    m_dlgProgress.SetTextSource([] { return QString::fromUtf8(ImportPhaseText().GetString()); });
    // Once an import's curves go into the job it runs to its end.
    m_dlgProgress.SetCancelableSource([] { return !IsImportRunning() || ImportCanBeCancelled(); });
    m_dlgProgress.SetTickFunction([this] { update(); });
    // This only raises a flag that the running operation has to look at. OnProgressEnd lowers it
    // again.
    m_dlgProgress.SetCancelFunction([] { g_bCancelOperation = 1; });
    // The timers are only set up here. Timer 1 starts with the first OnSize and timer 2 at the end
    // of OnInitialUpdate.
    m_timer1.setInterval(100);
    m_timer2.setInterval(100);
    connect(&m_timer1, &QTimer::timeout, this, [this] { OnTimer(1); });
    connect(&m_timer2, &QTimer::timeout, this, [this] { OnTimer(2); });
    m_timer100.setInterval(100);
    connect(&m_timer100, &QTimer::timeout, this, [this] { OnTimer(100); });
    // Single shot: each start gives one release after the idle time, and starting it again while
    // it runs puts the release off.
    m_parallelIdle.setSingleShot(true);
    m_parallelIdle.setInterval(kParallelDrawIdle);
    connect(&m_parallelIdle, &QTimer::timeout, this, [this] {
        if (m_hGLContext == nullptr)
            return;
        // OpenGL objects can be released only while their context is current, so the release
        // stands between makeCurrent and doneCurrent, and without a context the handler has
        // already returned.
        makeCurrent();
        m_plainCurves.ReleaseParallelDraw();
        doneCurrent();
    });
    RegisterAccelerators();
    // Without tracking, Qt reports mouse moves only while a button is held down.
    setMouseTracking(true);
    // Subscribed last, when every member that OnImportEnded uses is ready. The destructor ends the
    // subscription first, for the same reason.
    m_pImportEnd = std::make_unique<ImportEndSubscription>([this](const ImportEnd&) { OnImportEnded(); });
}

// The extra origins are numbered from 2 and their command offsets from 1: with a size of 2, the
// calls are AddOriginItems(2, 1) and AddOriginItems(3, 2).
void CRuviRIView::BuildOriginMenus() {
    const int count = Params().m_iExtralOriginSize;
    for (int k = 0; k < count; ++k)
        AddOriginItems(k + 2, static_cast<unsigned>(k + 1));
}

CRuviRIView::~CRuviRIView() {
    // The two ways by which other code can call into this view are closed first, so no import end
    // and no mark-target repaint reaches it while its members go.
    m_pImportEnd.reset();
    g_pfnRepaintMarkTarget = nullptr;
    WriteLog(GetLangText(1281).GetString());
    delete m_pTextDlg;
    m_pTextDlg = nullptr;
    m_pTextPreview = nullptr;
    if (g_pDialogCamera != nullptr) {
        // The capture is stopped before the window that it feeds is deleted.
        g_pDialogCamera->StopCapture();
        delete g_pDialogCamera;
        g_pDialogCamera = nullptr;
    }
    delete g_pDlgShowStatus;
    g_pDlgShowStatus = nullptr;
    delete g_pDlgReverseCapture;
    g_pDlgReverseCapture = nullptr;
    // The projection windows draw from the card: they end before it does.
    for (IViewOverlayWindow*& display : g_pRealtimeDisplay) {
        delete display;
        display = nullptr;
    }
    // Must come before the release of the card further down, since the parameters are part of the
    // card.
    Card().SaveParameters();
    for (CHeightMap*& map : g_pHeightMap) {
        delete map;
        map = nullptr;
    }
    delete m_pRotateCenter;
    m_pRotateCenter = nullptr;
    delete m_pEntityUnderConstruction;
    m_pEntityUnderConstruction = nullptr;
    // The curves outlive the view in the document: they must not point at its record any more.
    // So must the copies it drew as previews (placing, paste, transform dialogs).
    if (CRuviRIDoc* document = GetDocument()) {
        // The comparison with this view's own record leaves curves alone that point to the record
        // of another view.
        for (const CCompoundCurveArray* list : {&document->m_arrCurves, &document->m_arrPreviewCurves,
                                                &document->m_arrClipboard, &document->m_arrTransformPreview})
            for (int i = 0; i < list->GetSize(); ++i)
                if ((*list)[i] != nullptr && (*list)[i]->m_pView == &m_drawContext)
                    (*list)[i]->m_pView = nullptr;
        document->RemoveView(this);
    }
    // After every step that reads the card, and before the texts go (a closing card may still
    // report): its holders may outlive the view (a document on the view or taken off it, the
    // application, another main window's projector dialog), and each lets go of the card that
    // goes with the view while it still lives.
    if (m_pOwnCard) {
        ruviri::ReleaseCard(*m_pOwnCard);
        // Another card may have taken this one's place meanwhile, so the shared pointers are
        // cleared only if they still name the card that is about to go.
        if (g_pMotionCard == m_pOwnCard.get()) {
            g_pMotionCard = nullptr;
            ruviri::SetViewMotionCard(nullptr);
        }
        m_pCard = nullptr;
        m_pOwnCard.reset();
    }
    // Every GetLangText call of the shutdown must come before this line.
    g_LangTable.Clear();
    if (m_hGLContext != nullptr)
        OnDestroy();
}

const MachineParameters& CRuviRIView::Params() const {
    return Card().m_Para;
}

// The cast is unchecked, so the view may be attached only to a CRuviRIDoc. Null stays null, and
// callers test for it.
CRuviRIDoc* CRuviRIView::GetDocument() const {
    return static_cast<CRuviRIDoc*>(CView::GetDocument());
}

// --- Document link -------------------------------------------------------------------------------

CSize CRuviRIView::GetClientSize() const {
    return CSize(m_iClientWidth, m_iClientHeight);
}

CPoint CRuviRIView::ClientToScreenPoint(CPoint point) const {
    const QPoint global = mapToGlobal(QPoint(point.x, point.y));
    return CPoint(global.x(), global.y());
}

// The zoom is kept twice, in double precision and as the float that the OpenGL transform takes.
// Both must change together, or the picture and the code that reads m_dScale would disagree.
void CRuviRIView::SetZoomAndPan(double zoom, double panX, double panY) {
    m_dScale = zoom;
    m_fZoom = static_cast<float>(zoom);
    m_fPanX = static_cast<float>(panX);
    m_fPanY = static_cast<float>(panY);
    update();
}

// Queued, so a worker thread may call it and does not wait. OnProgressBegin can stay inside the
// dialog's event loop; the posted OnProgressEnd is delivered by that same loop and closes the
// dialog.
void CRuviRIView::PostBusy(bool busy) {
    QMetaObject::invokeMethod(
        this, [this, busy] { busy ? OnProgressBegin() : OnProgressEnd(); }, Qt::QueuedConnection);
}

// Queued for the same reason: the page selector is a widget and may be touched only on the
// window's own thread.
void CRuviRIView::PostRefillPageList() {
    QMetaObject::invokeMethod(
        this, [this] { OnPagesChanged(); }, Qt::QueuedConnection);
}

void CRuviRIView::SetStatusPaneText(int pane, const CString& text) {
    ::SetStatusPaneText(FindStatusBar(), pane, QString::fromUtf8(text.GetString()));
}

// The document's interaction state is the view's edit mode: the commands that enter a mode and
// the view's steps that end it read and write the one value.
int CRuviRIView::GetInteractionState() const {
    return g_iEditMode;
}

void CRuviRIView::SetInteractionState(int state) {
    g_iEditMode = state;
}

void CRuviRIView::ResetEditModes() {
    m_anEditModes[0] = 1;
    m_anEditModes[1] = 0;
    m_anEditModes[2] = 0;
    m_anEditModes[3] = 6;
}

bool CRuviRIView::IsCurveMovingMode() const {
    const IViewFrameLink* frame = GetViewFrameLink();
    return frame != nullptr && frame->GetNudgeSettings().m_bEnabled;
}

// Without a frame the step falls back to 1.0, as the rotation step does, so callers need no null
// test.
double CRuviRIView::GetMoveStep() const {
    const IViewFrameLink* frame = GetViewFrameLink();
    return frame != nullptr ? frame->GetNudgeSettings().m_dMoveStep : 1.0;
}

double CRuviRIView::GetRotationStep() const {
    const IViewFrameLink* frame = GetViewFrameLink();
    return frame != nullptr ? frame->GetNudgeSettings().m_dRotateStep : 1.0;
}

void CRuviRIView::MoveSelection(double dx, double dy) {
    MoveSelectedCurves(dx, dy);
}

void CRuviRIView::RotateSelection(double degrees) {
    RotateSelectedCurves(degrees);
}

// From this many selected curves a move or rotation runs on the document's worker behind the
// progress dialog; a smaller one is recorded here at once.
constexpr int kBackgroundSelection = 200;

void CRuviRIView::MoveSelectedCurves(double dx, double dy) {
    CRuviRIDoc* document = GetDocument();
    // While an operation is busy the request is dropped, not queued. This also keeps a second
    // request from overwriting the arguments of the running one.
    if (m_bBusy || document == nullptr)
        return;
    if (document->m_arrSelObjects.GetSize() >= kBackgroundSelection) {
        // The operation is passed as a plain member function without arguments, so the distances
        // travel in these two document members and must be set before the start.
        document->m_dOpArg1 = dx;
        document->m_dOpArg2 = dy;
        document->StartBackgroundOperation(&CRuviRIDoc::MoveSelection);
        return;
    }
    // The two lists run in parallel, one record for each curve. A null entry is left out of both,
    // which keeps the positions matched.
    std::vector<CEntity*> curves;
    std::vector<EntityInfo> infos;
    for (int i = 0; i < document->m_arrSelObjects.GetSize(); ++i) {
        if (CCompoundCurve* curve = document->m_arrSelObjects[i]) {
            curves.push_back(curve);
            infos.emplace_back().offset = CVector2D(dx, dy);
        }
    }
    // The change is made by executing the command on the undo stack and not on the curves
    // directly, so it is recorded as one step for the whole selection.
    document->m_UndoStack.ExecuteCommand(
        new CMyObjCommand(document, OBJ_MOVE, std::move(curves), std::move(infos)));
    update();
}

void CRuviRIView::RotateSelectedCurves(double degrees) {
    CRuviRIDoc* document = GetDocument();
    if (m_bBusy || document == nullptr || document->m_arrSelObjects.GetSize() == 0)
        return;
    if (document->m_arrSelObjects.GetSize() >= kBackgroundSelection) {
        document->m_dOpArg1 = degrees;
        document->StartBackgroundOperation(&CRuviRIDoc::RotateSelection);
        return;
    }
    // One centre serves all the curves, so the selection turns as a whole and not each curve about
    // its own middle. It is taken before anything moves: a box from 0 to 10 in x and 0 to 4 in y
    // gives (5, 2).
    const CBox3D box = document->GetListExtents(document->m_arrSelObjects);
    std::vector<CEntity*> curves;
    std::vector<EntityInfo> infos;
    for (int i = 0; i < document->m_arrSelObjects.GetSize(); ++i) {
        if (CCompoundCurve* curve = document->m_arrSelObjects[i]) {
            curves.push_back(curve);
            EntityInfo& info = infos.emplace_back();
            info.angle = degrees;
            info.centerX = (box.m_dMinX + box.m_dMaxX) / 2.0;
            info.centerY = (box.m_dMinY + box.m_dMaxY) / 2.0;
        }
    }
    document->m_UndoStack.ExecuteCommand(
        new CMyObjCommand(document, OBJ_ROTATE, std::move(curves), std::move(infos)));
    update();
}

namespace {

// The middle of the curves' common box: the first curve's box recomputed, the others' cached.
bool CommonCentre(const CCompoundCurveArray& curves, double& cx, double& cy) {
    bool first = true;
    CBox3D box;
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCompoundCurve* curve = curves[i];
        if (curve == nullptr)
            continue;
        // The first curve found replaces the default box, so the zeros of an empty box do not pull
        // the extents toward the origin.
        const CBox3D own = first ? curve->GetBoundingRect(true) : curve->m_box;
        if (first)
            box = own;
        box.m_dMinX = std::min(box.m_dMinX, own.m_dMinX);
        box.m_dMaxX = std::max(box.m_dMaxX, own.m_dMaxX);
        box.m_dMinY = std::min(box.m_dMinY, own.m_dMinY);
        box.m_dMaxY = std::max(box.m_dMaxY, own.m_dMaxY);
        first = false;
    }
    cx = (box.m_dMinX + box.m_dMaxX) / 2.0;
    cy = (box.m_dMinY + box.m_dMaxY) / 2.0;
    return !first;
}

void ExecuteRotation(CRuviRIDoc& document, std::vector<CEntity*> curves, double degrees, double cx,
                     double cy) {
    // Sized from the curves before they are moved into the command, which leaves the caller's
    // vector empty.
    std::vector<EntityInfo> infos(curves.size());
    for (EntityInfo& info : infos) {
        info.angle = degrees;
        info.centerX = cx;
        info.centerY = cy;
    }
    document.m_UndoStack.ExecuteCommand(
        new CMyObjCommand(&document, OBJ_ROTATE, std::move(curves), std::move(infos)));
}

}  // namespace

void CRuviRIView::RotatePreviewCurves(double degrees) {
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr)
        return;
    CCompoundCurveArray& preview = PreviewList(*document);
    double cx = 0.0, cy = 0.0;
    if (!CommonCentre(preview, cx, cy))
        return;
    // The centre is kept in a member and not only used here, because RotateSelectionAboutCenter
    // turns the selected curves about the same point later.
    if (m_pRotateCenter == nullptr)
        m_pRotateCenter = new CDot(cx, cy, 0.0);
    else
        m_pRotateCenter->SetXYZ(cx, cy, 0.0);
    std::vector<CEntity*> curves;
    for (int i = 0; i < preview.GetSize(); ++i)
        if (CCompoundCurve* curve = preview[i])
            curves.push_back(curve);
    ExecuteRotation(*document, std::move(curves), degrees, m_pRotateCenter->m_dX, m_pRotateCenter->m_dY);
}

void CRuviRIView::RotateSelectionAboutCenter(double degrees) {
    CRuviRIDoc* document = GetDocument();
    // Needs a centre that RotatePreviewCurves has stored; without one it does nothing.
    if (document == nullptr || m_pRotateCenter == nullptr)
        return;
    std::vector<CEntity*> curves;
    // The kind and index lists describe the selection in parallel, so the loop stops at the
    // shorter one. Entries of kind 6 are indexes into the document's curves; the range test skips
    // an index that no longer fits the list.
    for (int k = 0; k < document->m_arrSelKind.GetSize() && k < document->m_arrSelIndex.GetSize(); ++k) {
        const int index = document->m_arrSelIndex[k];
        if (document->m_arrSelKind[k] == 6 && index >= 0 && index < document->m_arrCurves.GetSize())
            if (CCompoundCurve* curve = document->m_arrCurves[index])
                curves.push_back(curve);
    }
    ExecuteRotation(*document, std::move(curves), degrees, m_pRotateCenter->m_dX, m_pRotateCenter->m_dY);
}

// --- View transform ------------------------------------------------------------------------------

void CRuviRIView::ApplyViewTransform() const {
    // OpenGL applies these to a point in reverse: the turns about z, y and x first, then the pan,
    // then the zoom. The pan is therefore in drawing units: at zoom 10 a pan of 5 shifts the
    // picture by 50 pixels. ScreenToWorld repeats this order and must be changed with it.
    glScalef(m_fZoom, m_fZoom, m_fZoom);
    glTranslatef(m_fPanX, m_fPanY, 0.0f);
    glRotatef(m_fRotX, 1.0f, 0.0f, 0.0f);
    glRotatef(m_fRotY, 0.0f, 1.0f, 0.0f);
    glRotatef(m_fRotZ, 0.0f, 0.0f, 1.0f);
}

void CRuviRIView::SetViewRotation(float x, float y, float z) {
    m_fRotX = x;
    m_fRotY = y;
    m_fRotZ = z;
    update();
}

// Brings the angle into 0 to 360 by whole turns: -30 becomes 330 and 725 becomes 5. Exactly 360
// stays as it is.
void CRuviRIView::NormalizeAngle(float& angle) {
    while (angle < 0.0f)
        angle += 360.0f;
    while (angle > 360.0f)
        angle -= 360.0f;
}

// The matrices that the frame uses, computed as OpenGL composes them (in single precision for the
// transform's values, as the frame passes them), so the conversion needs no current context.
void CRuviRIView::ScreenToWorld(double x, double y, double z, double* wx, double* wy, double* wz) {
    Matrix model = Identity();
    Matrix scale = Identity();
    scale[0] = scale[5] = scale[10] = m_fZoom;
    model = Multiply(model, scale);
    Matrix pan = Identity();
    pan[12] = m_fPanX;
    pan[13] = m_fPanY;
    model = Multiply(model, pan);
    model = Multiply(model, Rotation(m_fRotX, 0));
    model = Multiply(model, Rotation(m_fRotY, 1));
    model = Multiply(model, Rotation(m_fRotZ, 2));
    // At least 1, so that the divisions below hold before the view has its first size.
    const double w = std::max(m_iClientWidth, 1);
    const double h = std::max(m_iClientHeight, 1);
    Matrix projection = Identity();
    // The same projection as the glOrtho call in OnSize: width and height map to -1 to 1 from the
    // lower left corner, and the depth range from -10000 to 10000 gives the 20000. A change of one
    // needs the same change in the other.
    projection[0] = 2.0 / w;
    projection[5] = 2.0 / h;
    projection[10] = -2.0 / 20000.0;
    projection[12] = -1.0;
    projection[13] = -1.0;
    // Kept in members because WorldToScreen projects with the matrices of the latest call.
    std::copy(model.begin(), model.end(), m_adModelView);
    std::copy(projection.begin(), projection.end(), m_adProjection);
    m_aViewport[0] = 0;
    m_aViewport[1] = 0;
    m_aViewport[2] = m_iClientWidth;
    m_aViewport[3] = m_iClientHeight;
    // Cut to whole pixels, and y is flipped because OpenGL counts from the bottom. With a height
    // of 600, zoom 10 and no pan or rotation, the point (200, 0) becomes window (200, 600) and
    // world (20, 60).
    const int windowX = static_cast<int>(x);
    const int windowY = static_cast<int>(m_iClientHeight - y);
    gluUnProject(windowX, windowY, z, m_adModelView, m_adProjection, m_aViewport, wx, wy, wz);
}

void CRuviRIView::WorldToScreen(double wx, double wy, double wz, double* x, double* y) {
    double dummyX = 0.0, dummyY = 0.0, dummyZ = 0.0;
    ScreenToWorld(0, 0, 0, &dummyX, &dummyY, &dummyZ);  // refreshes the matrices
    double sx = 0.0, sy = 0.0, sz = 0.0;
    // The result is not rounded to whole pixels, unlike the input of ScreenToWorld.
    gluProject(wx, wy, wz, m_adModelView, m_adProjection, m_aViewport, &sx, &sy, &sz);
    *x = sx;
    *y = m_iClientHeight - sy;
}

void CRuviRIView::UpdateVisibleRect() {
    double x0 = 0.0, y0 = 0.0, z0 = 0.0, x1 = 0.0, y1 = 0.0, z1 = 0.0;
    ScreenToWorld(0, 0, 0, &x0, &y0, &z0);
    ScreenToWorld(m_iClientWidth, m_iClientHeight, 0, &x1, &y1, &z1);
    // The two corners have to be sorted: the top of the window gives the larger y, and a view
    // turned about z can swap the order of x as well.
    m_rcVisible.m_dMinX = std::min(x0, x1);
    m_rcVisible.m_dMaxX = std::max(x0, x1);
    m_rcVisible.m_dMinY = std::min(y0, y1);
    m_rcVisible.m_dMaxY = std::max(y0, y1);
    m_rcVisible.m_dMinZ = 0.0;
    m_rcVisible.m_dMaxZ = 0.0;
}

int CRuviRIView::HoverCurveAt(CDot* point, double tolerance) {
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr)
        return -1;
    // All marks are cleared in a pass of their own, because the search below returns at the first
    // hit and would leave old marks on the curves after it.
    for (int i = 0; i < document->m_arrCurves.GetSize(); ++i)
        if (document->m_arrCurves[i] != nullptr)
            document->m_arrCurves[i]->m_bSelected = 0;
    // Where curves overlap, the one that comes first in the list wins. The result is its index, or
    // -1 for no hit.
    for (int i = 0; i < document->m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = document->m_arrCurves[i];
        if (curve != nullptr && curve->HitTest(point, tolerance)) {
            curve->m_bSelected = 1;
            return i;
        }
    }
    return -1;
}

void CRuviRIView::FitCurves() {
    if (CRuviRIDoc* document = GetDocument())
        document->ZoomToDrawing();
    // Only the tilt about x and y is taken back; the turn about z from the origin position stays.
    m_fRotX = 0.0f;
    m_fRotY = 0.0f;
    update();
}

void CRuviRIView::OnFitTable() {
    if (CRuviRIDoc* document = GetDocument())
        document->ZoomToTable();
    m_fRotX = 0.0f;
    m_fRotY = 0.0f;
    update();
}

QStatusBar* CRuviRIView::FindStatusBar() {
    // The pointer turns null by itself when the status bar is destroyed, and the bar is then
    // looked up again.
    if (m_pStatusBar.isNull())
        m_pStatusBar = FindMainStatusBar(this);
    return m_pStatusBar.data();
}

void CRuviRIView::MoveHeadTo(int operation, double value, BOOL forward, double speed, CPoint3D point) {
    CNewMotionCard* card = m_pCard;
    // A card that is not ready drops the move without a message.
    if (!card->IsReady())
        return;
    // The worker gets no arguments, so distance, speed, command and target are all stored in the
    // card before the thread starts. The direction becomes the sign: a value of 5 with forward off
    // is stored as -5.
    card->m_dPendingDistance = forward ? value : -value;
    card->m_dPendingSpeedScale = speed;
    card->SetPendingCommand(operation, point);
    // Set before the thread starts, so the card counts as busy from the moment of the request.
    card->m_bBusy = 1;
    // The card joins its command workers when it goes; the ones that ended are let go here.
    auto& workers = card->m_workers;
    workers.erase(std::remove_if(workers.begin(), workers.end(),
                                 [](const std::unique_ptr<ruviri::win::Thread>& worker) {
                                     return worker == nullptr || worker->Finished();
                                 }),
                  workers.end());
    workers.push_back(std::make_unique<ruviri::win::Thread>([] { CardCommandThreadProc(nullptr); }));
}

// --- Initial update, keys, commands --------------------------------------------------------------

void CRuviRIView::OnInitialUpdate() {
    m_fZoom = 10.0f;
    m_fPanX = m_fPanY = 0.0f;
    m_fRotX = m_fRotY = 0.0f;
    m_dScale = 10.0;
    m_dOffsetX = m_dOffsetY = 0.0;
    double x = 0.0, y = 0.0, z = 0.0;
    // Called to fill the stored matrices for the starting zoom; the coordinates it returns are not
    // used.
    ScreenToWorld(0, 0, 0, &x, &y, &z);
    if (QStatusBar* bar = FindStatusBar())
        ::SetStatusPaneText(bar, 1, QString::fromUtf8(GetLangText(684).GetString()));
    OnFitTable();
    if (CRuviRIDoc* document = GetDocument()) {
        // Card and document are linked in both directions before timer 2 starts to poll the
        // machine inputs.
        Card().m_pDoc = document;
        document->SetCard(&Card());
        if (IViewFrameLink* frame = GetViewFrameLink())
            frame->SetPanelsDocument(document);
    }
    Card().SetStatusLamps(0);
    ApplyLanguageTexts();
    m_timer2.start();
    // Keeps showEvent from running this update again when the view is hidden and shown later.
    m_bInitialUpdateDone = true;
}

void CRuviRIView::keyPressEvent(QKeyEvent* event) {
    // The view's own keys come first; a key that PreTranslateKey leaves over goes to the base
    // class.
    if (PreTranslateKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    CGLEnabledView::keyPressEvent(event);
}

void CRuviRIView::showEvent(QShowEvent* event) {
    CGLEnabledView::showEvent(event);
    // The initial update follows the first size, so the table fit sees the client area.
    if (!m_bInitialUpdateDone && GetDocument() != nullptr)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Tested again because several show events can queue the call before the first one
                // has run.
                if (!m_bInitialUpdateDone)
                    OnInitialUpdate();
            },
            Qt::QueuedConnection);
}

bool CRuviRIView::PreTranslateKey(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Delete) {
        emit CommandRequested(ID_DELETE_KEY);
        return true;
    }
    const int mode = g_iEditMode;
    if ((key == Qt::Key_A || key == Qt::Key_D) && (mode == 1 || mode == 3)) {
        const int index = RotateStepIndex(m_dRotateStep);
        if (index >= 0) {
            // A goes down the list and D goes up, both round the ends: from 1, A gives index (0 +
            // 7) % 8 = 7, which is 90, and from 90, D gives 8 % 8 = 0, which is 1. Adding the
            // count less one avoids the remainder of a negative number.
            const int next = key == Qt::Key_A ? (index + kRotateStepCount - 1) % kRotateStepCount
                                              : (index + 1) % kRotateStepCount;
            m_dRotateStep = kRotateSteps[next];
        }
        // The step has changed, but the key still counts as unhandled and travels on.
        return false;
    }
    const IViewFrameLink* frame = GetViewFrameLink();
    if (frame == nullptr)
        return false;
    const NudgeSettings nudge = frame->GetNudgeSettings();
    // With nudging off, the arrow keys are left to the base class.
    if (!nudge.m_bEnabled)
        return false;
    // Shift picks the large steps, for moves and rotations alike.
    const bool shift = modifiers & Qt::ShiftModifier;
    const double move = shift ? nudge.m_dLargeMoveStep : nudge.m_dMoveStep;
    const double rotate = shift ? nudge.m_dLargeRotateStep : nudge.m_dRotateStep;
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
        case Qt::Key_Left:
            // Ctrl turns only the left and right arrows into rotations, left with a positive angle
            // and right with a negative one. Up and down move the selection with or without it.
            ctrl ? RotateSelectedCurves(rotate) : MoveSelectedCurves(-move, 0.0);
            return true;
        case Qt::Key_Right:
            ctrl ? RotateSelectedCurves(-rotate) : MoveSelectedCurves(move, 0.0);
            return true;
        case Qt::Key_Up:
            MoveSelectedCurves(0.0, move);
            return true;
        case Qt::Key_Down:
            MoveSelectedCurves(0.0, -move);
            return true;
        default:
            return false;
    }
}

bool CRuviRIView::OnCommand(unsigned id) {
    // The origin numbers form ranges and the edit modes have their own test, so both are tried
    // before the switch over single numbers. False tells the caller that the command is not the
    // view's.
    if (OnOriginRangeCommand(id))
        return true;
    if (IsEditModeCommand(id))
        return OnEditModeCommand(id);
    switch (id) {
        case ID_SET_STOP_POINT:
            OnSetStopPoint();
            return true;
        case ID_CANCEL_STOP_POINT:
            OnCancelStopPoint();
            return true;
        case ID_MOVE_HERE:
            OnMoveHere();
            return true;
        case ID_ORIGIN_CURRENT:
            OnOriginCurrent();
            return true;
        case ID_ADD_ORIGIN:
            OnAddOrigin();
            return true;
        case ID_CLEAR_BACK_IMAGE:
            OnClearBackImage();
            return true;
        // Handled without effect, so the command is not offered to anyone else.
        case ID_ORIGIN_NOTHING:
            return true;
        case ID_LANGUAGE_ENGLISH:
        case ID_LANGUAGE_OTHER:
            OnLanguage(id == ID_LANGUAGE_ENGLISH ? 1 : 2);
            return true;
        case ID_UPDATE_LANGUAGE_FILES:
            OnUpdateLanguageFiles();
            return true;
        case ID_OPEN_LANGUAGE_WORKBOOK:
            OnOpenLanguageWorkbook();
            return true;
        case ID_UNIT_MM:
        case ID_UNIT_INCH:
            OnUnit(id == ID_UNIT_MM ? 0 : 1);
            return true;
        case ID_VIEW_ZOOM_DRAG:
            // The drag modes exclude each other in one value: 1 zooms, 2 rotates, 3 pans and 0 is
            // none. Choosing the active mode again switches it off.
            m_iViewMode = m_iViewMode == 1 ? 0 : 1;
            return true;
        case ID_VIEW_PAN_DRAG:
            m_iViewMode = m_iViewMode == 3 ? 0 : 3;
            return true;
        case ID_VIEW_ROTATE_DRAG:
            m_iViewMode = m_iViewMode == 2 ? 0 : 2;
            return true;
        case ID_VIEW_FIT_SIZE:
            FitCurves();
            return true;
        case ID_VIEW_FIT_TABLE:
            OnFitTable();
            return true;
        case ID_VIEW_EXIT_OPERATE:
        case ID_VIEW_EXIT_MODE:
            m_iViewMode = 0;
            return true;
        case ID_VIEW_ZOOM_WINDOW:
            // The drag mode is ended at the same time, so a drag mode and the zoom window are not
            // active together.
            m_bZoomWindow = 1;
            m_iViewMode = 0;
            return true;
        case ID_VIEW_SHOW_AXES:
            m_bShowAxes = m_bShowAxes == 0 ? 1 : 0;
            update();
            return true;
        case ID_VIEW_NOTHING:
            return true;
        case ID_FILE_PRINT:
        case ID_FILE_PRINT_DIRECT:
            OnFilePrint(false);
            return true;
        case ID_FILE_PRINT_PREVIEW:
            OnFilePrint(true);
            return true;
        default:
            return false;
    }
}

bool CRuviRIView::QueryCommand(unsigned id, bool& enabled) const {
    // The identifiers of OnCommand, with the origin ranges the table commands generate.
    static constexpr unsigned kCommands[] = {ID_SET_STOP_POINT,
                                             ID_CANCEL_STOP_POINT,
                                             ID_MOVE_HERE,
                                             ID_ORIGIN_CURRENT,
                                             ID_ADD_ORIGIN,
                                             ID_CLEAR_BACK_IMAGE,
                                             ID_ORIGIN_NOTHING,
                                             ID_LANGUAGE_ENGLISH,
                                             ID_LANGUAGE_OTHER,
                                             ID_UPDATE_LANGUAGE_FILES,
                                             ID_OPEN_LANGUAGE_WORKBOOK,
                                             ID_UNIT_MM,
                                             ID_UNIT_INCH,
                                             ID_VIEW_ZOOM_DRAG,
                                             ID_VIEW_PAN_DRAG,
                                             ID_VIEW_ROTATE_DRAG,
                                             ID_VIEW_FIT_SIZE,
                                             ID_VIEW_FIT_TABLE,
                                             ID_VIEW_EXIT_OPERATE,
                                             ID_VIEW_EXIT_MODE,
                                             ID_VIEW_ZOOM_WINDOW,
                                             ID_VIEW_SHOW_AXES,
                                             ID_VIEW_NOTHING,
                                             ID_FILE_PRINT,
                                             ID_FILE_PRINT_DIRECT,
                                             ID_FILE_PRINT_PREVIEW};
    // The assign range includes its first number, while the delete and move ranges start one after
    // it. With an offset n, assign takes 0 up to kOriginCommandCount - 1 and the other two take 1
    // up to the same end.
    const bool origin = (id >= ID_ASSIGN_ORIGIN_FIRST && id < ID_ASSIGN_ORIGIN_FIRST + kOriginCommandCount) ||
                        (id > ID_DELETE_ORIGIN_FIRST && id < ID_DELETE_ORIGIN_FIRST + kOriginCommandCount) ||
                        (id > ID_MOVE_ORIGIN_FIRST && id < ID_MOVE_ORIGIN_FIRST + kOriginCommandCount);
    if (IsEditModeCommand(id)) {
        enabled = true;
        return true;
    }
    // A command added to OnCommand has to go into the list as well, or it is reported here as
    // unknown. For an unknown number, enabled is left untouched.
    if (!origin && std::find(std::begin(kCommands), std::end(kCommands), id) == std::end(kCommands))
        return false;
    enabled = IsCommandEnabled(id);
    return true;
}

bool CRuviRIView::IsCommandChecked(unsigned id) const {
    switch (id) {
        case ID_VIEW_ZOOM_DRAG:
            return m_iViewMode == 1;
        case ID_VIEW_PAN_DRAG:
            return m_iViewMode == 3;
        default:
            return false;
    }
}

// Rotating by dragging is reported as a known command that is disabled; everything else is
// enabled.
bool CRuviRIView::IsCommandEnabled(unsigned id) const {
    return id != ID_VIEW_ROTATE_DRAG;
}

void CRuviRIView::OnFilePrint(bool preview) {
    // The page shows the view's current frame, scaled to the page with its proportions.
    const QImage frame = grabFramebuffer();
    // The image is captured by value, so the preview can ask for the page again and again without
    // drawing the view anew.
    auto paint = [frame](QPrinter* printer) {
        QPainter painter(printer);
        const QRect page = painter.viewport();
        QSize size = frame.size();
        // A frame of 1000 x 500 on a page of 2000 x 3000 becomes 2000 x 1000 at the top left. The
        // window set below maps the image's own pixels onto that area, so the image is drawn at
        // (0, 0) unscaled.
        size.scale(page.size(), Qt::KeepAspectRatio);
        painter.setViewport(page.x(), page.y(), size.width(), size.height());
        painter.setWindow(frame.rect());
        painter.drawImage(0, 0, frame);
    };
    QPrinter printer;
    if (preview) {
        QPrintPreviewDialog dialog(&printer, this);
        // The preview dialog calls the painter each time it needs the page, whereas printing calls
        // it once, after the print dialog was accepted.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, paint);
        dialog.exec();
        return;
    }
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        paint(&printer);
}

// --- Size, timers and custom messages ------------------------------------------------------------

void CRuviRIView::OnSize(int width, int height) {
    CGLEnabledView::OnSize(width, height);
    m_iClientWidth = width;
    m_iClientHeight = height;
    // One drawing unit before the zoom is one pixel, with the origin at the lower left. The
    // context must be current here.
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -10000, 10000);
    // Switched back so that later matrix calls work on the model view and not on the projection.
    glMatrixMode(GL_MODELVIEW);
    // The flag lets only the first size start the job monitor timer; later sizes leave it running
    // undisturbed.
    if (g_aiDisplayFlags[12] == 0) {
        m_timer1.start();
        g_aiDisplayFlags[12] = 1;
    }
}

void CRuviRIView::OnTimer(int id) {
    if (id == 1)
        OnJobMonitorTick();
    // Timer 2 polls the machine's push buttons and its safety inputs, idle and during a job.
    if (id == 2)
        Card().PollMachineInputs();
    // Timer 100 runs on from the first wheel turn: the wheel has settled.
    if (id == 100)
        m_bWheelIdle = 1;
}

bool CRuviRIView::IsCutterShown(int cutter) const {
    // Layer groups of an import and the router mark have no show flag of their own.
    if (cutter < 0 || cutter >= kCutterCount)
        return true;
    return m_abCutterVisible[cutter] != 0;
}

void CRuviRIView::DiscardEntityUnderConstruction() {
    delete m_pEntityUnderConstruction;
    m_pEntityUnderConstruction = nullptr;
    update();
}

int CRuviRIView::OnProgressBegin() {
    // Set before the dialog opens, because exec returns only when the operation has ended.
    m_bBusy = 1;
    // An import gets a window that does not block, and this call returns at once. Other operations
    // hold the user in the modal dialog until OnProgressEnd closes it.
    if (IsImportRunning()) {
        ShowImportProgress();
        return 1;
    }
    m_dlgProgress.exec();
    return 1;
}

int CRuviRIView::OnProgressEnd() {
    // Closes the window in both forms, and for a modal one it also makes the exec in
    // OnProgressBegin return.
    m_dlgProgress.done(QDialog::Accepted);
    // A cancel given in the window was its operation's, which has ended: left set, it would end
    // the next operation that looks at it (a contour analysis) at once.
    g_bCancelOperation = 0;
    // Called after every operation: without an import there are no waiting panes and no busy
    // cursor, so those steps do nothing.
    EndImportProgress();
    // Cleared before the pending fit runs, so the fit finds the view free.
    m_bBusy = 0;
    if (IViewFrameLink* frame = GetViewFrameLink())
        frame->RunPendingFit();
    update();
    return 1;
}

void CRuviRIView::OnImportEnded() {
    if (IViewFrameLink* frame = GetViewFrameLink())
        frame->RunPendingFit();
    update();
}

// An import's progress window leaves the window answering: it stays above the main window without
// holding it, the menus open (the frame greys the commands that change the job) and the panes,
// whose buttons change the job, wait disabled until the import ended.
void CRuviRIView::ShowImportProgress() {
    QWidget* main = window();
    // The view can itself be the top-level window; it then has no panes to look for, and the
    // dialog keeps its parent. The Qt::Dialog flag keeps the dialog a window of its own, since a
    // plain setParent would embed it.
    if (m_dlgProgress.parentWidget() != main && main != this) {
        m_dlgProgress.setParent(main, Qt::Dialog);
    }
    // Qt applies a changed modality only when a window is shown, so this comes before show.
    m_dlgProgress.setWindowModality(Qt::NonModal);
    m_dlgProgress.setWindowTitle(QString::fromUtf8(GetLangText(kTextImportProgressTitle).GetString()));
    if (main != this) {
        for (QDockWidget* pane : main->findChildren<QDockWidget*>()) {
            // Only panes that were enabled are remembered. One that was disabled for another
            // reason stays so after the import, and a second call does not list a pane twice.
            if (pane->isEnabled()) {
                pane->setEnabled(false);
                m_vecWaitingPanes.push_back(pane);
            }
        }
    }
    // Qt stacks override cursors, so each one set needs exactly one restore; the flag keeps the
    // two in balance.
    if (!m_bImportCursor) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_bImportCursor = true;
    }
    m_dlgProgress.show();
    m_dlgProgress.raise();
}

void CRuviRIView::EndImportProgress() {
    // A pane may have been destroyed during the import; its guarded pointer is then null and is
    // skipped.
    for (const QPointer<QDockWidget>& pane : m_vecWaitingPanes) {
        if (pane != nullptr) {
            pane->setEnabled(true);
        }
    }
    if (m_bImportCursor) {
        QApplication::restoreOverrideCursor();
        m_bImportCursor = false;
    }
    m_vecWaitingPanes.clear();
    // Back to a modal window without a parent, as the other operations use it. The dialog is a
    // member of the view, so it must not stay a child that the main window would delete.
    if (m_dlgProgress.parentWidget() != nullptr) {
        m_dlgProgress.setParent(nullptr, Qt::Dialog);
        m_dlgProgress.setModal(true);
    }
}

int CRuviRIView::OnPagesChanged() {
    CRuviRIDoc* document = GetDocument();
    IViewFrameLink* frame = GetViewFrameLink();
    std::vector<CString> names;
    const int count = document != nullptr ? static_cast<int>(document->m_arrPages.size()) : 0;
    // Pages are named from 1 but addressed from 0: three pages give Page1 to Page3, and the first
    // is page 0 for SetCurrentPage.
    for (int i = 1; i <= count; ++i) {
        CString name;
        name.Format("Page%d", i);
        names.push_back(name);
    }
    // No pages, or no document, empties the selector and returns 0. Past this point the document
    // exists, because the count came from it.
    if (count == 0) {
        if (frame != nullptr)
            frame->RefillPageSelector({});
        return 0;
    }
    document->SetCurrentPage(0, -1);
    if (frame != nullptr)
        frame->RefillPageSelector(names);
    update();
    return 1;
}

// The old window is deleted before a new one is made, so two never exist together. Without a
// camera factory the pointer stays null and the call still returns 1.
int CRuviRIView::OnRestartCamera() {
    if (g_pDialogCamera != nullptr) {
        delete g_pDialogCamera;
        g_pDialogCamera = nullptr;
    }
    if (s_windowHooks.createCameraWindow)
        g_pDialogCamera = s_windowHooks.createCameraWindow();
    if (g_pDialogCamera != nullptr)
        g_pDialogCamera->StartPreview();
    return 1;
}

// Returns 0 for left bottom, 1 for left top, 2 for right top and 3 for right bottom, or -1. The
// distance must be below the tolerance: a point 3 across and 4 up from a corner is 5 away and hits
// with a tolerance of 6 but not of 5. If two corners are in reach, the lower number wins.
int CRuviRIView::HitRectCorner(double x, double y, const CRect& rect, double tolerance) {
    const double corners[4][2] = {{static_cast<double>(rect.left), static_cast<double>(rect.bottom)},
                                  {static_cast<double>(rect.left), static_cast<double>(rect.top)},
                                  {static_cast<double>(rect.right), static_cast<double>(rect.top)},
                                  {static_cast<double>(rect.right), static_cast<double>(rect.bottom)}};
    for (int i = 0; i < 4; ++i)
        if (std::hypot(x - corners[i][0], y - corners[i][1]) < tolerance)
            return i;
    return -1;
}

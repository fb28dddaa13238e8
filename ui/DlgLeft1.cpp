/*
 * Shows the cutting, page and advanced options of the left panel, stores them in the card's
 * parameters, and starts page runs, page division and the import of drawings from a watched
 * folder. Two tables tie each control to a panel member and a parameter; members hold lengths in
 * the display unit, parameters in millimetres. UpdateData carries values between fields and
 * members, so handlers call it before they read a member. Division works on its own thread, joined
 * before the next one and in the destructor. Watched files go through a queue that a timer and the
 * import's end notice move on, one drawing and one run at a time.
 */
#include "ui/DlgLeft1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <mutex>

#include "app/document/ImportState.h"
#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "io/import/DrawingImport.h"
#include "machine/card/CardJob.h"
#include "machine/card/CuttingJobDescription.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"
#include "ui/DlgBottomCtrlPannel.h"
#include "ui/MainFrame.h"
#include "view/RuviRIView.h"

namespace {

// Numbers in the language table, not control ids: 1081 is a window title here and a length field
// in the tables below.
constexpr int kTextWatchTitle = 1081;
constexpr int kTextDivide = 96;
constexpr int kTextAxisNotHomed = 652;
constexpr int kTextCuttingThreadExists = 653;
// A second change within this time of the last handled one is the same file still being written.
constexpr int kWatchQuietMs = 3000;

// One row joins the control, the panel's member and the parameter, so that loading, binding and
// storing can each be a loop.
struct CheckOption {
    int id;
    int CDlgLeft1::*member;
    int MachineParameters::*parameter;
};
// A new row is bound and connected by the constructor, loaded by OnInitDialog and stored by
// OnCheck. The control must already have been made with AddCheck when the constructor reaches
// those loops.
constexpr CheckOption kCheckOptions[] = {
    {2068, &CDlgLeft1::m_bSetGapDistance, &MachineParameters::m_bSetGapDistance},
    {1975, &CDlgLeft1::m_bCutFromCurrentPage, &MachineParameters::m_bCutFromCurrentPage},
    {1974, &CDlgLeft1::m_bOnlycutOnepage, &MachineParameters::m_bOnlycutOnepage},
    {1976, &CDlgLeft1::m_bNotCutPolyinPage, &MachineParameters::m_bNotCutPolyinPage},
    {1978, &CDlgLeft1::m_bLastPageFeed, &MachineParameters::m_bLastPageFeed},
    {1979, &CDlgLeft1::m_bFeedNestPageLen, &MachineParameters::m_bFeedNestPageLen},
    {1980, &CDlgLeft1::m_bMarkCrossPages, &MachineParameters::m_bMarkCrossPages},
    {1968, &CDlgLeft1::m_bEnableReverseCaptureFun, &MachineParameters::m_bEnableReverseCaptureFun},
    {1717, &CDlgLeft1::m_bEnableChuxueValue, &MachineParameters::m_bEnableChuxueValue},
    {1721, &CDlgLeft1::m_bEnableInnerChuxueValue, &MachineParameters::m_bEnableInnerChuxueValue},
    {1720, &CDlgLeft1::m_bEnableSmoothStart, &MachineParameters::m_bEnableSmoothStart},
    {1967, &CDlgLeft1::m_bRoundCurves, &MachineParameters::m_bRoundCurves},
    {1972, &CDlgLeft1::m_bCombineOnlyLine, &MachineParameters::m_bCombineOnlyLine},
    {1973, &CDlgLeft1::m_bCollisionCheck, &MachineParameters::m_bCollisionCheck},
    {1966, &CDlgLeft1::m_bStartSearchSideFunction, &MachineParameters::m_bStartSearchSideFunction},
    {1728, &CDlgLeft1::m_bOnlyShowOutContour, &MachineParameters::m_bOnlyShowOutContour},
    {1729, &CDlgLeft1::m_bShowCurveName, &MachineParameters::m_bShowCurveName},
    {2044, &CDlgLeft1::m_bRouterParameterCusomized, &MachineParameters::m_bRouterParameterCusomized},
    {1726, &CDlgLeft1::m_bArcInitalDir, &MachineParameters::m_bArcInitalDir},
    {2054, &CDlgLeft1::m_bAutoWatch, &MachineParameters::m_bAutoWatch},
};

// The member is in the display unit and the parameter in millimetres, so each copy between them
// passes through MmToUnit or UnitToMm.
struct LengthOption {
    int id;
    double CDlgLeft1::*member;
    double MachineParameters::*parameter;
};
// Row 1389, the page length, is loaded like the others, but it is stored by OnDivide and not when
// its field is left.
constexpr LengthOption kLengthOptions[] = {
    {1385, &CDlgLeft1::m_dGapBetweenrepepeatTimes, &MachineParameters::m_dGapBetweenrepepeatTimes},
    {1389, &CDlgLeft1::m_dPageLength, &MachineParameters::m_dPageLength},
    {1076, &CDlgLeft1::m_dChuxueValue, &MachineParameters::m_dChuxueValue},
    {1077, &CDlgLeft1::m_dInnerChuxueValue, &MachineParameters::m_dInnerChuxueValue},
    {1079, &CDlgLeft1::m_dSmoothStartValue, &MachineParameters::m_dSmoothStartValue},
    {1082, &CDlgLeft1::m_dSmoothStartLength, &MachineParameters::m_dSmoothStartLength},
    {1080, &CDlgLeft1::m_dRoundRadius, &MachineParameters::m_dRoundRadius},
    {1081, &CDlgLeft1::m_dGapBetween, &MachineParameters::m_dGapBetween},
};

// A check box that also takes its length field: 1717 with 1076, 1721 with 1077, 1720 with 1079,
// 1973 with 1081.
int CompanionLength(int check) {
    switch (check) {
        case 1717:
            return 1076;
        case 1721:
            return 1077;
        case 1720:
            return 1079;
        case 1973:
            return 1081;
        // Zero stands for a box without a length field; OnCheck tests for it before it stores a
        // length.
        default:
            return 0;
    }
}

}  // namespace

// Returns a reference to one function shared by all panels, which other code assigns. It is empty
// until then, so it has to be tested before a call.
std::function<void(QWidget* parent)>& CDlgLeft1::ReverseCaptureSettingsHook() {
    static std::function<void(QWidget*)> hook;
    return hook;
}

// The order matters: the controls are made, bound to members, connected, and only then filled by
// OnInitDialog, which looks them up by id and may already start the folder watcher.
CDlgLeft1::CDlgLeft1(QWidget* parent, CNewMotionCard& card)
    : CLeftPanel(kTemplate, kTemplateSize, PanelLook::VariantB, parent), m_pCard(&card) {
    AddGroup(1639, "Simulation", {4, 2, 302, 30});
    AddButton(1586, "on/off", {10, 13, 60, 14});
    AddButton(1587, "clear", {76, 13, 60, 14});
    AddButton(1588, "tryout", {142, 13, 60, 14});

    AddGroup(1640, "Cutting", {4, 34, 302, 46});
    AddStatic(1835, "repeated times", {10, 46, 90, 10});
    AddEdit(1383, {104, 44, 50, 12});
    AddCheck(2068, "", {10, 62, 12, 10});
    AddStatic(1836, "repeat distance", {24, 62, 76, 10});
    AddEdit(1385, {104, 60, 50, 12});
    AddStatic(1870, "mm", {158, 62, 30, 10});

    AddGroup(1642, "page", {4, 82, 302, 86});
    AddStatic(1844, "length", {10, 94, 40, 10});
    AddEdit(1389, {52, 92, 50, 12});
    AddStatic(1871, "mm", {106, 94, 24, 10});
    AddButton(1723, "do", {132, 91, 80, 14});
    AddButton(2023, "cancel", {216, 91, 80, 14});
    // The page list and its caption stay hidden until FillPageList receives names.
    AddStatic(1845, "preview", {10, 110, 40, 10})->hide();
    m_pPages = AddCombo(1724, {52, 108, 100, 12});
    m_pPages->hide();
    AddCheck(1975, "currentpage", {10, 124, 140, 10});
    AddCheck(1974, "onepage", {160, 124, 140, 10});
    AddCheck(1976, "do not cut polyline", {10, 136, 140, 10});
    AddCheck(1978, "last page feed", {160, 136, 140, 10});
    AddCheck(1979, "feed next len", {10, 148, 140, 10});
    AddCheck(1980, "mark point", {160, 148, 140, 10});
    AddCheck(1968, "Reverse & Capture", {10, 158, 140, 10});
    AddButton(2172, "...", {152, 157, 20, 12});

    AddGroup(1725, "Advacned parameter", {4, 172, 302, 150});
    AddCheck(1717, "contour compensate", {10, 184, 140, 10});
    AddEdit(1076, {160, 182, 50, 12});
    AddCheck(1721, "contour compensate", {10, 198, 140, 10});
    AddEdit(1077, {160, 196, 50, 12});
    AddCheck(1720, "smooth", {10, 212, 140, 10});
    AddEdit(1079, {160, 210, 50, 12});
    AddStatic(2028, "Smooth length", {24, 226, 120, 10});
    AddEdit(1082, {160, 224, 50, 12});
    // This box and its radius field are hidden but remain in the tables, so their values are still
    // loaded and converted with the rest.
    AddCheck(1967, "Round angles", {10, 240, 140, 10})->hide();
    AddEdit(1080, {160, 238, 50, 12})->hide();
    AddCheck(1972, "combine option", {10, 254, 140, 10});
    AddCheck(1973, "collision check", {10, 268, 140, 10});
    AddEdit(1081, {160, 266, 50, 12});
    AddCheck(1966, "reverse", {10, 282, 140, 10});
    AddCheck(1728, "display out contour", {160, 282, 140, 10});
    AddCheck(1729, QString::fromUtf8("显示图形名称"), {10, 296, 140, 10});
    AddCheck(2044, "Router parameter", {160, 296, 140, 10});
    AddCheck(1726, "Arc initial dir", {10, 308, 140, 10});

    AddButton(1593, "open", {8, 330, 44, 14});
    AddEdit(2052, {54, 331, 140, 12});
    AddButton(2053, "...", {198, 330, 20, 14});
    AddCheck(2054, "watch", {222, 332, 80, 10});

    BindInt(1383, &m_nRepeatTimes);
    for (const LengthOption& option : kLengthOptions)
        BindDouble(option.id, &(this->*option.member));
    for (const CheckOption& option : kCheckOptions)
        BindCheck(option.id, &(this->*option.member));

    auto button = [this](int id, void (CDlgLeft1::*handler)()) {
        connect(Item<QPushButton>(id), &QPushButton::clicked, this, handler);
    };
    button(1586, &CDlgLeft1::OnRunToggle);
    button(1587, &CDlgLeft1::OnClearTrace);
    button(1588, &CDlgLeft1::OnTryout);
    button(1723, &CDlgLeft1::OnDivide);
    button(2023, &CDlgLeft1::OnCancelDivision);
    button(2053, &CDlgLeft1::OnChooseWatchFolder);
    button(1593, &CDlgLeft1::ImportWatchedFolder);
    // The hook is tested at the click and not here, so it may be set after the panel has been
    // built.
    connect(Item<QPushButton>(2172), &QPushButton::clicked, this, [this] {
        if (ReverseCaptureSettingsHook())
            ReverseCaptureSettingsHook()(this);
        else
            WriteLog(" The reverse capture settings window is not available");
    });
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // FillPageList and SetCurrentPage can move the list without showing a page again.
    connect(m_pPages, &QComboBox::activated, this, [this] { OnPageSelected(); });
    // The repeat count has no row in the tables: it is read into m_nRepeatTimes and not written to
    // a parameter here.
    connect(Item<QLineEdit>(1383), &QLineEdit::editingFinished, this, [this] { UpdateData(true); });
    // The page length is left out because a typed value is to count only once the division is
    // asked for.
    for (const LengthOption& option : kLengthOptions)
        if (option.id != 1389)
            connect(Item<QLineEdit>(option.id), &QLineEdit::editingFinished, this,
                    [this, id = option.id] { OnLengthEdited(id); });
    // The clicked signal is not sent when code sets a box, so the UpdateData(false) calls inside
    // OnCheck do not lead back into it.
    for (const CheckOption& option : kCheckOptions)
        connect(Item<QCheckBox>(option.id), &QCheckBox::clicked, this,
                [this, id = option.id] { OnCheck(id); });

    // Polls the import queue every 100 ms. ImportWatchedFolder starts it, and ImportNextQueued
    // stops it once the queue is empty and no load is awaited.
    m_pImportTimer = new QTimer(this);
    m_pImportTimer->setInterval(100);
    connect(m_pImportTimer, &QTimer::timeout, this, &CDlgLeft1::ImportNextQueued);
    m_pImportEnd =
        std::make_unique<ImportEndSubscription>([this](const ImportEnd& end) { OnImportEnded(end); });
    OnInitDialog();
    ApplyLook();
}

// The import notice goes first, since its callback uses this panel. The division thread must be
// joined because it writes m_bDividing when it ends, and because destroying a std::thread that is
// still joinable ends the program.
CDlgLeft1::~CDlgLeft1() {
    m_pImportEnd.reset();
    StopWatcher();
    if (m_divideThread.joinable())
        m_divideThread.join();
}

// Points into the card itself, so a value written through it is in the card's set at once, with no
// separate apply step.
MachineParameters* CDlgLeft1::Para() const {
    return &Card().m_Para;
}

// Looked up on first need and then kept. While there is no frame or view the result is null and
// nothing is kept, so the next call tries again; callers have to test for null.
CRuviRIDoc* CDlgLeft1::Document() {
    if (m_pDoc == nullptr && MainFrame() != nullptr && MainFrame()->View() != nullptr)
        m_pDoc = MainFrame()->View()->GetDocument();
    return m_pDoc;
}

// Fills the panel from the parameters and then hides or moves what the machine does not use.
// Hidden controls stay bound and keep their values.
void CDlgLeft1::OnInitDialog() {
    MachineParameters* p = Para();
    if (p == nullptr)
        return;
    for (const LengthOption& option : kLengthOptions)
        this->*option.member = MmToUnit(p->*option.parameter);
    // Remembers the unit the fields are filled in, which ShowLengthsInDisplayUnit needs to read
    // them back. A setting other than 1 counts as millimetres.
    m_iShownUnit = g_iDisplayUnit == 1 ? 1 : 0;
    for (const CheckOption& option : kCheckOptions)
        this->*option.member = p->*option.parameter;
    // Set before the watcher may start, because StartWatcher takes its folder from this field.
    SetDlgItemText(2052, QString::fromUtf8(p->m_str_File_fold.GetString()));
    UpdateData(false);
    if (m_bAutoWatch)
        StartWatcher();
    ShowItem(1729, p->m_bUsePrinterFun != 0);
    // On this machine the cutting and page groups are hidden, and the advanced group moves up into
    // their place.
    if (p->m_bIsGearMachine) {
        for (int id : {2172, 1640, 1835, 1383, 1836, 1385, 1389, 1870, 2068, 1642, 1844,
                       1871, 1723, 1845, 1724, 1975, 1976, 1978, 1979, 1980, 1974, 2023})
            ShowItem(id, false);
        // Integer arithmetic from left to right: 380 * 13 = 4940, / 8 = 617, / 4 = 154. Another
        // order of the factors could round differently.
        const int up = 380 * 13 / 8 / 4;
        for (int id : {1725, 1717, 1076, 1721, 1077, 1720, 2028, 1082, 1079, 1967, 1080, 1972, 1973, 1081,
                       1966, 1728, 1729, 2044})
            MoveItem(id, ItemRect(id).topLeft() - QPoint(0, up));
    }
    if (p->m_iMachineType == 4)
        for (int id :
             {1720, 1972, 1966, 2044, 1728, 1729, 1973, 1079, 1721, 1967, 2028, 1077, 1080, 1082, 1081})
            ShowItem(id, false);
    // The settings button belongs to box 1968; after this, OnCheck shows and hides it with the
    // box.
    if (!p->m_bEnableReverseCaptureFun)
        ShowItem(2172, false);
    SetTexts();
}

// Each pair is a control id and its number in the language table. It finishes with the unit labels
// and lengths, so a call after a change of the display unit also converts the fields.
void CDlgLeft1::SetTexts() {
    ApplyControlTexts(
        this,
        {{1639, 88},   {1586, 89},   {1587, 90},   {1588, 1032}, {1640, 91},   {1835, 92},  {1836, 93},
         {1642, 94},   {1844, 95},   {1723, 96},   {1845, 97},   {1725, 101},  {1717, 102}, {1721, 965},
         {1720, 104},  {2028, 1035}, {1966, 105},  {1967, 972},  {1972, 865},  {1974, 914}, {1975, 943},
         {1973, 898},  {1976, 979},  {1979, 980},  {1980, 1319}, {1978, 983},  {1728, 985}, {2023, 1021},
         {2044, 1072}, {2054, 1082}, {1593, 1083}, {1968, 1576}, {1726, 9778}, {1729, 9779}});
    // A text's "&" is no shortcut mark here.
    SetDlgItemText(1968, GetDlgItemText(1968).replace("&", "&&"));
    for (int id : {1870, 1871})
        SetDlgItemText(id, "mminch");
    UpdateUnitLabels();
    ShowLengthsInDisplayUnit();
}

// Does nothing when the fields already show the current unit, which is the case on the first call
// from OnInitDialog.
void CDlgLeft1::ShowLengthsInDisplayUnit() {
    const int unit = g_iDisplayUnit == 1 ? 1 : 0;
    MachineParameters* p = Para();
    if (unit == m_iShownUnit || p == nullptr)
        return;
    // The stored lengths are shown anew; the page length lives in its field until "do", so the
    // field's value is converted.
    UpdateData(true);
    // Taken in the old unit and before the loop, which overwrites m_dPageLength with the stored
    // value. A typed 10 inches becomes 254 mm, and after a change to millimetres the field shows
    // 254 even if it was never stored.
    const double pageLengthMm = m_iShownUnit == 1 ? m_dPageLength * kMmPerInch : m_dPageLength;
    for (const LengthOption& option : kLengthOptions)
        this->*option.member = MmToUnit(p->*option.parameter);
    m_dPageLength = MmToUnit(pageLengthMm);
    m_iShownUnit = unit;
    UpdateData(false);
}

// Enter stores the lengths and is accepted here, so it does not go on to the base class.
void CDlgLeft1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        UpdateData(true);
        StoreLengths();
        event->accept();
        return;
    }
    CLeftPanel::keyPressEvent(event);
}

// Stores the compensation, smooth start, gap and repeat distance values. The smooth length and
// round radius are stored by OnLengthEdited, and the page length by OnDivide.
void CDlgLeft1::StoreLengths() {
    MachineParameters* p = Para();
    if (p == nullptr)
        return;
    p->m_bEnableChuxueValue = m_bEnableChuxueValue;
    p->m_dChuxueValue = UnitToMm(m_dChuxueValue);
    p->m_bEnableInnerChuxueValue = m_bEnableInnerChuxueValue;
    p->m_dInnerChuxueValue = UnitToMm(m_dInnerChuxueValue);
    p->m_dSmoothStartValue = UnitToMm(m_dSmoothStartValue);
    p->m_dGapBetween = UnitToMm(m_dGapBetween);
    p->m_bEnableSmoothStart = m_bEnableSmoothStart;
    p->m_dGapBetweenrepepeatTimes = UnitToMm(m_dGapBetweenrepepeatTimes);
}

// UpdateData reads all fields into the members, but just the parameter of the given id is written.
void CDlgLeft1::OnLengthEdited(int id) {
    UpdateData(true);
    MachineParameters* p = Para();
    if (p == nullptr)
        return;
    for (const LengthOption& option : kLengthOptions)
        if (option.id == id)
            p->*option.parameter = UnitToMm(this->*option.member);
}

// Stores the box first, then its length field, then settles the options that exclude each other.
void CDlgLeft1::OnCheck(int id) {
    UpdateData(true);
    MachineParameters* p = Para();
    if (p == nullptr)
        return;
    for (const CheckOption& option : kCheckOptions)
        if (option.id == id)
            p->*option.parameter = this->*option.member;
    // The length beside the box is stored along with it, so switching an option on uses the value
    // shown at that moment.
    if (const int length = CompanionLength(id); length != 0)
        OnLengthEdited(length);
    switch (id) {
        case 1979:
            // Switching 1979 on clears 1976. The parameter is written here as well, because
            // changing the box from code does not send the click that would store it.
            if (m_bFeedNestPageLen && m_bNotCutPolyinPage) {
                m_bNotCutPolyinPage = 0;
                p->m_bNotCutPolyinPage = 0;
                UpdateData(false);
            }
            break;
        case 1968:
            // 1968 and 1966 exclude each other: switching either on clears the other in member,
            // parameter and field, and button 2172 follows 1968.
            ShowItem(2172, m_bEnableReverseCaptureFun != 0);
            if (m_bEnableReverseCaptureFun) {
                m_bStartSearchSideFunction = 0;
                p->m_bStartSearchSideFunction = 0;
                UpdateData(false);
            }
            break;
        case 1966:
            if (m_bStartSearchSideFunction) {
                m_bEnableReverseCaptureFun = 0;
                p->m_bEnableReverseCaptureFun = 0;
                ShowItem(2172, false);
                UpdateData(false);
            }
            break;
        case 2054:
            OnWatchToggled();
            break;
        default:
            break;
    }
}

// --- Run, trace, tryout ----------------------------------------------------------------------------

void CDlgLeft1::SendStart() {
    // Sends the strip the same command as a click on its start button, so the strip's own handling
    // of a start applies here too. Without a frame or strip nothing happens.
    if (MainFrame() != nullptr && MainFrame()->BottomPanel() != nullptr)
        MainFrame()->BottomPanel()->OnCommand(IDC_START_PAUSE);
}

// Starts a run of the pages, or asks the going one to end. The test for a going page run has to
// come first: past it, any cutting thread is a reason to refuse.
void CDlgLeft1::OnRunToggle() {
    CNewMotionCard* card = &Card();
    // While the run of the pages goes, the toggle asks it to end: the page being cut is finished,
    // no later page is started.
    if (m_pageRunActive && *m_pageRunActive) {
        card->m_bRunIdle = 1;
        return;
    }
    // A page run moves the machine as the strip's start does, so it is refused where the start is:
    // beside another cutting thread, or on a machine whose X and Y were not homed.
    if (card->HasCuttingThread(1)) {
        ShowAndLogRunError(kTextCuttingThreadExists);
        return;
    }
    if (!card->IsAxisHomed(1) || !card->IsAxisHomed(2)) {
        ShowAndLogRunError(kTextAxisNotHomed);
        return;
    }
    // The trace, idle and stop flags are set before StartPageRun, so the new run does not begin
    // with a stop request or idle mark left by an earlier one.
    g_bDrawCutTrace = 0;
    card->m_bRunIdle = 0;
    g_bStopRequest = 0;
    // Each run gets its own flag, shared with its end callback. The callback can therefore still
    // clear it after the panel has gone, and a late callback cannot mark a newer run as ended.
    auto active = std::make_shared<std::atomic<bool>>(true);
    m_pageRunActive = active;
    // The pages and the selected page as the windows show them now, read here on the window
    // thread: the run cuts what was on the screen when the operator pressed the button.
    card->StartPageRun(ruviri::DescribeCuttingJob(card->m_pDoc), [active] { *active = false; });
}

// The pointer is null until the first run has been started.
bool CDlgLeft1::IsPageRunActive() const {
    return m_pageRunActive && *m_pageRunActive;
}

// Each group of lists is emptied under its own mutex, and the first lock is released before the
// second is taken, so the two are never held together. The lists themselves stay in place; only
// their contents go.
void CDlgLeft1::OnClearTrace() {
    {
        std::lock_guard<std::mutex> lock(Card().m_hCutTraceMutex);
        for (auto& list : g_aCutTraceLists)
            list.clear();
    }
    {
        std::lock_guard<std::mutex> lock(Card().m_hTrackMutex);
        for (auto& tracks : Card().m_vecHeadTracks)
            tracks.clear();
    }
    if (MainFrame() != nullptr && MainFrame()->View() != nullptr)
        MainFrame()->View()->update();
}

// The flag is raised before the start command, so that the run it leads to can already see it.
void CDlgLeft1::OnTryout() {
    g_bTryoutRun = 1;
    SendStart();
}

// --- Pages -------------------------------------------------------------------------------------------

void CDlgLeft1::OnDivide() {
    CRuviRIDoc* document = Document();
    UpdateData(true);
    MachineParameters* p = Para();
    if (p != nullptr)
        p->m_dPageLength = UnitToMm(m_dPageLength);
    if (document == nullptr || m_bDividing || p == nullptr)
        return;
    // The earlier thread has cleared m_bDividing as its last step, so this join hardly waits. It
    // is needed because assigning to a std::thread that is still joinable ends the program.
    if (m_divideThread.joinable())
        m_divideThread.join();
    // Set on the window thread before the worker starts, so a second click cannot slip in between.
    m_bDividing = true;
    WriteLog(GetLangText(kTextDivide).GetString());
    // The length is handed over as a copy, so a change of the parameter during the division does
    // not affect it.
    const double length = p->m_dPageLength;
    m_divideThread = std::thread([this, document, length] {
        document->SplitJobIntoPages(length);
        m_bDividing = false;
    });
}

// Blocks the caller until the pages are made, and returns at once when no division was started or
// it has already been joined. The division thread must not call it, since it would wait for
// itself.
void CDlgLeft1::WaitForDivision() {
    if (m_divideThread.joinable())
        m_divideThread.join();
}

// The first page becomes the current one in the list and in m_nCurPage, without a call to
// ShowPage. An empty set of names hides the list and its caption.
void CDlgLeft1::FillPageList(const std::vector<CString>& names) {
    m_pPages->clear();
    for (const CString& name : names)
        m_pPages->addItem(QString::fromUtf8(name.GetString()));
    if (!names.empty()) {
        m_pPages->setCurrentIndex(0);
        m_nCurPage = 0;
    }
    ShowItem(1724, !names.empty());
    ShowItem(1845, !names.empty());
    UpdateData(false);
}

// Records a page that is already shown: the document is not asked to change anything. A number
// outside the list is recorded too, while the list keeps its selection.
void CDlgLeft1::SetCurrentPage(int page) {
    m_nCurPage = page;
    if (page >= 0 && page < m_pPages->count())
        m_pPages->setCurrentIndex(page);
}

void CDlgLeft1::OnPageSelected() {
    UpdateData(true);
    const int page = m_pPages->currentIndex();
    CRuviRIDoc* document = Document();
    if (document == nullptr || page < 0 || page == m_nCurPage)
        return;
    // The document gets the new page and the one being left, so m_nCurPage may be changed only
    // after the call. Choosing the current page again has already returned above.
    document->ShowPage(page, m_nCurPage);
    m_nCurPage = page;
    if (MainFrame() != nullptr && MainFrame()->View() != nullptr)
        MainFrame()->View()->update();
}

// Refused while the division thread is still working on the document, since RebuildPages would
// change the same pages. Without a document the list is still emptied and hidden.
void CDlgLeft1::OnCancelDivision() {
    if (m_bDividing)
        return;
    CRuviRIDoc* document = Document();
    m_pPages->clear();
    ShowItem(1724, false);
    ShowItem(1845, false);
    m_nCurPage = 0;
    if (document == nullptr)
        return;
    document->RebuildPages();
    if (MainFrame() != nullptr && MainFrame()->View() != nullptr)
        MainFrame()->View()->update();
}

// --- Watched folder -------------------------------------------------------------------------------

void CDlgLeft1::OnChooseWatchFolder() {
    UpdateData(true);
    const QString folder = ChooseFolder(this, LangQ(kTextWatchTitle), GetDlgItemText(2052));
    // An empty answer means no folder was chosen: the field and the parameter stay as they were.
    if (folder.isEmpty())
        return;
    SetDlgItemText(2052, folder);
    const CString chosen(folder.toUtf8().constData());
    if (MachineParameters* p = Para())
        p->m_str_File_fold = chosen;
    m_strWatchFolder = chosen;
    UpdateData(false);
}

void CDlgLeft1::OnWatchToggled() {
    if (m_bAutoWatch)
        StartWatcher();
    else
        StopWatcher();
}

// Ends an earlier watcher first, so there is at most one. The folder comes from the field, not
// from the parameter.
void CDlgLeft1::StartWatcher() {
    StopWatcher();
    const QString folder = GetDlgItemText(2052);
    m_strWatchFolder = CString(folder.toUtf8().constData());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;  // a folder that cannot be watched ends the watcher at once; the box stays set
    m_pWatcher = new QFileSystemWatcher(QStringList{folder}, this);
    // Starts at -3001 so that even a change at 0 ms is handled, being 3001 ms after it. Changes at
    // 500, 2000 and 3600 ms lead to imports at 500 and 3600; the one at 2000 is only 1500 ms after
    // the last handled one. Time and clock are shared pointers so that they live as long as the
    // connection that uses them.
    auto lastHandled = std::make_shared<qint64>(-kWatchQuietMs - 1);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    connect(m_pWatcher, &QFileSystemWatcher::directoryChanged, this, [this, lastHandled, clock] {
        const qint64 now = clock->elapsed();
        if (now - *lastHandled < kWatchQuietMs)
            return;
        *lastHandled = now;
        ImportWatchedFolder();
    });
}

// Deleting the watcher also ends its connection, and deleting a null pointer does nothing, so this
// may be called when none is going.
void CDlgLeft1::StopWatcher() {
    delete m_pWatcher;
    m_pWatcher = nullptr;
}

void CDlgLeft1::ImportWatchedFolder() {
    const QString folder = GetDlgItemText(2052);
    // The message appears only if the cut does not stand beside a queue or load of this panel.
    // While files are being worked through, a new change in the folder just adds to the queue.
    if (Card().HasCuttingThread(1) && m_queuedFiles.empty() && !m_bWaitingForLoad) {
        AfxMessageBox("切割过程中，不可导入文件,请切割完毕再尝试", MB_OK);
        return;
    }
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::NoSort);
    for (const QString& name : names) {
        // Compares the last three letters without regard to case, so both part.dxf and PART.DXF
        // are taken.
        if (!name.right(3).toUpper().endsWith("DXF"))
            continue;
        const CString path((folder + "/" + name).toUtf8().constData());
        // The whole folder is read on each change, so files still waiting are found again and must
        // not be queued twice.
        if (std::find(m_queuedFiles.begin(), m_queuedFiles.end(), path) == m_queuedFiles.end())
            m_queuedFiles.push_back(path);
    }
    if (!m_queuedFiles.empty())
        m_pImportTimer->start();
}

// Runs from the timer and from OnImportEnded. Each call takes at most one step: wait for the cut,
// finish a load and start its run, or open the next file. What is not ready yet is left to a later
// tick.
void CDlgLeft1::ImportNextQueued() {
    // One file at a time: the next is imported once the run of the one before has ended.
    if (Card().HasCuttingThread(1))
        return;
    if (m_bWaitingForLoad) {
        // Both are needed: the notice that the drawing was read, and the document being free
        // again, before the file is removed and the run started.
        if (m_bLoadEnded && g_bDocOpIdle != 0) {
            m_bWaitingForLoad = false;
            m_bLoadEnded = false;
            // The drawing is read only now (its load runs on a worker): the file can go.
            QFile::remove(QString::fromUtf8(m_loadingFile.GetString()));
            m_loadingFile = CString();
            SendStart();
        }
        return;
    }
    if (m_queuedFiles.empty()) {
        m_pImportTimer->stop();
        return;
    }
    CRuviRIDoc* document = Document();
    // Returns before anything is taken from the queue, so the file is tried again at the next
    // tick.
    if (document == nullptr || g_bDocOpIdle == 0)
        return;
    const CString path = m_queuedFiles.front();
    m_queuedFiles.pop_front();
    // Cleared before the file is opened, so that a flag left by an earlier load cannot be taken
    // for this one's.
    ClearLoadFinished();
    MachineParameters* p = Para();
    // The parameter is 1 just for the call of OpenDrawingFile; the operator's own setting is put
    // back whether or not the file opened.
    const int keep = p != nullptr ? p->m_bDonotChangeOriginalPos : 0;
    if (p != nullptr)
        p->m_bDonotChangeOriginalPos = 1;
    const bool opened = document->OpenDrawingFile(path, FileNameOf(path));
    if (p != nullptr)
        p->m_bDonotChangeOriginalPos = keep;
    // A file that did not open stays in the folder: nothing of it has been read.
    if (opened)
        m_loadingFile = path;
    m_bLoadEnded = false;
    // Waits only for a file that did open; after a failed one the next tick goes on with the rest
    // of the queue.
    m_bWaitingForLoad = opened;
}

void CDlgLeft1::OnImportEnded(const ImportEnd& end) {
    // The notice of a conversion that ended before this file's load began is not this file's: its
    // load-finished flag was cleared since.
    if (!end.loaded || !m_bWaitingForLoad || g_bLoadFinished == 0)
        return;
    // The step is tried at once instead of at the next tick. If the document is still busy,
    // m_bLoadEnded stays set and the timer completes it later.
    m_bLoadEnded = true;
    ImportNextQueued();
}

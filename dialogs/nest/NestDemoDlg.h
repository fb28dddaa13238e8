#pragma once
// The nesting task dialog of the drawing. The document opens it on its closed contours, grouped
// into parts: every group becomes a kernel part with a unique name, a count, a rotation style and
// a colour, and one sheet of the quick-nest size is added. The dialog is modeless and lives as
// long as the document, which rebuilds the task on every nesting command (ClearTask, then
// BuildNestTask). It always runs in drawing mode: the controls for editing parts by hand stay
// hidden. Controls keep their numbers as object names.
#include <QDialog>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "machine/parameters/MachineParameters.h"
#include "dialogs/nest/NestParamFile.h"
#include "platform/mfc/Mfc.h"
#include "platform/nestkernel/NestFacade.h"
#include "platform/nestkernel/NestParam.h"
#include "platform/nestkernel/NestTask.h"

class CCompoundCurve;
class CNewMotionCard;
class CRuviRIDoc;
class CBox3D;
class CGridListCtrlEx;
class GeomItemViewWnd;
class PartViewWnd;
class QCheckBox;

// The grade and rotation-style texts of the lists, and back.
CString GradeToName(int grade);
int GradeFromName(const CString& name);
QStringList GetGradeNames();
CString RotStyleToName(int style);
// The style of a full name or of a shown name; 0 for any other text.
int RotStyleFromName(const CString& name);
// The half of the name in the operator's language, as the lists show it.
CString RotStyleShownName(int style);
QStringList GetRotStyleNames();

class NestDemoDlg : public QDialog {
    Q_OBJECT
public:
    using CurveGroups = std::vector<std::vector<CCompoundCurve*>>;
    static constexpr int kTemplateId = 102;

    // The card's record gives and keeps the quick-nest values; its document takes the result.
    NestDemoDlg(QWidget* parent, CNewMotionCard& card);
    ~NestDemoDlg() override;

    // Stores the running state (the document passes 1) and hides and disables the part editing
    // and import controls and the three check boxes.
    void SetRunningState(int value);
    // The program folder + "/Files/NestingFileTemp/Nesting_temp.xml"; creates the folder when it
    // is missing. Nothing is written into it.
    void GetTempTaskFile(CString& path);
    // Removes every part and sheet of the task and empties the curve groups.
    void ClearTask();
    // Take over the groups (the curve pointers pass over; the curves stay the document's) and
    // empty the source.
    void SetPartCurveGroups(CurveGroups& groups);
    void SetMatCurveGroups(CurveGroups& groups);
    // Builds a part of every part group whose contours close, and the one sheet.
    void BuildNestTask();
    // True when no part has a nest count above 0.
    bool NoPartNested() const;
    void UpdateLanguageTexts();

    void LoadNestParamFile(const CString& path);
    void SaveNestParamFile(const CString& path);
    // The check boxes and their members: towards the members with save, else towards the boxes.
    void UpdateData(bool save);

    // The previews show one part and one sheet.
    void ShowPartPreview(const ZavaDivedevuz::NestPartPtr& nestPart);
    void ShowSheetPreview(const ZavaDivedevuz::MatPtr& mat);

    // The part list (1002): row 0 is the defaults row, a row per part follows, each with its
    // nest part's ID. The sheet list (1004): a row per sheet with its sheet's ID.
    CGridListCtrlEx* PartListCtrl() const { return m_pPartListCtrl; }
    CGridListCtrlEx* MatListCtrl() const { return m_pMatListCtrl; }
    PartViewWnd* PartView() const { return m_pPartView; }
    void InitPartListColumns();
    void InitMatListColumns();
    void AddDefaultsRow();
    void AddPartRow(const ZavaDivedevuz::NestPartPtr& nestPart);
    void AddMatRow(const ZavaDivedevuz::MatPtr& mat);
    // The previews follow the last selected row of their list.
    void ShowSelectedPart();
    void ShowSelectedMat();
    // A cell edit of the operator; the cell holds the new text already.
    void OnPartListEndEdit(int row, int column, const QString& text);
    void OnMatListEndEdit(int row, int column, const QString& text);

    // Where the quick-nest values come from: the machine parameter record by default.
    using MachineParametersReader = std::function<MachineParameters()>;
    void SetMachineParametersReader(MachineParametersReader reader) {
        m_readMachineParameters = std::move(reader);
    }
    // Where the defaults row's part count and rotation style go: the machine parameter record.
    using MachineParametersWriter = std::function<void(const MachineParameters&)>;
    void SetMachineParametersWriter(MachineParametersWriter writer) {
        m_writeMachineParameters = std::move(writer);
    }
    // The document's grid pitch of a group (the document's array command uses the same): by
    // default that of the card's document, or of a document of the dialog's own when there is none.
    using PitchFinder =
        std::function<int(std::vector<CCompoundCurve*>& group, CBox3D& box, int mode, double& stepX,
                          double& stepY, unsigned char& pairFlag, double& extraX, double& extraY)>;
    void SetPitchFinder(PitchFinder finder) { m_findPitch = std::move(finder); }
    // The folder the run writes into; the program's nested-results folder when empty.
    void SetResultsFolder(const CString& folder) { m_strResultsFolder = folder; }
    CString ResultsFolder() const;

    // The name the document gives a curve that has none.
    using DefaultCurveNamer = std::function<CString(const CCompoundCurve*)>;
    void SetDefaultCurveNamer(DefaultCurveNamer namer) { m_defaultCurveName = std::move(namer); }

    // What the document's nesting command does with the groups it collected: on first use (a
    // null dialog) creates the dialog without a parent on the card given, sets drawing mode and makes the
    // temporary task folder; then every time ClearTask, SetPartCurveGroups, SetMatCurveGroups and
    // BuildNestTask, and centres, shows and activates it. Returns the dialog, which the caller
    // keeps (and deletes) for the document's lifetime.
    static NestDemoDlg* RunNestCommand(NestDemoDlg* dialog, CurveGroups& partGroups, CurveGroups& sheetGroups,
                                       CNewMotionCard& card);

    // Execute (1000): no part gives language text 1105, no sheet 1106; otherwise the run.
    void OnExecute();
    // Lays every part out over the sheets of its grade and writes the sheets as DXF files into the
    // results folder, then the marker "a.io", and closes the dialog. The layout runs on a worker,
    // on copies of the parts, while a progress window names the part and the sheets written so
    // far; the window's thread stays free. Its Cancel stops the worker within the part's layout,
    // writes no marker, leaves the drawing and the record as they were and the dialog open. A run
    // that completes moves the drawing's parts as the layout moved them, on the window's thread.
    void RunArrayNesting();
    // Lays out one part (its curve group, which ends empty) and writes its full and last sheet
    // files; false when nothing was written.
    bool NestPartGroupToFiles(std::vector<CCompoundCurve*>& group, const CString& basePath);
    // The grid of cells of the group on the sheet (see the counts); the group ends holding the
    // full-sheet copies and lastSheet the last-sheet copies, the group's own curves leave it.
    // 1 when laid out, 0 when a pitch, a sheet side or (pair) a spare width is 0, -1 when not one
    // cell fits, -2 when the sheet would hold more than kMaxPartsPerSheet parts, -3 when the run
    // was cancelled while it copied; in the failures nothing changes.
    int LayoutPartArray(std::vector<CCompoundCurve*>& group, std::vector<CCompoundCurve*>& lastSheet,
                        double minX, double maxX, double minY, double maxY, bool pairFlag, int copies,
                        double sheetLength, double sheetWidth, double pitchX, double pitchY, double spareX,
                        double spareY, double originX, double originY);
    // Writes the curves (not the hidden ones) as line and full-circle items into a DXF file and
    // deletes them; "Fail to save the sheet." when it cannot be written.
    bool SaveSheetAsDxf(const CString& path, std::vector<CCompoundCurve*>& curves);
    // The sheet commands: Add Rect Material (1007) opens the sheet dialog on a new sheet of the
    // remembered size and count; Edit Material (1009) on the one selected sheet; Delete Material
    // (1006) removes the selected sheets; Config (1005) opens the quick-nest settings.
    void OnAddRectMaterial();
    void OnEditMaterial();
    void OnDeleteMaterial();
    void OnConfig();
    // How the two dialogs are run: modally by default; a test answers for the operator.
    using MaterialDialogRunner = std::function<int(const ZavaDivedevuz::MatPtr& mat)>;
    void SetMaterialDialogRunner(MaterialDialogRunner runner) { m_runMaterialDialog = std::move(runner); }
    using QuickNestDialogRunner = std::function<int()>;
    void SetQuickNestDialogRunner(QuickNestDialogRunner runner) { m_runQuickNestDialog = std::move(runner); }
    static constexpr int kTextEditOneSheet = 1103;
    static constexpr int kTextPolygonSheet = 1104;

    // Quit (1001): saves the parameter file and closes the dialog, which the document keeps.
    void OnQuit();
    // The outline of a sheet as line items.
    static ZavaDivedevuz::GeomItemListPtr SheetOutlineItems(const ZavaDivedevuz::MatPtr& mat);

    // The sheet outline of length (x) by width (y), as its four lines.
    static ZavaDivedevuz::GeomItemListPtr BuildSheetOutline(double length, double width);

    int m_bDrawingMode = 0;
    CurveGroups m_vecPartCurveGroups;
    CurveGroups m_vecMatCurveGroups;
    int m_iSheetPartCount = 0;
    int m_iLastSheetPartCount = 0;
    int m_iFullSheetCount = 0;
    int m_bUpdatingList = 0;
    ZavaDivedevuz::NestPartListPtr m_pNestPartList;
    std::map<std::int64_t, int> m_mapNestedCount;
    std::map<std::int64_t, COLORREF> m_mapPartColor;
    std::map<CString, std::vector<int>> m_mapPartItemGroups;
    ZavaDivedevuz::MatListPtr m_pMatList;
    ZavaDivedevuz::NestParam m_nestParam;
    int m_iNestingTime = 60;
    int m_bNeedSheetBorder = 1;
    int m_bOutputOnce = 0;
    int m_iColorIndex = -1;
    int m_bAutoSaveTask = 0;
    int m_bAutoQuit = 0;
    int m_bUseLastAlg = 0;

    static constexpr int kPartPriority = 10;
    static constexpr double kCurveItemTolerance = 0.1;
    static constexpr COLORREF kBackgroundColor = 0xFDF7EF;
    static constexpr int kTextCaption = 367;
    static constexpr int kTextNoSheetOutline = 1102;
    static constexpr int kTextParamFileNotSaved = 2560;
    static constexpr int kTextPartSize = 2875;
    static constexpr int kTextNoPart = 1105;
    static constexpr int kTextNoSheet = 1106;
    // "No part has a count above 0: nothing is nested."
    static constexpr int kTextNoCount = 2915;
    // "The part %s fits %d times on the sheet, more than the %d parts a sheet file holds: it is
    // not laid out."
    static constexpr int kTextTooManyOnSheet = 2916;
    // "The part %s is larger than the sheet (%.3f x %.3f mm): it is not laid out."
    static constexpr int kTextPartLargerThanSheet = 2920;
    // "Nesting part %d of %d: %d sheets so far", the progress of a run.
    static constexpr int kTextRunProgress = 2918;
    // The title of the run's progress window: "Nesting".
    static constexpr int kTextRunTitle = 2919;
    // The most parts one sheet file holds: a part so small that more fit is no real part, and
    // its sheet would take gigabytes.
    static constexpr int kMaxPartsPerSheet = 10000;

private:
    void CreateControls();
    // The kernel object of a row, by the ID the row keeps; null for the defaults row.
    ZavaDivedevuz::NestPartPtr PartOfRow(int row) const;
    ZavaDivedevuz::MatPtr MatOfRow(int row) const;
    // Clears the selection of the list and selects its last row, scrolled into view.
    static void SelectLastRow(CGridListCtrlEx* list);
    // The sheet named "KRV_mat" of the quick-nest size, or a message and no sheet.
    void BuildSheet(const MachineParameters& para);
    NestTaskOptions Options() const;
    // Without a finder set, the document's: that of the card's document, or of one of our own.
    void UseDefaultPitchFinder();
    void SetOptions(const NestTaskOptions& options);

    QCheckBox* m_pCheckAutoQuit = nullptr;       // 2026
    QCheckBox* m_pCheckAutoSaveTask = nullptr;   // 2027
    QCheckBox* m_pCheckUseLastAlg = nullptr;     // 2028
    CGridListCtrlEx* m_pPartListCtrl = nullptr;  // 1002
    CGridListCtrlEx* m_pMatListCtrl = nullptr;   // 1004
    PartViewWnd* m_pPartView = nullptr;          // 1021
    GeomItemViewWnd* m_pMatView = nullptr;       // 8022
    CNewMotionCard& m_card;
    MachineParametersReader m_readMachineParameters;
    MachineParametersWriter m_writeMachineParameters;
    DefaultCurveNamer m_defaultCurveName;
    PitchFinder m_findPitch;
    MaterialDialogRunner m_runMaterialDialog;
    QuickNestDialogRunner m_runQuickNestDialog;
    CString m_strResultsFolder;
    // The record's values during a run: the run writes the sheet size and the part count into it.
    MachineParameters m_runParams;
    // Set while a run's worker lays out: its Cancel. The layout looks at it between cells.
    const std::atomic<bool>* m_pRunCancel = nullptr;
    bool RunCancelled() const { return m_pRunCancel != nullptr && m_pRunCancel->load(); }
    // The document of the default pitch finder when the card has none.
    std::unique_ptr<CRuviRIDoc> m_pOwnDocument;
};

#pragma once
// The nesting task dialog of the drawing. The document opens it on its closed contours, grouped
// into parts: every group becomes a kernel part with a unique name, a count, a rotation style and
// a colour, and one sheet of the quick-nest size is added. The dialog is modeless and lives as
// long as the document, which rebuilds the task on every nesting command (ClearTask, then
// BuildNestTask). It always runs in drawing mode: the controls for editing parts by hand stay
// hidden. Controls keep their numbers as object names.
#include <QDialog>

#include <functional>
#include <map>
#include <vector>

#include "machine/MachineParameters.h"
#include "nest/client/dialogs/NestParamFile.h"
#include "platform/mfc/Mfc.h"
#include "platform/nestkernel/NestFacade.h"
#include "platform/nestkernel/NestParam.h"
#include "platform/nestkernel/NestTask.h"

class CCompoundCurve;
class GeomItemViewWnd;
class PartViewWnd;
class QCheckBox;
class QTreeWidget;

class NestDemoDlg : public QDialog {
    Q_OBJECT
public:
    using CurveGroups = std::vector<std::vector<CCompoundCurve*>>;
    static constexpr int kTemplateId = 102;

    explicit NestDemoDlg(QWidget* parent = nullptr);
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

    // The previews show one part and one sheet (the lists that select them come later).
    void ShowPartPreview(const ZavaDivedevuz::NestPartPtr& nestPart);
    void ShowSheetPreview(const ZavaDivedevuz::MatPtr& mat);

    // Where the quick-nest values come from: the machine parameter record by default.
    using MachineParametersReader = std::function<MachineParameters()>;
    void SetMachineParametersReader(MachineParametersReader reader) {
        m_readMachineParameters = std::move(reader);
    }
    // The name the document gives a curve that has none.
    using DefaultCurveNamer = std::function<CString(const CCompoundCurve*)>;
    void SetDefaultCurveNamer(DefaultCurveNamer namer) { m_defaultCurveName = std::move(namer); }

    // What the document's nesting command does with the groups it collected: on first use (a
    // null dialog) creates the dialog without a parent, sets drawing mode and makes the temporary
    // task folder; then every time ClearTask, SetPartCurveGroups, SetMatCurveGroups and
    // BuildNestTask, and centres, shows and activates it. Returns the dialog, which the caller
    // keeps (and deletes) for the document's lifetime.
    static NestDemoDlg* RunNestCommand(NestDemoDlg* dialog, CurveGroups& partGroups,
                                       CurveGroups& sheetGroups);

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

private:
    void CreateControls();
    // The sheet named "KRV_mat" of the quick-nest size, or a message and no sheet.
    void BuildSheet(const MachineParameters& para);
    NestTaskOptions Options() const;
    void SetOptions(const NestTaskOptions& options);

    QCheckBox* m_pCheckAutoQuit = nullptr;      // 2026
    QCheckBox* m_pCheckAutoSaveTask = nullptr;  // 2027
    QCheckBox* m_pCheckUseLastAlg = nullptr;    // 2028
    QTreeWidget* m_pPartListCtrl = nullptr;     // 1002
    QTreeWidget* m_pMatListCtrl = nullptr;      // 1004
    PartViewWnd* m_pPartView = nullptr;         // 1021
    GeomItemViewWnd* m_pMatView = nullptr;      // 8022
    MachineParametersReader m_readMachineParameters;
    DefaultCurveNamer m_defaultCurveName;
};

#pragma once
// The job options page of the left pane: the options of the next cutting run. It starts and stops
// a run of all pages, clears the drawn run trace, starts a tryout run, sets the repeat count and
// distance, divides the job into pages of a length and shows one page, edits the advanced path
// options, and watches a folder whose DXF files are imported and cut one after the other. Every
// option lives in the machine parameters: a change is written there at once (lengths in mm, shown
// in the display unit); the parameter file is saved by the program's end.
#include <QFileSystemWatcher>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "ui/LeftPanel.h"

class CNewMotionCard;
class CRuviRIDoc;
class ImportEndSubscription;
struct ImportEnd;
class QComboBox;
class QTimer;
struct MachineParameters;

class CDlgLeft1 : public CLeftPanel {
    Q_OBJECT
public:
    static constexpr int kTemplate = 343;
    static constexpr QSize kTemplateSize{316, 450};

    CDlgLeft1(QWidget* parent, CNewMotionCard& card);
    ~CDlgLeft1() override;

    void SetDocument(CRuviRIDoc* document) { m_pDoc = document; }
    void OnInitDialog();
    void SetTexts();
    void SetUnitLabels() { UpdateUnitLabels(); }
    // After a switch of the display unit, the lengths in the new unit.
    void ShowLengthsInDisplayUnit();

    int GetRepeatTimes() const { return m_nRepeatTimes.load(); }
    int GetCurrentPage() const { return m_nCurPage; }
    // True while the run of the job's pages that "on/off" started has not ended.
    bool IsPageRunActive() const;
    void SetCurrentPage(int page);
    // The view's page list refill: one entry "Page%d" per page; page 0 shown and selected.
    void FillPageList(const std::vector<CString>& names);
    QComboBox* PageList() const { return m_pPages; }

    void OnRunToggle();
    void OnClearTrace();
    void OnTryout();
    void OnDivide();
    void OnCancelDivision();
    void OnPageSelected();
    void OnChooseWatchFolder();
    void OnWatchToggled();
    // The folder import (button 1593 and the watcher): the DXF files of the folder, each imported
    // and its run started once the one before has ended, never two at once.
    void ImportWatchedFolder();
    bool IsWatching() const { return m_pWatcher != nullptr; }
    // Waits until a page division of this panel has ended (tests).
    void WaitForDivision();

    // The reverse-capture settings window of button 2172, filled by the reverse-side cutting part;
    // empty: the button logs and does nothing.
    static std::function<void(QWidget* parent)>& ReverseCaptureSettingsHook();

    // Read by the cutting thread (the run's repeat count) while the panel writes it.
    std::atomic<int> m_nRepeatTimes{0};
    int m_nCurPage = 0;
    // The unit the length fields show (1 inch, 0 mm).
    int m_iShownUnit = 0;
    double m_dGapBetweenrepepeatTimes = 0, m_dPageLength = 0, m_dChuxueValue = 0, m_dInnerChuxueValue = 0;
    double m_dSmoothStartValue = 0, m_dSmoothStartLength = 0, m_dGapBetween = 0, m_dRoundRadius = 0;
    int m_bSetGapDistance = 0, m_bCutFromCurrentPage = 0, m_bOnlycutOnepage = 0, m_bNotCutPolyinPage = 0;
    int m_bLastPageFeed = 0, m_bFeedNestPageLen = 0, m_bMarkCrossPages = 0, m_bEnableReverseCaptureFun = 0;
    int m_bEnableChuxueValue = 0, m_bEnableInnerChuxueValue = 0, m_bEnableSmoothStart = 0, m_bRoundCurves = 0;
    int m_bCombineOnlyLine = 0, m_bCollisionCheck = 0, m_bStartSearchSideFunction = 0;
    int m_bOnlyShowOutContour = 0, m_bShowCurveName = 0, m_bRouterParameterCusomized = 0, m_bArcInitalDir = 0;
    int m_bAutoWatch = 0;
    CString m_strWatchFolder;

protected:
    // Enter takes the fields into the parameters and never closes the page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CRuviRIDoc* Document();
    MachineParameters* Para() const;
    void OnCheck(int id);
    void OnLengthEdited(int id);
    void StoreLengths();
    void StartWatcher();
    void StopWatcher();
    void ImportNextQueued();
    // The notice of a drawing conversion's end: the watched file's load has finished.
    void OnImportEnded(const ImportEnd& end);
    void SendStart();

    CNewMotionCard* m_pCard;  // the card given at construction
    CNewMotionCard& Card() const { return *m_pCard; }
    CRuviRIDoc* m_pDoc = nullptr;
    QComboBox* m_pPages = nullptr;
    QFileSystemWatcher* m_pWatcher = nullptr;
    std::deque<CString> m_queuedFiles;
    QTimer* m_pImportTimer = nullptr;
    bool m_bWaitingForLoad = false;
    // The conversion of the file waited for has ended (its notice came).
    bool m_bLoadEnded = false;
    std::unique_ptr<ImportEndSubscription> m_pImportEnd;
    // The watched file being loaded; removed from the folder once its load has finished.
    CString m_loadingFile;
    std::thread m_divideThread;
    std::atomic<bool> m_bDividing{false};
    // Set while the run of the pages that the toggle started goes; the card's worker clears it.
    std::shared_ptr<std::atomic<bool>> m_pageRunActive;
};

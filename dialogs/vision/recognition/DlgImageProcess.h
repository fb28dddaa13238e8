#pragma once
// The image-processing dialog: the operator tunes the tracing parameters, previews the traced
// contours over the picture (the document's recognition pass on a worker thread), edits them in
// the picture view, may add location marks, and hands the curves to the document or exports them
// as a picture and a DXF file.
#include <QDialog>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/document/ImagePreviewLink.h"
#include "machine/parameters/PictureRecognitionParameters.h"

class CImageTrace;
class CNewMotionCard;
class CRuviRIDoc;
class CStaticGL;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The DXF half of the export: by default the document's own writer (its live curves grouped by
// layer); a caller may replace it. While it is empty the export writes only the picture.
extern std::function<bool(CRuviRIDoc&, const std::string& path)> g_pfnExportDocumentDxf;

class CDlgImageProcess : public QDialog, public CImagePreviewLink {
    Q_OBJECT
public:
    // A point added by hand is offered card's page length.
    CDlgImageProcess(CRuviRIDoc* doc, CNewMotionCard& card, QWidget* parent = nullptr);
    ~CDlgImageProcess() override;

    void SetImageTrace(CImageTrace* tracer);
    void SetPlacement(const QRect& rect) { m_rcPlacement = rect; }
    int DoModal();

    // The recognition pass's view of the dialog.
    bool IsBusy() const override { return m_bBusy; }
    bool TryBeginBusy() override { return !m_bBusy.exchange(true); }
    void EndBusy() override { m_bBusy = false; }
    cv::Mat GetPreviewImage() const override;
    double GetClarityRatio() const override;
    CImageTrace* GetImageTrace() override { return m_pImageTrace; }
    PictureRecognitionParameters GetRecognitionPara() const override;
    void ShowTracedPolylines(const std::vector<CPolyline*>& polylines, double scale) override;
    void PostBusyStart() override { emit BusyStarted(); }
    void PostBusyEnd() override { emit BusyEnded(); }

    // Steps of the buttons and messages (public for the owner's and the tests' sake).
    void LoadParameters();
    void SaveParameters();
    void OnImageLoaded();
    void OnClarityReleased();
    void OnThresholdReleased();
    // Starts a preview on a worker thread; false when there is nothing to start it with.
    bool ExtractContour();
    // Waits for the preview workers started so far.
    void WaitForPreviews();
    // Preview threads not joined yet (the finished ones are joined when the next one starts).
    std::size_t GetPreviewThreadCount() const { return m_workers.size(); }
    void ContourOutput();
    // Location marks at the spacing (display unit); a negative spacing shows text 703.
    void AddLocationMarks(double spacing);
    // Saves m_para and the picture as the named set; false (message shown, nothing written) for
    // a refused name.
    bool SaveToLibrary(const std::string& name);
    void OpenLibrary();
    // Writes the export picture (and the DXF through g_pfnExportDocumentDxf); false when
    // nothing was written.
    bool Export(const std::string& chosenPath);
    // Sets edit mode 0 (delete), 1 (curve2line) or 2 (curve2Angle), clears the other two and
    // passes the three states to the picture view (keys F1, F2, F3).
    void SelectEditMode(int mode);
    // Takes the controls' values into the members (save) or shows the members (!save).
    void UpdateData(bool save);

    PictureRecognitionParameters m_para;
    int m_nClarity = 100;
    int m_nClarityMax = 100;
    CStaticGL* m_pView = nullptr;  // 1902
    QSlider* m_pThreshold = nullptr;
    QLabel* m_pThresholdText = nullptr;
    QSlider* m_pClarity = nullptr;
    QLabel* m_pClarityText = nullptr;
    QLineEdit* m_pResolution = nullptr;
    QLineEdit* m_pSmooth = nullptr;
    QLineEdit* m_pSample = nullptr;
    QLineEdit* m_pSimplify = nullptr;
    QLineEdit* m_pMinPixels = nullptr;
    QLineEdit* m_pOffset = nullptr;
    QLineEdit* m_pBlur = nullptr;
    QCheckBox* m_pOuter = nullptr;
    QCheckBox* m_pMinSize = nullptr;
    QLineEdit* m_pMinSizeValue = nullptr;
    QCheckBox* m_pMaxSize = nullptr;
    QLineEdit* m_pMaxSizeValue = nullptr;
    QCheckBox* m_pRealtime = nullptr;
    QCheckBox* m_pEditMode[3] = {nullptr, nullptr, nullptr};
    std::vector<QPushButton*> m_buttons;
    // Prompts of the buttons; the tests answer them. Empty optional: cancelled.
    std::function<std::optional<std::string>(const CString& prompt, const CString& preset)> m_askText;
    std::function<std::optional<std::string>()> m_askExportPath;

signals:
    void BusyStarted();
    void BusyEnded();

private:
    void BuildControls();
    void SetEditMode(int mode, bool on);
    void ApplyShownPolylines();

    CRuviRIDoc* m_pDoc = nullptr;
    CNewMotionCard& m_card;
    CImageTrace* m_pImageTrace = nullptr;
    QRect m_rcPlacement;
    std::atomic<bool> m_bBusy{false};
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;  // set by the thread as its last step
    };
    std::vector<Worker> m_workers;
    std::mutex m_pendingLock;
    std::vector<CPolyline*> m_pending;  // owned; traced copies waiting for the view
    mutable std::mutex m_paraLock;
};

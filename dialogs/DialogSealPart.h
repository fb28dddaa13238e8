#pragma once
// The quick designer of seal and gasket parts: round or rectangular, sized over a dimensioned
// drawing, with a preview of one part and of the array of copies and a cost estimate. It adds
// the part to the job as a new job, beside the curves already there, or in place of a part made
// before (modify mode), marks the curves it adds with the part's name, record and number, and
// opens the library, the cost details, the division and bridge settings and the information
// sheet.
//
// The dialog owns one parameter record (millimetres) and keeps working copies of its sizes in
// the display unit. Dependent values (hole count and angle, hole counts and pitches) follow a
// left-button press anywhere in the dialog and Enter, which never closes the dialog.
#include <QImage>

#include "dialogs/settings/SettingsDialog.h"
#include "geometry/records/SealPartPara.h"

class CDlgSealAddBridgeInfo;
class CDlgSealConnection;
class CNewMotionCard;
class CRuviRIDoc;
class QLabel;
class QTimer;

class CDialogSealPart : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 449;
    // Controls.
    static constexpr int kRoundRadio = 1054;
    static constexpr int kRectRadio = 1055;
    static constexpr int kNameEdit = 1397;
    static constexpr int kLibraryButton = 1774;
    static constexpr int kPicture = 1743;
    static constexpr int kArrayPreview = 1745;
    static constexpr int kSinglePreview = 1746;
    static constexpr int kCostLabel = 1772;
    static constexpr int kCostButton = 1771;
    static constexpr int kDivisionCheck = 1976;
    static constexpr int kBridgeCheck = 2114;
    static constexpr int kOptionButton = 1977;
    static constexpr int kNewButton = 1;
    static constexpr int kAddButton = 3;
    static constexpr int kModifyButton = 6;
    static constexpr int kStoreButton = 4;
    static constexpr int kPrintButton = 1781;
    static constexpr int kCuttingParametersButton = 1744;
    // The round part's copy-count edits.
    static constexpr int kRoundCopiesX = 1390;
    static constexpr int kRoundCopiesY = 1391;
    // The dimension drawings.
    static constexpr int kRoundBitmap = 446;
    static constexpr int kRectBitmap = 447;
    static constexpr int kBitmapWidth = 790;
    static constexpr int kBitmapHeight = 514;
    // The previews' client areas.
    static constexpr int kPreviewWidth = 240;
    static constexpr int kPreviewHeight = 170;
    // "No job is open: the seal part cannot be added."
    static constexpr int kTextNoDocument = 9600;

    // New-part mode: the record from the parameter file (or its defaults). The card gives the
    // material thickness and, unless one is set, the document the part goes into.
    CDialogSealPart(QWidget* parent, CNewMotionCard& card);
    // Modify mode on the record a part was made from; the shape cannot change.
    CDialogSealPart(const CSealPartPara& para, QWidget* parent, CNewMotionCard& card);
    ~CDialogSealPart() override;

    void LoadSealPartPara();
    // Controls into the working values and those into the record; false (told) when an edit does
    // not hold a number, with nothing taken.
    bool TakeSealPartPara();
    bool SaveSealPartPara();
    // The round part of a scanned part code, lengths in mm.
    void SetRoundSealParameters(double d1, double d2, double d3, int n, double d, double t);
    // Mode 0 new job, 1 beside the job, 2 in place of the edited part. False when nothing was
    // added (no job, or the generator refused the part and said why).
    bool AddSealPartToJob(int mode);
    // The generator on the document at (x, y) mm, for the part-code entry.
    bool GenerateRoundSeal(double x, double y);
    // The job the parts go to; without one, the card's open document.
    void SetDocument(CRuviRIDoc* doc) { m_pDocument = doc; }

    BOOL OnInitDialog() override;
    // Timer 0 (the first layout) and timer 1 (previews and cost).
    void OnTimer(int id);
    // The dependent values after a left-button press (enter false) or Enter (enter true).
    void UpdateDependentValues(bool enter);

    void OnRoundShape();
    void OnRectShape();
    void OnNew();
    void OnAdd();
    void OnModify();
    void OnDatabase();
    void OnAddToDatabase();
    void OnCostDetails();
    void OnPrintInfo();
    void OnDivision();
    void OnAddBridge();
    void OnOptionInfo();
    void OnCuttingParameters();
    void OnConnectionChanged();

    // Previews and cost estimate.
    void UpdateSinglePreview();
    void UpdateArrayPreview();
    void PaintRoundSealPreview(QPainter& dc, int w, int h) const;
    void PaintRectSealPreview(QPainter& dc, int w, int h) const;
    void PaintArrayPreview(QPainter& dc, int w, int h) const;
    double GetPartArea() const;
    double UpdateCostEstimate();
    // A white w x h picture with a black frame and the content of paint drawn in the outline pen.
    QImage PaintPreview(void (CDialogSealPart::*paint)(QPainter&, int, int) const, int w, int h) const;
    // The last pictures drawn, as shown.
    const QImage& SinglePreviewImage() const { return m_imgSingle; }
    const QImage& ArrayPreviewImage() const { return m_imgArray; }

    // The number of the last part added in this run; a new job starts it again.
    static int& SealPartCounter();

    CSealPartPara& Para() { return m_para; }
    // The working values: lengths in the display unit, angle, counts.
    CSealPartPara m_values;
    CString m_name;
    int m_iSealPartShape = 0;
    int m_circle_division = 0;
    int m_bAddBridge = 0;

    CDlgSealConnection* ConnectionDialog() const { return m_pConnection; }
    CDlgSealAddBridgeInfo* BridgeDialog() const { return m_pBridge; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    void PlaceDimensionFields();
    void ShowRoundSealControls();
    void ShowRectSealControls();
    void ApplyShapeLayout();
    void SetTexts();
    // The exchange of the pre-translation: nothing is taken, and nothing told, while an edit does
    // not hold a number.
    bool ExchangeQuietly();
    // Division or bridges switched: the other is cleared, the copies fixed at 1 x 1.
    void OnOptionChanged(int& option, int& other);
    void StopPreviewTimer();
    void DeleteRemovedCurves();
    CRuviRIDoc* Document() const;

    CNewMotionCard& m_card;
    CSealPartPara m_para;
    CRuviRIDoc* m_pDocument = nullptr;
    bool m_bModifyMode = false;
    bool m_bLayoutDone = false;
    CDlgSealConnection* m_pConnection = nullptr;
    CDlgSealAddBridgeInfo* m_pBridge = nullptr;
    QTimer* m_pPreviewTimer = nullptr;
    QLabel* m_pPicture = nullptr;
    QImage m_imgSingle;
    QImage m_imgArray;
    // The curves a modify took out of the job: this dialog's from then on.
    std::vector<class CCompoundCurve*> m_removedCurves;
};

namespace ruviri {
// The dialog modal: new-part mode (the tool-button bar) and modify mode on a part's record (the
// document's "check" command, which gives the document whose part it replaces); IDOK when a part
// was added.
int RunSealPartDialog(QWidget* parent, CNewMotionCard& card);
int RunSealPartDialog(const CSealPartPara& record, QWidget* parent, CRuviRIDoc& doc, CNewMotionCard& card);
// The part of a scanned "Morvane" code (lengths in mm, the material thickness t) generated into
// the job at (x, y) mm through a dialog that is never shown (the thickness goes to the card);
// false when the generator refused it.
bool PlaceSealPartFromCode(CRuviRIDoc& doc, CNewMotionCard& card, double d1, double d2, double d3, int n,
                           double d, double t, double x, double y);
}  // namespace ruviri

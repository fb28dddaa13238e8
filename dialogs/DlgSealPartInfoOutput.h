#pragma once
// The product information sheet: the customer's texts (company, contact, material, process notes
// and so on), kept in "SealPartPrintInfo.ini" from one use to the next, and the printed A4 page
// with the texts, a drawing of the seal part or of the job's curves, a QR part code and, for a
// seal part, a table of its dimensions. In seal part mode the code carries the round part's sizes,
// from which the file tree panel makes the part again; in curve mode it carries a file name.
#include <QDate>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "dialogs/settings/SettingsDialog.h"
#include "geometry/records/SealPartPara.h"

struct MachineParameters;

class CCompoundCurve;
class QPainter;
class QPrinter;
class QRect;

// The twelve texts of the sheet and the file-written marker.
struct CSealPartPrintInfo {
    static constexpr int kTextCount = 12;
    // The keys of section "SealPartPrintInfo", in the file's order.
    static const std::array<const char*, kTextCount> kKeys;
    enum Text {
        CompanyName,
        Address,
        Contact,
        Cellphone,
        Telephone,
        Fax,
        Material,
        Thickness,
        ProcessInfo,
        Package,
        GraphName,
        Personnel
    };

    std::array<CString, kTextCount> m_texts;
    int m_iFileWriteOKVar = 0;

    // False when the file could not be read (the record is unchanged then).
    bool Load(const CString& path);
    // Writes the texts and the marker only; false (with error set) when the file was not replaced.
    bool Save(const CString& path, CString* error = nullptr);
    void Clear();
};

class CDlgSealPartInfoOutput : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 768;
    static constexpr int kPrintButton = 1782;
    static constexpr int kSaveButton = 1490;
    static constexpr int kBarcodeButton = 1489;
    static constexpr int kThicknessEdit = 1390;
    // The edit of each text, in the order of CSealPartPrintInfo::Text, and its label (0 none).
    static const std::array<int, CSealPartPrintInfo::kTextCount> kEdits;
    static const std::array<int, CSealPartPrintInfo::kTextCount> kLabels;

    // Curve mode, set by the caller with SetPathMode.
    explicit CDlgSealPartInfoOutput(QWidget* parent = nullptr);
    // Seal part mode on the part's record.
    CDlgSealPartInfoOutput(const CSealPartPara& para, QWidget* parent);
    ~CDlgSealPartInfoOutput() override;

    // Curve mode: the sheet prints the machine's material thickness from its parameters.
    void SetPathMode(const MachineParameters& para);
    void SetExtents(double minX, double maxX, double minY, double maxY);
    void AddCurves(const std::vector<CCompoundCurve*>& curves);
    void SetFileName(const CString& name) { m_strFileName = name; }

    void LoadPrintInfo();
    // False (told) when the file was not written.
    bool SavePrintInfo();
    static CString PrintInfoPath();

    BOOL OnInitDialog() override;
    void OnSaveSettings();
    void OnPrint();

    // The text the QR code carries.
    CString QrCodeText() const;
    // The whole page on the painter's device, for the given date; positions are those of a
    // 600 dots-per-inch page and follow the device's resolution.
    void DrawSheet(QPainter& dc, const QDate& date) const;
    void PrintQrCode(QPainter& dc, const QRect& rect) const;
    void PrintPartGraphic(QPainter& dc, const QRect& rect) const;
    void PrintParameterTable(QPainter& dc, const QRect& rect) const;
    static CString SheetNumberText(const QDate& date);
    static CString SheetDateText(const QDate& date);

    const std::array<CString, CSealPartPrintInfo::kTextCount>& Texts() const { return m_texts; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void BuildLayout();
    CString ThicknessText() const;

    std::array<CString, CSealPartPrintInfo::kTextCount> m_texts;
    CSealPartPrintInfo m_info;
    std::optional<CSealPartPara> m_para;
    bool m_bPathMode = false;
    double m_dMachineThickness = 0.0;
    bool m_bLoaded = false;
    CString m_strFileName;
    double m_dMinX = 0.0;
    double m_dMaxX = 0.0;
    double m_dMinY = 0.0;
    double m_dMaxY = 0.0;
    std::vector<CCompoundCurve*> m_curves;
};

namespace ruviri {
// The print dialog on the printer; true when the operator chose to print. Tests script it.
using SheetPrintDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;
// Installs the hook (empty: Qt's print dialog) and returns the previous one.
SheetPrintDialog SetSheetPrintDialog(SheetPrintDialog dialog);
// Registers the sheet and the seal part dialog with the window opener.
void InstallSealPartWindows();
}  // namespace ruviri

#include "dialogs/DlgSealPartInfoOutput.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "app/document/MainWindowLink.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "dialogs/DialogSealPart.h"
#include "dialogs/WindowOpener.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"

namespace {

constexpr const char* kTextSection = "SealPartPrintInfo";
constexpr const char* kMarkerSection = "KRV_SEAL_PRINT";
constexpr const char* kMarkerKey = "m_iFileWriteOKVar";

}  // namespace

const std::array<const char*, CSealPartPrintInfo::kTextCount> CSealPartPrintInfo::kKeys = {
    "m_str_company_name", "m_str_address", "m_str_contact",    "m_str_cellphone",
    "m_str_tellephone",   "m_str_fax",     "m_str_material",   "m_str_thickness",
    "m_str_process_info", "m_str_package", "m_str_graph_name", "m_str_personnel",
};

bool CSealPartPrintInfo::Load(const CString& path) {
    CIniFile file(path);
    if (!file.ReadFile())
        return false;
    for (int i = 0; i < kTextCount; ++i)
        m_texts[i] = file.GetValue(kTextSection, kKeys[i]);
    m_iFileWriteOKVar = file.GetValueI(kMarkerSection, kMarkerKey);
    return true;
}

bool CSealPartPrintInfo::Save(const CString& path, CString* error) {
    m_iFileWriteOKVar = kFileWriteOkMarker;
    CIniFile file(path);
    for (int i = 0; i < kTextCount; ++i)
        file.SetValue(kTextSection, kKeys[i], m_texts[i], true);
    file.SetValueI(kMarkerSection, kMarkerKey, m_iFileWriteOKVar, true);
    if (file.WriteFile())
        return true;
    if (error != nullptr)
        *error = file.error;
    return false;
}

void CSealPartPrintInfo::Clear() {
    for (CString& text : m_texts)
        text.Empty();
}

const std::array<int, CSealPartPrintInfo::kTextCount> CDlgSealPartInfoOutput::kEdits = {
    1383, 1384, 1385, 1387, 1386, 1388, 1389, 1390, 1391, 1392, 1393, 1394};
const std::array<int, CSealPartPrintInfo::kTextCount> CDlgSealPartInfoOutput::kLabels = {
    1860, 1861, 1862, 1863, 1864, 1865, 1866, 0, 1867, 1868, 1869, 1870};

namespace {

// The template texts of the labels and their language lines, by text.
constexpr const char* kLabelTemplates[CSealPartPrintInfo::kTextCount] = {
    "公司名称", "地址", "联系人", "手机", "电话", "传真", "材料", "", "工艺说明", "包装", "制图", "经办人"};
constexpr int kLabelTexts[CSealPartPrintInfo::kTextCount] = {464, 465, 466, 467, 468, 469,
                                                             470, 0,   471, 472, 473, 474};

}  // namespace

CDlgSealPartInfoOutput::CDlgSealPartInfoOutput(QWidget* parent) : CSettingsDialog(kTemplate, parent) {
    BuildLayout();
}

CDlgSealPartInfoOutput::CDlgSealPartInfoOutput(const CSealPartPara& para, QWidget* parent)
    : CSettingsDialog(kTemplate, parent), m_para(para) {
    BuildLayout();
}

CDlgSealPartInfoOutput::~CDlgSealPartInfoOutput() {
    // Every way the dialog ends keeps the texts as last taken from the edits; a dialog that never
    // opened has no texts of the operator's to keep and leaves the file alone.
    if (m_bLoaded)
        SavePrintInfo();
}

void CDlgSealPartInfoOutput::BuildLayout() {
    setWindowTitle(QString::fromUtf8("打印设置"));
    auto* top = new QVBoxLayout(this);
    QGroupBox* group = AddGroup(1859, QString::fromUtf8("打印信息"));
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (int i = 0; i < CSealPartPrintInfo::kTextCount; ++i) {
        QLineEdit* edit = AddEdit(kEdits[i]);
        if (kLabels[i] == 0) {
            // The thickness is kept in the file but neither shown nor printed.
            edit->hide();
            edit->setEnabled(false);
            continue;
        }
        edit->setMinimumWidth(320);
        grid->addWidget(AddLabel(kLabels[i], QString::fromUtf8(kLabelTemplates[i])), row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    top->addWidget(group);
    auto* buttons = new QHBoxLayout;
    QPushButton* barcode = AddButton(kBarcodeButton, QString::fromUtf8("条形码设置"));
    barcode->hide();
    barcode->setEnabled(false);
    buttons->addWidget(barcode);
    buttons->addStretch(1);
    QPushButton* print = AddButton(kPrintButton, QString::fromUtf8("打印"));
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    QPushButton* save = AddButton(kSaveButton, QString::fromUtf8("确定"));
    connect(save, &QPushButton::clicked, this, [this] { OnSaveSettings(); });
    buttons->addWidget(print);
    buttons->addWidget(save);
    buttons->addWidget(AddCancelButton(QString::fromUtf8("取消")));
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void CDlgSealPartInfoOutput::SetExtents(double minX, double maxX, double minY, double maxY) {
    m_dMinX = minX;
    m_dMaxX = maxX;
    m_dMinY = minY;
    m_dMaxY = maxY;
}

void CDlgSealPartInfoOutput::AddCurves(const std::vector<CCompoundCurve*>& curves) {
    m_curves.insert(m_curves.end(), curves.begin(), curves.end());
}

CString CDlgSealPartInfoOutput::PrintInfoPath() {
    return CString(ruviri::ProgramFolder() + "/KRVParameters/SealPartPrintInfo.ini");
}

void CDlgSealPartInfoOutput::LoadPrintInfo() {
    m_bLoaded = true;
    const CString path = PrintInfoPath();
    const bool read = m_info.Load(path);
    if (m_info.m_iFileWriteOKVar != kFileWriteOkMarker) {
        m_info.Clear();
        if (read) {
            // Not a file this program completed: its texts are not shown, and before the next
            // save replaces it the file is kept beside itself as found.
            ruviri::NoteLibraryFileKeptAsFound(path.GetString(),
                                               "its texts (the file-written marker is not this program's)");
        }
    }
    for (int i = 0; i < CSealPartPrintInfo::kTextCount; ++i)
        if (i != CSealPartPrintInfo::Thickness)
            m_texts[i] = m_info.m_texts[i];
}

bool CDlgSealPartInfoOutput::SavePrintInfo() {
    for (int i = 0; i < CSealPartPrintInfo::kTextCount; ++i)
        if (i != CSealPartPrintInfo::Thickness)
            m_info.m_texts[i] = m_texts[i];
    const CString path = PrintInfoPath();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path.GetString()).parent_path(), ignored);
    ruviri::OperatorSave asked;
    if (!ruviri::KeepLibraryFileAsFound(path.GetString()))
        return false;
    CString error;
    if (!m_info.Save(path, &error)) {
        ruviri::NoteLibraryFileSaveFailed(path.GetString(), error.GetString());
        return false;
    }
    return true;
}

void CDlgSealPartInfoOutput::DoDataExchange(CDataExchange& dx) {
    for (int i = 0; i < CSealPartPrintInfo::kTextCount; ++i)
        DDX_Text(dx, kEdits[i], m_texts[i]);
}

BOOL CDlgSealPartInfoOutput::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    LoadPrintInfo();
    UpdateData(FALSE);
    SetWindowText(GetLangText(462));
    SetLangText(1859, 463);
    for (int i = 0; i < CSealPartPrintInfo::kTextCount; ++i)
        if (kLabels[i] != 0)
            SetLangText(kLabels[i], kLabelTexts[i]);
    SetLangText(kPrintButton, 475);
    SetLangText(kSaveButton, 228);
    SetLangText(IDCANCEL, 229);
    SetBackgroundColor(kBackgroundColor);
    return TRUE;
}

void CDlgSealPartInfoOutput::OnSaveSettings() {
    if (!UpdateData(TRUE))
        return;
    // OK saves and closes; a save that failed has said why, and the window stays with the texts.
    if (SavePrintInfo())
        accept();
}

namespace ruviri {

void InstallSealPartWindows() {
    SetInformationSheetWindow([](QWidget* parent, const MachineParameters& para, double minX, double maxX,
                                 double minY, double maxY, const std::vector<CCompoundCurve*>& curves,
                                 const CString& fileName) {
        CDlgSealPartInfoOutput sheet(parent);
        sheet.SetPathMode(para);
        sheet.SetExtents(minX, maxX, minY, maxY);
        sheet.AddCurves(curves);
        sheet.SetFileName(fileName);
        sheet.DoModal();
        return true;
    });
    SetSealPartWindow([](QWidget* parent, const CSealPartPara& record, CRuviRIDoc& doc,
                         CNewMotionCard& card) { return RunSealPartDialog(record, parent, doc, card); });
}

}  // namespace ruviri

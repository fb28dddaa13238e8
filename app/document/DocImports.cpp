// The document's side of the drawing imports: the curves the readers of io/ staged enter the job,
// and the machine's values they read go to the card.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <map>
#include <memory>

#include "app/document/DocImportTarget.h"
#include "app/document/DocViewLink.h"
#include "app/document/ImportState.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/ProgramFolder.h"
#include "io/CuttingCurveFile.h"
#include "io/import/GCodeConversion.h"
#include "io/import/PlotterImport.h"
#include "machine/card/NewMotionCard.h"

namespace {

constexpr double kInch = 25.400000000102;
constexpr int kMaxBackups = 500;

}  // namespace

bool CRuviRIDoc::IsCuttingCurveFile(const CString& path) {
    return CuttingCurveFile::IsOne(path);
}

bool CRuviRIDoc::LoadCuttingCurves(const CString& path, ruviri::IProgressSink* progress, CString* error,
                                   const std::function<void()>& beforeAdopting) {
    std::vector<std::unique_ptr<CCompoundCurve>> staged;
    CuttingCurveHeader header;
    if (!CuttingCurveFile::Read(path, progress, staged, header, error)) {
        return false;
    }
    if (beforeAdopting) {
        beforeAdopting();
    }
    if (m_pCard != nullptr) {
        if (header.hasThickness) {
            m_pCard->m_Para.m_dMaterialThickness = header.thickness;
            if (IMainWindowLink* frame = GetMainWindowLink()) {
                frame->RefreshLayerPanel();
            }
        }
        for (int head = 0; head < 3; ++head) {
            if (header.hasOrder[head]) {
                m_pCard->m_bManualOrder[head] = static_cast<unsigned char>(header.order[head]);
            }
        }
    }
    for (INT_PTR i = 0; i < m_arrLines.GetSize(); ++i) {
        m_arrLines[i]->BuildPointArray();
        m_arrLines[i]->m_iIndex = static_cast<int>(i);
    }
    if (m_arrLayers.empty()) {
        RestoreReadLayers(staged, header.layerColours);
    }
    AdoptReadCurves(staged);
    return true;
}

void CRuviRIDoc::RestoreReadLayers(const std::vector<std::unique_ptr<CCompoundCurve>>& staged,
                                   const std::vector<std::pair<int, COLORREF>>& colours) {
    // The file's layer indices, ascending, each named by its first curve: the layer list comes
    // back in the order it was saved in.
    std::map<int, const CCompoundCurve*> firstOf;
    for (const std::unique_ptr<CCompoundCurve>& curve : staged) {
        if (curve->m_iLayer >= 0) {
            firstOf.emplace(curve->m_iLayer, curve.get());
        }
    }
    const std::map<int, COLORREF> colourOf(colours.begin(), colours.end());
    const MachineParameters& para = MachineParams();
    CSemaphoreLock pageLock(&g_csPageData);
    for (const auto& entry : firstOf) {
        const int index = entry.first;
        const CCompoundCurve* curve = entry.second;
        const bool named =
            std::any_of(m_arrLayers.begin(), m_arrLayers.end(),
                        [curve](const LayerRecord* record) { return record->IsLayerOf(*curve); });
        if (named) {
            continue;
        }
        auto* record = new LayerRecord(*curve, para);
        // A layer cut by a head shows its tool's colour; any other the colour it was saved with.
        if (const auto saved = colourOf.find(index); saved != colourOf.end()) {
            record->m_crColor = LayerColorFor(record->m_dDepth1, record->m_nHead, para, saved->second);
        }
        m_arrLayers.push_back(record);
    }
}

bool CRuviRIDoc::ReadCuttingCurves(CStdioFile& file, ruviri::IProgressSink* progress, CString* error) {
    std::vector<std::unique_ptr<CCompoundCurve>> staged;
    if (!CuttingCurveFile::ReadRecords(file, progress, staged, error)) {
        return false;
    }
    AdoptReadCurves(staged);
    return true;
}

void CRuviRIDoc::AdoptReadCurves(std::vector<std::unique_ptr<CCompoundCurve>>& staged) {
    for (std::unique_ptr<CCompoundCurve>& curve : staged) {
        curve->m_iIndex = AppendCurve(curve.get());
        curve.release();
    }
    staged.clear();
    // Curves deleted earlier stay deleted: the undo history may still bring them back.
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        curve->BuildAreaPath();
        curve->UpdateDirectionMarks();
        curve->GetBoundingRect(true);
        curve->m_pDoc = this;
        curve->m_iIndex = static_cast<int>(i);
        RegisterCurveLayer(curve);
    }
    BuildDocContourTree(false, MachineParams().m_bRecoInoutPrecisely == 0, false);
    if (FindMainView() != nullptr) {
        ZoomToDrawing();
    }
    RebuildPages();
}

int CRuviRIDoc::ConvertGCodePath() {
    CDocViewLink* view = FindMainView();
    const bool batch = m_bBatchLoad;
    if (view != nullptr && !batch) {
        view->PostBusy(true);
    }
    CDocImportTarget target(*this);
    ConvertGCodeProgram(m_gcodeReader.GetBlocks(), m_strFileName, target);
    if (view != nullptr && !batch) {
        view->PostBusy(false);
    }
    m_bBatchLoad = false;
    return 1;
}

bool CRuviRIDoc::LoadPlotterFile(const CString& path, bool keepOrder,
                                 const std::function<void()>& beforeAdding) {
    CDocImportTarget target(*this);
    return PlotterImport::LoadPlotterFile(path, keepOrder, beforeAdding, target);
}

bool CRuviRIDoc::ImportTaskFile(const CString& path, int head, int& guard,
                                const std::function<void()>& beforeAdding) {
    CDocImportTarget target(*this);
    return PlotterImport::ImportTaskFile(path, head, guard, beforeAdding, target);
}

double CRuviRIDoc::ImportUnitFactor() const {
    return m_nUnitMode == 1 ? kInch : 1.0;
}

void CRuviRIDoc::RefreshImportedCurves() {
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        curve->TestClosed();
        curve->m_pDoc = this;
        curve->Rebuild(0.5, CurrentRebuildSource());
        curve->m_iIndex = static_cast<int>(i);
    }
}

void CRuviRIDoc::BackupTaskFile(const CString& extension, const CString& path) {
    const QString folder = QString::fromStdString(ruviri::ProgramFolder()) + "/Pelorin Files";
    QDir dir;
    if (!dir.mkpath(folder)) {
        return;
    }
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddHHmmss");
    const QString target = folder + "/" + stamp + "." + QString::fromStdString(extension.GetString());
    QFile::remove(target);
    QFile::copy(QString::fromStdString(path.GetString()), target);
    // Sorted by name, so that with time-stamp names the oldest backups are the ones that go.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (qsizetype i = 0; i + kMaxBackups < entries.size(); ++i) {
        QFile::remove(folder + "/" + entries[i]);
    }
}

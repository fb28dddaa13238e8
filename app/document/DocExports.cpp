// The document's side of the exports and of the cutting-curve file's writing: the job's curves
// and the machine's settings handed to the writers of io/, and a failed background export posted
// to the main window.
#include <iterator>
#include <unordered_set>

#include "app/document/DocDisplayState.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "io/CuttingCurveFile.h"
#include "io/export/DocumentExport.h"
#include "io/export/NestedSheetExport.h"
#include "machine/card/NewMotionCard.h"

namespace {

// Copies every element of the fixed tool array, so the settings handed to a writer stay as they
// were even if the parameters change afterwards. Each caller builds them afresh, so a change in
// the parameters is seen by the next export.
DocumentDxfSettings DxfSettings(const MachineParameters& para) {
    DocumentDxfSettings settings;
    settings.printerLayers = para.m_bUsePrinterFun != 0;
    settings.headTools.assign(std::begin(para.m_iCurrentTool), std::end(para.m_iCurrentTool));
    return settings;
}

}  // namespace

bool CRuviRIDoc::ExportHPGL(const CString& path, bool write, bool unused, CString* error) {
    return WriteHpglFile(path, m_arrCurves, write, unused, error);
}

// Takes the path from m_strDxfExportPath, which must therefore be set before the call.
int CRuviRIDoc::ExportDXF() {
    return ExportDXFTo(m_strDxfExportPath);
}

// Returns 1 whether or not the file was written; a failure shows only in the text that
// WriteDxfExport posts.
int CRuviRIDoc::ExportDXFTo(const CString& path) {
    WriteDxfExport(path);
    return 1;
}

bool CRuviRIDoc::WriteDxfExport(const CString& path) {
    std::vector<CCompoundCurve*> curves;
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        // A nonzero m_bUsed marks a curve as taken out of the job, so it stays out of the drawing
        // although it is still in the list.
        if (m_arrCurves[i]->m_bUsed == 0) {
            curves.push_back(m_arrCurves[i]);
        }
    }
    std::vector<std::vector<CCompoundCurve*>> groups;
    GroupCurvesForDXF(curves, groups);
    CString error;
    if (WriteDXF(path.GetString(), groups, &error) == 0) {
        // This runs on the export thread: the main window shows the text on its own thread.
        if (IMainWindowLink* frame = GetMainWindowLink()) {
            // Without a main window link the text is dropped, and the false return is the only
            // sign of the failure.
            frame->PostText(error);
        }
        return false;
    }
    return true;
}

void CRuviRIDoc::GroupCurvesForDXF(std::vector<CCompoundCurve*>& curves,
                                   std::vector<std::vector<CCompoundCurve*>>& groups) {
    GroupCurvesForDxf(curves, groups, DxfSettings(MachineParams()));
}

// Uses the same settings as the grouping and the writing, so a name asked for here rests on the
// same printer flag and head tools as an export.
CString CRuviRIDoc::GetToolLayerName(const CCompoundCurve* curve) const {
    return ToolLayerName(curve, DxfSettings(MachineParams()));
}

int CRuviRIDoc::WriteDXF(std::string path, const std::vector<std::vector<CCompoundCurve*>>& groups,
                         CString* error) {
    return WriteDocumentDxf(path, groups, DxfSettings(MachineParams()), error);
}

int CRuviRIDoc::WriteNestedSheetDXF(
    std::string path, std::vector<std::vector<boost::shared_ptr<ZavaDivedevuz::GeomItem>>> groups,
    ZavaDivedevuz::GeomItemList material, std::vector<std::string> names, std::vector<int> itemCounts,
    std::map<std::string, std::vector<int>> contours) {
    // The writer gets the address of the value in progress slot 1, so that slot must stay free for
    // this export while it runs.
    return WriteNestedSheetDxf(path, groups, material, names, itemCounts, contours, &g_dProgress[1].m_dValue);
}

// With a header, the live curves go out in page order or by layer. Without one, m_arrCurves goes
// out as it stands, in list order and with marked curves included. leftOut may be null; it ends
// above zero only when writing by layer.
bool CRuviRIDoc::WriteCuttingCurves(const CString& path, bool withHeader, CString* error, int* leftOut) {
    std::vector<CCompoundCurve*> curves;
    if (leftOut != nullptr) {
        *leftOut = 0;
    }
    if (withHeader) {
        // The live curves the file is to hold: those of the pages, page by page, each once, then
        // any that no page holds, so no curve of the job is lost.
        std::vector<CCompoundCurve*> live;
        std::unordered_set<CCompoundCurve*> seen;
        for (CCurveGroup* page : m_arrPages) {
            for (int i = 0; i < page->GetCount(); ++i) {
                CCompoundCurve* curve = page->GetAt(i);
                // insert().second is true only the first time a curve is met. Pages holding A, B
                // and B, C with a job list of A, B, C, D give A, B, C, D.
                if (curve != nullptr && curve->m_bUsed == 0 && seen.insert(curve).second) {
                    live.push_back(curve);
                }
            }
        }
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = m_arrCurves[i];
            if (curve->m_bUsed == 0 && seen.insert(curve).second) {
                live.push_back(curve);
            }
        }
        // Ordering by type follows the layer list and keeps the page order within a layer. With
        // layers L1, L2 and live curves A on L2, B on L1, C on L2, the file gets B, A, C.
        if (MachineParams().m_iCurvesByType == 1) {
            std::unordered_set<CCompoundCurve*> written;
            for (const LayerRecord* layer : m_arrLayers) {
                for (CCompoundCurve* curve : live) {
                    // The written set keeps a curve from going out twice when two layer records
                    // share a name.
                    if (curve->m_strLayer == layer->m_strName && written.insert(curve).second) {
                        curves.push_back(curve);
                    }
                }
            }
            // Curves whose layer name matches no record are not written: 10 live curves with 8
            // matched report 2, so the caller can tell the user.
            if (leftOut != nullptr) {
                *leftOut = static_cast<int>(live.size() - curves.size());
            }
        } else {
            curves = live;
        }
    } else {
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            curves.push_back(m_arrCurves[i]);
        }
    }
    if (!withHeader) {
        return CuttingCurveFile::Write(path, curves, nullptr, error);
    }
    CuttingCurveHeader header;
    header.thickness = MachineParams().m_dMaterialThickness;
    for (int head = 0; head < 3; ++head) {
        // Without a motion card the manual order of all three heads is written as 0.
        header.order[head] = m_pCard != nullptr ? m_pCard->m_bManualOrder[head] : 0;
    }
    for (size_t i = 0; i < m_arrLayers.size(); ++i) {
        // The layer's own position is stored with its colour, so a null entry leaves a gap and
        // does not shift the rest: with layer 1 null, the numbers are 0 and 2.
        if (m_arrLayers[i] != nullptr) {
            header.layerColours.emplace_back(static_cast<int>(i), m_arrLayers[i]->m_crColor);
        }
    }
    return CuttingCurveFile::Write(path, curves, &header, error);
}

// Stations (further origins on the table at which the job is cut again) and the placement of the
// selected curves at the station origins. Station 1 is the table origin; further station k
// (0-based) is entry k of the machine's station list and curves on it carry m_iOriginNo k + 2.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <type_traits>

#include "app/document/CurveBoxes.h"
#include "app/document/DocCommands.h"
#include "app/document/DocViewLink.h"
#include "app/document/GCodePanelPath.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Progress.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr int kTextAddStations = 1036;
constexpr int kTextColumns = 1037;
constexpr int kTextRows = 1038;
constexpr int kTextBadStationValue = 1039;
constexpr int kTextDeleteStations = 1040;
constexpr int kTextCopyToStations = 1041;
constexpr int kTextColumnSpacing = 1607;
constexpr int kTextRowSpacing = 1608;
constexpr int kTextNoFurtherStation = 3004;
constexpr int kTextNoStationOneCurve = 3005;
constexpr int kTextCopiedToStations = 3006;
constexpr int kTextStationsDeleted = 3010;
constexpr int kStatusPaneMessage = 1;

// One prompt of the station commands; false when cancelled or left empty.
bool AskValue(int prompt, const CString& initial, CString& text) {
    const PromptAnswer answer = PromptForText(GetLangText(prompt), false, initial);
    if (!answer.accepted || answer.text.IsEmpty()) {
        return false;
    }
    text = answer.text;
    return true;
}

// The whole answer as a number, blanks around it allowed: "3abc" or "1e400" is no count or
// spacing. An answer that is no number gives 0, which every caller refuses.
template <class Number>
Number WholeNumber(const CString& text) {
    std::string_view rest(text.GetString());
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) {
        rest.remove_prefix(1);
    }
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) {
        rest.remove_suffix(1);
    }
    if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
    }
    Number value{};
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size()) {
        return Number{};
    }
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value)) {
            return Number{};
        }
    }
    return value;
}

void RefuseValue() {
    AfxMessageBox(GetLangText(kTextBadStationValue), MB_OK);
}

struct Point {
    double x = 0.0;
    double y = 0.0;
};

Point Corner(const CBox3D& box) {
    return {box.m_dMinX, box.m_dMinY};
}

Point Centre(const CBox3D& box) {
    return {(box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0};
}

void OffsetBox(CBox3D& box, double dx, double dy) {
    box.Set(box.m_dMinX + dx, box.m_dMaxX + dx, box.m_dMinY + dy, box.m_dMaxY + dy, box.m_dMinZ, box.m_dMaxZ);
}

// Takes every station's menu entries off and empties the station list.
void RemoveStations(CRuviRIDoc& doc, MachineParameters& para) {
    const int old = para.m_iExtralOriginSize;
    para.m_iExtralOriginSize = 0;
    para.m_OriginCoords.RemoveAll();
    if (CDocViewLink* view = doc.FindMainView()) {
        for (int k = 0; k < old; ++k) {
            view->RemoveStationMenuItems();
        }
    }
}

constexpr long long kMostStations = 999;

}  // namespace

void CRuviRIDoc::OnAddStations() {
    LogCommandText(kTextAddStations);
    if (m_pCard == nullptr) {
        return;
    }
    MachineParameters& para = m_pCard->m_Para;
    CString text;
    if (!AskValue(kTextColumns, "2", text)) {
        return;
    }
    const int columns = WholeNumber<int>(text);
    if (columns <= 0) {
        RefuseValue();
        return;
    }
    double columnSpacing = 0.0;
    if (columns > 1) {
        if (!AskValue(kTextColumnSpacing, "500", text)) {
            return;
        }
        columnSpacing = WholeNumber<double>(text);
        if (!(columnSpacing >= 1.0)) {
            RefuseValue();
            return;
        }
    }
    CString initial;
    initial.Format("%d", columns);
    if (!AskValue(kTextRows, initial, text)) {
        return;
    }
    const int rows = WholeNumber<int>(text);
    // Station k answers the view's commands 50000 + k, 51000 + k and 52000 + k, so more than
    // 999 further stations would take each other's command numbers.
    if (rows <= 0 || static_cast<long long>(columns) * rows > kMostStations + 1) {
        RefuseValue();
        return;
    }
    double rowSpacing = 0.0;
    if (rows > 1) {
        initial.Format("%.1f", columnSpacing);
        if (!AskValue(kTextRowSpacing, initial, text)) {
            return;
        }
        rowSpacing = WholeNumber<double>(text);
        if (!(rowSpacing >= 1.0)) {
            RefuseValue();
            return;
        }
    }
    // Only now, with every value valid, the old stations go.
    RemoveStations(*this, para);
    CDocViewLink* view = FindMainView();
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            if (c == 0 && r == 0) {
                continue;
            }
            OriginCoord origin;
            origin.x = para.m_dTableOriginX + columnSpacing * c;
            origin.y = para.m_dTableOriginY + rowSpacing * r;
            para.m_OriginCoords.Add(origin);
            para.m_iExtralOriginSize = static_cast<int>(para.m_OriginCoords.GetSize());
            if (view != nullptr) {
                view->AddStationMenuItems(para.m_iExtralOriginSize - 1);
            }
        }
    }
}

void CRuviRIDoc::OnDeleteStations() {
    LogCommandText(kTextDeleteStations);
    int deleted = 0;
    if (m_pCard != nullptr) {
        deleted = static_cast<int>(m_pCard->m_Para.m_OriginCoords.GetSize());
        RemoveStations(*this, m_pCard->m_Para);
    }
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        m_arrCurves[i]->m_iOriginNo = 1;
    }
    if (CDocViewLink* view = FindMainView()) {
        view->SetStatusPaneText(kStatusPaneMessage, ruviri::FormatLangText(kTextStationsDeleted, deleted));
    }
    RefreshViews();
}

void CRuviRIDoc::OnCopyToAllStations() {
    LogCommandText(kTextCopyToStations);
    const MachineParameters& para = MachineParams();
    const int stations =
        std::min<int>(para.m_iExtralOriginSize, static_cast<int>(para.m_OriginCoords.GetSize()));
    CDocViewLink* view = FindMainView();
    auto tell = [view](const CString& text) {
        if (view != nullptr) {
            view->SetStatusPaneText(kStatusPaneMessage, text);
        }
    };
    if (stations <= 0) {
        tell(GetLangText(kTextNoFurtherStation));
        return;
    }
    std::vector<CCompoundCurve*> sources;
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        if (curve->m_iOriginNo == 1) {
            sources.push_back(curve);
        }
    }
    if (sources.empty()) {
        tell(GetLangText(kTextNoStationOneCurve));
        return;
    }
    auto positionOf = [&sources](const CCompoundCurve* curve) {
        const auto found = std::find(sources.begin(), sources.end(), curve);
        return found == sources.end() ? -1 : static_cast<int>(found - sources.begin());
    };
    // The nesting of the sources among themselves, by position, to link the copies alike.
    std::vector<int> parents(sources.size(), -1);
    std::vector<std::vector<int>> children(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const CCompoundCurve* parent = sources[i]->m_pParent;
        if (parent != nullptr && parent->m_bUsed == 0) {
            parents[i] = positionOf(parent);
        }
        for (const CCompoundCurve* child : sources[i]->m_aHoles) {
            const int position = child != nullptr && child->m_bUsed == 0 ? positionOf(child) : -1;
            if (position >= 0) {
                children[i].push_back(position);
            }
        }
    }
    std::unique_ptr<ruviri::IProgressSink> progress = ruviri::CreateProgress(nullptr);
    progress->SetWindowText("Processing..");
    progress->SetRange(0, stations);
    for (int k = 0; k < stations; ++k) {
        const double dx = para.m_OriginCoords[k].x - para.m_dTableOriginX;
        const double dy = para.m_OriginCoords[k].y - para.m_dTableOriginY;
        std::vector<CCompoundCurve*> copies;
        {
            CSemaphoreLock viewLock(&g_csViewDraw);
            for (CCompoundCurve* source : sources) {
                auto* copy = new CCompoundCurve(*source);
                source->CopyMoved(copy, dx, dy, 0.0);
                copy->m_pDoc = this;
                copy->m_iOriginNo = k + 2;
                copy->m_iIndex = static_cast<int>(m_arrCurves.Add(copy));
                copies.push_back(copy);
            }
        }
        for (CCompoundCurve* copy : copies) {
            copy->m_aiBoxLock.RemoveAll();
            for (CCompoundCurve* other : copies) {
                if (other != copy) {
                    copy->m_aiBoxLock.Add(other->m_iIndex);
                }
            }
        }
        for (std::size_t i = 0; i < copies.size(); ++i) {
            copies[i]->m_pParent = parents[i] >= 0 ? copies[static_cast<std::size_t>(parents[i])] : nullptr;
            copies[i]->m_aHoles.clear();
            for (int child : children[i]) {
                copies[i]->m_aHoles.push_back(copies[static_cast<std::size_t>(child)]);
            }
            AddCurveToPage(0, copies[i]);
            RegisterCurveLayer(copies[i]);
        }
        progress->SetPos(k + 1);
    }
    progress.reset();
    SetModifiedFlag();
    tell(ruviri::FormatLangText(kTextCopiedToStations, static_cast<int>(sources.size()), stations));
    RefreshViews();
}

void CRuviRIDoc::OnSetStation2() {
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        curve->m_iOriginNo = 2;
    }
    RefreshViews();
}

// --- Placement at the station origins -----------------------------------------------------------

void CRuviRIDoc::ShiftViewPan(double dx, double dy) {
    if (GetMainView() != nullptr) {
        PanView(dx, dy);
    }
}

namespace {

// The two placements differ only in the reference point of a box and the G-code job's target.
void PlaceAtStations(CRuviRIDoc& doc, bool centre) {
    const MachineParameters& para = doc.MachineParams();
    const double originX = para.m_dTableOriginX;
    const double originY = para.m_dTableOriginY;
    const GCodePanelPath& path = g_GCodePanelPath;
    const double targetX = centre ? originX - path.width / 2.0 : originX;
    const double targetY = centre ? originY - path.height / 2.0 : originY;
    doc.MoveGCodePathTo(targetX, targetY);
    if (IMainWindowLink* frame = GetMainWindowLink()) {
        frame->RefreshGCodePanel();
    }
    const std::vector<CCompoundCurve*> selected = doc.GetSelectedCurves();
    if (selected.empty()) {
        return;
    }
    auto reference = [centre](const CBox3D& box) { return centre ? Centre(box) : Corner(box); };
    auto onStation = [&selected](int station) {
        std::vector<CCompoundCurve*> curves;
        for (CCompoundCurve* curve : selected) {
            if (curve->m_iOriginNo == station) {
                curves.push_back(curve);
            }
        }
        return curves;
    };
    // Without a selected curve on station 1 nothing of station 1 moves, so the pan and the box
    // stay (the reference is then the table origin itself).
    Point first{originX, originY};
    CBox3D box;
    if (UnionOfCurveBoxes(onStation(1), false, box)) {
        first = reference(box);
    }
    const int stations =
        std::min<int>(para.m_iExtralOriginSize, static_cast<int>(para.m_OriginCoords.GetSize()));
    std::vector<Point> further(static_cast<std::size_t>(std::max(stations, 0)));
    for (int k = 0; k < stations; ++k) {
        if (UnionOfCurveBoxes(onStation(k + 2), false, box)) {
            further[static_cast<std::size_t>(k)] = reference(box);
        }
    }
    std::vector<CEntity*> objects;
    std::vector<EntityInfo> infos;
    for (CCompoundCurve* curve : selected) {
        objects.push_back(curve);
        EntityInfo& info = infos.emplace_back();
        const int station = curve->m_iOriginNo;
        if (station == 1) {
            info.offset = CVector2D(originX - first.x, originY - first.y);
        } else if (station >= 2 && station <= stations + 1) {
            const OriginCoord& origin = para.m_OriginCoords[station - 2];
            const Point& ref = further[static_cast<std::size_t>(station - 2)];
            info.offset = CVector2D(origin.x - ref.x, origin.y - ref.y);
        }
    }
    doc.RecordChange(OBJ_MOVE, std::move(objects), std::move(infos));
    doc.ShiftViewPan(first.x - originX, first.y - originY);
    OffsetBox(doc.m_rcSelBox, originX - first.x, originY - first.y);
    doc.RefreshViews();
}

}  // namespace

void CRuviRIDoc::OnPlaceAtStationOrigins() {
    PlaceAtStations(*this, false);
}

void CRuviRIDoc::OnCentreAtStationOrigins() {
    PlaceAtStations(*this, true);
}

void CRuviRIDoc::OnPlaceAllAtZero() {
    std::vector<CCompoundCurve*> all;
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        all.push_back(m_arrCurves[i]);
    }
    CBox3D box;
    const Point corner = UnionOfCurveBoxes(all, false, box) ? Corner(box) : Point{};
    std::vector<CEntity*> objects;
    std::vector<EntityInfo> infos;
    for (CCompoundCurve* curve : all) {
        objects.push_back(curve);
        EntityInfo& info = infos.emplace_back();
        if (curve->m_iOriginNo == 1) {
            info.offset = CVector2D(-corner.x, -corner.y);
        }
    }
    RecordChange(OBJ_MOVE, std::move(objects), std::move(infos));
    ShiftViewPan(corner.x, corner.y);
    OffsetBox(m_rcSelBox, -corner.x, -corner.y);
    RefreshViews();
}

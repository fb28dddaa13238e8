// The array layout command (ID_ARRAY): the selection grouped, the dialog run, and the copies of the
// selected curves in every cell but the first, one group per cell, with the containment of the
// selected curves among themselves.
#include "app/document/ArrayLayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "app/document/RuviRIDoc.h"
#include "app/document/undo/MyObjCommand.h"
#include "machine/parameters/GlobalFunctions.h"

std::function<void(CRuviRIDoc&, const std::vector<CCompoundCurve*>&)> g_pfnRunLayoutSetting;

namespace {

constexpr double kHalfRootThree = 1.7320508075689 / 2.0;
// The language text logged when the command starts.
constexpr int kTextArray = 42;

double PitchX(const ArrayLayoutParams& p) {
    return (p.absolute != 0 ? 0.0 : p.partWidth) + p.spacingX;
}

double RowBaseWidth(const ArrayLayoutParams& p) {
    return p.absolute != 0 ? 0.0 : p.partWidth;
}

double RowBase(const ArrayLayoutParams& p) {
    return p.absolute != 0 ? 0.0 : p.partHeight;
}

}  // namespace

double LayoutTotalX(const ArrayLayoutParams& p) {
    const double a = PitchX(p);
    double total = (p.countX - 1) * a + p.partWidth;
    if (p.crosswise != 0 && p.countY > 1) {
        total += a / 2.0;
    }
    return total;
}

double LayoutTotalYForRows(const ArrayLayoutParams& p) {
    const double b = RowBase(p);
    const double step = p.crosswise != 0 ? (b + p.spacingY) * kHalfRootThree : b + p.spacingY;
    return (p.countY - 1) * step + p.partHeight;
}

double LayoutTotalYForSpacingY(const ArrayLayoutParams& p) {
    const double b = RowBase(p);
    const double step = p.crosswise != 0 ? (b + p.spacingX) * kHalfRootThree : b + p.spacingY;
    return (p.countY - 1) * step + p.partHeight;
}

double LayoutTotalYForSpacingX(const ArrayLayoutParams& p, double current) {
    if (p.crosswise == 0) {
        return current;
    }
    const double f = (RowBase(p) + p.spacingX) * kHalfRootThree;
    return (p.countY - 1) * f + p.partHeight + f / 2.0;
}

void CRuviRIDoc::GroupSelectedCurves(const std::vector<CCompoundCurve*>& curves) {
    if (curves.size() < 2) {
        return;
    }
    std::vector<int> members;
    for (CCompoundCurve* curve : curves) {
        members.push_back(curve->m_iIndex);
    }
    std::vector<CEntity*> objects(curves.begin(), curves.end());
    std::vector<EntityInfo> infos(curves.size());
    for (EntityInfo& info : infos) {
        info.groupMembers = members;
    }
    RecordChange(OBJ_GROUP, std::move(objects), std::move(infos));
    const CBox3D box = GetCurvesExtents(curves);
    for (CCompoundCurve* curve : curves) {
        curve->m_boxOriginal.Set(box.m_dMinX, box.m_dMaxX, box.m_dMinY, box.m_dMaxY, 0.0, 0.0);
    }
}

void CRuviRIDoc::OnArray() {
    const std::vector<CCompoundCurve*> curves = GetSelectedCurves();
    if (curves.empty()) {
        return;
    }
    LogCommandText(kTextArray);
    GroupSelectedCurves(curves);
    if (g_pfnRunLayoutSetting) {
        g_pfnRunLayoutSetting(*this, curves);
    }
    ClearSelection();
}

bool ArrayLayoutFits(const ArrayLayoutParams& p, std::size_t curveCount) {
    const double columns = p.countX;
    const double rows = std::trunc(p.countY);
    if (!(columns >= 1.0 && rows >= 1.0))
        return false;
    if (columns * rows * static_cast<double>(std::max<std::size_t>(curveCount, 1)) > kMaxArrayCopies)
        return false;
    // Part sizes in mm, spacings in the display unit.
    const double width = (RowBaseWidth(p) + std::fabs(UnitToMm(p.spacingX))) * (columns - 1);
    const double height = (RowBase(p) + std::fabs(UnitToMm(p.spacingY))) * (rows - 1);
    return std::isfinite(width) && std::isfinite(height) && width <= kMaxArrayExtent &&
           height <= kMaxArrayExtent;
}

int CRuviRIDoc::MakeArrayLayout(const std::vector<CCompoundCurve*>& curves, ArrayLayoutParams p,
                                ruviri::IProgressSink* progress) {
    // The dialog refuses an array that does not fit; no other caller makes one either.
    if (!ArrayLayoutFits(p, curves.size()))
        return 0;
    const int nx = p.countX;
    const double rowsValue = std::trunc(p.countY);
    const int ny = std::isfinite(rowsValue) && std::fabs(rowsValue) < 1e6 ? static_cast<int>(rowsValue) : 0;
    if (nx == 1 && ny == 1) {
        return 0;
    }
    std::unordered_map<const CCompoundCurve*, int> work;
    for (size_t k = 0; k < curves.size(); ++k) {
        work.emplace(curves[k], static_cast<int>(k));
    }
    auto workOf = [&work](const CCompoundCurve* curve) {
        if (curve == nullptr || curve->m_bUsed != 0) {
            return -1;
        }
        const auto it = work.find(curve);
        return it != work.end() ? it->second : -1;
    };
    std::vector<int> parents(curves.size(), -1);
    std::vector<std::vector<int>> children(curves.size());
    for (size_t k = 0; k < curves.size(); ++k) {
        parents[k] = workOf(curves[k]->m_pParent);
        for (const CCompoundCurve* inner : curves[k]->m_aHoles) {
            const int n = workOf(inner);
            if (n >= 0) {
                children[k].push_back(n);
            }
        }
    }
    double w = p.partWidth;
    double h = p.partHeight;
    if (w < 0.0 || h < 0.0 || p.absolute != 0) {
        w = 0.0;
        h = 0.0;
    }
    if (progress != nullptr) {
        progress->SetWindowText("Processing..");
        progress->SetRange(0, nx * ny);
    }
    std::vector<CCompoundCurve*> made;
    const double pitch = UnitToMm(p.spacingX) + w;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            if (i == 0 && j == 0) {
                continue;
            }
            double dx = i * pitch;
            double dy = j * (UnitToMm(p.spacingY) + h);
            if (p.crosswise != 0) {
                if (j % 2 == 1) {
                    dx += pitch / 2.0;
                }
                dy = j * (UnitToMm(p.spacingX) + h) * 1.7320508075689 / 2.0;
            }
            if (progress != nullptr) {
                progress->SetPos((i + 1) * (j + 1) + j + 1);
            }
            std::vector<CCompoundCurve*> cell;
            for (CCompoundCurve* source : curves) {
                auto* copy = new CCompoundCurve(*source);
                source->CopyMoved(copy, dx, dy, 0.0);
                copy->m_pDoc = this;
                copy->m_iIndex = static_cast<int>(m_arrCurves.Add(copy));
                cell.push_back(copy);
                made.push_back(copy);
            }
            for (CCompoundCurve* copy : cell) {
                for (CCompoundCurve* other : cell) {
                    if (other != copy) {
                        copy->m_aiBoxLock.Add(other->m_iIndex);
                    }
                }
            }
            for (size_t k = 0; k < cell.size(); ++k) {
                cell[k]->m_pParent = parents[k] >= 0 ? cell[static_cast<size_t>(parents[k])] : nullptr;
                cell[k]->m_aHoles.clear();
                for (const int n : children[k]) {
                    cell[k]->m_aHoles.push_back(cell[static_cast<size_t>(n)]);
                }
            }
        }
    }
    if (!made.empty()) {
        RegisterCurveLayers(made);
    }
    RebuildPages();
    UpdateAllViews(nullptr);
    return static_cast<int>(made.size());
}

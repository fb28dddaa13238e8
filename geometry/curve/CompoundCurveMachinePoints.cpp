// The machine points of a compound curve for one head: the curve, loaded with the head's tool
// path, cleans and simplifies its vertex chain, emits its punch points, lets the straight and the
// smooth runs emit their blade records, adds intermediate points for the height map, drops
// repeated records, assigns the speed factors and writes a text dump of the result. The cutting
// run then walks the records in order; they are the only hand-over between path and motion.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "geometry/curve/BladePoints.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/settings/CurveSettings.h"
#include "geometry/settings/MachinePointSettings.h"

namespace {

using Record = CuttingPointStruct;

// Tool kinds of the heads.
constexpr int kToolVCut = 1;
constexpr int kToolCreasing = 6;
constexpr int kToolPunch = 10;
constexpr int kToolTape = 13;
constexpr int kToolKissCut2 = 17;

constexpr double kPunchSpacing = 10.0;
// Simplification of the working chain: Douglas-Peucker with a radial pre-pass at 0.005 mm.
constexpr int kSimplifyMethod = 6;
constexpr double kSimplifyTolerance = 0.005;
// Corner rounding of every corner kind.
constexpr int kRoundAllCorners = 2;
// Height-map compensation: a cut longer than this gets a point every kHeightMapStep mm, unless
// the last one would lie closer than kHeightMapSlack to the end.
constexpr double kHeightMapLength = 200.0;
constexpr double kHeightMapStep = 50.0;
constexpr double kHeightMapSlack = 10.0;
// Records that repeat the one before them in position and angle are one record.
constexpr double kSameAngle = 1e-20;
// No table is this large: a tool path point beyond it is bad data, like a non-finite one.
constexpr double kMaxCoordinate = 1e9;

constexpr char kDumpFile[] = "MachinePt.txt";
constexpr char kUnknownTool[] = "Unkonow";

// The head whose keys are read: indices from 5 on stand for index - 4.
int KeyHead(int head) {
    return head >= kMachinePointHeadCount ? head - 4 : head;
}

bool IsHead(int head) {
    return head >= 0 && head < kMachinePointHeadCount;
}

bool IsTool(int kind) {
    return kind >= 0 && kind < kMachinePointToolCount;
}

// The language line of a tool kind's name; -1 for a kind without one.
int ToolNameText(int kind) {
    if (kind >= 0 && kind <= 10) {
        return 135 + kind;
    }
    switch (kind) {
        case 11:
            return 974;
        case 12:
            return 1129;
        case 13:
            return 1030;
        case 14:
            return 1492;
        case 15:
            return 1537;
        case 16:
            return 1538;
        case 17:
            return 1540;
        case 18:
            return 1543;
        default:
            return -1;
    }
}

bool IsUsableCoordinate(double value) {
    return std::isfinite(value) && std::fabs(value) <= kMaxCoordinate;
}

void DeleteDotList(std::vector<CDot*>& dots) {
    for (CDot*& dot : dots) {
        delete dot;
        dot = nullptr;
    }
    dots.clear();
}

// Number of characters of a UTF-8 text, and the text cut to its first count characters.
int CharacterCount(const CString& text) {
    int count = 0;
    for (const char c : std::string(text.GetString())) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

CString FirstCharacters(const CString& text, int count) {
    const std::string bytes = text.GetString();
    int seen = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
            if (seen == count) {
                return CString(bytes.substr(0, i).c_str());
            }
            ++seen;
        }
    }
    return text;
}

// Orders the punch points nearest-first from the start point, then reverses the order, so that
// they are punched towards the start of the cut.
void OrderPunchPoints(CDotArray& points, const CDot& start) {
    std::vector<CDot*> rest;
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        if (points[i] != nullptr) {
            rest.push_back(points[i]);
        }
    }
    std::vector<CDot*> chain;
    chain.reserve(rest.size());
    CDot current(start);
    while (!rest.empty()) {
        std::size_t best = 0;
        double bestDistance = current.DistanceTo(rest[0]);
        for (std::size_t j = 1; j < rest.size(); ++j) {
            const double d = current.DistanceTo(rest[j]);
            if (d < bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        current.m_dX = rest[best]->m_dX;
        current.m_dY = rest[best]->m_dY;
        current.m_dZ = rest[best]->m_dZ;
        chain.push_back(rest[best]);
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(best));
    }
    points.RemoveAll();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        points.Add(*it);
    }
}

// A record made through the curve's one way of making records.
CuttingPointStruct* AppendRecord(CCompoundCurve& curve, int code, CDot* dot, double angle, double distance,
                                 int pointList) {
    CuttingPointStruct* record = curve.AddCuttingPoint();
    record->nType = code;
    record->pDot = dot;
    record->dAngle = angle;
    record->dDistance = distance;
    record->nPointList = pointList;
    return record;
}

// Takes the records out of the list without deleting them.
std::vector<CuttingPointStruct*> TakeRecords(CCuttingPointArray& points) {
    std::vector<CuttingPointStruct*> records(points.GetData(), points.GetData() + points.GetSize());
    points.RemoveAll();
    return records;
}

// Points every 50 mm on long cuts, so that the height map's correction follows the surface.
void InsertHeightMapPoints(CCompoundCurve& curve) {
    CCuttingPointArray& points = curve.m_aCuttingPoints;
    if (points.GetSize() <= 1) {
        return;
    }
    const std::vector<CuttingPointStruct*> records = TakeRecords(points);
    points.Add(records[0]);
    for (std::size_t i = 1; i < records.size(); ++i) {
        const CuttingPointStruct* q = records[i - 1];
        CuttingPointStruct* r = records[i];
        const bool cutsTo =
            r->nType == Record::kVertex || r->nType == Record::kLift ||
            (r->nType == Record::kEnd && (q->nType == Record::kVertex || q->nType == Record::kStart));
        if (cutsTo && q->pDot != nullptr && r->pDot != nullptr) {
            const double dx = r->pDot->m_dX - q->pDot->m_dX;
            const double dy = r->pDot->m_dY - q->pDot->m_dY;
            const double length = std::hypot(dx, dy);
            if (length > kHeightMapLength) {
                int count = static_cast<int>(std::floor(length / kHeightMapStep));
                if (std::fabs(kHeightMapStep * count - length) < kHeightMapSlack) {
                    --count;
                }
                const double ux = dx / length;
                const double uy = dy / length;
                for (int j = 1; j <= count; ++j) {
                    const double along = kHeightMapStep * j;
                    auto* dot = new CDot(q->pDot->m_dX + along * ux, q->pDot->m_dY + along * uy, 0.0);
                    AppendRecord(curve, Record::kVertex, dot, q->dAngle,
                                 q->dDistance + q->pDot->DistanceTo(dot), 0);
                }
            }
        }
        points.Add(r);
    }
}

void AppendInt(std::string& out, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// printf's "%.Nf" for the dump: the value scaled to an integer of units of the last decimal, which
// is far cheaper than a general conversion; values too large for that take the general one.
void AppendFixed(std::string& out, double value, int decimals) {
    static constexpr double kScale[] = {1.0, 10.0, 100.0, 1000.0, 1e4, 1e5, 1e6};
    const double scaled = std::nearbyint(value * kScale[decimals]);
    if (std::fabs(scaled) < 9e15) {
        long long units = static_cast<long long>(scaled);
        if (units < 0 || (units == 0 && std::signbit(value))) {
            out += '-';
            units = -units;
        }
        const long long scale = static_cast<long long>(kScale[decimals]);
        AppendInt(out, units / scale);
        out += '.';
        char digits[8];
        long long fraction = units % scale;
        for (int d = decimals - 1; d >= 0; --d) {
            digits[d] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        out.append(digits, static_cast<std::size_t>(decimals));
        return;
    }
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) {
        out.append(buffer, result.ptr);
    }
}

// "MachinePt.txt" in the program folder, written anew in one piece: a diagnostic that nothing
// reads, so a folder that cannot be written is skipped without a word.
void WriteDump(const CCompoundCurve& curve, int keyHead, int kind) {
    // Overwritten in place and cut to its new length rather than truncated first: a file system
    // that sees a truncated file rewritten flushes it at once, which for a dump written once per
    // curve would cost more than making the records.
    const std::string path = ruviri::ProgramFolder() + "/" + kDumpFile;
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        return;
    }
    std::string text;
    text.reserve(64 + static_cast<std::size_t>(curve.m_aCuttingPoints.GetSize()) * 64);
    if (keyHead >= 1 && keyHead <= 4) {
        const int line = ToolNameText(kind);
        const CString name = line >= 0 ? GetLangText(line) : CString(kUnknownTool);
        char header[512];
        std::snprintf(header, sizeof header, "Tool:%s, %.3d, %.3d\n", name.GetString(),
                      static_cast<int>(curve.m_dCutterValue), static_cast<int>(curve.m_dSpeed1));
        text += header;
    }
    text += "Type       Dis       Ang\n";
    for (INT_PTR i = 0; i < curve.m_aCuttingPoints.GetSize(); ++i) {
        const CuttingPointStruct* record = curve.m_aCuttingPoints[i];
        const double x = record->pDot != nullptr ? record->pDot->m_dX : 0.0;
        const double y = record->pDot != nullptr ? record->pDot->m_dY : 0.0;
        AppendInt(text, record->nType);
        text += ", ";
        AppendFixed(text, x, 6);
        text += "    ";
        AppendFixed(text, y, 6);
        text += "     ";
        AppendFixed(text, record->dDistance, 3);
        text += "    ";
        AppendFixed(text, record->dAngle, 3);
        text += "   ";
        AppendFixed(text, record->dSpeedFactor, 3);
        text += '\n';
    }
    const off_t oldLength = ::lseek(file, 0, SEEK_END);
    ::lseek(file, 0, SEEK_SET);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(file, text.data() + written, text.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (oldLength > static_cast<off_t>(written) && ::ftruncate(file, static_cast<off_t>(written)) != 0) {
        // A dump that cannot be cut keeps a tail of the one before; nothing reads it.
    }
    ::close(file);
}

}  // namespace

namespace blade_points {

bool ChainFromBlocks(const std::vector<PointSegment*>& blocks, CDotArray& chain) {
    for (const PointSegment* block : blocks) {
        const CPoint3D* end = block->GetEndPoint();
        if (!IsUsableCoordinate(end->m_dX) || !IsUsableCoordinate(end->m_dY)) {
            return false;
        }
    }
    chain.SetSize(0, static_cast<INT_PTR>(blocks.size()));
    for (const PointSegment* block : blocks) {
        chain.Add(new CDot(block->GetEndPoint()->m_dX, block->GetEndPoint()->m_dY, 0.0));
    }
    return true;
}

void RemoveNearDuplicates(CDotArray& chain) {
    const INT_PTR n = chain.GetSize();
    if (n < 2) {
        return;
    }
    // Each vertex is compared with its predecessor in the list as it came, which is what walking
    // down from the last vertex and deleting as one goes compares as well.
    CDotArray kept;
    kept.Add(chain[0]);
    std::vector<CDot*> merged;
    for (INT_PTR i = 1; i < n; ++i) {
        if (chain[i]->IsNear(chain[i - 1])) {
            merged.push_back(chain[i]);
        } else {
            kept.Add(chain[i]);
        }
    }
    DeleteDotList(merged);
    chain.RemoveAll();
    chain.Append(kept);
}

void RemoveRepeatedRecords(CCuttingPointArray& points) {
    if (points.GetSize() <= 1) {
        return;
    }
    // Each record is compared with the one before it in the list as it was, so a run of repeats
    // is compared link by link; the repeats are deleted only after the walk, since a deleted
    // record may be the next one's predecessor.
    const std::vector<CuttingPointStruct*> records = TakeRecords(points);
    std::vector<CuttingPointStruct*> repeated;
    points.Add(records[0]);
    for (std::size_t i = 1; i < records.size(); ++i) {
        const CuttingPointStruct* before = records[i - 1];
        CuttingPointStruct* record = records[i];
        const bool repeats = record->pDot != nullptr && record->pDot->IsEqual(before->pDot) &&
                             std::fabs(record->dAngle - before->dAngle) < kSameAngle &&
                             record->nType == before->nType;
        if (repeats) {
            repeated.push_back(record);
        } else {
            points.Add(record);
        }
    }
    for (CuttingPointStruct* record : repeated) {
        delete record;
    }
}

}  // namespace blade_points

void CCompoundCurve::ClearPrintPositions() {
    RunPart* run = RunListsIfMade();
    if (run == nullptr) {
        return;
    }
    for (std::vector<CDot*>& list : run->m_vecPrintPositions) {
        DeleteDotList(list);
    }
    run->m_vecPrintPositions.clear();
    run->m_aPrintTexts.clear();
}

int CCompoundCurve::BuildMachinePoints(int head) {
    const MachinePointSettings settings = ReadMachinePointSettings();
    const int keyHead = KeyHead(head);
    const int kind = IsHead(keyHead) ? settings.m_iCurrentTool[keyHead] : -1;
    const auto headValue = [&](const double(&values)[kMachinePointHeadCount]) {
        return IsHead(keyHead) ? values[keyHead] : 0.0;
    };
    const auto toolValue = [&](const auto& values) -> double { return IsTool(kind) ? values[kind] : 0.0; };

    // 1. Point tools get punch points only.
    if (kind == kToolPunch) {
        return BuildPunchPoints(head, kPunchSpacing, settings.m_bPunchAtcenter != 0);
    }
    if (kind == kToolKissCut2) {
        return BuildPunchPoints(head, kPunchSpacing, true);
    }

    // 2. The working chain: one vertex per block end point.
    if (m_vecBlocks.empty()) {
        return 1;
    }
    CDotArray chain;
    if (!blade_points::ChainFromBlocks(m_vecBlocks, chain)) {
        // Points that are not positions must never reach the card.
        ClearCuttingPoints();
        WriteLog((std::string("error - curve ") + std::to_string(m_nNumber) +
                  ": its tool path holds a point that is not a finite position; no machine points made")
                     .c_str());
        return 1;
    }

    // 3. Near-duplicates merge into the first of them.
    blade_points::RemoveNearDuplicates(chain);

    // 4. The inkjet text's stretches, or the tape stroke (which is all a tape head gets).
    if (settings.m_bUsePrinterFun != 0 && chain.GetSize() > 1) {
        ClearPrintPositions();
        // A curve without the part has no text to print.
        RunPart* run = RunListsIfMade();
        if (m_bOuter != 0 && run != nullptr) {
            CString& text = run->m_strPrintText;
            text.Trim();
            if (!text.IsEmpty()) {
                if (CharacterCount(text) > settings.m_PrinterCharCount) {
                    text = FirstCharacters(text, std::max(0, settings.m_PrinterCharCount));
                }
                std::vector<CDot*> positions;
                FindPrintStretch(positions, CharacterCount(text) * settings.m_dPrinterCharWidth,
                                 settings.m_dPrinterInnderDis);
                if (positions.size() > 1) {
                    run->m_aPrintTexts.push_back(text);
                    run->m_vecPrintPositions.push_back(std::move(positions));
                } else {
                    DeleteDotList(positions);
                }
            }
        }
    } else if (kind == kToolTape) {
        ClearPrintPositions();
        std::vector<CDot*> positions;
        BuildTapeSegment(positions, settings.m_dStartCompensate_tape, settings.m_dEndCompensate_tape);
        if (positions.size() > 1) {
            RunLists().m_vecPrintPositions.push_back(std::move(positions));
        } else {
            DeleteDotList(positions);
        }
        DeleteDots(chain);
        return 1;
    }

    // 5. to 7. Simplification, corner rounding and the run tables of the working chain.
    SimplifyDots(chain, kSimplifyMethod, 1, kSimplifyTolerance, 0.0);
    const double largeAngle = toolValue(settings.m_dLargeAngleT);
    if (settings.m_bRoundCurves != 0 && kind != kToolCreasing) {
        RoundPointCorners(chain, settings.m_dRoundRadius, largeAngle, kRoundAllCorners);
    }
    BuildRunLists(chain);

    // 8. and 9. A new list, punch points first.
    ClearCuttingPoints();
    const CDot start = chain.GetSize() > 0 ? CDot(chain[0]->m_dX, chain[0]->m_dY, chain[0]->m_dZ) : CDot();
    int punchCount = 0;
    RunPart* run = RunListsIfMade();
    for (int g = 0; g < 2 && run != nullptr; ++g) {
        CDotArray& list = run->m_aPunchDots[g];
        if (list.GetSize() == 0) {
            continue;
        }
        OrderPunchPoints(list, start);
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            ++punchCount;
            if (i == 0) {
                AppendRecord(*this, Record::kPunchListStart, new CDot(*list[i]), 0.0, 0.0, g);
            }
            AppendRecord(*this, punchCount % 2 == 0 ? Record::kPunch : Record::kPunchBack, new CDot(*list[i]),
                         0.0, 0.0, g);
        }
        AppendRecord(*this, Record::kPunchListEnd, new CDot(0.0, 0.0, 0.0), 0.0, 0.0, g);
    }

    // 10. Blade records, run by run.
    BladePathState state(headValue(settings.m_deccentricDis_XX), headValue(settings.m_deccentricDis_YX),
                         toolValue(settings.m_dCutterUpCompensation),
                         toolValue(settings.m_dCutterDownCompensation), largeAngle,
                         toolValue(settings.m_bDoubleBlade) != 0.0);
    const RunPart& lists = RunLists();
    for (INT_PTR r = 0; r < lists.m_aiWork1.GetSize(); ++r) {
        if (lists.m_aiWork3[r] == 1) {
            BuildStraightRunPoints(chain, lists.m_aiWork1[r], lists.m_aiWork2[r], state);
        } else if (lists.m_aiWork3[r] == 2) {
            BuildSmoothRunPoints(chain, lists.m_aiWork1[r], lists.m_aiWork2[r], state);
        }
    }

    // 11. to 14. Height-map points, repeated records, the V-cut's shortened tool path.
    if (settings.m_bHeightMapOn != 0) {
        InsertHeightMapPoints(*this);
    }
    blade_points::RemoveRepeatedRecords(m_aCuttingPoints);
    if (kind == kToolVCut && m_bInclined == 0) {
        const std::size_t keep = m_vecBlocks.size() / 2 + 1;
        while (m_vecBlocks.size() > keep) {
            delete m_vecBlocks.back();
            m_vecBlocks.pop_back();
        }
    }
    DeleteDots(chain);

    // 15. Speed factors on the curved stretches.
    const CurveSettings limits = ReadCurveSettings();
    const double speed = headValue(settings.m_dCuttingSpeedX);
    SetCuttingPointSpeedFactors(limits.m_dMaxLen4DecArc, limits.m_dRefR4DecArc,
                                limits.m_dMinAcc4DecArc / speed, speed, toolValue(settings.m_dArcSpeed));

    // 16. and 17.
    m_bMachinePointsMade = 1;
    WriteDump(*this, keyHead, kind);
    return 1;
}

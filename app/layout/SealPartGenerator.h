#pragma once
// The seal part generators: a round part (plain, bridged or divided into segments) or a
// rectangular part, with its holes and array copies, turned into grouped curves of the open job.
// Nothing here needs a window: the seal part dialog only chooses values and calls it.
//
// The working values (sizes, holes, copies, gaps) are in the display unit, as the dialog shows
// them, and are converted to millimetres where geometry is placed. The division and bridge values
// and the two variant flags come from the record as stored (millimetres and degrees).
//
// Input that cannot make a whole part is refused: a message, false, and the job unchanged.
#include <vector>

#include "geometry/entities/Line.h"
#include "geometry/math/Dot.h"
#include "geometry/records/SealPartPara.h"
#include "platform/mfc/Mfc.h"

class CRuviRIDoc;
class CBox3D;
class CEntity;
class SealPieceList;

class CSealPartGenerator {
public:
    CSealPartGenerator(CRuviRIDoc* doc, CSealPartPara& para);

    // Start corner (x0, y0) in mm: the lower-left corner of the part's nominal box. Each returns
    // true when the part was added, false (with a message, nothing added) when it was refused or
    // there is no document.
    bool GenerateRoundSeal(double x0, double y0);
    bool GenerateRectSeal(double x0, double y0);
    bool GenerateBridgedRoundSeal(double x0, double y0);
    bool GenerateDividedRoundSeal(double x0, double y0);

    // One dovetail cut from a to b (gamma in radians): a straight start of length initialLen,
    // the tooth edges and a straight end, 2·nt + 3 lines (nt made odd) with the teeth on the left
    // of a to b when toLeft. The caller owns the lines.
    static std::vector<CLine*> BuildDovetailCutLine(const CDot& a, const CDot& b, double initialLen, int nt,
                                                    double depth, double gamma, bool toLeft);

    // The boundary angles of a division (radians): inner angles q and outer angles p, each closed
    // by its first element again. False for a segment angle of zero or not a number.
    static bool DivisionBoundaries(double startDeg, double stepDeg, double tiltDeg, bool dovetail, double d1,
                                   double d3, std::vector<double>& q, std::vector<double>& p);

    // The working values in the display unit.
    CSealPartPara m_values;
    // The record: division and bridge values and the two variant flags.
    CSealPartPara& m_para;
    // The window the progress window of the array copies opens over (may be null).
    void* m_pProgressParent = nullptr;
    // The language text number and the text of the last refusal; 0 and empty after a part was
    // added.
    int m_nErrorText = 0;
    CString m_strError;

private:
    // Where a part goes: its nominal box from the lower-left corner (mm) and its array of copies.
    struct PartPlacement {
        double x0 = 0.0;
        double y0 = 0.0;
        double width = 0.0;
        double height = 0.0;
        int countX = 1;
        int countY = 1;
        double pitchX = 0.0;
        double pitchY = 0.0;
    };

    // Every generator's start: the last refusal forgotten; false without a document.
    bool StartPart();
    // The round parts' outer diameter D1 in mm; refused when it is not above zero.
    bool OuterDiameter(double& d1);
    // Every generator's end but the divided part's: the outlines into the job as one part, then
    // its array copies; refused (nothing added) when an outline gives no curve.
    bool AddPart(SealPieceList& pieces, const PartPlacement& place);
    bool Refuse(int textId);
    void FinishPart(INT_PTR first, const CBox3D& box);
    void MakeArrayCopies(INT_PTR first, double x0, double y0, int nx, int ny, double px, double py,
                         double width, double height);

    CRuviRIDoc* m_pDoc;
};

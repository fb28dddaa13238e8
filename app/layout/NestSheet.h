#pragma once
// One sheet of the document's sheet job: its size and nesting settings and the curves placed on
// it. The sheet fills itself with step-and-repeat copies of part groups, saves itself as DXF and
// can become the document's job.
#include <string>
#include <vector>

#include "geometry/math/Box3D.h"
#include "platform/mfc/Mfc.h"

class CCompoundCurve;
class CRuviRIDoc;

class CNestSheet {
public:
    CNestSheet();
    // A sheet of length x width mm; fill order by columns when dirPreference is set; gap mm
    // between the groups placed on it. Copy count 1, empty, not full.
    CNestSheet(double length, double width, int dirPreference, double gap);
    // The curves are not freed: they belong to the document once shown, or to whoever saves the
    // sheet with the delete flag.
    ~CNestSheet();
    CNestSheet(const CNestSheet&) = delete;
    CNestSheet& operator=(const CNestSheet&) = delete;

    // Places copies of the group (its box; with pairFlag the group is a pair: the part, then as
    // many copies) on the room that earlier groups left, rectangle by rectangle in step-and-repeat
    // fashion: steps stepX and stepY (0: the box width or height), with a pair a half column or
    // row of the part alone where extraX or extraY still fits. count copies of the part (a pair
    // cell holds two); 0 fills all the room. Returns the copies still to place (<= 0 when all were
    // placed). The sheet is full afterwards unless a count was given and all of it was placed.
    int FillWithGroup(const std::vector<CCompoundCurve*>& group, const CBox3D& box, unsigned char pairFlag,
                      int count, double stepX, double stepY, double extraX, double extraY);
    // The curves as the nesting kernel's line and arc items in a DXF file at path, written
    // whole or not at all; a failure shows "Fail to save the sheet.". With deleteCurves the
    // curves are freed afterwards (also after a failure) and the list is emptied. True when
    // written.
    bool SaveAsDxf(const std::string& path, bool deleteCurves);
    // Empties the document, appends the sheet's curves in list order, numbers every curve by its
    // position and rebuilds the document's page as one page of all curves, and its layer list.
    // The curves belong to the document afterwards; the sheet still lists them.
    void ShowInDocument(CRuviRIDoc& doc);

    void SetName(const CString& name) { m_strName = name; }
    CString GetName() const { return m_strName; }
    int GetCopies() const { return m_nCount; }
    void SetCopies(int copies) { m_nCount = copies; }
    int GetCurveCount() const { return static_cast<int>(m_arrCurves.size()); }
    bool IsFull() const { return m_bClosed != 0; }
    const std::vector<CCompoundCurve*>& GetCurves() const { return m_arrCurves; }

private:
    CString m_strName;
    double m_dGap = 0.0;
    double m_dLength = 0.0;
    double m_dWidth = 0.0;
    int m_nCount = 1;
    int m_nDirPreference = 0;
    // Set when the last group did not fit whole: the next group starts a new sheet.
    unsigned char m_bClosed = 0;
    // How far earlier groups used the sheet. The sheet is filled strip by strip: strips are
    // columns side by side along x when m_nDirPreference is set, else rows stacked along y. The
    // open strip starts at m_dStripStart across the strips and is m_dStripSize wide; along it,
    // the room from m_dStripUsed on is free. Beyond the strip the sheet is free.
    double m_dStripStart = 0.0;
    double m_dStripSize = 0.0;
    double m_dStripUsed = 0.0;
    std::vector<CCompoundCurve*> m_arrCurves;
};

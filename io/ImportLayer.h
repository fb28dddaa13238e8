#pragma once
// One group of the entities an import made (one per pen of a plotter file, and one for its
// marks), so that each group gets a cut type and can be left out. The lists do not own their
// entities; copies of a record refer to the same entities.
#include <dxflib/dl_attributes.h>

#include <vector>

#include "geometry/entities/Entity.h"
#include "geometry/entities/LWPolyLine.h"
#include "geometry/entities/Line.h"
#include "geometry/math/Dot.h"
#include "platform/mfc/Mfc.h"

class ImportLayer {
public:
    ImportLayer() = default;

    // All six lists are empty.
    bool IsEmpty() const;
    // Empties the lists; the entities stay alive (an owner deletes them first).
    void ClearLists();
    // Writes the record's cut type into every entity except the points.
    void ApplyCutType();

    CString m_strName;  // the document names its mark group "Mark"
    std::vector<CDot*> m_aPoints;
    std::vector<CEntity*> m_aEntities2;
    std::vector<CEntity*> m_aEntities3;
    std::vector<CLine*> m_aLines;
    std::vector<CLWPolyLine*> m_aPolylines;  // the only list the plotter import fills
    std::vector<CEntity*> m_aEntities6;
    DL_Attributes m_attributes;  // colour 1 for a pen group, 4 for the mark group
    int m_nKey = 0;              // the pen number; 100 for the mark group
    int m_nCutType = -1;         // -1 none; 3 for the mark group
    BYTE m_bImport = 1;          // cleared for a group the user leaves out
};

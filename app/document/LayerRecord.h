#pragma once
// One record per layer name of the document's compound curves: the per-layer cutting values that
// every curve of the layer also carries, the head that cuts the layer and its display colour.
// The document owns the records and rebuilds them from its curves.
#include "geometry/entities/Entity.h"
#include "machine/parameters/MachineParameters.h"
#include "platform/mfc/Mfc.h"

class LayerRecord {
public:
    // The default record: depths 1 and 2 the material thickness, depth 3 and value 5 zero, no head,
    // named "NULL", coloured by the next colour of the layer colour cycle.
    explicit LayerRecord(const MachineParameters& para);
    // A record named after the curve; a curve cut by head 0 to 4 gives its head, its second
    // selection, all eight cutting values and the head's tool colour.
    LayerRecord(const CEntity& curve, const MachineParameters& para);

    // The record's name equals the curve's layer name (exact, case-sensitive).
    bool IsLayerOf(const CEntity& curve) const;
    // Writes the eight cutting values, the head and the second selection into every curve of the
    // list that is not deleted and carries the record's name.
    template <class CurveArray>
    void ApplyToCurves(CurveArray& curves) const {
        for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
            CEntity* curve = curves[i];
            if (curve != nullptr && curve->m_bUsed == 0 && IsLayerOf(*curve)) {
                WriteInto(*curve);
            }
        }
    }
    // Copies the curve's eight cutting values and head (not its second selection) into the record.
    void TakeValuesOf(const CEntity& curve);
    void WriteInto(CEntity& curve) const;

    double m_dDepth1 = 0.0;      // the curves' total depth
    double m_dDepth2 = 0.0;      // step depth
    double m_dDepth3 = 0.0;      // last-pass depth
    double m_dValue4 = 0.0;      // cutter radius
    int m_nValue1 = 0;           // contour process
    double m_dValue5 = 0.0;      // cutting speed
    int m_nValue2 = 0;           // hole-at-centre flag
    int m_nValue3 = 0;           // reverse flag
    int m_nHead = -1;            // 0 to 4, -1 none
    int m_nSecondSelection = 0;  // the router flag
    int m_nInUse = 1;
    CString m_strName = "NULL";
    COLORREF m_crColor = 0;
};

// The next colour of the process-wide layer colour cycle of ten colours; the first request of the
// process gives the second colour.
COLORREF NextLayerColor();

// The display colour of a layer of total depth depth1 cut by head (0 to 4): the tool type's
// assigned colour, or with customised path parameters (or a router) the further colour whose depth
// ratio times the material thickness equals depth1 exactly. keep when the head carries no tool type.
COLORREF LayerColorFor(double depth1, int head, const MachineParameters& para, COLORREF keep);

#pragma once
// The narrow interface through which a plotter import lets the operator choose what it imports:
// the groups go in, each group's head and import flag and the five import options come out, or
// the choice is cancelled. The import colour assignment dialog installs the chooser; with none
// installed the proposed heads are kept and every group is imported.
#include <functional>
#include <utility>
#include <vector>

#include "platform/mfc/Mfc.h"

struct MachineParameters;

struct ImportGroup {
    CString m_strName;
    int m_nPen = 0;
    // The group's polylines in millimetres.
    std::vector<std::vector<std::pair<double, double>>> m_polylines;
    int m_nColour = 1;
    int m_nKind = 0;
    // The cutter the group's curves are made for, as proposed by the import and as chosen.
    int m_nHead = -1;
    bool m_bImport = true;

    // The group's curves are made for the head; returns the number of polylines they come from.
    int SetCutter(int head) {
        m_nHead = head;
        return static_cast<int>(m_polylines.size());
    }
    void SetImport(int flag) { m_bImport = flag != 0; }
};

struct ImportOptions {
    int m_bDonotChangeOriginalPos = 0;
    int m_bAutoGroup = 0;
    int m_bImportPart = 0;
    int m_bImportMirrorPart = 0;
    int m_bNeglectIntersect = 0;
};

// para are the machine parameters of the importing document's card (null when it holds none).
// False when the operator cancelled: the import then changes nothing.
using ImportGroupChooser =
    std::function<bool(std::vector<ImportGroup>& groups, ImportOptions& options, MachineParameters* para)>;

// Installs the chooser and returns the one it replaces; an empty function removes it.
ImportGroupChooser SetImportGroupChooser(ImportGroupChooser chooser);

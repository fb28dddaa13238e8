#pragma once
// What the import of outside drawings shares with the rest of the program: the filter chooser
// through which the operator filters a DXF or DWG drawing by layer or colour, and the
// program-wide flags of a running import.
#include <atomic>
#include <functional>
#include <string>

#include "platform/mfc/Mfc.h"
#include "platform/nestkernel/ImpDataFilter.h"

struct MachineParameters;

// What the filter step hands back.
struct ImportFilterChoice {
    // Every curve of the drawing takes fileName as its name.
    bool applyFileName = false;
    CString fileName;
    // 0 the drawing's numbers are millimetres, 1 inches.
    int fileUnit = 0;
    ImpDataFilterRule rule;
};

// The filter step: the drawing and the file's title go in, the choice comes out. showDialog is
// false when the machine asks for no dialog: the chooser then takes its proposal as it is. para is
// the parameter record of the importing document's card (null when it holds none). False
// when the operator cancelled. The layer and colour filter dialog installs the chooser; with none
// installed the import keeps every layer and colour as they are, numbers read in the display unit.
using ImportFilterChooser =
    std::function<bool(ZavaDivedevuz::ImpData& drawing, const CString& title, bool showDialog,
                       ImportFilterChoice& choice, MachineParameters* para)>;

// Installs the chooser and returns the one it replaces; an empty function removes it.
ImportFilterChooser SetImportFilterChooser(ImportFilterChooser chooser);
// The chooser the import calls; empty when none is installed.
const ImportFilterChooser& InstalledImportFilterChooser();

// Set while the nesting kernel reads a DXF or DWG drawing; a second import then waits or refuses.
extern std::atomic<int> g_bDwgExtracting;
// Set when a drawing conversion has put its curves into the job; the waiting cutting runs read it.
extern std::atomic<int> g_bLoadFinished;

// The file's title: the text between the last "/" or "\" and the last "." after it.
CString FileTitleOf(const CString& path);
// The file name: the text after the last "/" or "\", the whole path when there is none.
CString FileNameOf(const CString& path);
// The file's whole extension (after the last "." of its name) in capitals; empty when it has none.
std::string FileExtensionOf(const CString& path);

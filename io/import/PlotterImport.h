#pragma once
// Plotter files (HPGL text: "PLT", "HPG", "SPL") and task files ("TSK") into the job's curves,
// both parsed by the plotter polyline list. The import is all or nothing: the file is read, parsed
// and, for plotter files, its groups chosen before anything enters the job, so a refusal or a
// cancel leaves the job exactly as it was.
#include <functional>

#include "io/import/ImportTarget.h"
#include "platform/mfc/Mfc.h"

class PlotterImport {
public:
    // The plotter file's polylines (40 units a drawing unit), grouped by pen, the marks apart, and
    // the groups chosen through the installed group chooser; keepOrder takes every polyline in file
    // order, without groups or chooser. beforeAdding runs once the groups are chosen, before the
    // curves enter the job. False (the operator told why, unless cancelled) when nothing entered.
    static bool LoadPlotterFile(const CString& path, bool keepOrder,
                                const std::function<void()>& beforeAdding, IImportTarget& target);
    // The task file's polylines (1000 units a drawing unit) for the head, or the first fitted of
    // heads 0 and 1; a curve outside the table is marked deleted. head -100: no head and no backup.
    // A guard other than -1000 clears the job once the file was read and then holds the parse
    // result; beforeAdding, when given, runs in place of that clearing.
    static bool ImportTaskFile(const CString& path, int head, int& guard,
                               const std::function<void()>& beforeAdding, IImportTarget& target);
};

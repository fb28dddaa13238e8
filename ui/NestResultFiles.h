#pragma once
// The non-window work of the nested results panel: the listing of the results folder with the
// sheet numbers the nesting export puts into its file names, and the curves built from imported
// part data.
#include <boost/shared_ptr.hpp>
#include <ctime>
#include <string>
#include <vector>

#include "platform/mfc/String.h"
#include "platform/nestkernel/ImpData.h"

class CRuviRIDoc;

struct NestResultRow {
    CString m_strName;
    std::time_t m_tLastWrite = 0;
    int m_nSecondLast = 0;  // the second-last "-" number of the name
    int m_nLast = 0;        // the last one
};

// The two numbers of a result file name ("<sheet>-<a>-<b>.dxf", also ".jya" and ".plt" in any
// letter case): the part before the last "." without its blanks, split at "-"; false for another
// extension or fewer than two parts. Text that is no number reads as 0.
bool ParseNestResultName(const CString& name, int& secondLast, int& last);
// The rows of the folder, newest first: every entry whose name holds a "." and does not begin with
// one, and that ParseNestResultName takes.
std::vector<NestResultRow> ListNestResults(const std::string& folder);
// "%Y-%m-%d %H:%M:%S" in local time.
CString FormatResultTime(std::time_t time);

// The line and arc items of an imported part as curves of the document: consecutive items of one cutter whose
// ends meet (within 0.001) make one curve of lines and arcs (z 0), named by the items' layer. Stops at an arc
// while the cancel flag is set. The number of curves made.
int AddCurvesFromPartItems(CRuviRIDoc& doc, const ZavaDivedevuz::ImpLineArcItemList& items);

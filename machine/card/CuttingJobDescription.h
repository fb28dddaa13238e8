#pragma once
// What a cutting job is made of, taken from the windows once, when the job starts: the run cuts
// what was on the screen when the operator pressed start, and reads no window while it runs.
#include <vector>

#include "platform/mfc/String.h"

class CCardDocument;
class PointSegment;

struct CuttingJobDescription {
    // The view's edit mode at the start (8: the operator was choosing the cutting order by hand).
    int editMode = 0;
    // The document's pages: how many, the current one (-1 none) and the one the left panel had
    // selected (-1: none selected, the current page stands for it).
    int pageCount = 0;
    int currentPage = -1;
    int selectedPage = -1;
    // How often a one-page or nested job is cut (the job options panel's repeat count, at least 1).
    int repeatCount = 1;
    // The loaded job is a G-code program: its blocks (the program window keeps owning them) and
    // its size in X and Y, mm.
    bool gcodeProgram = false;
    std::vector<PointSegment*> gcodeBlocks;
    double gcodeSizeX = 0.0;
    double gcodeSizeY = 0.0;

    // The page a run of all pages starts from: the selected one, else the current one.
    int PageToStartFrom() const { return selectedPage >= 0 ? selectedPage : currentPage; }
};

// Why a start did not put the job on the machine, as the operator was told: the language text
// (0 when nothing was said: the job went to the top-camera location, or there was no page to
// locate on) and the text as its message box showed it.
struct JobStartRefusal {
    int text = 0;
    CString shown;
};

// What a start answered: 1 the cutting thread was started, a paused job was told to resume or a
// job runs already; 0 otherwise, with the reason.
struct JobStartResult {
    int answer = 0;
    JobStartRefusal refusal;
};

namespace ruviri {

// The job as the windows show it now: asks each window hook once (edit mode, the left panel's
// page, the repeat count, the G-code program), and the document for its pages. Unset hooks read
// as no edit mode, no selected page, one repeat and no program.
CuttingJobDescription DescribeCuttingJob(CCardDocument* document);

}  // namespace ruviri

#pragma once
// The cutting-curve file (".krv"), the job's own text format: the header line, optional header
// keys, one record per curve and "End". The readers stage the curves: the caller adopts them only
// once the whole file was read, so a refused file changes nothing.
#include <memory>
#include <utility>
#include <vector>

#include "base/Progress.h"
#include "geometry/curve/CompoundCurve.h"
#include "platform/mfc/Mfc.h"

// The header keys: the material thickness and the manual cutting order of the three heads.
struct CuttingCurveHeader {
    bool hasThickness = false;
    double thickness = 0.0;
    bool hasOrder[3] = {false, false, false};
    int order[3] = {0, 0, 0};
    // The display colour of each layer, by the layer index the records carry ("Layer%d_Color").
    // Given to the writer by the job's own layer index; read back by the file's.
    std::vector<std::pair<int, COLORREF>> layerColours;
};

class CuttingCurveFile {
public:
    // True when one of the first four lines is the header line.
    static bool IsOne(const CString& path);
    // The whole file: its records into curves and its header keys into header. A file that cannot
    // be opened, has no header line, is cut off before "End" or holds values no job can have is
    // refused: false with the message in error (a message box when error is null).
    static bool Read(const CString& path, ruviri::IProgressSink* progress,
                     std::vector<std::unique_ptr<CCompoundCurve>>& curves, CuttingCurveHeader& header,
                     CString* error);
    // The records of a file the caller opened, from its position on, without header keys; the
    // same refusals.
    static bool ReadRecords(CStdioFile& file, ruviri::IProgressSink* progress,
                            std::vector<std::unique_ptr<CCompoundCurve>>& curves, CString* error);
    // The header line, the header keys when header is given (thickness, each head's order and the
    // layers' colours), the curves' records and "End"; replaces the file only once it is complete.
    // The records number from 1 and carry their layer's rank among the layers of the written
    // curves, so the file does not depend on what else the job held, and a job reopened and saved
    // again writes the same bytes.
    static bool Write(const CString& path, const std::vector<CCompoundCurve*>& curves,
                      const CuttingCurveHeader* header, CString* error);
};

// The G-code program: every line through the reader as the G-code panel feeds it (blanks removed,
// empty lines skipped), then the display path of straight pieces and its bounds.
#include <string>

#include "io/GCodePath.h"
#include "io/GCodeReader.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(gcode) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CGCodeReader reader;
    reader.Reset(CPoint3D(0, 0, 0));
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        CString line(text.substr(start, end - start));
        line.Remove(' ');
        if (!line.IsEmpty())
            reader.ReadLine(line);
        start = end + 1;
    }
    CGCodePath path;
    path.Build(reader, 1.0, true);
    path.ComputeBounds();
}

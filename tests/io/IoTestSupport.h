#pragma once
// Helpers shared by the tests of io/.
#include <ostream>
#include <utility>
#include <vector>

#include "io/PolyLineCore/BinaryPolyLineList.h"
#include "tests/support/TestSupport.h"

namespace ruviri::test {

// A plotter polyline as plain values.
struct HpglPolyline {
    int pen = 0;
    bool mark = false;
    std::vector<std::pair<int, int>> points;
    bool operator==(const HpglPolyline&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HpglPolyline& polyline) {
    out << "{pen " << polyline.pen << (polyline.mark ? " mark" : "") << ":";
    for (const auto& [x, y] : polyline.points)
        out << " (" << x << "," << y << ")";
    return out << "}";
}

inline std::vector<HpglPolyline> HpglPolylines(const CBinaryPolyLineList& list) {
    std::vector<HpglPolyline> out;
    for (OL_Object* node = list.GetHead(); node != nullptr; node = list.GetNext(node)) {
        const auto* polyline = dynamic_cast<const CPolyLineX*>(node);
        if (polyline == nullptr)
            continue;
        HpglPolyline plain{polyline->GetPen(), polyline->IsMark(), {}};
        for (int i = 0; i < polyline->GetPointCount(); ++i)
            plain.points.emplace_back(polyline->GetPoint(i).x, polyline->GetPoint(i).y);
        out.push_back(std::move(plain));
    }
    return out;
}

}  // namespace ruviri::test

#include <atomic>
#include <filesystem>
#include <string>

namespace ruviri::test {

// Writes the bytes to a new file in the test program folder and returns its path.
inline std::filesystem::path WriteTempFile(const std::string& bytes, const std::string& extension = ".bin") {
    static std::atomic<int> counter{0};
    const auto path = ProgramFolder() / ("file" + std::to_string(counter++) + extension);
    WriteFileBytes(path, bytes);
    return path;
}

}  // namespace ruviri::test

#include "io/GCodeReader.h"

namespace ruviri::test {

// Feeds the lines as the G-code panel does: blanks removed, empty lines skipped, each line
// read into the reader, which is first reset at the origin unless told otherwise.
inline void FeedGCodeProgram(CGCodeReader& reader, const std::vector<std::string>& lines, bool reset = true) {
    if (reset)
        reader.Reset(CPoint3D(0, 0, 0));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CString text(lines[i]);
        text.Remove(' ');
        if (text.IsEmpty())
            continue;
        reader.ReadLine(text, static_cast<int>(i) + 1);
    }
}

}  // namespace ruviri::test

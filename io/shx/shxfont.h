#pragma once
// One AutoCAD shape font in memory: shapes files, Unicode fonts (unifont), big fonts for
// double-byte text and the textual shape source form. Each shape is a byte string of pen
// commands found by its 16-bit code. Loading never reports content errors: it reads what it
// can and stops quietly at the first inconsistency.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mfc/Types.h"

class CPolyline;

// One shape entry.
struct fontchrlink {
    WORD code = 0;
    SHORT descLen = 0;
    std::vector<BYTE> desc;                 // the definition bytes (pen commands)
    std::optional<std::string> symbolName;  // as stored in the file, with its zero byte dropped
};

// A vertex of a stroke in the shape's y-up frame (single precision, as the strokes are built).
struct ShapeVertex {
    float x = 0.0f;
    float y = 0.0f;
};
using ShapeStroke = std::vector<ShapeVertex>;

class shxfont {
public:
    shxfont() = default;
    ~shxfont() = default;
    shxfont(const shxfont&) = delete;
    shxfont& operator=(const shxfont&) = delete;

    // Replaces the contents with the file's. False only when the file cannot be opened or is
    // shorter than 40 bytes (the previous contents then stay); true otherwise, also when the
    // file yields no shape.
    bool Load(const char* path);
    // Codes 1 to 255 by their slot; any other code (0 included) by the first appended entry
    // with that code; null when there is none.
    fontchrlink* FindShape(WORD code) const;

    // The pen-down strokes of a shape as new polylines owned by the caller, one vertex per pen
    // position (z 0); empty when the font has no shape for the code or it draws nothing.
    std::vector<CPolyline*> GetCharPolylines(WORD code, float originX, float originY, float scaleX,
                                             float scaleY, bool* tooLarge = nullptr) const;
    // The same strokes as plain vertices, in order of completion: the vertex
    // (originX + px, -(originY + py)) for each pen position, y up; empty when the font has no
    // shape for the code or it draws nothing. A character that draws more than 65,536 pen
    // positions or 16,384 strokes (nested subshapes fanning out) draws nothing and sets
    // *tooLarge: such a font is not fit to use.
    std::vector<ShapeStroke> GetCharStrokes(WORD code, float originX, float originY, float scaleX,
                                            float scaleY, bool* tooLarge = nullptr) const;

    // 0 or 1: shapes file of that version digit, 2 unifont, 3 bigfont; for source text the fifth
    // number of its information line. Only 2 changes how subshape numbers are read.
    signed char kind = 0;
    // Slots 0 to 255 hold the shape of that code or null (slot 0 always null); shapes of code 0
    // or above 255 follow in file order.
    std::vector<std::unique_ptr<fontchrlink>> table;

private:
    // The readers work on the whole file held in memory; every read is bounds-checked.
    void ReadShapesFile(const std::vector<BYTE>& file);
    void ReadUnifontFile(const std::vector<BYTE>& file);
    void ReadBigfontFile(const std::vector<BYTE>& file);
    void ReadShapeSource(const std::vector<BYTE>& file);
    void ResetTable();
    // Slot rule: codes 1 to 255 replace their slot, every other code is appended.
    void Store(std::unique_ptr<fontchrlink> entry);
};

// Reads one number of a shape source line at cursor (within [cursor, end)) and moves the cursor
// past the next comma and the white space after it. A leading 0 introduces up to four
// hexadecimal digits; a negative hexadecimal value gets the sign bit of its byte or word.
SHORT ParseShapeNumber(const char*& cursor, const char* end);
// Case-insensitive comparison of at most n characters, 0 when equal (as strnicmp).
int CompareNoCaseN(const char* a, const char* b, std::size_t n);

// Bulge arc through P1 and P2 with bulge b: 1 when b is zero, -1 when the chord is shorter than
// 1e-11, 0 (and the outputs written) otherwise. Angles: for b >= 0 start at P1, for b < 0 at P2.
int BulgeArcGeometry(double p1x, double p1y, double p2x, double p2y, double b, double& centreX,
                     double& centreY, double& radius, double& startAngle, double& endAngle);
// Whether a equals b within tolerance (relative unless the tolerance reaches |b|).
bool NearlyEqual(double a, double b, double tolerance);

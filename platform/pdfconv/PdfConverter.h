#pragma once
// The PDF-to-vector converter as the document reaches it: one entry point sets an option, the
// other converts a PDF, Illustrator, EPS or PostScript file into a DXF file at a given path.
//
// PDF goes through MuPDF. Every page's filled and stroked paths are collected in the page's own
// coordinates, cut to the page and to the clip paths in force (a filled path keeps the outline of
// what of it shows, a stroked one the pieces of its lines; a clip by a stroke, a text or an image
// mask clips to its bounds). Text, images, shadings and annotations are left out, and a path that
// is both filled and stroked is taken once. MuPDF's page space runs y downwards, so y is flipped back
// (the drawing is not mirrored). Points become millimetres (25.4 / 72), Bezier segments are
// flattened at a chord tolerance of kChordTolerance, and each page after the first is placed
// kPageGap to the right of the previous page. The DXF holds LINE and LWPOLYLINE entities on layer
// "0", each with its stroke colour (the fill colour for a path that is only filled) as a true
// colour.
//
// PostScript and EPS files first become a temporary PDF through Ghostscript's pdfwrite device, in a
// child process of this one (never through a shell) with its own temporary folder, so nothing of
// the program's environment changes. An Illustrator file is read as PDF when its body is a PDF;
// any other file without a PDF body gets kNoDrawingMessage. A PostScript program that has not
// ended within the time limit is refused: its child is killed and its folder removed.
#include <chrono>
#include <cstddef>
#include <string>

namespace ruviri::pdfconv {

// The options file option and the DXF output format of the converter's interface.
constexpr int kOptionOptionsFile = 6;
constexpr int kFormatDxf = 9;

constexpr double kChordTolerance = 0.01;
constexpr double kPageGap = 10.0;
// Points kept over the whole document; a larger drawing is refused rather than exhausting memory.
constexpr std::size_t kMaxPoints = 5000000;

constexpr const char* kNoDrawingMessage = "no vector drawing found";
constexpr const char* kPasswordMessage =
    "the PDF file is protected by a password; save it without a password and open it again";

// Sets a converter option; the result is not used.
int SetOption(int option, const std::string& value);

// Converts input into output in the format (kFormatDxf); 0 when the output was written (message
// then says what shown content was left out, text, or is empty), else a failure with its reason in
// message. Writes nothing on failure.
int ConvertFile(const std::string& input, const std::string& output, int format, int flag,
                std::string* message);

// How long a PostScript file may take to become a PDF (60 seconds unless set).
void SetPostScriptTimeLimit(std::chrono::milliseconds limit);

// True when the converter can convert at all.
bool IsAvailable();

}  // namespace ruviri::pdfconv

#pragma once
// The PDF-to-vector converter as the document reaches it: one entry point sets an option, the
// other converts a PDF, Illustrator, EPS or PostScript file into a DXF file at a given path.
//
// The converter runs over a PDF library (MuPDF, with Ghostscript for PostScript). Neither library
// is installed on this platform yet, so every conversion is refused with kUnavailableMessage and
// writes nothing; the document shows the message and leaves the job as it was.
#include <string>

namespace ruviri::pdfconv {

// The options file option and the DXF output format of the converter's interface.
constexpr int kOptionOptionsFile = 6;
constexpr int kFormatDxf = 9;

constexpr const char* kUnavailableMessage =
    "PDF, Illustrator, EPS and PostScript drawings cannot be read here: no PDF library is installed; "
    "save the drawing as DXF";

// Sets a converter option; the result is not used.
int SetOption(int option, const std::string& value);

// Converts input into output in the format (kFormatDxf); 0 when the output was written, else a
// failure with its reason in message. Writes nothing on failure.
int ConvertFile(const std::string& input, const std::string& output, int format, int flag,
                std::string* message);

// True when the converter can convert at all.
bool IsAvailable();

}  // namespace ruviri::pdfconv

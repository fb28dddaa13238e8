// The PDF conversion: MuPDF's reading of the document, the collecting device, the flattening and
// the DXF written from it. PostScript is a program that may run as long as it likes, so bodies
// that would go to Ghostscript are not fed.
#include <string>

#include "platform/pdfconv/PdfConverter.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(pdf_conversion) {
    if (size >= 2 && data[0] == '%' && data[1] == '!') {
        return;
    }
    if (size >= 4 && data[0] == 0xC5 && data[1] == 0xD0 && data[2] == 0xD3 && data[3] == 0xC6) {
        return;
    }
    const std::string input = ruviri::fuzz::WriteScratchFile("fuzz.pdf", data, size);
    const std::string output = ruviri::fuzz::WriteScratchFile("fuzz-out.dxf", nullptr, 0);
    std::string message;
    ruviri::pdfconv::ConvertFile(input, output, ruviri::pdfconv::kFormatDxf, 0, &message);
}

// The SHX shape fonts: the font itself with the strokes of every shape it holds, and the text
// entity's outlines from the same bytes installed as its text font and as its big font.
#include <vector>

#include "geometry/polyline/Polyline.h"
#include "io/KrvText.h"
#include "io/shx/shxfont.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(shx_text) {
    const std::string path = ruviri::fuzz::WriteScratchFile("shxfont/txt.shx", data, size);
    ruviri::fuzz::WriteScratchFile("shxfont/gbcbig.shx", data, size);
    {
        shxfont font;
        if (font.Load(path.c_str())) {
            for (const auto& entry : font.table) {
                if (!entry)
                    continue;
                for (CPolyline* polyline : font.GetCharPolylines(entry->code, 0.0f, 0.0f, 1.0f, 1.0f))
                    delete polyline;
            }
        }
    }
    CKrvText text;
    text.SetInsertPoint(new CPoint3D(0, 0, 0));
    text.SetHeight(10.0);
    std::vector<CPolyline*> outlines;
    // ASCII from the text font, two GBK characters from the big font.
    text.CreateOutlines("Ab1 \xE4\xB8\xAD\xE6\x96\x87", outlines);
    for (CPolyline* outline : outlines)
        delete outline;
}

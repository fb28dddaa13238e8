// The path file (".lip"): loaded the whole way (pre-load check, curve section, group entries),
// joined, then saved and loaded again (the saver must write what the reader takes).
#include <cstdlib>
#include <optional>
#include <string>

#include "app/card/PathFiles.h"
#include "app/operator/FileChooser.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(path_file) {
    const std::string path = ruviri::fuzz::WriteScratchFile("fuzz.lip", data, size);
    const std::string copy = path + ".saved.lip";
    std::string answer = path;
    SetFileChooser(
        [&answer](const FileChooserRequest&) -> std::optional<CString> { return CString(answer.c_str()); });

    CRuviRIDoc doc;
    CPathGroupArray groups;
    if (LoadPathFile(doc, groups) != 1) {
        // Refused: nothing was read.
        if (groups.GetSize() != 0 || doc.m_arrCurves.GetSize() != 0)
            std::abort();
        SetFileChooser({});
        return;
    }
    AdoptLoadedPathGroups(doc, groups);

    answer = copy;
    if (!SavePathFile(doc, groups)) {
        SetFileChooser({});
        return;
    }
    CRuviRIDoc again;
    CPathGroupArray reloaded;
    LoadPathFile(again, reloaded);
    SetFileChooser({});
    if (reloaded.GetSize() != groups.GetSize())
        std::abort();
    for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
        if (reloaded[i].m_iPathType != groups[i].m_iPathType ||
            reloaded[i].m_tool.m_iType != groups[i].m_tool.m_iType)
            std::abort();
    }
}

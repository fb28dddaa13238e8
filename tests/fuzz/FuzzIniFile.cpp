// The INI reader of every parameter file, and each value read back in each of its three forms.
#include "machine/parameters/IniFile.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(ini_file) {
    const std::string path = ruviri::fuzz::WriteScratchFile("fuzz.ini", data, size);
    CIniFile ini(path.c_str());
    ini.ReadFile();
    for (int k = 0; k < ini.NumKeys(); ++k) {
        const CString section = ini.names[k];
        for (INT_PTR v = 0; v < ini.keys[k].names.GetSize(); ++v) {
            const CString name = ini.keys[k].names[v];
            (void)ini.GetValue(section, name);
            (void)ini.GetValueI(section, name);
            (void)ini.GetValueF(section, name);
        }
    }
}

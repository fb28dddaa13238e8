// The projector's settings file as the projector dialog loads it: whatever it holds, the record
// loads, and a record with the write-complete marker writes and reads back the same.
#include "machine/parameters/IniFile.h"
#include "serial/core/ProjectorSetting.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(projector_setting) {
    const std::string path = ruviri::fuzz::WriteScratchFile("ProjectorPara.ini", data, size);
    CProjectorSetting setting;
    setting.LoadIni(CString(path.c_str()));
    // Whatever was read writes out whole and reads back marked as complete.
    const std::string again = path + ".again";
    if (!setting.SaveIni(CString(again.c_str())))
        return;
    CProjectorSetting back;
    if (!back.LoadIni(CString(again.c_str())) || back.m_iFileWriteOKVar != kFileWriteOkMarker ||
        back.m_iTextSize != setting.m_iTextSize || back.m_bProject_Grip_x != setting.m_bProject_Grip_x)
        __builtin_trap();
}

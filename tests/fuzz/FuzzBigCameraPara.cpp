// The big-camera settings file as the big-camera dialog loads it.
#include "tests/fuzz/FuzzTarget.h"
#include "vision/bigcamera/BigCameraPara.h"

RUVIRI_FUZZ_TARGET(big_camera_para) {
    const std::string path = ruviri::fuzz::WriteScratchFile("BigCameraPara.ini", data, size);
    BigCameraPara para;
    LoadBigCameraPara(para, CString(path.c_str()));
    if (!para.HasWriteMarker())
        para.ClearExePath();
}

// The parameter files that the card and the camera read at start-up without a target of their own:
// the height map (its grid built from the record, as the view does), the camera parameters and
// the code-teeth parameters, each loaded from the same bytes.
#include <string>

#include "geometry/settings/CodeTeethPara.h"
#include "machine/measure/HeightMap.h"
#include "machine/parameters/IniFile.h"
#include "tests/fuzz/FuzzTarget.h"
#include "vision/calibration/CameraData.h"

RUVIRI_FUZZ_TARGET(camera_parameter_files) {
    const std::string path = ruviri::fuzz::WriteScratchFile("KRVParameters/HeightMap.ini", data, size);
    CHeightMap map;
    map.m_Para.Load(path.c_str());
    if (map.m_Para.m_iFileWriteOKVar != kFileWriteOkMarker)
        map.m_Para.SetDefaults();
    if (map.m_Para.m_ixCount >= 2 && map.m_Para.m_iyCount >= 2) {
        map.BuildGridFromRecord();
        (void)map.InterpolateZ(map.m_Para.m_StartXPos + 1.0, map.m_Para.m_StartYPos + 1.0);
        map.NormalizeHeights();
    }
    CameraData camera;
    camera.Load(path.c_str());
    CodeTeethPara teeth;
    teeth.Load(path.c_str());
}

// The top camera's calibration grid ("CaliPara.cal"), loaded and saved again.
#include "tests/fuzz/FuzzTarget.h"
#include "vision/calibration/CameraCalidGrid.h"

RUVIRI_FUZZ_TARGET(calibration_grid) {
    const std::string path = ruviri::fuzz::WriteScratchFile("CaliPara.cal", data, size);
    CCameraCalidGrid grid;
    grid.Load(path);
    grid.Save(path + ".saved");
}

// The top camera's downloaded pictures: any bytes, decoded in colour or refused.
#include "tests/fuzz/FuzzTarget.h"
#include "vision/topcamera/TopCameraPicture.h"

RUVIRI_FUZZ_TARGET(top_camera_picture) {
    const cv::Mat image = DecodeTopCameraPicture(data, size);
    if (!image.empty() && image.channels() != 3)
        __builtin_trap();
}

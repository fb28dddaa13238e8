/*
 * Writes exposure, gain and frame rate in the order the features depend on: the mode or switch
 * first, then the value.
 */
#include "vision/camera/CameraFeatureWrites.h"

#include "platform/camsim/CameraFeatures.h"
#include "vision/camera/IndustrialCamera.h"

namespace feature = ruviri::camera_feature;

int WriteExposureTime(CIndustrialCamera& camera, float microseconds, bool modeMustTake) {
    // The mode is written in either case, as it stands left of the &&; modeMustTake only decides
    // whether a refusal ends the sequence.
    if (camera.SetEnumValue(feature::kExposureMode, 0) != 0 && modeMustTake)
        return -1;
    camera.SetEnumValue(feature::kExposureAuto, 0);
    return camera.SetFloatValue(feature::kExposureTime, microseconds) == 0 ? 0 : -1;
}

int WriteGain(CIndustrialCamera& camera, float db) {
    camera.SetEnumValue(feature::kGainAuto, 0);
    return camera.SetFloatValue(feature::kGain, db) == 0 ? 0 : -1;
}

int WriteFrameRate(CIndustrialCamera& camera, float rate) {
    if (camera.SetBoolValue(feature::kAcquisitionFrameRateEnable, true) != 0)
        return -1;
    return camera.SetFloatValue(feature::kAcquisitionFrameRate, rate) == 0 ? 0 : -1;
}

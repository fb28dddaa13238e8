#pragma once
// The industrial camera's features that the program uses, by their GenICam names, with their
// types: the one list that the simulated device offers, the camera layer forwards and the camera
// windows read and write.
#include <string_view>

namespace ruviri::camera_feature {

inline constexpr char kPayloadSize[] = "PayloadSize";
inline constexpr char kPixelFormat[] = "PixelFormat";
inline constexpr char kExposureMode[] = "ExposureMode";
inline constexpr char kExposureAuto[] = "ExposureAuto";
inline constexpr char kExposureTime[] = "ExposureTime";
inline constexpr char kGainAuto[] = "GainAuto";
inline constexpr char kGain[] = "Gain";
inline constexpr char kResultingFrameRate[] = "ResultingFrameRate";
inline constexpr char kAcquisitionFrameRateEnable[] = "AcquisitionFrameRateEnable";
inline constexpr char kAcquisitionFrameRate[] = "AcquisitionFrameRate";

enum class Type { Int, Float, Enum, Bool };

struct Feature {
    const char* name;
    Type type;
    bool readOnly;
};

inline constexpr Feature kFeatures[] = {
    {kPayloadSize, Type::Int, true},
    {kPixelFormat, Type::Enum, false},
    {kExposureMode, Type::Enum, false},
    {kExposureAuto, Type::Enum, false},
    {kExposureTime, Type::Float, false},
    {kGainAuto, Type::Enum, false},
    {kGain, Type::Float, false},
    {kResultingFrameRate, Type::Float, true},
    {kAcquisitionFrameRateEnable, Type::Bool, false},
    {kAcquisitionFrameRate, Type::Float, false},
};

// The feature of the name (the case counts), or null for one the camera does not have.
constexpr const Feature* Find(std::string_view name) {
    for (const Feature& feature : kFeatures)
        if (name == feature.name)
            return &feature;
    return nullptr;
}

}  // namespace ruviri::camera_feature

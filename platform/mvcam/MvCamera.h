#pragma once
// The industrial camera's calls (MV_CC_...) as a layer of ours over the camera simulation
// (platform/camsim). Records, status codes and constants are ours; the pixel type numbers are
// the ones the camera's callers pass.
//
// What the callers rely on: enumeration with the transport mask 5 (GigE 1 | USB 4) fills a
// list of at most 256 device records; one exclusive opener per device (access 1, key 0); a
// frame into a buffer that is too small is refused and nothing is written past the buffer;
// features by name (see platform/camsim/SimCamera.h for the list, types and ranges); a value
// out of range is refused and the feature keeps its value; every call on a null or destroyed
// handle answers kMvErrHandle without touching freed memory (handles are numbers looked up
// in a table, never dereferenced pointers). The SDK's display and callback registrations are
// in the camera wrapper's table but called by no caller: they answer kMvErrNotSupported.
// No trigger mode: the simulated cameras run free.
//
// Our choices: one mutex per device (a camera may be called from the capture thread and the
// user-interface thread at once); enumeration lists the configured simulated devices (none
// unless a test or the simulation file adds some).
//
// Bayer conversion. The simulated mosaics follow the camera's naming of its formats
// (platform/camsim/PixelFormat.h). OpenCV names its Bayer codes one position off (its header
// says COLOR_BayerBG2BGR is "equivalent to RGGB"), so the true BGR8 picture of BayerBG8 comes
// from COLOR_BayerRG2BGR, of BayerRG8 from COLOR_BayerBG2BGR, of BayerGB8 from COLOR_BayerGR2BGR
// and of BayerGR8 from COLOR_BayerGB2BGR. MV_CC_ConvertPixelType converts that way. The capture
// pipeline converts with the code of the same name as the format and then exchanges red and
// blue, which gives the same colours; both routes must stay consistent with each other.
#include <cstdint>

#include "platform/camsim/PixelFormat.h"

// Status codes.
constexpr int kMvOk = 0;
constexpr int kMvErrHandle = 0x70000001;          // null, unknown or destroyed handle
constexpr int kMvErrParameter = 0x70000002;       // null pointer, bad argument
constexpr int kMvErrAccessDenied = 0x70000003;    // already opened exclusively
constexpr int kMvErrNoData = 0x70000004;          // no frame within the time-out
constexpr int kMvErrBufferTooSmall = 0x70000005;  // caller's buffer smaller than the result
constexpr int kMvErrFeatureNotFound = 0x70000006;
constexpr int kMvErrOutOfRange = 0x70000007;    // value refused, feature unchanged
constexpr int kMvErrNotSupported = 0x70000008;  // also: read-only feature, wrong call order or state
constexpr int kMvErrDeviceLost = 0x70000009;    // every call fails until closed and opened again
constexpr int kMvErrGeneral = 0x7000000A;       // the device could not be opened, a feature write failed

// Transport layers.
constexpr unsigned int kMvGigEDevice = 1;
constexpr unsigned int kMvUsbDevice = 4;
constexpr unsigned int kMvMaxDevices = 256;
constexpr unsigned int kMvAccessExclusive = 1;

// Pixel types.
constexpr unsigned int kMvPixelMono8 = ruviri::camsim::kPixelMono8;
constexpr unsigned int kMvPixelBayerGR8 = ruviri::camsim::kPixelBayerGR8;
constexpr unsigned int kMvPixelBayerRG8 = ruviri::camsim::kPixelBayerRG8;
constexpr unsigned int kMvPixelBayerGB8 = ruviri::camsim::kPixelBayerGB8;
constexpr unsigned int kMvPixelBayerBG8 = ruviri::camsim::kPixelBayerBG8;
constexpr unsigned int kMvPixelRgb8Packed = ruviri::camsim::kPixelRgb8;
constexpr unsigned int kMvPixelBgr8Packed = ruviri::camsim::kPixelBgr8;

struct MvDeviceInfo {
    unsigned int transportType = 0;
    char modelName[64] = {};
    char serialNumber[64] = {};
    char userName[64] = {};
};

struct MvDeviceInfoList {
    unsigned int deviceCount = 0;
    MvDeviceInfo* devices[kMvMaxDevices] = {};
};

struct MvFrameInfo {
    unsigned short width = 0;
    unsigned short height = 0;
    unsigned int pixelType = 0;
    unsigned int frameLength = 0;  // bytes
    unsigned int frameNumber = 0;
    std::int64_t timeStampUs = 0;  // due time of the frame on the installed time source
};

struct MvIntValue {
    std::int64_t current = 0, min = 0, max = 0, increment = 1;
};
struct MvFloatValue {
    float current = 0, min = 0, max = 0;
};
struct MvEnumValue {
    unsigned int current = 0;
    unsigned int supportedCount = 0;
    unsigned int supported[64] = {};
};
struct MvStringValue {
    char current[256] = {};
    std::int64_t maxLength = 0;
};

constexpr unsigned int kMvImageBmp = 1;
constexpr unsigned int kMvImageJpeg = 2;

struct MvSaveImageParam {
    unsigned char* data = nullptr;  // source frame
    unsigned int dataLength = 0;
    unsigned int pixelType = 0;
    unsigned short width = 0, height = 0;
    unsigned char* imageBuffer = nullptr;  // encoded output
    unsigned int imageLength = 0;          // out: encoded bytes
    unsigned int bufferSize = 0;
    unsigned int imageType = kMvImageJpeg;
    unsigned int jpegQuality = 80;  // 1..100
};

struct MvConvertParam {
    unsigned short width = 0, height = 0;
    unsigned int srcPixelType = 0;
    unsigned char* srcData = nullptr;
    unsigned int srcDataLength = 0;
    unsigned int dstPixelType = kMvPixelBgr8Packed;
    unsigned char* dstBuffer = nullptr;
    unsigned int dstLength = 0;  // out
    unsigned int dstBufferSize = 0;
};

using MvImageCallback = void (*)(unsigned char* data, MvFrameInfo* info, void* user);
using MvExceptionCallback = void (*)(unsigned int type, void* user);

int MV_CC_EnumDevices(unsigned int transportMask, MvDeviceInfoList* list);
int MV_CC_CreateHandle(void** handle, const MvDeviceInfo* device);
int MV_CC_DestroyHandle(void* handle);
int MV_CC_OpenDevice(void* handle, unsigned int accessMode = kMvAccessExclusive,
                     unsigned short switchoverKey = 0);
int MV_CC_CloseDevice(void* handle);
int MV_CC_StartGrabbing(void* handle);
int MV_CC_StopGrabbing(void* handle);
int MV_CC_GetOneFrameTimeout(void* handle, unsigned char* buffer, unsigned int bufferSize, MvFrameInfo* info,
                             unsigned int timeoutMs);
int MV_CC_GetIntValue(void* handle, const char* feature, MvIntValue* value);
int MV_CC_SetIntValue(void* handle, const char* feature, unsigned int value);
int MV_CC_GetFloatValue(void* handle, const char* feature, MvFloatValue* value);
int MV_CC_SetFloatValue(void* handle, const char* feature, float value);
int MV_CC_GetEnumValue(void* handle, const char* feature, MvEnumValue* value);
int MV_CC_SetEnumValue(void* handle, const char* feature, unsigned int value);
int MV_CC_GetBoolValue(void* handle, const char* feature, bool* value);
int MV_CC_SetBoolValue(void* handle, const char* feature, bool value);
int MV_CC_GetStringValue(void* handle, const char* feature, MvStringValue* value);
int MV_CC_SetStringValue(void* handle, const char* feature, const char* value);
int MV_CC_SetCommandValue(void* handle, const char* feature);
int MV_CC_SaveImageEx(MvSaveImageParam* param);
int MV_CC_ConvertPixelType(void* handle, MvConvertParam* param);
int MV_CC_Display(void* handle, void* window);
int MV_CC_RegisterImageCallBackEx(void* handle, MvImageCallback callback, void* user);
int MV_CC_RegisterExceptionCallBack(void* handle, MvExceptionCallback callback, void* user);

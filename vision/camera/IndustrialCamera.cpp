/*
 * Guards calls into the camera SDK and owns the one device handle most of them need. Open fills
 * the handle; Close, DestroyHandle and the destructor release it and leave it null, and that null
 * is what the other methods test before they forward a call. Enumeration and image saving work
 * without a handle, and ConvertFrameToBgr takes its handle as an argument, so it is not tied to an
 * object.
 */
#include "vision/camera/IndustrialCamera.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

namespace {
constexpr int kFail = -1;
}

// A handle still held at the end of the object's life is destroyed here; after Close it is already
// null and nothing happens.
CIndustrialCamera::~CIndustrialCamera() {
    if (m_hDevHandle != nullptr)
        DestroyHandle();
}

// Can be called repeatedly: the null set after the destroy turns a second call into a no-op
// instead of a double destroy.
void CIndustrialCamera::DestroyHandle() {
    if (m_hDevHandle != nullptr) {
        MV_CC_DestroyHandle(m_hDevHandle);
        m_hDevHandle = nullptr;
    }
}

int CIndustrialCamera::EnumDevices(MvDeviceInfoList* list) {
    if (list == nullptr)
        return kFail;
    // Folds every SDK status other than kMvOk into -1, so the caller cannot tell the reasons
    // apart.
    return MV_CC_EnumDevices(kMvGigEDevice | kMvUsbDevice, list) == kMvOk ? 0 : kFail;
}

int CIndustrialCamera::Open(const MvDeviceInfo* device) {
    if (device == nullptr)
        return kFail;
    if (m_hDevHandle != nullptr)  // one handle per object: the old one would leak
        DestroyHandle();
    // The handle is reset to null on failure whatever the SDK left in it, because a non-null value
    // is all the other methods check.
    if (MV_CC_CreateHandle(&m_hDevHandle, device) != kMvOk) {
        m_hDevHandle = nullptr;
        return kFail;
    }
    // The handle exists from here on, so a refused open must destroy it. Otherwise later calls
    // would pass the null test with a device that was never opened.
    if (MV_CC_OpenDevice(m_hDevHandle, kMvAccessExclusive, 0) != kMvOk) {
        MV_CC_DestroyHandle(m_hDevHandle);
        m_hDevHandle = nullptr;
        return kFail;
    }
    return 0;
}

int CIndustrialCamera::Close() {
    if (m_hDevHandle == nullptr)
        return kFail;
    // The device is closed first because closing needs the live handle. The status of the close is
    // dropped.
    MV_CC_CloseDevice(m_hDevHandle);
    const int status = MV_CC_DestroyHandle(m_hDevHandle);
    // Cleared even when the destroy reports an error, so the destructor does not destroy the same
    // handle again.
    m_hDevHandle = nullptr;
    return status;
}

int CIndustrialCamera::StartGrabbing() {
    // The SDK status is returned as it is, so a failure here can be a value other than -1.
    return m_hDevHandle ? MV_CC_StartGrabbing(m_hDevHandle) : kFail;
}

int CIndustrialCamera::StopGrabbing() {
    return m_hDevHandle ? MV_CC_StopGrabbing(m_hDevHandle) : kFail;
}

int CIndustrialCamera::GetOneFrameTimeout(unsigned char* buffer, unsigned int* frameLength,
                                          unsigned int bufferSize, MvFrameInfo* info,
                                          unsigned int timeoutMs) {
    // A call refused here leaves *frameLength as it was; only past this test is it set to 0.
    if (m_hDevHandle == nullptr || buffer == nullptr || frameLength == nullptr || info == nullptr)
        return kFail;
    *frameLength = 0;
    // A timeout takes the same path as other SDK errors: -1 with a frame length of 0.
    if (MV_CC_GetOneFrameTimeout(m_hDevHandle, buffer, bufferSize, info, timeoutMs) != kMvOk)
        return kFail;
    *frameLength = info->frameLength;
    return 0;
}

int CIndustrialCamera::Display(void* window) {
    return m_hDevHandle ? MV_CC_Display(m_hDevHandle, window) : kFail;
}

int CIndustrialCamera::SaveImage(MvSaveImageParam* param) {
    // The parameter block is the only input checked, since saving uses no device handle.
    return param ? MV_CC_SaveImageEx(param) : kFail;
}

int CIndustrialCamera::RegisterImageCallBack(MvImageCallback callback, void* user) {
    // The callback and the user pointer are forwarded unchecked.
    return m_hDevHandle ? MV_CC_RegisterImageCallBackEx(m_hDevHandle, callback, user) : kFail;
}

int CIndustrialCamera::RegisterExceptionCallBack(MvExceptionCallback callback, void* user) {
    return m_hDevHandle ? MV_CC_RegisterExceptionCallBack(m_hDevHandle, callback, user) : kFail;
}

int CIndustrialCamera::GetIntValue(const char* feature, long long* value) {
    if (m_hDevHandle == nullptr || feature == nullptr || value == nullptr)
        return kFail;
    // The SDK fills a whole block, of which only the current value is handed out; on failure
    // *value keeps its old content.
    MvIntValue block{};
    if (MV_CC_GetIntValue(m_hDevHandle, feature, &block) != kMvOk)
        return kFail;
    *value = block.current;
    return 0;
}

int CIndustrialCamera::SetIntValue(const char* feature, unsigned int value) {
    return m_hDevHandle && feature ? MV_CC_SetIntValue(m_hDevHandle, feature, value) : kFail;
}

int CIndustrialCamera::GetFloatValue(const char* feature, float* value) {
    if (m_hDevHandle == nullptr || feature == nullptr || value == nullptr)
        return kFail;
    MvFloatValue block{};
    if (MV_CC_GetFloatValue(m_hDevHandle, feature, &block) != kMvOk)
        return kFail;
    *value = block.current;
    return 0;
}

int CIndustrialCamera::SetFloatValue(const char* feature, float value) {
    return m_hDevHandle && feature ? MV_CC_SetFloatValue(m_hDevHandle, feature, value) : kFail;
}

int CIndustrialCamera::GetEnumValue(const char* feature, unsigned int* value) {
    if (m_hDevHandle == nullptr || feature == nullptr || value == nullptr)
        return kFail;
    MvEnumValue block{};
    if (MV_CC_GetEnumValue(m_hDevHandle, feature, &block) != kMvOk)
        return kFail;
    *value = block.current;
    return 0;
}

int CIndustrialCamera::SetEnumValue(const char* feature, unsigned int value) {
    return m_hDevHandle && feature ? MV_CC_SetEnumValue(m_hDevHandle, feature, value) : kFail;
}

int CIndustrialCamera::GetBoolValue(const char* feature, bool* value) {
    if (m_hDevHandle == nullptr || feature == nullptr || value == nullptr)
        return kFail;
    // Here the SDK writes straight into the caller's variable, with no block in between as in the
    // other getters.
    return MV_CC_GetBoolValue(m_hDevHandle, feature, value) == kMvOk ? 0 : kFail;
}

int CIndustrialCamera::SetBoolValue(const char* feature, bool value) {
    return m_hDevHandle && feature ? MV_CC_SetBoolValue(m_hDevHandle, feature, value) : kFail;
}

int CIndustrialCamera::GetStringValue(const char* feature, char* text, unsigned int size) {
    // Size 0 is refused because size - 1 would wrap to the largest unsigned value and the
    // terminator would land outside the buffer.
    if (m_hDevHandle == nullptr || feature == nullptr || text == nullptr || size == 0)
        return kFail;
    MvStringValue block{};
    if (MV_CC_GetStringValue(m_hDevHandle, feature, &block) != kMvOk)
        return kFail;
    // Longer text is cut without an error: with size 4, "ABCDE" arrives as "ABC" and the result is
    // still 0. strncpy adds no terminator when it cuts, hence the next line.
    std::strncpy(text, block.current, size - 1);
    text[size - 1] = '\0';
    return 0;
}

int CIndustrialCamera::SetStringValue(const char* feature, const char* text) {
    return m_hDevHandle && feature && text ? MV_CC_SetStringValue(m_hDevHandle, feature, text) : kFail;
}

int CIndustrialCamera::CommandExecute(const char* feature) {
    return m_hDevHandle && feature ? MV_CC_SetCommandValue(m_hDevHandle, feature) : kFail;
}

unsigned int ConvertFrameToBgr(void* handle, unsigned char* data, const MvFrameInfo* info,
                               unsigned char** out) {
    if (out == nullptr)
        return kConvertNoData;
    *out = nullptr;
    if (data == nullptr || info == nullptr)
        return kConvertNoData;
    // 65535 x 65535 x 3 does not fit the SDK's 32-bit buffer size: such a frame is refused, not wrapped.
    const std::size_t bytes = static_cast<std::size_t>(info->width) * info->height * 3u;
    // The product was widened to size_t before multiplying, so it can be compared with the 32-bit
    // limit; 1920 x 1080 gives 6220800 bytes and passes.
    if (bytes > std::numeric_limits<unsigned int>::max())
        return kConvertNoMemory;
    const auto size = static_cast<unsigned int>(bytes);
    // An empty frame still gets a one-byte buffer, while the SDK is told size 0. A failed
    // allocation yields null here, not an exception, and becomes a status code.
    unsigned char* buffer = new (std::nothrow) unsigned char[size == 0 ? 1 : size];
    if (buffer == nullptr)
        return kConvertNoMemory;
    MvConvertParam param;
    param.width = info->width;
    param.height = info->height;
    param.srcPixelType = info->pixelType;
    param.srcData = data;
    param.srcDataLength = info->frameLength;
    param.dstPixelType = kMvPixelBgr8Packed;
    param.dstBuffer = buffer;
    param.dstBufferSize = size;
    // Until the conversion succeeds the buffer belongs to this function, so the failure path frees
    // it and *out stays null.
    if (MV_CC_ConvertPixelType(handle, &param) != kMvOk) {
        delete[] buffer;
        return kConvertFailed;
    }
    *out = buffer;
    return 0;
}

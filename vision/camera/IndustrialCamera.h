#pragma once
// One device handle of the industrial camera and the thin operations on it. Every operation
// checks its handle and pointers, forwards one camera call and answers 0 for success and -1 for a
// failure or a missing handle, except the rows that pass the camera's own status on (the start
// and stop of grabbing, the value writes, display, image saving and the callbacks).
// No lock: the camera dialog orders the calls by its own flags.
#include "platform/mvcam/MvCamera.h"

class CIndustrialCamera {
public:
    CIndustrialCamera() = default;
    ~CIndustrialCamera();
    CIndustrialCamera(const CIndustrialCamera&) = delete;
    CIndustrialCamera& operator=(const CIndustrialCamera&) = delete;

    // GigE and USB devices into the zeroed list; 0 when the camera layer answered (the list may
    // hold no device), else -1. Needs no handle.
    static int EnumDevices(MvDeviceInfoList* list);
    // Creates the handle on the record and opens the device exclusively; on failure no handle.
    int Open(const MvDeviceInfo* device);
    // Closes the device and destroys the handle: -1 without one, else the destroy's status.
    int Close();
    void DestroyHandle();
    int StartGrabbing();
    int StopGrabbing();
    // The frame length is set to 0 first and to the frame's length on success.
    int GetOneFrameTimeout(unsigned char* buffer, unsigned int* frameLength, unsigned int bufferSize,
                           MvFrameInfo* info, unsigned int timeoutMs);
    int Display(void* window);
    static int SaveImage(MvSaveImageParam* param);
    int RegisterImageCallBack(MvImageCallback callback, void* user);
    int RegisterExceptionCallBack(MvExceptionCallback callback, void* user);

    int GetIntValue(const char* feature, long long* value);
    int SetIntValue(const char* feature, unsigned int value);
    int GetFloatValue(const char* feature, float* value);
    int SetFloatValue(const char* feature, float value);
    int GetEnumValue(const char* feature, unsigned int* value);
    int SetEnumValue(const char* feature, unsigned int value);
    int GetBoolValue(const char* feature, bool* value);
    int SetBoolValue(const char* feature, bool value);
    // The text is copied with a bounded copy of at most `size` bytes, always terminated.
    int GetStringValue(const char* feature, char* text, unsigned int size);
    int SetStringValue(const char* feature, const char* text);
    int CommandExecute(const char* feature);

    void* Handle() const { return m_hDevHandle; }

private:
    void* m_hDevHandle = nullptr;
};

// Status codes of ConvertFrameToBgr.
constexpr unsigned int kConvertNoData = 0x80000004;
constexpr unsigned int kConvertNoMemory = 0x80000002;
constexpr unsigned int kConvertFailed = 0x800000FF;

// One grabbed frame as packed 24-bit blue-green-red in a new buffer (width x height x 3 bytes,
// released by the caller with delete[]); *out is null unless 0 is returned.
unsigned int ConvertFrameToBgr(void* handle, unsigned char* data, const MvFrameInfo* info,
                               unsigned char** out);

/*
 * Implements a camera C interface on top of simulated cameras. A caller enumerates records,
 * creates a handle from one, opens it, and then reads features or grabs frames, which OnOpenDevice
 * passes on to the SimCamera while ToStatus turns the outcome into an interface error code.
 * Handles are looked up in one process-wide table under its mutex, and each handle's open state
 * has a mutex of its own. Saving and converting pictures go through a common BGR form and need no
 * open device.
 */
#include "platform/mvcam/MvCamera.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "platform/camsim/CameraFeatures.h"
#include "platform/camsim/SimCamera.h"
#include "platform/camsim/Simulation.h"

namespace {

using ruviri::camsim::SimCamera;
using ruviri::camsim::Simulation;
using ruviri::camsim::Status;

// Shared between the table and the calls in progress, so it outlives its table entry until the
// last of them returns. Several handles may refer to the same camera, each with its own open flag.
struct HandleState {
    std::shared_ptr<SimCamera> device;
    std::mutex mutex;  // orders open and close of this handle
    bool open = false;
    // The number given to the camera's Open, kept to pass the same one to Close.
    int opener = 0;
};

// Handles are numbers into this table, so a destroyed or made-up handle is only ever looked
// up, never followed.
struct Handles {
    std::mutex mutex;
    std::map<std::uintptr_t, std::shared_ptr<HandleState>> table;
    // Only counts up, so the number of a destroyed handle is not given out again and a stale
    // handle fails its lookup instead of reaching another camera.
    std::uintptr_t next = 0x1000;
    // Keyed by serial number. Device lists point into these records, so they must not be freed or
    // moved between enumerations.
    std::map<std::string, std::unique_ptr<MvDeviceInfo>> records;  // kept for the process' life
};

Handles& Table() {
    // Never destroyed, so that a handle still held at exit never destroys its camera late.
    static Handles* handles = new Handles;
    return *handles;
}

// Gives null for a null or unknown handle. The result is a shared copy, so it stays valid after
// the table lock is released, even if another thread destroys the handle meanwhile.
std::shared_ptr<HandleState> Find(void* handle) {
    if (!handle)
        return nullptr;
    Handles& h = Table();
    std::lock_guard lock(h.mutex);
    auto it = h.table.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == h.table.end() ? nullptr : it->second;
}

// Several camera states share one code: a device that is not open, a wrong type and a read-only
// feature all give kMvErrNotSupported. There is no default case, so compilers can warn about an
// enumerator left out; the last return covers values outside the enumeration.
int ToStatus(Status s) {
    switch (s) {
        case Status::Ok:
            return kMvOk;
        case Status::AccessDenied:
            return kMvErrAccessDenied;
        case Status::OpenFailed:
        case Status::WriteFailed:
            return kMvErrGeneral;
        case Status::NoData:
            return kMvErrNoData;
        case Status::NotFound:
            return kMvErrFeatureNotFound;
        case Status::OutOfRange:
            return kMvErrOutOfRange;
        case Status::Lost:
            return kMvErrDeviceLost;
        case Status::NotOpen:
        case Status::NotGrabbing:
        case Status::WrongType:
        case Status::ReadOnly:
        case Status::Busy:
            return kMvErrNotSupported;
    }
    return kMvErrGeneral;
}

// Copies at most 63 bytes; the zero fill supplies the terminator and clears leftovers of a longer
// earlier text.
void CopyText(char (&out)[64], const std::string& text) {
    std::memset(out, 0, sizeof out);
    std::memcpy(out, text.data(), std::min(text.size(), sizeof out - 1));
}

// A feature call on an open handle: f(device) -> Status.
template <class F>
int OnOpenDevice(void* handle, const char* feature, F&& f) {
    // The checks run in a fixed order that decides the error code: unknown handle, missing feature
    // name, then device not open.
    auto state = Find(handle);
    if (!state)
        return kMvErrHandle;
    if (!feature)
        return kMvErrParameter;
    std::shared_ptr<SimCamera> device;
    {
        // Held just for the check and the pointer copy, not while f runs. A grab waiting for its
        // timeout would otherwise block MV_CC_CloseDevice on the same handle for that long.
        std::lock_guard lock(state->mutex);
        if (!state->open)
            return kMvErrNotSupported;
        device = state->device;
    }
    return ToStatus(f(*device));
}

// The frame as a picture the conversions read (rows of width x bytes per pixel).
bool ToBgr(const unsigned char* data, unsigned int length, unsigned int type, int width, int height,
           cv::Mat& out) {
    const int bpp = ruviri::camsim::BytesPerPixel(type);
    // The size is computed in 64 bits, so large dimensions cannot wrap round and pass the test. A
    // 4 x 2 picture at 3 bytes per pixel needs 24 bytes; a longer buffer is accepted and the
    // excess ignored.
    if (!data || bpp == 0 || width <= 0 || height <= 0 ||
        length < static_cast<std::uint64_t>(width) * height * bpp)
        return false;
    // Wraps the caller's memory without copying it. The const_cast is needed by the constructor;
    // src is only read here.
    cv::Mat src(height, width, bpp == 1 ? CV_8UC1 : CV_8UC3, const_cast<unsigned char*>(data));
    switch (type) {
        case kMvPixelMono8:
            cv::cvtColor(src, out, cv::COLOR_GRAY2BGR);
            break;
        case kMvPixelRgb8Packed:
            cv::cvtColor(src, out, cv::COLOR_RGB2BGR);
            break;
        case kMvPixelBgr8Packed:
            // A real copy, because src still points at the caller's buffer: MV_CC_ConvertPixelType
            // later swaps channels in place and would write into the source frame.
            out = src.clone();
            break;
        // OpenCV's codes are named one position off the camera's format names (see the header).
        case kMvPixelBayerBG8:
            cv::cvtColor(src, out, cv::COLOR_BayerRG2BGR);
            break;
        case kMvPixelBayerRG8:
            cv::cvtColor(src, out, cv::COLOR_BayerBG2BGR);
            break;
        case kMvPixelBayerGB8:
            cv::cvtColor(src, out, cv::COLOR_BayerGR2BGR);
            break;
        case kMvPixelBayerGR8:
            cv::cvtColor(src, out, cv::COLOR_BayerGB2BGR);
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace

// Fills the list with pointers to records owned by the table, which the caller must not free.
// Cameras on other transports or with an active NoDevice fault are left out, and those beyond
// kMvMaxDevices are dropped.
int MV_CC_EnumDevices(unsigned int transportMask, MvDeviceInfoList* list) {
    if (!list)
        return kMvErrParameter;
    list->deviceCount = 0;
    std::fill(std::begin(list->devices), std::end(list->devices), nullptr);
    Handles& h = Table();
    std::lock_guard lock(h.mutex);
    for (const auto& device : Simulation::Instance().Devices()) {
        if (list->deviceCount >= kMvMaxDevices)
            break;
        const auto& c = device->Config();
        if (!(c.transport & transportMask) || device->FaultActive(ruviri::camsim::Fault::NoDevice))
            continue;
        // A camera seen before keeps its record and address; the texts are refreshed in place, so
        // pointers from an earlier list show the new values too.
        auto& record = h.records[c.serial];
        if (!record)
            record = std::make_unique<MvDeviceInfo>();
        record->transportType = c.transport;
        CopyText(record->modelName, c.model);
        CopyText(record->serialNumber, c.serial);
        CopyText(record->userName, c.userName);
        list->devices[list->deviceCount++] = record.get();
    }
    return kMvOk;
}

// Uses just the serial number of the record, so a caller's own copy of it works as well. Once both
// pointers are accepted, the handle is set to null first and stays so if no camera matches. The
// new handle is not open yet.
int MV_CC_CreateHandle(void** handle, const MvDeviceInfo* record) {
    if (!handle || !record)
        return kMvErrParameter;
    *handle = nullptr;
    // The length is bounded by the array, so a serial number without a terminator is not read past
    // its end.
    const std::string serial(record->serialNumber,
                             strnlen(record->serialNumber, sizeof record->serialNumber));
    std::shared_ptr<SimCamera> device;
    // Runs through the whole list without stopping, so the last camera wins if two share a serial
    // number.
    for (const auto& d : Simulation::Instance().Devices())
        if (d->Config().serial == serial)
            device = d;
    if (!device)
        return kMvErrParameter;
    auto state = std::make_shared<HandleState>();
    state->device = device;
    Handles& h = Table();
    std::lock_guard lock(h.mutex);
    const std::uintptr_t id = h.next++;
    h.table[id] = state;
    *handle = reinterpret_cast<void*>(id);
    return kMvOk;
}

// Closes the device if it is still open. The entry leaves the table first, so later lookups fail,
// and the table lock is released before the handle's lock is taken; waiting for a slow open or
// close here does not hold up other handles.
int MV_CC_DestroyHandle(void* handle) {
    std::shared_ptr<HandleState> state;
    {
        Handles& h = Table();
        std::lock_guard lock(h.mutex);
        auto it = h.table.find(reinterpret_cast<std::uintptr_t>(handle));
        if (!handle || it == h.table.end())
            return kMvErrHandle;
        state = it->second;
        h.table.erase(it);
    }
    std::lock_guard lock(state->mutex);
    if (state->open) {
        state->device->Close(state->opener);
        state->open = false;
    }
    return kMvOk;
}

// A second open through the same handle is refused here; whether another handle already holds the
// camera is decided by its Open.
int MV_CC_OpenDevice(void* handle, unsigned int accessMode, unsigned short) {
    auto state = Find(handle);
    if (!state)
        return kMvErrHandle;
    if (accessMode != kMvAccessExclusive)
        return kMvErrNotSupported;
    std::lock_guard lock(state->mutex);
    if (state->open)
        return kMvErrAccessDenied;
    // The handle number tells the camera which handle opens it; the first handle gives 0x1000 =
    // 4096.
    const int opener = static_cast<int>(reinterpret_cast<std::uintptr_t>(handle));
    const Status s = state->device->Open(opener);
    // Marked open on success only, so a failed attempt does not lead to a later Close with this
    // handle's number.
    if (s == Status::Ok) {
        state->open = true;
        state->opener = opener;
    }
    return ToStatus(s);
}

// The handle stays in the table and can be opened again; closing it twice gives
// kMvErrNotSupported.
int MV_CC_CloseDevice(void* handle) {
    auto state = Find(handle);
    if (!state)
        return kMvErrHandle;
    std::lock_guard lock(state->mutex);
    if (!state->open)
        return kMvErrNotSupported;
    state->device->Close(state->opener);
    state->open = false;
    return kMvOk;
}

int MV_CC_StartGrabbing(void* handle) {
    return OnOpenDevice(handle, "", [](SimCamera& d) { return d.StartGrabbing(); });
}

int MV_CC_StopGrabbing(void* handle) {
    return OnOpenDevice(handle, "", [](SimCamera& d) { return d.StopGrabbing(); });
}

int MV_CC_GetOneFrameTimeout(void* handle, unsigned char* buffer, unsigned int bufferSize, MvFrameInfo* info,
                             unsigned int timeoutMs) {
    // Checked ahead of the pointers, so a bad handle is reported as such even when the buffer is
    // null too.
    if (!Find(handle))
        return kMvErrHandle;
    if (!buffer || !info)
        return kMvErrParameter;
    // ToStatus has no case that yields kMvErrBufferTooSmall, so the lambda reports it through this
    // flag and returns Ok; the flag then overrides the status.
    bool tooSmall = false;
    const int status = OnOpenDevice(handle, "", [&](SimCamera& d) {
        ruviri::camsim::Frame frame;
        const Status s = d.Grab(timeoutMs, frame);
        if (s != Status::Ok)
            return s;
        // Tested before anything is written: buffer and info keep their content, and the frame
        // just grabbed is not delivered.
        if (frame.data.size() > bufferSize) {
            tooSmall = true;
            return Status::Ok;
        }
        std::memcpy(buffer, frame.data.data(), frame.data.size());
        *info = {};
        info->width = static_cast<unsigned short>(frame.width);
        info->height = static_cast<unsigned short>(frame.height);
        info->pixelType = frame.pixelType;
        info->frameLength = static_cast<unsigned int>(frame.data.size());
        info->frameNumber = static_cast<unsigned int>(frame.number);
        info->timeStampUs = frame.dueUs;
        return Status::Ok;
    });
    return tooSmall ? kMvErrBufferTooSmall : status;
}

int MV_CC_GetIntValue(void* handle, const char* feature, MvIntValue* value) {
    // With a null value and an unknown handle this test is passed over, and OnOpenDevice reports
    // the handle error. The other getters and MV_CC_SetStringValue use the same order.
    if (!value && Find(handle))
        return kMvErrParameter;
    return OnOpenDevice(handle, feature, [&](SimCamera& d) {
        std::int64_t v = 0;
        const Status s = d.GetInt(feature, v);
        // GetInt delivers no range, so the value also fills the two fields after it, and the last
        // is 1. On failure the caller's structure is left as it was.
        if (s == Status::Ok)
            *value = {v, v, v, 1};
        return s;
    });
}

int MV_CC_SetIntValue(void* handle, const char* feature, unsigned int value) {
    return OnOpenDevice(handle, feature, [&](SimCamera& d) { return d.SetInt(feature, value); });
}

int MV_CC_GetFloatValue(void* handle, const char* feature, MvFloatValue* value) {
    if (!value && Find(handle))
        return kMvErrParameter;
    return OnOpenDevice(handle, feature, [&](SimCamera& d) {
        double v = 0, lo = 0, hi = 0;
        const Status s = d.GetFloat(feature, v, &lo, &hi);
        if (s == Status::Ok)
            *value = {static_cast<float>(v), static_cast<float>(lo), static_cast<float>(hi)};
        return s;
    });
}

int MV_CC_SetFloatValue(void* handle, const char* feature, float value) {
    return OnOpenDevice(handle, feature, [&](SimCamera& d) { return d.SetFloat(feature, value); });
}

int MV_CC_GetEnumValue(void* handle, const char* feature, MvEnumValue* value) {
    if (!value && Find(handle))
        return kMvErrParameter;
    return OnOpenDevice(handle, feature, [&](SimCamera& d) {
        std::uint32_t v = 0;
        const Status s = d.GetEnum(feature, v);
        if (s == Status::Ok) {
            *value = {};
            value->current = v;
            // Other features leave supportedCount at 0. Formats after the 64th are dropped to stay
            // within the array.
            if (std::string(feature) == ruviri::camera_feature::kPixelFormat)
                for (std::uint32_t f : d.Config().formats)
                    if (value->supportedCount < 64)
                        value->supported[value->supportedCount++] = f;
        }
        return s;
    });
}

int MV_CC_SetEnumValue(void* handle, const char* feature, unsigned int value) {
    return OnOpenDevice(handle, feature, [&](SimCamera& d) { return d.SetEnum(feature, value); });
}

int MV_CC_GetBoolValue(void* handle, const char* feature, bool* value) {
    if (!value && Find(handle))
        return kMvErrParameter;
    return OnOpenDevice(handle, feature, [&](SimCamera& d) { return d.GetBool(feature, *value); });
}

int MV_CC_SetBoolValue(void* handle, const char* feature, bool value) {
    return OnOpenDevice(handle, feature, [&](SimCamera& d) { return d.SetBool(feature, value); });
}

int MV_CC_GetStringValue(void* handle, const char* feature, MvStringValue* value) {
    if (!value && Find(handle))
        return kMvErrParameter;
    return OnOpenDevice(handle, feature, [&](SimCamera& d) {
        std::string v;
        const Status s = d.GetString(feature, v);
        if (s == Status::Ok) {
            *value = {};
            // A longer text is cut to leave one byte for the terminator, which comes from clearing
            // the structure. maxLength below is the room in the array, not the length of this
            // text.
            std::memcpy(value->current, v.data(), std::min(v.size(), sizeof value->current - 1));
            value->maxLength = sizeof value->current - 1;
        }
        return s;
    });
}

int MV_CC_SetStringValue(void* handle, const char* feature, const char* value) {
    if (!value && Find(handle))
        return kMvErrParameter;
    return OnOpenDevice(handle, feature, [&](SimCamera& d) { return d.SetString(feature, value); });
}

int MV_CC_SetCommandValue(void* handle, const char* feature) {
    return OnOpenDevice(handle, feature, [&](SimCamera& d) { return d.Command(feature); });
}

// Needs no handle. The picture is encoded in memory first and copied out only if it fits, so on an
// error imageBuffer and imageLength are unchanged.
int MV_CC_SaveImageEx(MvSaveImageParam* p) {
    if (!p || !p->data || !p->imageBuffer)
        return kMvErrParameter;
    if (p->imageType != kMvImageBmp && p->imageType != kMvImageJpeg)
        return kMvErrNotSupported;
    cv::Mat bgr;
    if (!ToBgr(p->data, p->dataLength, p->pixelType, p->width, p->height, bgr))
        return kMvErrParameter;
    std::vector<unsigned char> encoded;
    std::vector<int> options;
    // Quality 0 becomes 1 and 150 becomes 100. For BMP the options stay empty.
    if (p->imageType == kMvImageJpeg)
        options = {cv::IMWRITE_JPEG_QUALITY, static_cast<int>(std::clamp(p->jpegQuality, 1u, 100u))};
    // A monochrome frame is saved with one channel, as the camera would.
    cv::Mat toWrite = bgr;
    // ToBgr widened the frame to three equal channels, so going back to one brings back the grey
    // values. The result has another type, so it gets its own memory and bgr is not overwritten.
    if (p->pixelType == kMvPixelMono8)
        cv::cvtColor(bgr, toWrite, cv::COLOR_BGR2GRAY);
    if (!cv::imencode(p->imageType == kMvImageJpeg ? ".jpg" : ".bmp", toWrite, encoded, options))
        return kMvErrGeneral;
    if (encoded.size() > p->bufferSize)
        return kMvErrBufferTooSmall;
    std::memcpy(p->imageBuffer, encoded.data(), encoded.size());
    p->imageLength = static_cast<unsigned int>(encoded.size());
    return kMvOk;
}

// Converts to packed BGR or RGB. The handle must exist but need not be open, since the camera
// itself is not used.
int MV_CC_ConvertPixelType(void* handle, MvConvertParam* p) {
    if (!Find(handle))
        return kMvErrHandle;
    if (!p || !p->srcData || !p->dstBuffer)
        return kMvErrParameter;
    if (p->dstPixelType != kMvPixelBgr8Packed && p->dstPixelType != kMvPixelRgb8Packed)
        return kMvErrNotSupported;
    cv::Mat bgr;
    // Tested separately because ToBgr returns the same false for an unknown type as for a short
    // buffer, and the two get different codes here.
    if (!ruviri::camsim::IsKnownPixelType(p->srcPixelType))
        return kMvErrNotSupported;
    if (!ToBgr(p->srcData, p->srcDataLength, p->srcPixelType, p->width, p->height, bgr))
        return kMvErrParameter;
    if (p->dstPixelType == kMvPixelRgb8Packed)
        cv::cvtColor(bgr, bgr, cv::COLOR_BGR2RGB);
    // Three bytes per pixel without row padding: 640 x 480 gives 921600. The picture was newly
    // allocated in ToBgr, so its rows are contiguous and one memcpy takes them all.
    const std::size_t bytes = bgr.total() * 3;
    if (bytes > p->dstBufferSize)
        return kMvErrBufferTooSmall;
    std::memcpy(p->dstBuffer, bgr.data, bytes);
    p->dstLength = static_cast<unsigned int>(bytes);
    return kMvOk;
}

// Display and the two callback registrations check the handle and then decline. Nothing is stored,
// so frames must be fetched with MV_CC_GetOneFrameTimeout.
int MV_CC_Display(void* handle, void*) {
    return Find(handle) ? kMvErrNotSupported : kMvErrHandle;
}

int MV_CC_RegisterImageCallBackEx(void* handle, MvImageCallback, void*) {
    return Find(handle) ? kMvErrNotSupported : kMvErrHandle;
}

int MV_CC_RegisterExceptionCallBack(void* handle, MvExceptionCallback, void*) {
    return Find(handle) ? kMvErrNotSupported : kMvErrHandle;
}

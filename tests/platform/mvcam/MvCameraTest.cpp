/*
 * Drives the camera interface from listing devices to saving pictures, against simulated cameras
 * held by one Simulation shared by the process. The usual path is to add a device, open it by its
 * place in the list, set features, start grabbing, fetch frames and stop. The pixel format has to
 * be set before grabbing starts, because it is refused afterwards. MvFrameTest adds a simulated
 * card whose clock replaces real waiting. Faults are scripted on a device and the journal shows
 * what it did, while the picture tests compare frames with the colours of a known scene.
 */
#include "platform/mvcam/MvCamera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "platform/camsim/CameraFeatures.h"
#include "platform/camsim/SimCamera.h"
#include "platform/camsim/Simulation.h"
#include "platform/gts/SimCard.h"
#include "platform/win/TimeSource.h"

namespace {

using namespace ruviri::camsim;

// Gives each test an empty simulation and destroys the handles opened through OpenDevice. The
// reset runs on both sides, so neither an earlier test's scene and devices nor this test's own are
// left behind. Handles go before the reset, while their devices are still in the simulation.
class MvCameraTest : public ::testing::Test {
protected:
    void SetUp() override { Simulation::Instance().Reset(); }
    void TearDown() override {
        for (void* h : m_handles)
            MV_CC_DestroyHandle(h);
        Simulation::Instance().Reset();
    }

    // Enumerates and opens device `index` of the list.
    void* OpenDevice(unsigned int index = 0) {
        // Checks use EXPECT because ASSERT returns without a value and does not compile in a
        // function that returns one. A list that is too short therefore yields a null handle,
        // which the caller has to notice.
        MvDeviceInfoList list;
        EXPECT_EQ(MV_CC_EnumDevices(kMvGigEDevice | kMvUsbDevice, &list), kMvOk);
        if (index >= list.deviceCount)
            return nullptr;
        void* handle = nullptr;
        EXPECT_EQ(MV_CC_CreateHandle(&handle, list.devices[index]), kMvOk);
        // Noted before the open, so that the handle is destroyed even when opening fails.
        m_handles.push_back(handle);
        EXPECT_EQ(MV_CC_OpenDevice(handle, 1, 0), kMvOk);
        return handle;
    }
    static void AddDevice(DeviceConfig c) {
        // Without noise, flat areas stay flat and pictures can be compared closely. A test that
        // wants noise adds its device to the Simulation directly.
        c.noiseSigma = 0;
        Simulation::Instance().AddDevice(std::move(c));
    }
    static float Float(void* h, const char* name) {
        MvFloatValue v;
        EXPECT_EQ(MV_CC_GetFloatValue(h, name, &v), kMvOk) << name;
        return v.current;
    }
    static std::vector<unsigned char> Grab(void* h, MvFrameInfo& info, unsigned int timeoutMs = 1000) {
        MvIntValue payload;
        // The size follows the pixel format in force, so the format must be set before this call.
        // Grabbing must already be running as well, or no frame arrives.
        EXPECT_EQ(MV_CC_GetIntValue(h, "PayloadSize", &payload), kMvOk);
        std::vector<unsigned char> buffer(static_cast<std::size_t>(payload.current));
        EXPECT_EQ(MV_CC_GetOneFrameTimeout(h, buffer.data(), static_cast<unsigned>(buffer.size()), &info,
                                           timeoutMs),
                  kMvOk);
        return buffer;
    }

    // A test that destroys one of these handles itself has to take it out, or TearDown would
    // destroy it a second time.
    std::vector<void*> m_handles;
};

TEST_F(MvCameraTest, EnumerationListsTheConfiguredDevices) {
    MvDeviceInfoList list;
    // The mask 5 takes in both transports, as the two devices listed further down show. With no
    // device the call still succeeds and the count is 0.
    EXPECT_EQ(MV_CC_EnumDevices(5, &list), kMvOk);
    EXPECT_EQ(list.deviceCount, 0u);
    EXPECT_EQ(MV_CC_EnumDevices(5, nullptr), kMvErrParameter);
    AddDevice(DeviceConfig::Mono("SIM-1"));
    AddDevice(DeviceConfig::Bayer("MV-CU013-A0GC", "SIM-2"));
    ASSERT_EQ(MV_CC_EnumDevices(5, &list), kMvOk);
    ASSERT_EQ(list.deviceCount, 2u);
    EXPECT_STREQ(list.devices[0]->modelName, "MV-CA013-10GM");
    EXPECT_STREQ(list.devices[1]->modelName, "MV-CU013-A0GC");
    EXPECT_EQ(list.devices[1]->transportType, kMvUsbDevice);
    // Entries past the count are null.
    EXPECT_EQ(list.devices[2], nullptr);
    ASSERT_EQ(MV_CC_EnumDevices(kMvGigEDevice, &list), kMvOk);  // the mask selects the transport
    EXPECT_EQ(list.deviceCount, 1u);
    // The device stays configured, but the fault hides it from the list, so the count falls from 2
    // to 1.
    Simulation::Instance().Devices()[0]->AddFault({Fault::NoDevice});
    ASSERT_EQ(MV_CC_EnumDevices(5, &list), kMvOk);
    EXPECT_EQ(list.deviceCount, 1u);
}

TEST_F(MvCameraTest, ExclusiveOpenCloseAndOpenAgain) {
    AddDevice(DeviceConfig::Colour());
    MvDeviceInfoList list;
    ASSERT_EQ(MV_CC_EnumDevices(5, &list), kMvOk);
    void *a = nullptr, *b = nullptr;
    ASSERT_EQ(MV_CC_CreateHandle(&a, list.devices[0]), kMvOk);
    // Creating a handle does not claim the camera, so two handles to one device may exist. Opening
    // claims it: b is refused until a is closed.
    ASSERT_EQ(MV_CC_CreateHandle(&b, list.devices[0]), kMvOk);
    EXPECT_EQ(MV_CC_OpenDevice(a, 1, 0), kMvOk);
    EXPECT_EQ(MV_CC_OpenDevice(b, 1, 0), kMvErrAccessDenied);
    EXPECT_EQ(MV_CC_CloseDevice(a), kMvOk);
    EXPECT_EQ(MV_CC_DestroyHandle(a), kMvOk);
    EXPECT_EQ(MV_CC_OpenDevice(b, 1, 0), kMvOk);
    EXPECT_EQ(MV_CC_CloseDevice(b), kMvOk);
    EXPECT_EQ(MV_CC_DestroyHandle(b), kMvOk);
    // The list entry is still good after the handles made from it are gone.
    ASSERT_EQ(MV_CC_CreateHandle(&a, list.devices[0]), kMvOk);
    EXPECT_EQ(MV_CC_OpenDevice(a, 1, 0), kMvOk);
    m_handles.push_back(a);
    // Faults of opening.
    auto device = Simulation::Instance().Devices()[0];
    // Closed first, so that each refusal below comes from the scripted fault and not from the
    // handle's own earlier open. For the same reason the faults are cleared between the two cases.
    EXPECT_EQ(MV_CC_CloseDevice(a), kMvOk);
    device->AddFault({Fault::OpenedElsewhere});
    EXPECT_EQ(MV_CC_OpenDevice(a, 1, 0), kMvErrAccessDenied);
    device->ClearFaults();
    device->AddFault({Fault::OpenFails});
    EXPECT_EQ(MV_CC_OpenDevice(a, 1, 0), kMvErrGeneral);
    device->ClearFaults();
    // With the faults cleared the same handle opens again, so a refused open leaves no lasting
    // mark on it.
    EXPECT_EQ(MV_CC_OpenDevice(a, 1, 0), kMvOk);
}

TEST_F(MvCameraTest, NullAndDestroyedHandlesAnswerInvalidHandle) {
    AddDevice(DeviceConfig::Colour());
    void* h = OpenDevice();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(MV_CC_DestroyHandle(h), kMvOk);
    // The handle is already destroyed, so TearDown must not see it.
    m_handles.clear();
    unsigned char buffer[16];
    MvFrameInfo info;
    MvIntValue iv;
    MvFloatValue fv;
    MvEnumValue ev;
    MvStringValue sv;
    bool bv = false;
    MvConvertParam cp;
    // Points at no object. The calls must recognise a handle without reading through it, since
    // both this address and the destroyed handle would be invalid to follow.
    void* bogus = reinterpret_cast<void*>(0x12345678);
    for (void* bad : {static_cast<void*>(nullptr), h, bogus}) {
        EXPECT_EQ(MV_CC_DestroyHandle(bad), kMvErrHandle);
        EXPECT_EQ(MV_CC_OpenDevice(bad, 1, 0), kMvErrHandle);
        EXPECT_EQ(MV_CC_CloseDevice(bad), kMvErrHandle);
        EXPECT_EQ(MV_CC_StartGrabbing(bad), kMvErrHandle);
        EXPECT_EQ(MV_CC_StopGrabbing(bad), kMvErrHandle);
        EXPECT_EQ(MV_CC_GetOneFrameTimeout(bad, buffer, sizeof buffer, &info, 10), kMvErrHandle);
        EXPECT_EQ(MV_CC_GetIntValue(bad, "PayloadSize", &iv), kMvErrHandle);
        // The handle is judged before the feature: on an open camera this same write answers
        // kMvErrNotSupported, because the payload size cannot be set.
        EXPECT_EQ(MV_CC_SetIntValue(bad, "PayloadSize", 1), kMvErrHandle);
        EXPECT_EQ(MV_CC_GetFloatValue(bad, "Gain", &fv), kMvErrHandle);
        EXPECT_EQ(MV_CC_SetFloatValue(bad, "Gain", 1), kMvErrHandle);
        EXPECT_EQ(MV_CC_GetEnumValue(bad, "PixelFormat", &ev), kMvErrHandle);
        EXPECT_EQ(MV_CC_SetEnumValue(bad, "PixelFormat", kMvPixelMono8), kMvErrHandle);
        EXPECT_EQ(MV_CC_GetBoolValue(bad, "AcquisitionFrameRateEnable", &bv), kMvErrHandle);
        EXPECT_EQ(MV_CC_SetBoolValue(bad, "AcquisitionFrameRateEnable", true), kMvErrHandle);
        EXPECT_EQ(MV_CC_GetStringValue(bad, "DeviceUserID", &sv), kMvErrHandle);
        EXPECT_EQ(MV_CC_SetStringValue(bad, "DeviceUserID", "x"), kMvErrHandle);
        EXPECT_EQ(MV_CC_SetCommandValue(bad, "TriggerSoftware"), kMvErrHandle);
        EXPECT_EQ(MV_CC_ConvertPixelType(bad, &cp), kMvErrHandle);
        EXPECT_EQ(MV_CC_Display(bad, nullptr), kMvErrHandle);
        EXPECT_EQ(MV_CC_RegisterImageCallBackEx(bad, nullptr, nullptr), kMvErrHandle);
        EXPECT_EQ(MV_CC_RegisterExceptionCallBack(bad, nullptr, nullptr), kMvErrHandle);
    }
    void* fresh = OpenDevice();
    // With a good handle the refusal changes from a bad handle to an unsupported call. Display and
    // callbacks are not offered, so frames have to be fetched with MV_CC_GetOneFrameTimeout.
    EXPECT_EQ(MV_CC_Display(fresh, nullptr), kMvErrNotSupported);
    EXPECT_EQ(MV_CC_RegisterImageCallBackEx(fresh, nullptr, nullptr), kMvErrNotSupported);
    EXPECT_EQ(MV_CC_RegisterExceptionCallBack(fresh, nullptr, nullptr), kMvErrNotSupported);
    void* created = nullptr;
    EXPECT_EQ(MV_CC_CreateHandle(&created, nullptr), kMvErrParameter);
    // A device description that did not come from the list is refused just like a null one.
    MvDeviceInfo unknown;
    EXPECT_EQ(MV_CC_CreateHandle(&created, &unknown), kMvErrParameter);
}

TEST_F(MvCameraTest, FeaturesKeepTheirValueWhenAWriteIsRefused) {
    AddDevice(DeviceConfig::Mono());
    void* h = OpenDevice();
    EXPECT_EQ(MV_CC_SetFloatValue(h, "ExposureTime", 3000), kMvOk);
    EXPECT_FLOAT_EQ(Float(h, "ExposureTime"), 3000);
    // A refused write must leave the old value, so 3000 is read again afterwards.
    EXPECT_EQ(MV_CC_SetFloatValue(h, "ExposureTime", 0), kMvErrOutOfRange);
    EXPECT_FLOAT_EQ(Float(h, "ExposureTime"), 3000);
    EXPECT_EQ(MV_CC_SetFloatValue(h, "Gain", 21), kMvErrOutOfRange);
    EXPECT_EQ(MV_CC_SetFloatValue(h, "AcquisitionFrameRate", 61), kMvErrOutOfRange);
    // Three kinds of refusal are kept apart here: a value outside the range, a feature that can be
    // read but not written, and a name the camera does not know.
    EXPECT_EQ(MV_CC_SetFloatValue(h, "ResultingFrameRate", 10), kMvErrNotSupported);
    EXPECT_EQ(MV_CC_SetIntValue(h, "PayloadSize", 10), kMvErrNotSupported);
    // The monochrome camera has no colour format, so this counts as out of range and the format
    // stays Mono8.
    EXPECT_EQ(MV_CC_SetEnumValue(h, "PixelFormat", kMvPixelRgb8Packed), kMvErrOutOfRange);
    MvEnumValue format;
    ASSERT_EQ(MV_CC_GetEnumValue(h, "PixelFormat", &format), kMvOk);
    EXPECT_EQ(format.current, kMvPixelMono8);
    MvFloatValue unknownFloat;
    EXPECT_EQ(MV_CC_GetFloatValue(h, "Brightness", &unknownFloat), kMvErrFeatureNotFound);
    EXPECT_EQ(MV_CC_SetEnumValue(h, "TriggerMode", 1), kMvErrFeatureNotFound);
    EXPECT_EQ(MV_CC_SetCommandValue(h, "TriggerSoftware"), kMvErrFeatureNotFound);
    // The frame rate follows the exposure, the model and the set rate.
    EXPECT_FLOAT_EQ(Float(h, "ResultingFrameRate"), 60);
    // An exposure of 50000 microseconds fits 20 times into a second, which is below the model's 60
    // and so becomes the rate.
    EXPECT_EQ(MV_CC_SetFloatValue(h, "ExposureTime", 50000), kMvOk);
    EXPECT_FLOAT_EQ(Float(h, "ResultingFrameRate"), 20);
    // The set rate counts once it is enabled. The lowest limit wins: 60 from the model, 20 from
    // the exposure and 12.5 set here give 12.5.
    EXPECT_EQ(MV_CC_SetBoolValue(h, "AcquisitionFrameRateEnable", true), kMvOk);
    EXPECT_EQ(MV_CC_SetFloatValue(h, "AcquisitionFrameRate", 12.5f), kMvOk);
    EXPECT_FLOAT_EQ(Float(h, "ResultingFrameRate"), 12.5f);
    // The camera's own settings sequence.
    EXPECT_EQ(MV_CC_SetEnumValue(h, "ExposureMode", 0), kMvOk);
    EXPECT_EQ(MV_CC_SetEnumValue(h, "ExposureAuto", 0), kMvOk);
    EXPECT_EQ(MV_CC_SetEnumValue(h, "GainAuto", 0), kMvOk);
    // Pixel format while grabbing.
    AddDevice(DeviceConfig::Colour());
    // Index 1, because the monochrome camera added earlier is still first in the list.
    void* c = OpenDevice(1);
    EXPECT_EQ(MV_CC_SetEnumValue(c, "PixelFormat", kMvPixelRgb8Packed), kMvOk);
    ASSERT_EQ(MV_CC_StartGrabbing(c), kMvOk);
    EXPECT_EQ(MV_CC_SetEnumValue(c, "PixelFormat", kMvPixelBgr8Packed), kMvErrNotSupported);
    ASSERT_EQ(MV_CC_GetEnumValue(c, "PixelFormat", &format), kMvOk);
    EXPECT_EQ(format.current, kMvPixelRgb8Packed);
    EXPECT_EQ(MV_CC_StopGrabbing(c), kMvOk);
    // A scripted write failure, twice.
    Simulation::Instance().Devices()[1]->AddFault({Fault::FeatureWriteFails, 0, INT64_MAX, 2, "Gain"});
    // The 2 in the fault is the number of writes it spoils, so two fail and the third goes
    // through.
    EXPECT_EQ(MV_CC_SetFloatValue(c, "Gain", 5), kMvErrGeneral);
    EXPECT_EQ(MV_CC_SetFloatValue(c, "Gain", 5), kMvErrGeneral);
    EXPECT_EQ(MV_CC_SetFloatValue(c, "Gain", 5), kMvOk);
    // The journal has the writes with their results.
    const auto writes = Simulation::Instance().JournalCopy().WritesOf("SIM-C1", "Gain");
    // Refused writes are recorded too: three attempts, the first with an error status and the last
    // with 0.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_NE(writes[0].status, 0);
    EXPECT_EQ(writes[2].status, 0);
}

// Each feature of the program's list reads through the call of its type and is refused (as there,
// not as unknown) by a call of another type.
TEST_F(MvCameraTest, EveryListedFeatureAnswersTheCallOfItsType) {
    namespace feature = ruviri::camera_feature;
    AddDevice(DeviceConfig::Colour());
    void* h = OpenDevice();
    // Calls the getter that belongs to the given type and returns its status, so that the loop
    // below can put one feature through all four getters.
    auto read = [h](const char* name, feature::Type type) {
        switch (type) {
            case feature::Type::Int: {
                MvIntValue v;
                return MV_CC_GetIntValue(h, name, &v);
            }
            case feature::Type::Float: {
                MvFloatValue v;
                return MV_CC_GetFloatValue(h, name, &v);
            }
            case feature::Type::Enum: {
                MvEnumValue v;
                return MV_CC_GetEnumValue(h, name, &v);
            }
            case feature::Type::Bool: {
                bool v = false;
                return MV_CC_GetBoolValue(h, name, &v);
            }
        }
        return kMvErrGeneral;
    };
    const feature::Type types[] = {feature::Type::Int, feature::Type::Float, feature::Type::Enum,
                                   feature::Type::Bool};
    for (const feature::Feature& f : feature::kFeatures) {
        SCOPED_TRACE(f.name);
        // Find has to return the table's own entry, so the addresses are compared, not the
        // contents.
        EXPECT_EQ(feature::Find(f.name), &f);
        for (const feature::Type type : types) {
            const int answer = read(f.name, type);
            // Of the four getters one must succeed. The other three must fail, but not with
            // kMvErrFeatureNotFound, since that would claim the camera lacks the feature.
            if (type == f.type)
                EXPECT_EQ(answer, kMvOk);
            else
                EXPECT_TRUE(answer != kMvOk && answer != kMvErrFeatureNotFound) << answer;
        }
    }
    // Names are matched with their case: "ExposureTime" is a feature, the lower-case spelling is
    // not.
    EXPECT_EQ(feature::Find("exposuretime"), nullptr);
}

// Adds virtual time to the camera fixture. As a member, the card exists before SetUp runs and is
// still there during TearDown, so the whole test runs on its clock, counted in microseconds.
class MvFrameTest : public MvCameraTest {
protected:
    ruviri::gts::SimCard card;  // virtual time
};

TEST_F(MvFrameTest, MonoFramesStayMono) {
    AddDevice(DeviceConfig::Mono());
    void* h = OpenDevice();
    // The refused colour format must not leak into the stream: the frame that follows is still
    // Mono8 with one byte for each pixel.
    EXPECT_EQ(MV_CC_SetEnumValue(h, "PixelFormat", kMvPixelRgb8Packed), kMvErrOutOfRange);
    ASSERT_EQ(MV_CC_StartGrabbing(h), kMvOk);
    MvFrameInfo info;
    const auto data = Grab(h, info);
    EXPECT_EQ(info.pixelType, kMvPixelMono8);
    EXPECT_EQ(info.width, 1280);
    EXPECT_EQ(info.height, 1024);
    EXPECT_EQ(info.frameLength, 1280u * 1024u);
    MV_CC_StopGrabbing(h);
}

TEST_F(MvFrameTest, ABufferOneByteShortIsRefusedAndNotOverrun) {
    AddDevice(DeviceConfig::Colour());
    void* h = OpenDevice();
    ASSERT_EQ(MV_CC_SetEnumValue(h, "PixelFormat", kMvPixelRgb8Packed), kMvOk);
    MvIntValue payload;
    ASSERT_EQ(MV_CC_GetIntValue(h, "PayloadSize", &payload), kMvOk);
    EXPECT_EQ(payload.current, 1280 * 1024 * 3);
    ASSERT_EQ(MV_CC_StartGrabbing(h), kMvOk);
    // One byte less than 1280 * 1024 * 3 = 3932160, the smallest shortage there can be.
    const std::size_t size = static_cast<std::size_t>(payload.current) - 1;
    // The vector is 64 bytes longer than the size given to the call and is filled with a pattern.
    // A write past the stated end shows up, and so does part of a frame copied before the refusal.
    std::vector<unsigned char> buffer(size + 64, 0xA5);
    MvFrameInfo info;
    EXPECT_EQ(MV_CC_GetOneFrameTimeout(h, buffer.data(), static_cast<unsigned>(size), &info, 1000),
              kMvErrBufferTooSmall);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xA5) << i;
    // A null buffer is reported as a bad parameter, even though 10 bytes would also be too few.
    EXPECT_EQ(MV_CC_GetOneFrameTimeout(h, nullptr, 10, &info, 1000), kMvErrParameter);
    MV_CC_StopGrabbing(h);
}

TEST_F(MvFrameTest, StoppedFramesTimeOutInVirtualTimeAndResume) {
    AddDevice(DeviceConfig::Mono());
    void* h = OpenDevice();
    ASSERT_EQ(MV_CC_StartGrabbing(h), kMvOk);
    MvFrameInfo info;
    Grab(h, info);
    auto device = Simulation::Instance().Devices()[0];
    const std::int64_t start = card.Now();
    // The camera goes silent for half a second of virtual time, counted from now.
    device->AddFault({Fault::FramesStop, start, start + 500'000});
    std::vector<unsigned char> buffer(1280 * 1024);
    const auto wall = std::chrono::steady_clock::now();
    EXPECT_EQ(MV_CC_GetOneFrameTimeout(h, buffer.data(), static_cast<unsigned>(buffer.size()), &info, 200),
              kMvErrNoData);
    // A timeout of 200 ms moves the card's clock by exactly 200,000 microseconds, while the real
    // clock has to show less than 150 ms. The wait therefore advances virtual time instead of
    // sleeping through it.
    EXPECT_EQ(card.Now() - start, 200'000);
    EXPECT_LT(std::chrono::steady_clock::now() - wall, std::chrono::milliseconds(150));
    EXPECT_EQ(MV_CC_GetOneFrameTimeout(h, buffer.data(), static_cast<unsigned>(buffer.size()), &info, 200),
              kMvErrNoData);
    // The two failed calls used up 400 ms. This one waits from 400 to at most 600 ms and meets the
    // frames that resume at 500 ms, so its time stamp lies beyond the silent stretch.
    EXPECT_EQ(MV_CC_GetOneFrameTimeout(h, buffer.data(), static_cast<unsigned>(buffer.size()), &info, 200),
              kMvOk);
    EXPECT_GT(info.timeStampUs, start + 500'000);
    // Payload fault.
    device->AddFault({Fault::PayloadUnreadable, card.Now()});
    MvIntValue payload;
    // Only the failure is required here, not a particular error code.
    EXPECT_NE(MV_CC_GetIntValue(h, "PayloadSize", &payload), kMvOk);
    MV_CC_StopGrabbing(h);
}

TEST_F(MvFrameTest, FrameNumbersRiseByOneAndByTwoAcrossADrop) {
    AddDevice(DeviceConfig::Mono());
    auto device = Simulation::Instance().Devices()[0];
    void* h = OpenDevice();
    ASSERT_EQ(MV_CC_StartGrabbing(h), kMvOk);
    MvFrameInfo info;
    std::vector<unsigned int> numbers;
    std::vector<std::int64_t> stamps;
    for (int i = 0; i < 4; ++i) {
        Grab(h, info);
        numbers.push_back(info.frameNumber);
        stamps.push_back(info.timeStampUs);
    }
    // From here each frame whose number divides by 3 is lost. Frame 5 arrives, 6 is dropped, then
    // 7 and 8 arrive, so the gap in the numbers shows the loss to the caller.
    device->AddFault({Fault::DropEveryNth, 0, INT64_MAX, 3});
    for (int i = 0; i < 3; ++i) {
        Grab(h, info);
        numbers.push_back(info.frameNumber);
    }
    EXPECT_EQ(numbers, (std::vector<unsigned int>{1, 2, 3, 4, 5, 7, 8}));
    // At 60 frames a second the stamps lie 1,000,000 / 60, about 16,667 microseconds, apart.
    EXPECT_NEAR(static_cast<double>(stamps[1] - stamps[0]), 1e6 / 60, 1);
    // All-zero frames.
    device->AddFault({Fault::ZeroFrames, card.Now()});
    const auto data = Grab(h, info);
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](unsigned char b) { return b == 0; }));
    // A lost device fails until it is closed and opened again.
    device->AddFault({Fault::DeviceLost, card.Now()});
    std::vector<unsigned char> buffer(1280 * 1024);
    EXPECT_EQ(MV_CC_GetOneFrameTimeout(h, buffer.data(), static_cast<unsigned>(buffer.size()), &info, 100),
              kMvErrDeviceLost);
    // The loss affects feature writes as well as frames. Closing still succeeds, and the new open
    // brings the camera back although the fault was not cleared.
    EXPECT_EQ(MV_CC_SetFloatValue(h, "Gain", 1), kMvErrDeviceLost);
    EXPECT_EQ(MV_CC_CloseDevice(h), kMvOk);
    EXPECT_EQ(MV_CC_OpenDevice(h, 1, 0), kMvOk);
    EXPECT_EQ(MV_CC_SetFloatValue(h, "Gain", 1), kMvOk);
    const auto frames = Simulation::Instance().JournalCopy().FramesOf(device->Name());
    // The caller never receives a dropped frame, but the journal keeps it with its mark.
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const FrameRecord& r) { return r.dropped; }));
}

TEST_F(MvFrameTest, GrabbingAndFeatureCallsFromTwoThreadsAtOnce) {
    DeviceConfig config = DeviceConfig::Colour();
    // A small picture keeps rendering short, so that the two threads meet in the interface more
    // often.
    config.head.width = 64;
    config.head.height = 48;
    AddDevice(config);
    void* h = OpenDevice();
    ASSERT_EQ(MV_CC_StartGrabbing(h), kMvOk);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread capture([&] {
        std::vector<unsigned char> buffer(64 * 48 * 3 + 2048);
        MvFrameInfo info;
        // Fetches that fail are simply not counted, since the other thread stops and restarts
        // grabbing in between.
        while (!stop)
            if (MV_CC_GetOneFrameTimeout(h, buffer.data(), static_cast<unsigned>(buffer.size()), &info,
                                         200) == kMvOk)
                ++frames;
    });
    // Waits for the first frame, so the feature calls below really overlap with a running capture
    // thread.
    while (frames == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 300; ++i) {
        // The checks in this loop are EXPECT for a reason: an ASSERT would leave the function
        // while the thread is still joinable, and its destructor would end the program.
        EXPECT_EQ(MV_CC_SetFloatValue(h, "ExposureTime", 2000.0f + i), kMvOk);
        MvIntValue payload;
        EXPECT_EQ(MV_CC_GetIntValue(h, "PayloadSize", &payload), kMvOk);
        // True for i = 0, 50, 100, 150, 200 and 250, so grabbing is restarted six times under the
        // other thread.
        if (i % 50 == 0) {
            EXPECT_EQ(MV_CC_StopGrabbing(h), kMvOk);
            EXPECT_EQ(MV_CC_StartGrabbing(h), kMvOk);
        }
        Sleep(1);
    }
    stop = true;
    capture.join();
    // 0.3 seconds at 60 frames a second are 18 frames; the bound of 10 leaves room for the
    // restarts.
    EXPECT_GT(frames.load(), 10);  // 300 ms at 60 frames a second, less the restarts
    EXPECT_EQ(MV_CC_StopGrabbing(h), kMvOk);
}

// Mean grey of a mid-grey patch at the picture centre.
double PatchMean(const std::vector<unsigned char>& data, int width) {
    double sum = 0;
    int n = 0;
    // Averages 100 by 100 pixels around row 512, column 640, the centre of a 1280 by 1024 picture.
    // The index takes one byte for each pixel, so the data must be Mono8 and the picture at least
    // this large.
    for (int r = 462; r < 562; ++r)
        for (int c = 590; c < 690; ++c, ++n)
            sum += data[static_cast<std::size_t>(r) * width + c];
    return sum / n;
}

TEST_F(MvFrameTest, ExposureAndGainScaleTheGreyValues) {
    Scene scene;
    scene.tableColor = {100, 100, 100};
    Simulation::Instance().SetScene(scene);
    DeviceConfig config = DeviceConfig::Mono();
    // Added directly because the fixture's helper would switch the noise off. The mean over 10,000
    // pixels evens it out.
    Simulation::Instance().AddDevice(config);  // with its noise
    void* h = OpenDevice();
    // Sets both values, then starts, fetches one frame and stops. Each reading thus gets a stream
    // of its own, started after the settings took effect.
    auto meanAt = [&](float exposure, float gain) {
        EXPECT_EQ(MV_CC_SetFloatValue(h, "ExposureTime", exposure), kMvOk);
        EXPECT_EQ(MV_CC_SetFloatValue(h, "Gain", gain), kMvOk);
        EXPECT_EQ(MV_CC_StartGrabbing(h), kMvOk);
        MvFrameInfo info;
        const double mean = PatchMean(Grab(h, info), info.width);
        EXPECT_EQ(MV_CC_StopGrabbing(h), kMvOk);
        return mean;
    };
    const double base = meanAt(3000, 10);
    // At 3000 microseconds and gain 10 the table's grey of 100 comes out unchanged, which makes
    // this the reference for the ratios below.
    EXPECT_NEAR(base, 100, 1);
    EXPECT_NEAR(meanAt(6000, 10) / base, 2.0, 0.04);
    // Gain is in decibels: 6 more give a factor of 10^(6/20) = 1.995, almost the same as doubling
    // the exposure.
    EXPECT_NEAR(meanAt(3000, 16) / base, 1.995, 0.04);
    // Ten times the exposure would give 1000, so the pixels stop at 255 and the noise no longer
    // shows.
    EXPECT_DOUBLE_EQ(meanAt(30000, 10), 255);  // saturated
}

// A scene of flat colour fields: red, green, blue, grey.
Scene ColourFields() {
    Scene scene;
    scene.tableColor = {128, 128, 128};
    // Colours are given as blue, green, red, so {30, 30, 220} is the red field. Three quadrants
    // are painted, and the fourth keeps the grey of the table.
    scene.AddPolygon({{-30, -30}, {0, -30}, {0, 0}, {-30, 0}}, {30, 30, 220});
    scene.AddPolygon({{0, -30}, {30, -30}, {30, 0}, {0, 0}}, {40, 200, 40});
    scene.AddPolygon({{-30, 0}, {0, 0}, {0, 30}, {-30, 30}}, {210, 50, 30});
    return scene;
}

TEST_F(MvFrameTest, BayerMosaicsConvertToTheColourRendering) {
    Simulation::Instance().SetScene(ColourFields());
    AddDevice(DeviceConfig::Colour());
    void* h = OpenDevice();
    // Sets the format while grabbing is stopped, takes one frame and stops again, so that the next
    // format can be set.
    auto grab = [&](unsigned int format, MvFrameInfo& info) {
        EXPECT_EQ(MV_CC_SetEnumValue(h, "PixelFormat", format), kMvOk);
        EXPECT_EQ(MV_CC_StartGrabbing(h), kMvOk);
        auto data = Grab(h, info);
        EXPECT_EQ(MV_CC_StopGrabbing(h), kMvOk);
        return data;
    };
    MvFrameInfo info;
    auto colourData = grab(kMvPixelBgr8Packed, info);
    // Uses the memory of colourData without copying it, so the vector has to live as long as the
    // picture. This directly rendered frame is the reference for both conversions.
    const cv::Mat colour(info.height, info.width, CV_8UC3, colourData.data());
    // Flat field centres (head camera mount 90: machine X runs down the rows, Y along the columns).
    const std::vector<cv::Point> fields = {
        {640 - 300, 512 - 300}, {640 - 300, 512 + 300}, {640 + 300, 512 - 300}, {640 + 300, 512 + 300}};
    struct Route {
        unsigned int format;
        int sameName;  // OpenCV's code of the format's own name
    } routes[] = {{kMvPixelBayerBG8, cv::COLOR_BayerBG2BGR},
                  {kMvPixelBayerRG8, cv::COLOR_BayerRG2BGR},
                  {kMvPixelBayerGB8, cv::COLOR_BayerGB2BGR},
                  {kMvPixelBayerGR8, cv::COLOR_BayerGR2BGR}};
    for (const Route& route : routes) {
        auto raw = grab(route.format, info);
        EXPECT_EQ(info.pixelType, route.format);
        std::vector<unsigned char> bgr(static_cast<std::size_t>(info.width) * info.height * 3);
        // Describes the raw frame with the values the camera reported for it, so the conversion is
        // also checked against the frame information and not only against the test's own
        // constants.
        MvConvertParam p;
        p.width = info.width;
        p.height = info.height;
        p.srcPixelType = info.pixelType;
        p.srcData = raw.data();
        p.srcDataLength = info.frameLength;
        p.dstBuffer = bgr.data();
        p.dstBufferSize = static_cast<unsigned>(bgr.size());
        ASSERT_EQ(MV_CC_ConvertPixelType(h, &p), kMvOk);
        const cv::Mat converted(info.height, info.width, CV_8UC3, bgr.data());
        // The capture pipeline's route: the code of the same name, then red and blue exchanged.
        cv::Mat pipeline;
        // OpenCV names its Bayer codes after other pixels of the pattern than the camera does, so
        // the code of the same name yields red and blue exchanged. The second conversion swaps
        // them back.
        cv::cvtColor(cv::Mat(info.height, info.width, CV_8UC1, raw.data()), pipeline, route.sameName);
        cv::cvtColor(pipeline, pipeline, cv::COLOR_RGB2BGR);
        for (const cv::Point& f : fields) {
            // Patches of 40 by 40 pixels, 300 pixels from the centre both ways, lie well inside
            // their fields. Near a border the conversion would mix neighbouring colours and the
            // comparison would fail there.
            const cv::Rect patch(f.x - 20, f.y - 20, 40, 40);
            cv::Mat d1, d2;
            cv::absdiff(converted(patch), colour(patch), d1);
            cv::absdiff(pipeline(patch), colour(patch), d2);
            double m1 = 0, m2 = 0;
            // minMaxLoc finds positions only in one channel, so the three channels are laid out as
            // one. The result is the worst single value in the patch, not an average.
            cv::minMaxLoc(d1.reshape(1), nullptr, &m1);
            cv::minMaxLoc(d2.reshape(1), nullptr, &m2);
            EXPECT_LE(m1, 3) << ruviri::camsim::PixelTypeName(route.format);
            EXPECT_LE(m2, 3) << ruviri::camsim::PixelTypeName(route.format);
        }
    }
    // The red field (machine x < 0, y < 0: rows and columns before the centre) is red.
    const cv::Vec3b red = colour.at<cv::Vec3b>(512 - 300, 640 - 300);
    // Agreement between the routes would not reveal a swap common to all of them, so the red
    // field, painted as 220 red and 30 blue, is checked on its own.
    EXPECT_GT(red[2], 200);
    EXPECT_LT(red[0], 40);
}

TEST_F(MvFrameTest, ConvertsEveryPixelTypeAndRefusesUnknownOnes) {
    AddDevice(DeviceConfig::Colour());
    void* h = OpenDevice();
    const int w = 8, ht = 6;
    // The colour is in blue, green, red order, and the picture is uniform, so a Bayer conversion
    // should recover the same three values away from the border.
    cv::Mat source(ht, w, CV_32FC3, cv::Scalar(30, 120, 210));
    for (unsigned int type : {kMvPixelMono8, kMvPixelBayerGR8, kMvPixelBayerRG8, kMvPixelBayerGB8,
                              kMvPixelBayerBG8, kMvPixelRgb8Packed, kMvPixelBgr8Packed}) {
        auto data = EncodePixels(source, type);
        std::vector<unsigned char> out(w * ht * 3);
        MvConvertParam p;
        p.width = w;
        p.height = ht;
        p.srcPixelType = type;
        p.srcData = data.data();
        p.srcDataLength = static_cast<unsigned>(data.size());
        p.dstBuffer = out.data();
        p.dstBufferSize = static_cast<unsigned>(out.size());
        ASSERT_EQ(MV_CC_ConvertPixelType(h, &p), kMvOk) << PixelTypeName(type);
        EXPECT_EQ(p.dstLength, out.size());
        // First byte of row 3, column 4: (3 * 8 + 4) * 3 = 84, a pixel with neighbours on all
        // sides.
        const int centre = (3 * w + 4) * 3;
        if (type == kMvPixelMono8) {
            // A monochrome source has no colour left, so only equal blue and red are expected, not
            // the original values.
            EXPECT_EQ(out[centre], out[centre + 2]);
        } else {
            EXPECT_NEAR(out[centre], 30, 1) << PixelTypeName(type);
            EXPECT_NEAR(out[centre + 1], 120, 1) << PixelTypeName(type);
            EXPECT_NEAR(out[centre + 2], 210, 1) << PixelTypeName(type);
        }
        // One byte short of the 8 * 6 * 3 = 144 needed. The size is put back before the source is
        // shortened, so each error has a single cause.
        p.dstBufferSize -= 1;
        EXPECT_EQ(MV_CC_ConvertPixelType(h, &p), kMvErrBufferTooSmall);
        p.dstBufferSize += 1;
        p.srcDataLength -= 1;
        EXPECT_EQ(MV_CC_ConvertPixelType(h, &p), kMvErrParameter);
    }
    std::vector<unsigned char> data(w * ht * 3), out(w * ht * 3);
    MvConvertParam p;
    p.width = w;
    p.height = ht;
    p.srcPixelType = 0x01100003;  // a 16-bit type no model gives
    // Both buffers are large enough and correctly described, which leaves the pixel type as the
    // one reason to refuse.
    p.srcData = data.data();
    p.srcDataLength = static_cast<unsigned>(data.size());
    p.dstBuffer = out.data();
    p.dstBufferSize = static_cast<unsigned>(out.size());
    EXPECT_EQ(MV_CC_ConvertPixelType(h, &p), kMvErrNotSupported);
}

double Psnr(const cv::Mat& a, const cv::Mat& b) {
    // In decibels; a higher value means the pictures are closer. Both must have the same size and
    // type.
    return cv::PSNR(a, b);
}

TEST_F(MvFrameTest, SaveImageEncodesJpegAndBmpWithinTheBuffer) {
    Scene scene = ColourFields();
    // The circle and the QR code add sharp edges, so the JPEG check covers fine detail and not
    // just flat fields.
    scene.AddMark(MarkShape::Circle, {10, 10}, 6, {0, 0, 0});
    std::string message;
    ASSERT_TRUE(scene.AddQrCode("SAVE-TEST", {-10, 12}, 0.5, 0, -1, message));
    Simulation::Instance().SetScene(scene);
    AddDevice(DeviceConfig::Colour());
    void* h = OpenDevice();
    ASSERT_EQ(MV_CC_SetEnumValue(h, "PixelFormat", kMvPixelRgb8Packed), kMvOk);
    ASSERT_EQ(MV_CC_StartGrabbing(h), kMvOk);
    MvFrameInfo info;
    auto frame = Grab(h, info);
    MV_CC_StopGrabbing(h);
    cv::Mat original;
    // imdecode returns blue, green, red, so the RGB frame is brought into that order before the
    // two are compared.
    cv::cvtColor(cv::Mat(info.height, info.width, CV_8UC3, frame.data()), original, cv::COLOR_RGB2BGR);
    // Room for the raw pixels and 2048 bytes more. A BMP with 24 bits a pixel fits, since rows of
    // 1280 * 3 = 3840 bytes need no padding and its headers are small.
    std::vector<unsigned char> out(info.width * info.height * 3 + 2048);
    MvSaveImageParam p;
    p.data = frame.data();
    p.dataLength = info.frameLength;
    p.pixelType = info.pixelType;
    p.width = info.width;
    p.height = info.height;
    p.imageBuffer = out.data();
    p.bufferSize = static_cast<unsigned>(out.size());
    p.imageType = kMvImageJpeg;
    p.jpegQuality = 80;
    ASSERT_EQ(MV_CC_SaveImageEx(&p), kMvOk);
    // Only the first imageLength bytes belong to the file; the call sets that length, and the rest
    // of the buffer is spare.
    const cv::Mat decoded =
        cv::imdecode(std::vector<unsigned char>(out.begin(), out.begin() + p.imageLength), cv::IMREAD_COLOR);
    ASSERT_FALSE(decoded.empty());
    EXPECT_GT(Psnr(decoded, original), 30);
    // Too small an output buffer is refused and not overrun.
    std::vector<unsigned char> small(1000 + 16, 0x5A);
    p.imageBuffer = small.data();
    p.bufferSize = 1000;
    EXPECT_EQ(MV_CC_SaveImageEx(&p), kMvErrBufferTooSmall);
    // Checks the 16 bytes behind the stated 1000. What happens inside the first 1000 is left open.
    for (std::size_t i = 1000; i < small.size(); ++i)
        ASSERT_EQ(small[i], 0x5A);
    // BMP is lossless.
    p.imageBuffer = out.data();
    p.bufferSize = static_cast<unsigned>(out.size());
    p.imageType = kMvImageBmp;
    ASSERT_EQ(MV_CC_SaveImageEx(&p), kMvOk);
    const cv::Mat bmp =
        cv::imdecode(std::vector<unsigned char>(out.begin(), out.begin() + p.imageLength), cv::IMREAD_COLOR);
    // This norm is the largest difference of a single value, so 0 means that every pixel came back
    // exactly.
    EXPECT_EQ(cv::norm(bmp, original, cv::NORM_INF), 0);
    EXPECT_EQ(MV_CC_SaveImageEx(nullptr), kMvErrParameter);
    p.pixelType = 0x01100003;
    // Saving answers an unknown pixel type with a parameter error, where MV_CC_ConvertPixelType
    // answers kMvErrNotSupported for the same value.
    EXPECT_EQ(MV_CC_SaveImageEx(&p), kMvErrParameter);
}

}  // namespace

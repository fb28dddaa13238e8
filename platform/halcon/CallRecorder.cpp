/*
 * Keeps one process-wide recorder behind a mutex and hands it each reported call.
 */
#include "platform/halcon/CallRecorder.h"

#include <atomic>
#include <mutex>

namespace ruviri::halcon {

namespace {
std::mutex g_mutex;
CallRecorder g_recorder;
std::atomic<bool> g_recording{false};
}  // namespace

void SetCallRecorder(CallRecorder recorder) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_recorder = std::move(recorder);
    g_recording = static_cast<bool>(g_recorder);
}

namespace detail {
void RecordCall(const char* procName, std::vector<HTuple> arguments) {
    // The atomic flag spares the mutex while recording is off. The recorder runs under the lock,
    // so it must not set a recorder or trigger a recorded call.
    if (!g_recording)
        return;
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_recorder)
        g_recorder(procName, arguments);
}
}  // namespace detail

}  // namespace ruviri::halcon

#pragma once
// A seam for tests: while a recorder is set, the contour unions and selections report each call with
// its control arguments in parameter order, so that a test can see the values a pipeline passes.
// Recording is off unless a test sets a recorder; the recorder is called on the calling thread.
#include <functional>
#include <string>
#include <vector>

#include "platform/halcon/HTuple.h"

namespace ruviri::halcon {

using CallRecorder = std::function<void(const std::string& procName, const std::vector<HTuple>& arguments)>;
// Sets the recorder (an empty function stops recording).
void SetCallRecorder(CallRecorder recorder);

namespace detail {
void RecordCall(const char* procName, std::vector<HTuple> arguments);
}  // namespace detail

}  // namespace ruviri::halcon

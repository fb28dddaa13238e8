#include "app/operator/ExtendLengthPrompt.h"

#include <utility>

double g_dLastExtendLength = 5.0;
bool g_bLastExtendStart = false;
bool g_bLastExtendEnd = false;

namespace {
ExtendLengthRunner& Runner() {
    static ExtendLengthRunner runner;
    return runner;
}
}  // namespace

ExtendLengthRunner SetExtendLengthRunner(ExtendLengthRunner runner) {
    return std::exchange(Runner(), std::move(runner));
}

bool RunExtendLengthDialog(ExtendLengthChoice& choice) {
    const ExtendLengthRunner& runner = Runner();
    return runner ? runner(choice) : false;
}

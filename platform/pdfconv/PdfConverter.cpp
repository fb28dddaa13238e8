#include "platform/pdfconv/PdfConverter.h"

#include <mutex>

namespace ruviri::pdfconv {

namespace {

std::mutex& OptionLock() {
    static std::mutex lock;
    return lock;
}

std::string& OptionsFile() {
    static std::string file;
    return file;
}

}  // namespace

int SetOption(int option, const std::string& value) {
    if (option == kOptionOptionsFile) {
        std::lock_guard<std::mutex> guard(OptionLock());
        OptionsFile() = value;
    }
    return 0;
}

bool IsAvailable() {
    return false;
}

int ConvertFile(const std::string& input, const std::string& output, int format, int flag,
                std::string* message) {
    (void)input;
    (void)output;
    (void)format;
    (void)flag;
    if (message != nullptr) {
        *message = kUnavailableMessage;
    }
    return -1;
}

}  // namespace ruviri::pdfconv

#include "app/operator/FileChooser.h"

#include <utility>

namespace {

FileChooser& Chooser() {
    static FileChooser chooser;
    return chooser;
}

}  // namespace

FileChooser SetFileChooser(FileChooser chooser) {
    FileChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

std::optional<CString> ChooseFile(const FileChooserRequest& request) {
    if (!Chooser()) {
        return std::nullopt;
    }
    return Chooser()(request);
}

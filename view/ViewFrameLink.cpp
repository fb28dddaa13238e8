#include "view/ViewFrameLink.h"

#include <utility>

namespace {
IViewFrameLink* s_pFrameLink = nullptr;

NestDialogRelabeler& NestRelabeler() {
    static NestDialogRelabeler relabel;
    return relabel;
}
}  // namespace

void SetViewFrameLink(IViewFrameLink* link) {
    s_pFrameLink = link;
}

IViewFrameLink* GetViewFrameLink() {
    return s_pFrameLink;
}

void SetNestDialogRelabeler(NestDialogRelabeler relabel) {
    NestRelabeler() = std::move(relabel);
}

void RelabelNestDialog(QObject* dialog) {
    const NestDialogRelabeler& relabel = NestRelabeler();
    if (dialog != nullptr && relabel) {
        relabel(dialog);
    }
}

#include "view/ViewFrameLink.h"

namespace {
IViewFrameLink* s_pFrameLink = nullptr;
}

void SetViewFrameLink(IViewFrameLink* link) {
    s_pFrameLink = link;
}

IViewFrameLink* GetViewFrameLink() {
    return s_pFrameLink;
}

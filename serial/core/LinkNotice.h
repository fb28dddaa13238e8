#pragma once
// The owner's end of the "ONRECEIVE" notices. A link posts to it from any thread; the notice is
// delivered through the target's event queue on the target's thread, never synchronously, so
// notices arrive in the order they were posted.
#include <QObject>

#include "platform/mfc/Types.h"

class LinkNoticeTarget : public QObject {
    Q_OBJECT
public:
    explicit LinkNoticeTarget(QObject* parent = nullptr) : QObject(parent) {}

    // Queues the notice; callable from any thread. A target destroyed before delivery drops it.
    virtual void Post(WPARAM code, LPARAM tag);

signals:
    void OnReceive(quintptr code, qintptr tag);
};

// Posts to the target when there is one.
inline void PostLinkNotice(LinkNoticeTarget* target, WPARAM code, LPARAM tag) {
    if (target != nullptr)
        target->Post(code, tag);
}

/*
 * Turns each posted notice into a queued OnReceive signal.
 */
#include "serial/core/LinkNotice.h"

void LinkNoticeTarget::Post(WPARAM code, LPARAM tag) {
    QMetaObject::invokeMethod(
        this, [this, code, tag] { emit OnReceive(code, tag); }, Qt::QueuedConnection);
}

#include "controls/Resources.h"

#include <QFile>
#include <QString>

// At global scope: the macro declares the resource's registration function.
static void InitControlsResources() {
    // The resources are linked from a static library: register them explicitly.
    static const bool done = [] {
        Q_INIT_RESOURCE(controls);
        return true;
    }();
    (void)done;
}

namespace {
QString ResourcePath(const char* kind, unsigned nID) {
    return QString(":/ruviri/controls/%1/%2.png").arg(QLatin1String(kind)).arg(nID);
}
}  // namespace

QPixmap LoadBitmapResource(unsigned nID) {
    InitControlsResources();
    const QString path = ResourcePath("bitmaps", nID);
    return QFile::exists(path) ? QPixmap(path) : QPixmap();
}

QIcon LoadIconResource(unsigned nID) {
    InitControlsResources();
    const QString path = ResourcePath("icons", nID);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

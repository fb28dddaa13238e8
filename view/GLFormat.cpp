/*
 * Builds the one surface format the drawing views share and makes it Qt's default, which a widget
 * or context without a format of its own starts from.
 */
#include "view/GLFormat.h"

#include <QSurfaceFormat>

namespace ruviri {

QSurfaceFormat CompatibilityGLFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

void InstallDefaultGLFormat() {
    QSurfaceFormat::setDefaultFormat(CompatibilityGLFormat());
}

}  // namespace ruviri

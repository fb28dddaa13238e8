#pragma once

class QSurfaceFormat;

namespace ruviri {

// The surface format of every drawing view: OpenGL 2.1 compatibility, depth and stencil, double buffered.
QSurfaceFormat CompatibilityGLFormat();

// Every drawing view uses OpenGL's compatibility profile, so immediate-mode drawing,
// display lists and GL_SELECT picking work. Call once before the QApplication exists.
void InstallDefaultGLFormat();

}  // namespace ruviri

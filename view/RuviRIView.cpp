#include "view/RuviRIView.h"

#include <GL/gl.h>

#include "view/GLFormat.h"

CRuviRIView::CRuviRIView(QWidget* parent) : QOpenGLWidget(parent) {
    // Set per view as well as by default, so a view made before the default is installed still gets it.
    setFormat(ruviri::CompatibilityGLFormat());
}

void CRuviRIView::SetBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void CRuviRIView::initializeGL() {
    glEnable(GL_DEPTH_TEST);
    glClearDepth(1.0);
}

void CRuviRIView::resizeGL(int width, int height) {
    glViewport(0, 0, width, height);
}

void CRuviRIView::paintGL() {
    glClearColor(static_cast<GLfloat>(m_background.redF()), static_cast<GLfloat>(m_background.greenF()),
                 static_cast<GLfloat>(m_background.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

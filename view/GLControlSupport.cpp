/*
 * Loads a picture file as a reduced image and turns it into an OpenGL texture, reads and applies
 * the current matrices, and runs the context life of a control. A picture is shrunk in two stages,
 * first by the decoder and then by a resize, and one scale value gathers both factors. For a
 * control the pixel format comes first, then Qt makes the context and initializeGL takes it. The
 * requested set-up runs at that point or, if the context already exists, at once. Release deletes
 * the control's objects while the context still lives.
 */
#include "view/GLControlSupport.h"

#include <GL/glu.h>

#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <cmath>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "view/PicSizeReader.h"

namespace ruviri {

PIXELFORMATDESCRIPTOR ControlPixelFormatDescriptor() {
    PIXELFORMATDESCRIPTOR pfd;
    pfd.dwFlags =
        PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO_DONTCARE;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 16;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

// Integer division plus one: a larger side of 6001 gives 2 and 13000 gives 3, while exactly 6000
// still gives 1.
int PictureReductionStep(int width, int height) {
    if (width > kMaxPictureSide || height > kMaxPictureSide)
        return std::max(width, height) / kMaxPictureSide + 1;
    return 1;
}

// Rounds the step down to a reduction the decoder offers, so step 3 reads at half size and the
// result can still exceed the limit; ReadReducedPicture resizes what remains.
int PictureReadDivisor(int step) {
    if (step >= 8)
        return 8;
    if (step >= 4)
        return 4;
    if (step >= 2)
        return 2;
    return 1;
}

// Truncating keeps the result within the limit: a side of 7000 gives 0.857, cut to 0.85 and so
// 5950 pixels, where rounding to 0.86 would give 6020.
double PictureResizeFactor(int width, int height) {
    return std::trunc(double(kMaxPictureSide) / std::max(width, height) * 100.0) / 100.0;
}

int ReadReducedPicture(const char* path, cv::Mat& picture, double& scale) {
    std::FILE* probe = path ? std::fopen(path, "rb") : nullptr;
    if (!probe)
        return -1;
    std::fclose(probe);
    std::uint32_t width = 0, height = 0;
    CPicSizeReader().GetPicWidthHeight(path, width, height);
    // A 13000 x 9000 header gives step 3 and divisor 2, so 6500 x 4500 is read; the factor 0.92
    // then makes it 5980 x 4140 with scale 0.46. The cap at 2^30 keeps a huge header value
    // positive as an int.
    const int divisor = PictureReadDivisor(PictureReductionStep(
        int(std::min<std::uint32_t>(width, 1u << 30)), int(std::min<std::uint32_t>(height, 1u << 30))));
    const int flag = divisor == 8   ? cv::IMREAD_REDUCED_COLOR_8
                     : divisor == 4 ? cv::IMREAD_REDUCED_COLOR_4
                     : divisor == 2 ? cv::IMREAD_REDUCED_COLOR_2
                                    : cv::IMREAD_COLOR;
    scale = 1.0 / divisor;
    // A decoder exception ends as an empty picture, so the caller gets 0 just as for a file that
    // does not decode.
    try {
        picture = cv::imread(path, flag);
    } catch (const cv::Exception&) {
        picture.release();
    }
    if (picture.empty())
        return 0;
    if (picture.cols > kMaxPictureSide || picture.rows > kMaxPictureSide) {
        const double factor = PictureResizeFactor(picture.cols, picture.rows);
        cv::Mat resized;
        cv::resize(picture, resized, cv::Size(), factor, factor, cv::INTER_LINEAR);
        picture = resized;
        scale *= factor;
    }
    return 1;
}

bool UploadPictureTexture(const cv::Mat& picture, GLuint& texture) {
    if (picture.empty())
        return false;
    cv::Mat rgb;
    if (picture.channels() == 1)
        cv::cvtColor(picture, rgb, cv::COLOR_GRAY2RGB);
    else if (picture.channels() == 4)
        cv::cvtColor(picture, rgb, cv::COLOR_BGRA2RGB);
    else
        cv::cvtColor(picture, rgb, cv::COLOR_BGR2RGB);
    if (rgb.depth() != CV_8U)
        rgb.convertTo(rgb, CV_8U);
    // Row i of the texture is row rows - 1 - i of the picture, tightly packed.
    const int rowBytes = rgb.cols * 3;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(rowBytes) * rgb.rows);
    for (int i = 0; i < rgb.rows; ++i)
        std::copy_n(rgb.ptr<unsigned char>(rgb.rows - 1 - i), rowBytes,
                    buffer.data() + std::size_t(i) * rowBytes);
    // The old texture goes only after the new pixels are ready; from here on a failure leaves the
    // caller with name 0, not a deleted one.
    if (texture != 0)
        glDeleteTextures(1, &texture);
    texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0)
        return false;
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are packed without padding: 5 pixels take 15 bytes, and the default alignment of 4
    // would make OpenGL step 16 and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Just level 0 is uploaded, so the minifying filter must be one without mipmaps; the default
    // one would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, rgb.cols, rgb.rows, 0, GL_RGB, GL_UNSIGNED_BYTE, buffer.data());
    return true;
}

// Needs a current context; the copy stays usable for projecting after the context's matrices
// change.
GLMatrices GLMatrices::Read() {
    GLMatrices m;
    glGetIntegerv(GL_VIEWPORT, m.viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, m.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
    return m;
}

void GLMatrices::Project(double x, double y, double z, double& winX, double& winY, double& winZ) const {
    gluProject(x, y, z, modelview, projection, viewport, &winX, &winY, &winZ);
}

void GLMatrices::Unproject(double winX, double winY, double winZ, double& x, double& y, double& z) const {
    gluUnProject(winX, winY, winZ, modelview, projection, viewport, &x, &y, &z);
}

ScopedControlContext::ScopedControlContext(QOpenGLWidget* widget) : m_pWidget(widget) {
    QOpenGLContext* ctx = widget->context();
    if (!ctx || !ctx->isValid())
        return;
    // A context that is already current, as inside a paint, is left alone and not released at the
    // end, so the outer code can go on drawing.
    if (QOpenGLContext::currentContext() != ctx) {
        widget->makeCurrent();
        m_bMadeCurrent = true;
    }
    m_bCurrent = QOpenGLContext::currentContext() == ctx;
}

ScopedControlContext::~ScopedControlContext() {
    if (m_bMadeCurrent)
        m_pWidget->doneCurrent();
}

GLControlBase::GLControlBase(QWidget* parent) : QOpenGLWidget(parent) {}

// The base QOpenGLWidget destructor destroys the context after this one. A connection still in
// place would then call ReleaseContext on an object whose derived part is gone.
GLControlBase::~GLControlBase() {
    QObject::disconnect(m_contextConnection);
}

int GLControlBase::SetControlPixelFormat() {
    // Must come before the widget first shows, because Qt makes the context from the format set by
    // then.
    setFormat(SurfaceFormatFor(ControlPixelFormatDescriptor()));
    return 1;
}

bool GLControlBase::TakeContext() {
    QOpenGLContext* ctx = context();
    const bool usable = ctx && ctx->isValid() && ctx->format().profile() != QSurfaceFormat::CoreProfile &&
                        QOpenGLContext::currentContext() == ctx;
    m_hGLRC = usable ? ctx : nullptr;
    // Qt can make a new context for the same widget, for instance after a move to another window;
    // dropping the old connection leaves one release per context.
    QObject::disconnect(m_contextConnection);
    if (usable)
        m_contextConnection =
            connect(ctx, &QOpenGLContext::aboutToBeDestroyed, this, [this] { ReleaseContext(); });
    return usable;
}

void GLControlBase::initializeGL() {
    if (TakeContext() && m_bSetUpRequested)
        SetUpDrawingState();
}

void GLControlBase::RequestSetUp() {
    // The request stays set, so initializeGL repeats the set-up for each later usable context.
    m_bSetUpRequested = true;
    if (!m_hGLRC)
        return;  // runs when the context is made
    ScopedControlContext current(this);
    if (current.IsCurrent())
        SetUpDrawingState();
    update();
}

void GLControlBase::ReleaseContext() {
    QObject::disconnect(m_contextConnection);
    // A second call, say from a derived destructor after the context has gone, finds null and does
    // nothing.
    if (!m_hGLRC)
        return;
    makeCurrent();
    ReleaseContextObjects();
    doneCurrent();
    m_hGLRC = nullptr;
}

void GLControlBase::SetCommonDrawingState() {
    glShadeModel(GL_SMOOTH);
    glClearColor(1.0f, 1.0f, 1.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // With less-or-equal, something drawn later at the same depth covers what is there.
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // The light is prepared but has no effect until GL_LIGHTING is enabled.
    glEnable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
}

}  // namespace ruviri

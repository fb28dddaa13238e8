#pragma once
// What the two OpenGL controls share: their pixel format, reading a picture reduced to at most 6000
// pixels a side, turning it into a texture, and making a control's context current for a moment.
#include <GL/gl.h>

#include <QMetaObject>
#include <QOpenGLWidget>
#include <opencv2/core.hpp>

#include "view/GLEnabledView.h"

class QOpenGLContext;

namespace ruviri {

// Draw to window and bitmap, OpenGL, double buffered, stereo don't-care, RGBA with 32 colour bits and
// a 16-bit depth buffer, main plane.
PIXELFORMATDESCRIPTOR ControlPixelFormatDescriptor();

// The largest side of a texture made from a picture.
inline constexpr int kMaxPictureSide = 6000;

// The reduction step for a picture of that size: 1, or larger side / 6000 + 1 past 6000 pixels.
int PictureReductionStep(int width, int height);
// The decoder's own reduction for a step: 1, 2 (steps 2 and 3), 4 (4 to 7) or 8 (8 and more).
int PictureReadDivisor(int step);
// 6000 / larger side truncated to two decimals.
double PictureResizeFactor(int width, int height);

// Reads a picture file in colour, reduced while reading as its header size asks and then resized
// to at most 6000 pixels a side. Returns -1 when the file cannot be opened, 0 when it does not decode,
// 1 with the picture and the factor by which it was reduced.
int ReadReducedPicture(const char* path, cv::Mat& picture, double& scale);

// Uploads a BGR picture (grey and BGRA are converted) as an RGB texture whose first row is the
// picture's bottom: linear filters, clamped wrapping, replace mode. Deletes the old texture first.
// False for an empty picture (the old texture is kept) or when no texture name can be made.
bool UploadPictureTexture(const cv::Mat& picture, GLuint& texture);

// The viewport and the two matrices of the current context, for projecting and unprojecting.
struct GLMatrices {
    GLint viewport[4] = {0, 0, 0, 0};
    GLdouble modelview[16] = {};
    GLdouble projection[16] = {};

    static GLMatrices Read();
    // Window coordinates (y up) of a model point, and back.
    void Project(double x, double y, double z, double& winX, double& winY, double& winZ) const;
    void Unproject(double winX, double winY, double winZ, double& x, double& y, double& z) const;
};

// Makes the widget's context current unless it already is, and gives it back afterwards.
class ScopedControlContext {
public:
    explicit ScopedControlContext(QOpenGLWidget* widget);
    ~ScopedControlContext();
    ScopedControlContext(const ScopedControlContext&) = delete;
    ScopedControlContext& operator=(const ScopedControlContext&) = delete;
    bool IsCurrent() const { return m_bCurrent; }

private:
    QOpenGLWidget* m_pWidget;
    bool m_bMadeCurrent = false;
    bool m_bCurrent = false;
};

// What the two controls share as OpenGL widgets: the control pixel format, taking the widget's
// context when Qt has made it, a set-up that runs once the context exists, and the release of the
// control's GL objects while its context is current before the context goes.
class GLControlBase : public QOpenGLWidget {
public:
    QOpenGLContext* m_hGLRC = nullptr;  // the control's usable context, null until made

protected:
    explicit GLControlBase(QWidget* parent);
    // Derived destructors call ReleaseContext themselves, while their objects still exist.
    ~GLControlBase() override;

    // The format of ControlPixelFormatDescriptor; 1, the index of the one format used.
    int SetControlPixelFormat();
    // Keeps the widget's context when it is current, valid and allows immediate mode.
    bool TakeContext();
    // Runs SetUpDrawingState now when the context is usable, else as soon as it is made.
    void RequestSetUp();
    // Deletes the control's GL objects with its context current and forgets the context.
    void ReleaseContext();
    // The drawing state both controls start from.
    static void SetCommonDrawingState();

    virtual void SetUpDrawingState() = 0;
    virtual void ReleaseContextObjects() = 0;
    void initializeGL() override;

private:
    QMetaObject::Connection m_contextConnection;
    bool m_bSetUpRequested = false;
};

}  // namespace ruviri

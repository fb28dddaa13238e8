#pragma once
// The base of the drawing views: a QOpenGLWidget with a compatibility-profile context of its own,
// created with the window, cleared at every paint and handed to RenderGL. It takes the place of the
// view base that set a pixel format on the window's device context: the colour, depth and
// double-buffer choice of a view becomes the widget's surface format, window creation becomes
// initializeGL, painting paintGL, sizing resizeGL, and the destruction clean-up runs when the context
// is about to go (made current for it). Qt presents the frame, so no view swaps buffers itself.
#include <QMetaObject>
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <cstdint>
#include <vector>

#include "platform/mfc/Mfc.h"

class QOpenGLContext;

// The pixel format description that the views fill; the members that the choice uses.
struct PIXELFORMATDESCRIPTOR {
    WORD nSize = 40;
    WORD nVersion = 1;
    DWORD dwFlags = 0;
    BYTE iPixelType = 0;
    BYTE cColorBits = 0;
    BYTE cRedBits = 0;
    BYTE cRedShift = 0;
    BYTE cGreenBits = 0;
    BYTE cGreenShift = 0;
    BYTE cBlueBits = 0;
    BYTE cBlueShift = 0;
    BYTE cAlphaBits = 0;
    BYTE cAlphaShift = 0;
    BYTE cDepthBits = 0;
    BYTE cStencilBits = 0;
    BYTE iLayerType = 0;
};

#define PFD_DOUBLEBUFFER 0x00000001u
#define PFD_STEREO 0x00000002u
#define PFD_DRAW_TO_WINDOW 0x00000004u
#define PFD_DRAW_TO_BITMAP 0x00000008u
#define PFD_SUPPORT_OPENGL 0x00000020u
#define PFD_NEED_PALETTE 0x00000080u
#define PFD_STEREO_DONTCARE 0x80000000u
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};

namespace ruviri {

// Steps 2 to 4 of the format choice: flags, then colour bits (0: 8, 1: 16, 2: 24, 3: 32) and depth
// bits (0: 16, 1: 32); another choice leaves the descriptor's value as it is.
void ApplyPixelFormatChoice(PIXELFORMATDESCRIPTOR& pfd, int colorChoice, int depthChoice, int doubleBuffer);
// The surface format of a descriptor: the compatibility format with its colour channel sizes,
// depth size and buffering.
QSurfaceFormat SurfaceFormatFor(const PIXELFORMATDESCRIPTOR& pfd);
// The logical palette of a palette pixel format: 2^colour-bits entries, with the twelve system
// colours in the 8-bit 3-3-2 layout.
std::vector<PALETTEENTRY> BuildLogicalPalette(const PIXELFORMATDESCRIPTOR& pfd);
// The message for a view whose context could not be made, or null when the context is usable.
const char* GLContextFailureMessage(bool created, bool usable);

}  // namespace ruviri

class CGLEnabledView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit CGLEnabledView(QWidget* parent = nullptr);
    ~CGLEnabledView() override;

    // Calls every display list whose slot is not 0, in slot order.
    void CallAllListSlots();
    void Dump(CDumpContext& dc) const;

    double m_dAspectRatio = 1.0;
    QOpenGLContext* m_hGLContext = nullptr;  // the view's usable context, null until created
    Qt::CursorShape m_hViewCursor = Qt::SizeAllCursor;
    std::vector<PALETTEENTRY> m_Palette;  // built for palette formats only; no X visual has one
    CRect m_rcClient;
    int m_aListIds[20] = {};

    // The descriptor that every view's format choice starts from; keeps its values between views.
    static PIXELFORMATDESCRIPTOR s_pixelFormat;
    // Set while any view paints, so a paint that arrives meanwhile draws nothing.
    static bool s_bPainting;

protected:
    virtual void InitGLState();
    virtual void ResizeGL(int width, int height);
    virtual void RenderGL();
    virtual void GetPixelFormatChoice(int& colorChoice, int& depthChoice, int& doubleBuffer);

    // Window creation's pixel format step: applies the view's choice to the shared descriptor and
    // makes it the widget's surface format. Runs once, before the context is created.
    bool SetupPixelFormat();
    // Keeps the client size and aspect ratio; a zero width or height leaves them.
    virtual void OnSize(int width, int height);
    // Deletes the view's lists while its context is current and forgets the context.
    virtual void OnDestroy();

    bool event(QEvent* e) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    void ReportContextFailure(const char* message);

    bool m_bFormatSet = false;
    bool m_bContextChecked = false;
    QMetaObject::Connection m_contextConnection;
};

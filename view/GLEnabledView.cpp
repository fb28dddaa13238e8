/*
 * Gives a widget its OpenGL context, a guarded paint, and a set of display lists that it deletes
 * with the context. The first polish or show event fixes the pixel format, Qt then makes the
 * context, and initializeGL either keeps it and sets the starting state or reports one failure.
 * Painting clears the frame and calls RenderGL, and does nothing without a usable context. The
 * pixel format descriptor and the painting flag are static, so all views share them. Free
 * functions translate the descriptor into a Qt surface format, a palette or an error text.
 */
#include "view/GLEnabledView.h"

#include <GL/gl.h>

#include <QEvent>
#include <QOpenGLContext>

#include "view/GLFormat.h"

PIXELFORMATDESCRIPTOR CGLEnabledView::s_pixelFormat = [] {
    PIXELFORMATDESCRIPTOR pfd;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}();

// Shared by all views: a paint that starts while another view is still in RenderGL returns without
// drawing.
bool CGLEnabledView::s_bPainting = false;

namespace ruviri {

// The flags are rebuilt from scratch, but a choice outside the listed numbers keeps the bit count
// already in the descriptor. For the shared one that can be what an earlier view chose.
void ApplyPixelFormatChoice(PIXELFORMATDESCRIPTOR& pfd, int colorChoice, int depthChoice, int doubleBuffer) {
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if (doubleBuffer)
        pfd.dwFlags |= PFD_DOUBLEBUFFER;
    switch (colorChoice) {
        case 0:
            pfd.cColorBits = 8;
            break;
        case 1:
            pfd.cColorBits = 16;
            break;
        case 2:
            pfd.cColorBits = 24;
            break;
        case 3:
            pfd.cColorBits = 32;
            break;
        default:
            break;
    }
    switch (depthChoice) {
        case 0:
            pfd.cDepthBits = 16;
            break;
        case 1:
            pfd.cDepthBits = 32;
            break;
        default:
            break;
    }
}

// Translates what Qt can ask for: colour, alpha and depth sizes and the buffering. Of the flags,
// PFD_DOUBLEBUFFER alone is read. 24 and 32 colour bits both give 8 bits per channel, 16 gives
// 5-6-5 and 8 gives 3-3-2.
QSurfaceFormat SurfaceFormatFor(const PIXELFORMATDESCRIPTOR& pfd) {
    QSurfaceFormat format = CompatibilityGLFormat();
    // Colour bits count red, green and blue only; alpha planes are asked for apart (none here), so the
    // widget's frame stays opaque whatever alpha the drawing writes.
    int red = 8, green = 8, blue = 8;
    if (pfd.cColorBits <= 8) {
        red = 3, green = 3, blue = 2;
    } else if (pfd.cColorBits <= 16) {
        red = 5, green = 6, blue = 5;
    }
    const int alpha = pfd.cAlphaBits;
    format.setRedBufferSize(red);
    format.setGreenBufferSize(green);
    format.setBlueBufferSize(blue);
    format.setAlphaBufferSize(alpha);
    format.setDepthBufferSize(pfd.cDepthBits);
    format.setSwapBehavior((pfd.dwFlags & PFD_DOUBLEBUFFER) ? QSurfaceFormat::DoubleBuffer
                                                            : QSurfaceFormat::SingleBuffer);
    return format;
}

// Each palette index is itself a packed colour: the shifts and bit counts cut out its red, green
// and blue fields, and the tables spread each field evenly over 0 to 255. The result is empty when
// the format needs no palette.
std::vector<PALETTEENTRY> BuildLogicalPalette(const PIXELFORMATDESCRIPTOR& pfd) {
    std::vector<PALETTEENTRY> palette;
    // Palette formats have at most 8 colour bits; a larger count would be millions of entries.
    if (pfd.cColorBits == 0 || pfd.cColorBits > 8)
        return palette;
    static const BYTE one[2] = {0, 255};
    static const BYTE two[4] = {0, 85, 170, 255};
    static const BYTE three[8] = {0, 36, 73, 109, 146, 182, 219, 255};
    auto component = [](int i, int shift, int bits) -> BYTE {
        // The mask keeps the value inside its table. With 3-3-2 bits, index 173 (binary 10 101
        // 101) has red 5, green 5 and blue 2, giving 182, 182, 170.
        const int value = (i >> shift) & ((1 << bits) - 1);
        switch (bits) {
            case 1:
                return one[value];
            case 2:
                return two[value];
            case 3:
                return three[value];
            default:
                return 0;
        }
    };
    const int count = 1 << pfd.cColorBits;
    palette.resize(count);
    for (int i = 0; i < count; ++i) {
        palette[i].peRed = component(i, pfd.cRedShift, pfd.cRedBits);
        palette[i].peGreen = component(i, pfd.cGreenShift, pfd.cGreenBits);
        palette[i].peBlue = component(i, pfd.cBlueShift, pfd.cBlueBits);
        palette[i].peFlags = 0;
    }
    // The fixed indices below fit just this layout, red in the lowest three bits, then green, then
    // blue. Index 173, computed as 182, 182, 170, becomes the nearby grey 192, 192, 192. A
    // COLORREF holds red in its lowest byte, so 0x000080 is dark red.
    if (pfd.cColorBits == 8 && pfd.cRedBits == 3 && pfd.cRedShift == 0 && pfd.cGreenBits == 3 &&
        pfd.cGreenShift == 3 && pfd.cBlueBits == 2 && pfd.cBlueShift == 6) {
        // The system colours keep their places, so other windows keep their look.
        static const struct {
            int index;
            COLORREF color;
        } system[12] = {{3, 0x000080},   {24, 0x008000},  {27, 0x008080},  {64, 0x800000},
                        {67, 0x800080},  {88, 0x808000},  {173, 0xC0C0C0}, {181, 0xC0DCC0},
                        {236, 0xF0CAA6}, {247, 0xF0FBFF}, {164, 0xA4A0A0}, {91, 0x808080}};
        for (const auto& entry : system) {
            palette[entry.index].peRed = GetRValue(entry.color);
            palette[entry.index].peGreen = GetGValue(entry.color);
            palette[entry.index].peBlue = GetBValue(entry.color);
            palette[entry.index].peFlags = 0;
        }
    }
    return palette;
}

// Null means success. A missing context is tested first, so it gets the first text whatever the
// second argument says.
const char* GLContextFailureMessage(bool created, bool usable) {
    if (!created)
        return "ChoosePixelFormat failed";
    if (!usable)
        return "SetPixelFormat failed (no OpenGL compatible video mode)";
    return nullptr;
}

}  // namespace ruviri

// This format is provisional; SetupPixelFormat replaces it before the context is made.
CGLEnabledView::CGLEnabledView(QWidget* parent) : QOpenGLWidget(parent) {
    setFormat(ruviri::CompatibilityGLFormat());
    setCursor(m_hViewCursor);
}

// Disconnecting first matters because the base class destroys the context later, when OnDestroy
// could no longer run on this object. The lists are therefore deleted here.
CGLEnabledView::~CGLEnabledView() {
    QObject::disconnect(m_contextConnection);
    OnDestroy();
}

// Runs once per view, since Qt ignores a format set after the context exists. The unchanged choice
// 2, 0, 1 asks for 24 colour bits, 16 depth bits and double buffering.
bool CGLEnabledView::SetupPixelFormat() {
    if (m_bFormatSet)
        return true;
    int colorChoice = 2, depthChoice = 0, doubleBuffer = 1;
    GetPixelFormatChoice(colorChoice, depthChoice, doubleBuffer);
    ruviri::ApplyPixelFormatChoice(s_pixelFormat, colorChoice, depthChoice, doubleBuffer);
    setFormat(ruviri::SurfaceFormatFor(s_pixelFormat));
    if (s_pixelFormat.dwFlags & PFD_NEED_PALETTE)
        m_Palette = ruviri::BuildLogicalPalette(s_pixelFormat);
    m_bFormatSet = true;
    return true;
}

bool CGLEnabledView::event(QEvent* e) {
    // The format must be set before the widget first shows, which is when Qt makes the context.
    if (!m_bFormatSet && (e->type() == QEvent::Polish || e->type() == QEvent::Show))
        SetupPixelFormat();
    const bool result = QOpenGLWidget::event(e);
    // A paint is where Qt must have made the context; without one it could not be made.
    if (!m_bContextChecked && e->type() == QEvent::Paint && !size().isEmpty() && !context())
        ReportContextFailure(ruviri::GLContextFailureMessage(false, false));
    return result;
}

void CGLEnabledView::ReportContextFailure(const char* message) {
    // Set before the box opens, so a paint arriving while it is up does not report the failure
    // again.
    m_bContextChecked = true;
    m_hGLContext = nullptr;
    if (message)
        AfxMessageBox(message, MB_OK);
}

void CGLEnabledView::initializeGL() {
    QOpenGLContext* ctx = context();
    // A context that cannot draw in immediate mode is as good as none.
    const bool usable = ctx && ctx->isValid() && ctx->format().profile() != QSurfaceFormat::CoreProfile;
    if (const char* message = ruviri::GLContextFailureMessage(ctx != nullptr, usable)) {
        ReportContextFailure(message);
        return;
    }
    m_bContextChecked = true;
    m_hGLContext = ctx;
    // initializeGL runs again when Qt replaces the context; the old connection is dropped so that
    // OnDestroy is tied to the present one.
    QObject::disconnect(m_contextConnection);
    m_contextConnection = connect(ctx, &QOpenGLContext::aboutToBeDestroyed, this, [this] { OnDestroy(); });
    InitGLState();
}

void CGLEnabledView::InitGLState() {
    glEnable(GL_DEPTH_TEST);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(1.0);
}

void CGLEnabledView::resizeGL(int width, int height) {
    OnSize(width, height);
}

// A collapsed size is ignored: the last rectangle and ratio stay, and the division never meets a
// zero height. 800 x 600 gives 1.333.
void CGLEnabledView::OnSize(int width, int height) {
    if (width < 1 || height < 1)
        return;
    m_rcClient.right = width;
    m_rcClient.bottom = height;
    m_dAspectRatio = static_cast<double>(width) / height;
}

void CGLEnabledView::ResizeGL(int, int) {}

void CGLEnabledView::paintGL() {
    if (s_bPainting)
        return;
    if (!m_hGLContext)
        return;
    s_bPainting = true;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderGL();
    s_bPainting = false;
}

void CGLEnabledView::RenderGL() {
    // Short marks near the ends of the unit axes: red at +x, green at +y, blue towards +z.
    glBegin(GL_LINES);
    // GL_LINES takes the vertices in pairs: for each axis one stroke from 0.80 to 0.95 and one
    // tick across it at 0.90, reaching 0.05 to either side.
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.80f, 0.0f, 0.0f);
    glVertex3f(0.95f, 0.0f, 0.0f);
    glVertex3f(0.90f, -0.05f, 0.0f);
    glVertex3f(0.90f, 0.05f, 0.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, 0.80f, 0.0f);
    glVertex3f(0.0f, 0.95f, 0.0f);
    glVertex3f(-0.05f, 0.90f, 0.0f);
    glVertex3f(0.05f, 0.90f, 0.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.80f);
    glVertex3f(0.0f, 0.0f, 0.95f);
    glVertex3f(-0.05f, 0.0f, 0.90f);
    glVertex3f(0.05f, 0.0f, 0.90f);
    glEnd();
}

void CGLEnabledView::GetPixelFormatChoice(int& colorChoice, int& depthChoice, int& doubleBuffer) {
    colorChoice = 2;
    depthChoice = 0;
    doubleBuffer = 1;
}

// Slot value 0 means no list. The lists run in slot order, and a context must be current.
void CGLEnabledView::CallAllListSlots() {
    for (int id : m_aListIds)
        if (id != 0)
            glCallList(static_cast<GLuint>(id));
}

// Reached from the destructor and from the context's own end. The first call clears the handle, so
// a later one returns at once. List names belong to this context, which must be current while they
// are deleted.
void CGLEnabledView::OnDestroy() {
    if (!m_hGLContext)
        return;
    makeCurrent();
    for (int& id : m_aListIds) {
        if (id != 0)
            glDeleteLists(static_cast<GLuint>(id), 1);
        // Cleared so that CallAllListSlots cannot call a deleted list or, after a new context, a
        // foreign one with the same number.
        id = 0;
    }
    doneCurrent();
    m_hGLContext = nullptr;
}

void CGLEnabledView::Dump(CDumpContext& dc) const {
    CString rect;
    rect.Format("(L %d, T %d, R %d, B %d)", m_rcClient.left, m_rcClient.top, m_rcClient.right,
                m_rcClient.bottom);
    dc << "\nView Parameters\n\tClient Rectangle :" << rect << "\n\tAspect Ratio :" << m_dAspectRatio << "\n";
    dc << "\nWindowTitle :" << windowTitle().toUtf8().constData() << "\n";
}

/*
 * Draws a top view of the cutting machine with fixed-function OpenGL, in the table's own
 * coordinates. The modelview matrix alone maps these to clip space: SetUpDrawingState derives its
 * scale and offsets from the extent that InitOpenGL stored, and ApplyModelView loads them before
 * drawing and before either coordinate conversion, so picture and conversions agree. A frame draws
 * the table and then the gantry at the position read at that moment. The glyph lists and the two
 * textures live in the GL context, so ReleaseContextObjects has to free them while that context
 * still exists.
 */
#include "view/StaticGL4Machine.h"

#include <QOpenGLContext>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/ProgramFolder.h"
#include "geometry/records/MachinePosition.h"
#include "view/GLControlSupport.h"
#include "view/MotionCardLink.h"
#include "view/Ruler/GlyphLists.h"

namespace {

// Grey levels at the two long edges of a beam. DrawTable puts the lighter one on the edge away
// from the table and the darker one on the edge facing it.
constexpr int kBeamShade = 220;
constexpr int kBeamShadeInner = 190;
const int kCarriageColor[3] = {153, 166, 255};
const int kFootColor[3] = {196, 157, 115};

}  // namespace

CStaticGL4Machine::CStaticGL4Machine(QWidget* parent) : GLControlBase(parent) {
    setObjectName("2120");
    SetPixelFormatForDC();
}

// Once a base destructor runs, this class's override of ReleaseContextObjects can no longer be
// reached, so the release has to start here.
CStaticGL4Machine::~CStaticGL4Machine() {
    ReleaseContext();
}

// The return value is 1 whatever SetControlPixelFormat gave; its result is kept in m_nPixelFormat.
int CStaticGL4Machine::SetPixelFormatForDC() {
    m_nPixelFormat = SetControlPixelFormat();
    return 1;
}

int CStaticGL4Machine::CreateRenderContext() {
    return TakeContext() ? 1 : 0;
}

// The extent is stored first because the requested set-up may run at once, and SetUpDrawingState
// reads it.
void CStaticGL4Machine::InitOpenGL(QWidget*, const CRect& extent) {
    m_rcExtent = extent;
    RequestSetUp();
}

void CStaticGL4Machine::SetUpDrawingState() {
    SetCommonDrawingState();
    // An empty extent would divide by zero; one unit stands in for it.
    const float width = static_cast<float>(std::max(1, m_rcExtent.Width()));
    const float height = static_cast<float>(std::max(1, m_rcExtent.Height()));
    // The extent's width covers 1.68 of the 2 clip-space units. For an extent of 1000 by 800 the
    // scale is 0.00168 and the offsets are -0.756 and -0.4704, so x from 0 to 1000 lands on -0.756
    // to 0.924. The width cancels out of the x offset, which is -0.756 for any extent.
    m_fScale = 1.68f / width;
    m_fOffsetX = -m_fScale * width * 0.45f;
    m_fOffsetY = -m_fScale * height * 0.35f;
    // A repeated set-up would otherwise lose the number of the earlier 256 lists and leave them
    // allocated.
    if (m_nFontBase != 0)
        DeleteFont();
    BuildFont();
    const std::string folder = ruviri::ProgramFolder();
    // LoadTexture in mode 0 reads m_strImagePath, so the path is set before each load. The results
    // are not checked here: a picture that fails to load leaves its ready flag at 0, and the
    // drawing code then skips it.
    SetImagePath(CString((folder + "//Files//krv.jpg").c_str()));
    LoadTexture(0, 0);
    SetImagePath(CString((folder + "//Files//krv2.jpg").c_str()));
    LoadTexture(1, 0);
}

// The size handler keeps this control's projection at the identity: its scale (1.68 / extent width)
// and offsets are clip-space values, and an orthographic projection in pixels would shrink the
// machine to a pixel or two.
void CStaticGL4Machine::resizeGL(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The client height is what the two coordinate conversions use to turn y around.
    m_nClientWidth = width;
    m_nClientHeight = height;
    glGetIntegerv(GL_VIEWPORT, m_viewport);
}

void CStaticGL4Machine::paintGL() {
    RenderScene();
}

// A vertex is scaled first and then shifted, so the offsets are in clip units, not table units.
// With the scale 0.00168 and offset -0.756, x = 500 becomes 0.84 - 0.756 = 0.084.
void CStaticGL4Machine::ApplyModelView() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(m_fOffsetX, m_fOffsetY, 0.0f);
    glScalef(m_fScale, m_fScale, m_fScale);
}

void CStaticGL4Machine::RenderScene() {
    if (!m_hGLRC)
        return;
    ruviri::ScopedControlContext current(this);
    if (!current.IsCurrent())
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyModelView();
    glPushMatrix();
    DrawTable();
    DrawGantry();
    glPopMatrix();
    glFinish();
}

// The size is in pixels, so a point does not grow with the machine. Smoothing puts its edge
// coverage into alpha and therefore needs blending; both are left off afterwards, whatever they
// were before.
void CStaticGL4Machine::DrawPoint(float x, float y, float size, int r, int g, int b, int alpha) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POINT_SMOOTH);
    glPointSize(size);
    glColor4ub(GLubyte(r), GLubyte(g), GLubyte(b), GLubyte(alpha));
    glBegin(GL_POINTS);
    glVertex2f(x, y);
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_POINT_SMOOTH);
}

// The width is in pixels and stays set in the context, which is why DrawGantry goes back to 1
// after its thick lines.
void CStaticGL4Machine::DrawLine(float x1, float y1, float x2, float y2, int r, int g, int b, float width,
                                 int alpha) {
    glLineWidth(width);
    glColor4ub(GLubyte(r), GLubyte(g), GLubyte(b), GLubyte(alpha));
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

void CStaticGL4Machine::FillRect(float x, float y, float width, float height, int r, int g, int b,
                                 int alpha) {
    glColor4ub(GLubyte(r), GLubyte(g), GLubyte(b), GLubyte(alpha));
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + width, y);
    glVertex2f(x + width, y + height);
    glVertex2f(x, y + height);
    glEnd();
}

// A rectangle with quarter-circle corners, its colour running from lowColor at y0 to highColor at y1.
void CStaticGL4Machine::DrawRoundedRect(float x0, float y0, float x1, float y1, float radius,
                                        const int lowColor[3], const int highColor[3], int alpha) {
    // Colour is set per vertex and OpenGL blends between them. With 220 at y0 = -450 and 190 at y1
    // = -150, a vertex at y = -300 has t = 0.5 and gets 205. A rectangle without height takes
    // lowColor instead of dividing by zero.
    auto vertex = [&](double x, double y) {
        const double t = y1 > y0 ? (y - y0) / (y1 - y0) : 0.0;
        glColor4ub(GLubyte(std::lround(lowColor[0] + (highColor[0] - lowColor[0]) * t)),
                   GLubyte(std::lround(lowColor[1] + (highColor[1] - lowColor[1]) * t)),
                   GLubyte(std::lround(lowColor[2] + (highColor[2] - lowColor[2]) * t)), GLubyte(alpha));
        glVertex2d(x, y);
    };
    // Adds the inside of a quarter arc in steps of 0.01 radian, 157 vertices whatever the radius.
    // The caller emits the exact end points itself, hence the start one step in.
    auto corner = [&](double cx, double cy, double start) {
        for (double a = start + 0.01; a < start + M_PI / 2; a += 0.01)
            vertex(cx + radius * std::cos(a), cy + radius * std::sin(a));
    };
    // GL_POLYGON needs a convex outline in order, so the walk goes counterclockwise from the lower
    // left. The radius may be at most half the shorter side, or the outline would cross itself.
    glBegin(GL_POLYGON);
    vertex(x0 + radius, y0);
    vertex(x1 - radius, y0);
    corner(x1 - radius, y0 + radius, -M_PI / 2);
    vertex(x1, y0 + radius);
    vertex(x1, y1 - radius);
    corner(x1 - radius, y1 - radius, 0.0);
    vertex(x1 - radius, y1);
    vertex(x0 + radius, y1);
    corner(x0 + radius, y1 - radius, M_PI / 2);
    vertex(x0, y1 - radius);
    vertex(x0, y0 + radius);
    corner(x0 + radius, y0 + radius, M_PI);
    glEnd();
}

void CStaticGL4Machine::DrawTable() {
    const MachineParameters& para = ruviri::ViewMachineParameters();
    const float w = static_cast<float>(para.m_dTableSizeX);
    const float h = static_cast<float>(para.m_dTableSizeY);
    FillRect(-100.0f, -100.0f, w + 200.0f, h + 200.0f, 180, 180, 180);
    FillRect(0.0f, 0.0f, w, h, 227, 227, 227);
    if (m_bTextureReady[1]) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_nTexture[1]);
        glBegin(GL_QUADS);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(w, h);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(0.0f, h);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(w, 0.0f);
        glEnd();
        // Texturing must be off before the beams, or they would be drawn with the texture too.
        glDisable(GL_TEXTURE_2D);
    }
    const int outer[3] = {kBeamShade, kBeamShade, kBeamShade};
    const int inner[3] = {kBeamShadeInner, kBeamShadeInner, kBeamShadeInner};
    DrawRoundedRect(-200.0f, -450.0f, w + 200.0f, -150.0f, 50.0f, outer, inner, 200);
    DrawRoundedRect(-200.0f, h + 150.0f, w + 200.0f, h + 450.0f, 50.0f, inner, outer, 200);
    // Lower left corners of the feet. A foot is 200 wide, so they are centred on x = 0 and x = w,
    // and its 300 of height matches the beams' y range.
    const float feet[4][2] = {
        {-100.0f, -450.0f}, {-100.0f, h + 150.0f}, {w - 100.0f, -450.0f}, {w - 100.0f, h + 150.0f}};
    for (const auto& foot : feet) {
        FillRect(foot[0], foot[1], 200.0f, 300.0f, kFootColor[0], kFootColor[1], kFootColor[2]);
        DrawPoint(foot[0] + 100.0f, foot[1] + 150.0f, 20.0f, 255, 0, 0);
    }
}

void CStaticGL4Machine::DrawGantry() {
    const MachineParameters& para = ruviri::ViewMachineParameters();
    const float h = static_cast<float>(para.m_dTableSizeY);
    // The card's threads update the position while the picture draws: one copy under the card's lock.
    CNewMotionCard* card = ruviri::ViewMotionCard();
    // Without a card the global position stands in for the card's.
    const CPoint3D machine = card != nullptr ? card->ReadMachinePosition() : g_ptMachinePos;
    const float x = static_cast<float>(machine.m_dX);
    const float y = static_cast<float>(machine.m_dY);
    DrawPoint(x, y, 10.0f, 0, 0, 255);
    DrawLine(x - 60.0f, y, x + 60.0f, y, 255, 0, 0, 5.0f);
    DrawLine(x, y - 60.0f, x, y + 60.0f, 255, 0, 0, 5.0f);
    glLineWidth(1.0f);
    // The carriage follows x alone and spans the table's full height plus 400 at both ends. Strip
    // and end caps share the centre line x + 104: the strip runs from x + 29 to x + 179, the caps
    // from x - 121 to x + 329.
    FillRect(x + 29.0f, -400.0f, 150.0f, h + 800.0f, kCarriageColor[0], kCarriageColor[1], kCarriageColor[2],
             20);
    DrawRoundedRect(x - 121.0f, -460.0f, x + 329.0f, -380.0f, 10.0f, kCarriageColor, kCarriageColor, 200);
    DrawRoundedRect(x - 121.0f, h + 380.0f, x + 329.0f, h + 460.0f, 10.0f, kCarriageColor, kCarriageColor,
                    200);
    if (m_bTextureReady[0]) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_nTexture[0]);
        glBegin(GL_QUADS);
        // The picture is turned by a quarter: its horizontal texture coordinate runs along y, from
        // 1 at y - 50 down to 0 at y + h + 100. Unlike the strip, it moves with y as well.
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(x + 179.0f, y - 50.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(x + 179.0f, y + h + 100.0f);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(x + 29.0f, y + h + 100.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(x + 29.0f, y - 50.0f);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
}

// Needs a current context. If no lists can be reserved the base stays 0, and PrintText then does
// nothing.
void CStaticGL4Machine::BuildFont() {
    m_nFontBase = glGenLists(256);
    if (m_nFontBase == 0)
        return;
    ruviri::MakeBitmapGlyphLists(ruviri::MakeGlyphFont("Courier New", 500, 700), ruviri::Latin1Range(),
                                 m_nFontBase);
}

// Calls one list per byte, at m_nFontBase plus the byte's value: "A" (65) calls list base + 65. A
// multi-byte UTF-8 character therefore calls several lists. The attribute push keeps the caller's
// list base.
void CStaticGL4Machine::PrintText(const char* text) {
    if (!text || m_nFontBase == 0)
        return;
    glPushAttrib(GL_LIST_BIT);
    glListBase(m_nFontBase);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    glPopAttrib();
}

void CStaticGL4Machine::DeleteFont() {
    if (m_nFontBase != 0)
        glDeleteLists(m_nFontBase, 256);
    m_nFontBase = 0;
}

// Numbers and flags go back to 0 so that nothing refers to objects of a context that is gone, and
// a second call finds nothing to free.
void CStaticGL4Machine::ReleaseContextObjects() {
    DeleteFont();
    for (int slot = 0; slot < 2; ++slot) {
        if (m_nTexture[slot] != 0)
            glDeleteTextures(1, &m_nTexture[slot]);
        m_nTexture[slot] = 0;
        m_bTextureReady[slot] = 0;
    }
}

// Without a current context x, y and z keep the caller's values. OpenGL counts y from the bottom:
// in a client area 600 high, winY = 100 is passed on as 500.
void CStaticGL4Machine::ScreenToWorld(double winX, double winY, double depth, double& x, double& y,
                                      double& z) {
    ruviri::ScopedControlContext current(this);
    if (!current.IsCurrent())
        return;
    ApplyModelView();
    ruviri::GLMatrices::Read().Unproject(static_cast<int>(winX), m_nClientHeight - static_cast<int>(winY),
                                         depth, x, y, z);
    glLoadIdentity();
}

// The reverse of ScreenToWorld, with y turned around after the projection; here too the outputs
// stay untouched without a context.
void CStaticGL4Machine::WorldToScreen(double x, double y, double z, double& winX, double& winY,
                                      double& winZ) {
    ruviri::ScopedControlContext current(this);
    if (!current.IsCurrent())
        return;
    ApplyModelView();
    ruviri::GLMatrices::Read().Project(x, y, z, winX, winY, winZ);
    winY = m_nClientHeight - winY;
    glLoadIdentity();
}

int CStaticGL4Machine::LoadTexture(int slot, int mode) {
    if (slot < 0 || slot > 1)
        return 0;
    // Cleared before anything can fail, so a failed load hides the slot even if it showed a
    // picture before.
    m_bTextureReady[slot] = 0;
    cv::Mat work;
    if (mode == 0) {
        cv::Mat picture;
        double scale = 1.0;
        const int result = ruviri::ReadReducedPicture(m_strImagePath, picture, scale);
        if (result <= 0)
            return result;
        m_dPictureScale = scale;
        // Assigning a cv::Mat shares its pixels; the clone gives the upload its own copy, apart
        // from m_matImage2.
        m_matImage2 = picture;
        work = picture.clone();
    } else {
        work = m_matImage1.clone();
        if (work.empty())
            return 0;
    }
    // The context is needed from here on. A return of -1 at this point leaves the newly read
    // picture and its scale already stored.
    ruviri::ScopedControlContext current(this);
    if (!current.IsCurrent())
        return -1;
    if (!ruviri::UploadPictureTexture(work, m_nTexture[slot]))
        return 0;
    m_bTextureReady[slot] = 1;
    return 1;
}

/*
 * Draws outlines, curves and marks over a grid or picture with fixed-function OpenGL, and finds
 * what lies under a screen rectangle by drawing the same lists again in GL selection mode. A paint
 * runs from paintGL through RenderScene to DrawAll; a pick runs from PickAt through DrawForPick to
 * DrawAll, and ProcessHits reads the names back. The lists own their objects through raw pointers,
 * while a current-object pointer may name a list member or an object in no list, so
 * DiscardCurrentObjects has to run before a list is emptied. The selection is held twice, as
 * parallel arrays of kinds and indices and as a flag on each object, and both have to change
 * together.
 */
#include "view/StaticGL.h"

#include <GL/glu.h>

#include <QMenu>
#include <QOpenGLContext>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

#include "view/GLControlSupport.h"
#include "view/MotionCardLink.h"

namespace {

void SetColor(int rgb) {
    glColor3d((rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
}

// The pattern repeats four pixels on and four off. GL accepts this state change only outside
// glBegin and glEnd, so callers set it before a strip and reset it afterwards, or the next lines
// drawn would be dashed too.
void SetDashed(bool dashed) {
    if (dashed) {
        glLineStipple(1, 0x0F0F);
        glEnable(GL_LINE_STIPPLE);
    } else {
        glDisable(GL_LINE_STIPPLE);
    }
}

// No line is added from the last vertex back to the first, so an outline looks closed only when
// its vertices return to the start. With keepZ false the strip is flattened to z = 0.
void LineStrip(const CPolyline& polyline, bool keepZ) {
    glBegin(GL_LINE_STRIP);
    for (INT_PTR i = 0; i < polyline.m_pts.GetSize(); ++i) {
        const CPoint3D* p = polyline.m_pts[i];
        glVertex3d(p->m_dX, p->m_dY, keepZ ? p->m_dZ : 0.0);
    }
    glEnd();
}

// The vertices as points, blue when selected, else red.
void VertexPoints(const CPolyline& polyline) {
    glPointSize(8.0f);
    glBegin(GL_POINTS);
    for (INT_PTR i = 0; i < polyline.m_pts.GetSize(); ++i) {
        const CPoint3D* p = polyline.m_pts[i];
        if (p->m_bStippled)
            glColor4d(0.0, 0.0, 1.0, 0.45);
        else
            glColor4d(1.0, 0.0, 0.0, 0.45);
        glVertex3d(p->m_dX, p->m_dY, p->m_dZ);
    }
    glEnd();
    glPointSize(1.0f);
}

void PointStrip(const std::vector<CPoint3D>& points) {
    glBegin(GL_LINE_STRIP);
    for (const CPoint3D& p : points)
        glVertex3d(p.m_dX, p.m_dY, 0.0);
    glEnd();
}

void Point(const CPoint3D& p) {
    glBegin(GL_POINTS);
    glVertex3d(p.m_dX, p.m_dY, 0.0);
    glEnd();
}

void Line(const CPoint3D& a, const CPoint3D& b) {
    glBegin(GL_LINES);
    glVertex3d(a.m_dX, a.m_dY, 0.0);
    glVertex3d(b.m_dX, b.m_dY, 0.0);
    glEnd();
}

// Point reflection through about: (3, 4) about (1, 1) gives (2 - 3, 2 - 4) = (-1, -2). The Bezier
// drawing uses it to extend a handle to the other side of its anchor; z is dropped to 0.
CPoint3D Mirror(const CPoint3D& point, const CPoint3D& about) {
    return CPoint3D(2.0 * about.m_dX - point.m_dX, 2.0 * about.m_dY - point.m_dY, 0.0);
}

// The handles of a segment whose anchor is edited, with the segment itself in magenta.
void SegmentWithHandles(CBezier& segment) {
    glPointSize(8.0f);
    glColor3d(1.0, 0.0, 0.1);
    Point(segment.m_ptHandle[0]);
    Point(segment.m_ptHandle[1]);
    glColor3d(0.0, 0.0, 1.0);
    Line(segment.m_ptAnchor[0], segment.m_ptHandle[0]);
    Line(segment.m_ptAnchor[1], segment.m_ptHandle[1]);
    std::vector<CPoint3D> samples;
    segment.SamplePoints(samples, 0.5f, 0);
    glColor3d(1.0, 0.0, 1.0);
    PointStrip(samples);
}

// Copies the vertices only. Colour, dash, selection and centre mark are not carried over, and the
// caller owns the new polyline.
CPolyline* CopyVertices(const CPolyline& source) {
    auto* copy = new CPolyline;
    for (INT_PTR i = 0; i < source.m_pts.GetSize(); ++i)
        copy->AddVertex(*source.m_pts[i]);
    copy->IsClosed();
    return copy;
}

// For lists that own their items. Null entries do no harm, and the list is cleared so that no
// deleted pointer stays in it; other pointers to the items must be dropped by the caller
// beforehand.
template <typename T>
void DeleteAll(std::vector<T*>& list) {
    for (T* item : list)
        delete item;
    list.clear();
}

}  // namespace

CStaticGL::CStaticGL(QWidget* parent) : GLControlBase(parent) {
    SetupPixelFormat();
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    const int resources[4] = {489, 490, 491, 495};
    const char* popupNames[4] = {"12", "drawend", "edit", "edit"};
    // The menus are children of this widget, so Qt deletes them and the destructor does not. Each
    // one sends the number stored in the chosen action's data to OnCommand; an action without data
    // would arrive as 0.
    for (int m = 0; m < 4; ++m) {
        m_menus[m] = new QMenu(this);
        m_menus[m]->setObjectName(QString::number(resources[m]));
        m_menus[m]->setTitle(popupNames[m]);
        connect(m_menus[m], &QMenu::triggered, this,
                [this](QAction* action) { OnCommand(action->data().toInt()); });
    }
    TranslateMenus();
}

CStaticGL::~CStaticGL() {
    ReleaseContext();
    // This has to come before the lists are deleted. It looks each current object up in its list,
    // and with the list already emptied a listed object would count as unlisted and be deleted a
    // second time.
    DiscardCurrentObjects();
    DeleteAll(m_shapes);
    DeleteAll(m_ctrlCurves);
    DeleteAll(m_bezierCurves);
    DeleteAll(m_drawnPolylines);
    DeleteAll(m_pointMarks);
}

int CStaticGL::SetupPixelFormat() {
    m_nPixelFormat = SetControlPixelFormat();
    return 1;
}

bool CStaticGL::CreateGLContext() {
    return TakeContext();
}

// The context that made the texture must be current here. Setting the name back to 0 prevents a
// second deletion, and with m_bImageReady false DrawGridOrPicture returns to the grid instead of
// binding a name that is gone.
void CStaticGL::ReleaseContextObjects() {
    if (m_nTexture != 0)
        glDeleteTextures(1, &m_nTexture);
    m_nTexture = 0;
    m_bImageReady = false;
}

// Only stores the rectangles and asks for the set-up; FitView reads them later, so they must be in
// place before the request. The widget argument is not used.
void CStaticGL::InitOpenGL(QWidget*, const CRect& client, const CRect& area, const CRect& region) {
    m_rcInitClient = client;
    m_rcInitArea = area;
    m_rcInitRegion = region;
    RequestSetUp();
}

void CStaticGL::SetUpDrawingState() {
    SetCommonDrawingState();
    const GLfloat ambient[4] = {0.1f, 0.6f, 0.1f, 1.0f};
    const GLfloat diffuse[4] = {0.1f, 0.5f, 0.1f, 1.0f};
    const GLfloat specular[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    const GLfloat modelAmbient[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    FitView();
}

// Sets the zoom and the pixel position of the world origin. With a client of 800 x 600, an area of
// 4000 x 2000 and origin position 0, the ratios are 0.2 and 0.3; the smaller one times 0.8 gives a
// zoom of 0.16, and the origin lands at (80, 60), near the lower left because y runs upward.
void CStaticGL::FitView() {
    const double clientWidth = m_rcInitClient.Width();
    const double clientHeight = m_rcInitClient.Height();
    // A zero-sized area would divide by zero; 0.01 stands in for it.
    const double areaWidth = std::max(0.01, double(m_rcInitArea.Width()));
    const double areaHeight = std::max(0.01, double(m_rcInitArea.Height()));
    m_fZoom = static_cast<float>(0.8 * std::min(clientWidth / areaWidth, clientHeight / areaHeight));
    // These starting values put the origin near the upper left. They serve position 3 and any
    // value outside 0 to 2; each corner goes with the quarter turns in ApplyViewTransform, which
    // make the axes point into the window from there.
    double x = 0.1, y = 0.9;
    switch (ruviri::ViewMachineParameters().m_bOriginPosition) {
        case 0:
            x = 0.1, y = 0.1;
            break;
        case 1:
            x = 0.9, y = 0.1;
            break;
        case 2:
            x = 0.9, y = 0.9;
            break;
        default:
            break;
    }
    m_fOffsetX = static_cast<float>(x * clientWidth);
    m_fOffsetY = static_cast<float>(y * clientHeight);
    m_rcRegion = m_rcInitRegion;
}

void CStaticGL::resizeGL(int width, int height) {
    m_nWidth = width;
    m_nHeight = height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit equals one pixel before the view transform, with y upward. PickAt repeats this
    // projection, and the two must stay the same or picks would miss what is on the screen.
    glOrtho(0.0, width, 0.0, height, -10000.0, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Kept for PickAt and ViewMatrices, which run outside a resize and must work with the viewport
    // of the last one.
    glGetIntegerv(GL_VIEWPORT, m_viewport);
}

void CStaticGL::paintGL() {
    // A paint always counts as done; it draws only while painting is enabled.
    if (m_bPaintEnabled)
        RenderScene();
}

void CStaticGL::timerEvent(QTimerEvent* e) {
    update();
    QOpenGLWidget::timerEvent(e);
}

void CStaticGL::SetTemplateMenu(bool templateMenu) {
    m_bTemplateMenu = templateMenu;
    update();
}

// GL applies the last call first: a point is rotated, then scaled, then shifted, so the offset
// stays in pixels at any zoom. With zoom 0.16, offset (80, 60) and origin position 0, world point
// (100, 0) lands at (96, 60). Only RenderScene asks for the tilt; coordinate conversion and
// picking use the flat view.
void CStaticGL::ApplyViewTransform(bool withTilt) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(m_fOffsetX, m_fOffsetY, 0.0f);
    glScalef(m_fZoom, m_fZoom, m_fZoom);
    if (withTilt && m_b3DView) {
        glRotatef(-70.0f, 1.0f, 0.0f, 0.0f);
        glRotatef(-5.0f, 0.0f, 1.0f, 0.0f);
        glRotatef(60.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    const int origin = ruviri::ViewMachineParameters().m_bOriginPosition;
    // One quarter turn per position: 1 turns by 90 degrees, 2 by 180, 3 by 270. Position 0 needs
    // no turn. The tilted view has returned by now and never gets this rotation.
    if (origin >= 1 && origin <= 3)
        glRotatef(90.0f * origin, 0.0f, 0.0f, 1.0f);
}

// Needs a current context. It overwrites the modelview matrix and leaves it as the identity, so it
// must not be called between ApplyViewTransform and the drawing that relies on it. The viewport
// read from GL is replaced by the one resizeGL recorded.
ruviri::GLMatrices CStaticGL::ViewMatrices() {
    ApplyViewTransform(false);
    ruviri::GLMatrices matrices = ruviri::GLMatrices::Read();
    std::copy(std::begin(m_viewport), std::end(m_viewport), matrices.viewport);
    glLoadIdentity();
    return matrices;
}

// Widget y runs downward and GL y upward, hence the subtraction: in a window 600 high, y = 150
// becomes 450. Without a current context the outputs keep the values they had, so callers should
// set them beforehand.
void CStaticGL::ScreenToWorld(double x, double y, double depth, double& wx, double& wy, double& wz) {
    ruviri::ScopedControlContext current(this);
    if (current.IsCurrent())
        ViewMatrices().Unproject(static_cast<int>(x), m_nHeight - y, depth, wx, wy, wz);
}

void CStaticGL::WorldToScreen(double wx, double wy, double wz, double& x, double& y, double& z) {
    ruviri::ScopedControlContext current(this);
    if (!current.IsCurrent())
        return;
    ViewMatrices().Project(wx, wy, wz, x, y, z);
    y = m_nHeight - y;
}

// The flat view is orthographic and turns only about z, so x and y come out the same at any depth;
// 0 will do, and the z that comes back is dropped. If no context can be made current, the target
// becomes (0, 0, 0).
void CStaticGL::SetWorldPoint(CDot& target, const CPoint& point) {
    double wx = 0.0, wy = 0.0, wz = 0.0;
    ScreenToWorld(point.x, point.y, 0.0, wx, wy, wz);
    target.SetXYZ(wx, wy, 0.0);
}

// ---- content ----

namespace {

// An object under construction is owned through its pointer; one in its list is only forgotten.
template <typename T>
void DiscardUnlisted(T*& current, const std::vector<T*>& list) {
    // A search by pointer decides ownership. A polyline still being drawn is not in its list yet
    // and is deleted here; one picked from the list stays alive, since the list still owns it.
    if (current && std::find(list.begin(), list.end(), current) == list.end())
        delete current;
    current = nullptr;
}

}  // namespace

void CStaticGL::DiscardCurrentObjects() {
    DiscardUnlisted(m_pCurPolyline, m_drawnPolylines);
    DiscardUnlisted(m_pCurCtrlCurve, m_ctrlCurves);
    DiscardUnlisted(m_pCurBezier, m_bezierCurves);
    // A current shape is only borrowed, so it is forgotten without a lookup or a delete.
    m_pCurShape = nullptr;
}

void CStaticGL::DropSelectionOf(int kind) {
    // Runs from the back so that RemoveAt does not shift entries still to be looked at. Both
    // arrays lose the same position, because entry i is described by m_selKinds[i] and
    // m_selIndices[i] together.
    for (INT_PTR i = m_selKinds.GetSize() - 1; i >= 0; --i) {
        if (m_selKinds[i] != kind)
            continue;
        m_selKinds.RemoveAt(i);
        m_selIndices.RemoveAt(i);
    }
}

// Copies the source with every vertex scaled and set to one height: (10, 20) with z = 2 and scale
// 0.5 becomes (5, 10, 1). Without replaceAll only the shapes with a centre mark make way and the
// others stay. The old shapes are deleted before the copying starts, so source must not contain
// any of them; the caller keeps its own objects.
void CStaticGL::AddShapes(const std::vector<CPolyline*>& source, double z, double scale, bool replaceAll) {
    DiscardCurrentObjects();
    for (int i = static_cast<int>(m_shapes.size()) - 1; i >= 0; --i) {
        if (!replaceAll && !m_shapes[i]->m_bCentreMark)
            continue;
        delete m_shapes[i];
        m_shapes.erase(m_shapes.begin() + i);
    }
    // Entries by index would name other shapes now.
    DropSelectionOf(kShape);
    for (const CPolyline* from : source) {
        if (!from)
            continue;
        auto* shape = new CPolyline;
        for (INT_PTR i = 0; i < from->m_pts.GetSize(); ++i) {
            const CPoint3D* p = from->m_pts[i];
            shape->AddVertexXYZ(p->m_dX * scale, p->m_dY * scale, z * scale);
        }
        shape->IsClosed();
        shape->m_bCentreMark = from->m_bCentreMark;
        shape->m_bSelected = from->m_bSelected;
        m_shapes.push_back(shape);
    }
}

// Takes ownership, unlike AddShapes: the sets themselves move into this control and the caller's
// vector is emptied, so that they are not deleted twice. Null entries are left out, which matters
// because DrawSampledList stops at the first one.
void CStaticGL::SetBezierCurves(std::vector<CKrvBezierCurves*>& curves) {
    DiscardCurrentObjects();
    DeleteAll(m_bezierCurves);
    DropSelectionOf(kBezierSet);
    for (CKrvBezierCurves* set : curves)
        if (set)
            m_bezierCurves.push_back(set);
    curves.clear();
}

// The point marks and their selection entries stay. The current objects go first, while their
// lists can still tell which of them are listed.
void CStaticGL::ClearShapes() {
    DiscardCurrentObjects();
    DeleteAll(m_shapes);
    DeleteAll(m_ctrlCurves);
    DeleteAll(m_bezierCurves);
    DeleteAll(m_drawnPolylines);
    DropSelectionOf(kShape);
    DropSelectionOf(kCtrlCurve);
    DropSelectionOf(kDrawnPolyline);
    DropSelectionOf(kBezierSet);
}

namespace {

template <typename From, typename To, typename Copy>
void AppendCopies(const std::vector<From*>& from, std::vector<To*>& to, Copy copy) {
    for (const From* item : from)
        if (item)
            to.push_back(copy(*item));
}

CKrvCtrlCurve* CopyCurve(const CKrvCtrlCurve& curve) {
    auto* copy = new CKrvCtrlCurve;
    // Only the points and the closed flag are set on the copy, so it starts out unselected even
    // when the source curve was selected, apart from what the constructor and AppendPointsTo do.
    curve.AppendPointsTo(copy);
    copy->m_bClosed = curve.m_bClosed;
    return copy;
}

CKrvBezierCurves* CopyBezierSet(const CKrvBezierCurves& set) {
    auto* copy = new CKrvBezierCurves;
    set.CopySegmentsTo(copy);
    copy->m_bClosed = set.m_bClosed;
    copy->m_bComplete = 1;
    // The segment copies carry no samples; the copy draws from its own.
    copy->Resample(0.5);
    return copy;
}

}  // namespace

// Both the outlines and the drawn polylines of the source end up in m_shapes here, so from then on
// they are picked and coloured as shapes. The source must be another control: AppendCopies walks
// one vector while it appends to the other, and appending to the same one could move it under the
// loop.
void CStaticGL::AddPolylinesFrom(const CStaticGL* source) {
    if (!source)
        return;
    AppendCopies(source->m_shapes, m_shapes, CopyVertices);
    AppendCopies(source->m_drawnPolylines, m_shapes, CopyVertices);
    AppendCopies(source->m_ctrlCurves, m_ctrlCurves, CopyCurve);
    AppendCopies(source->m_bezierCurves, m_bezierCurves, CopyBezierSet);
}

// ---- drawing ----

int CStaticGL::LoadImageTexture(bool fromMatrix) {
    // The flag stays false until the upload has succeeded, so any early return leaves the grid
    // showing. The result is 1 on success, 0 for an empty matrix or a failed upload, -1 without a
    // current context, or the reader's own result when that is zero or less.
    m_bImageReady = false;
    cv::Mat work;
    if (!fromMatrix) {
        cv::Mat picture;
        double scale = 1.0;
        const int result = ruviri::ReadReducedPicture(m_strImagePath, picture, scale);
        if (result <= 0)
            return result;
        m_dImageScale = scale;
        // Assigning a cv::Mat shares its pixels, so the clone gives m_matShown its own; nothing
        // done to work for the upload can reach it.
        m_matShown = picture.clone();
        work = picture;
        // Slots connected directly run now, before the upload: m_matShown and m_dImageScale are
        // set, but the texture and its size are not yet valid.
        emit ImageLoaded();
    } else {
        work = m_matImage.clone();
        if (work.empty())
            return 0;
    }
    ruviri::ScopedControlContext current(this);
    if (!current.IsCurrent())
        return -1;
    if (!ruviri::UploadPictureTexture(work, m_nTexture))
        return 0;
    m_fTexWidth = static_cast<float>(work.cols);
    m_fTexHeight = static_cast<float>(work.rows);
    m_bImageReady = true;
    return 1;
}

void CStaticGL::DrawGridOrPicture() {
    if (m_bImageReady) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_nTexture);
        // The texture is modulated by the current colour: white shows the picture as it is,
        // whatever colour the last overlay left behind.
        glColor4d(1.0, 1.0, 1.0, 1.0);
        // The picture starts at the world origin and covers one world unit per texture pixel,
        // measured on the picture as uploaded, which may be a reduced one.
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(m_fTexWidth, 0.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(m_fTexWidth, m_fTexHeight);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(0.0f, m_fTexHeight);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glColor4d(0.8, 0.8, 0.8, 0.65);
    glBegin(GL_LINES);
    // Lines every 200 units over a fixed 6000 x 4000 field: 31 vertical and 21 horizontal, borders
    // included.
    for (int x = 0; x <= 6000; x += 200) {
        glVertex2i(x, 0);
        glVertex2i(x, 4000);
    }
    for (int y = 0; y <= 4000; y += 200) {
        glVertex2i(0, y);
        glVertex2i(6000, y);
    }
    glEnd();
}

void CStaticGL::DrawAxes() {
    // Dividing by the zoom cancels the scaling of ApplyViewTransform, so the axes keep their size
    // on the screen at any zoom.
    const double l = 2.4 / m_fZoom;
    glColor3d(1.0, 0.0, 0.0);
    glPointSize(6.0f);
    glBegin(GL_POINTS);
    glVertex2d(0.0, 0.0);
    glEnd();
    glPointSize(1.0f);
    glLineWidth(2.0f);
    glColor4d(1.0, 0.0, 0.0, 0.45);
    glBegin(GL_LINES);
    // One stroke per row, from the first pair to the second. Rows 1 to 3 are the x axis with its
    // arrowhead and rows 4 and 5 the letter X beyond its tip; rows 6 to 8 and 9 to 11 do the same
    // for y.
    const double x[][4] = {{0, 0, l, 0},
                           {l, 0, 0.9 * l, 0.01 * l},
                           {l, 0, 0.9 * l, -0.01 * l},
                           {1.05 * l, -0.04 * l, 1.1 * l, 0.04 * l},
                           {1.05 * l, 0.04 * l, 1.1 * l, -0.04 * l},
                           {0, 0, 0, l},
                           {0, l, 0.01 * l, 0.9 * l},
                           {0, l, -0.01 * l, 0.9 * l},
                           {0, 1.13 * l, 0, 1.08 * l},
                           {0, 1.13 * l, 0.03 * l, 1.18 * l},
                           {0, 1.13 * l, -0.03 * l, 1.18 * l}};
    for (const auto& stroke : x) {
        glVertex2d(stroke[0], stroke[1]);
        glVertex2d(stroke[2], stroke[3]);
    }
    glEnd();
    glLineWidth(1.0f);
}

void CStaticGL::DrawRegion() {
    glLineWidth(2.0f);
    glColor3d(0.8, 0.5, 0.4);
    // The first corner is repeated to close the strip, so the points below use only four entries.
    // The order matches HitRectCorner, and index i means the same corner in both.
    const int corners[5][2] = {{m_rcRegion.left, m_rcRegion.bottom},
                               {m_rcRegion.left, m_rcRegion.top},
                               {m_rcRegion.right, m_rcRegion.top},
                               {m_rcRegion.right, m_rcRegion.bottom},
                               {m_rcRegion.left, m_rcRegion.bottom}};
    glBegin(GL_LINE_STRIP);
    for (const auto& c : corners)
        glVertex2i(c[0], c[1]);
    glEnd();
    glLineWidth(1.0f);
    glPointSize(4.0f);
    glColor3d(0.0, 0.8, 0.8);
    glBegin(GL_POINTS);
    for (int i = 0; i < 4; ++i)
        glVertex2i(corners[i][0], corners[i][1]);
    glEnd();
    glPointSize(1.0f);
}

void CStaticGL::RenderScene() {
    if (!m_hGLRC)
        return;
    ruviri::ScopedControlContext current(this);
    if (!current.IsCurrent())
        return;
    glClearColor(1.0f, 1.0f, 1.0f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyViewTransform(true);
    glPushMatrix();
    // Only a completed load clears the request. After a failure it stays set and the next paint
    // tries again, with the grid shown meanwhile.
    if (m_bReloadImage && LoadImageTexture(m_bImageFromMat) == 1 && m_bImageReady)
        m_bReloadImage = false;
    DrawGridOrPicture();
    DrawAxes();
    // The rectangle being dragged, spanned by the press point and the current point in world
    // units. It appears only in these three modes and only while the mouse is captured.
    if ((m_nMode == -1 || m_nMode == 6 || m_nMode == 7) && m_bCaptured) {
        glColor3d(0.0, 0.0, 1.0);
        glBegin(GL_LINE_LOOP);
        glVertex2d(m_ptPress.m_dX, m_ptPress.m_dY);
        glVertex2d(m_ptCurrent.m_dX, m_ptPress.m_dY);
        glVertex2d(m_ptCurrent.m_dX, m_ptCurrent.m_dY);
        glVertex2d(m_ptPress.m_dX, m_ptCurrent.m_dY);
        glEnd();
    }
    DrawRegion();
    DrawAll(false);
    glPopMatrix();
    glFinish();
}

// In pick mode the kind is pushed once and the list position once per item, and each push is
// popped under the same condition, which keeps the name stack level for the next list. Skipped
// null entries still count in i, so the name stays the true position in the list. Drawn polylines
// are red and flattened to z = 0; shapes keep their z and use their own colour unless blue
// overrides it.
void CStaticGL::DrawPolylineList(const std::vector<CPolyline*>& list, int kind, bool pickMode) {
    const bool shapes = kind == kShape;
    if (pickMode && !list.empty())
        glPushName(static_cast<GLuint>(kind));
    glLineWidth(2.0f);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CPolyline* polyline = list[i];
        if (!polyline)
            continue;
        if (pickMode)
            glPushName(static_cast<GLuint>(i));
        if (!shapes)
            glColor4d(1.0, 0.0, 0.0, 0.45);
        else if (m_bTemplateMenu || polyline->m_bSelected)
            glColor3d(0.0, 0.0, 1.0);
        else
            SetColor(polyline->m_nColor);
        SetDashed(polyline->m_bDashed);
        LineStrip(*polyline, shapes);
        SetDashed(false);
        if (pickMode)
            glPopName();
    }
    if (shapes) {
        // Traced outlines show a large black point at their centre.
        glEnable(GL_POINT_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // A point size is in pixels and is not affected by the modelview matrix, so the zoom is
        // multiplied in to let the mark grow with the drawing: 30 at zoom 1, 4.8 at zoom 0.16.
        glPointSize(30.0f * m_fZoom);
        glColor3d(0.0, 0.0, 0.0);
        // These points are drawn after the item names have been popped. A hit on one therefore
        // carries only three names, and ProcessHits passes over it: a centre mark does not select
        // its outline.
        for (CPolyline* shape : list) {
            if (!shape || !shape->m_bCentreMark)
                continue;
            const CPoint3D centre = shape->GetBoundingRect(false).GetCenterPoint();
            glBegin(GL_POINTS);
            glVertex3d(centre.m_dX, centre.m_dY, 0.0);
            glEnd();
        }
        glPointSize(1.0f);
        glDisable(GL_BLEND);
        glDisable(GL_POINT_SMOOTH);
    }
    glLineWidth(1.0f);
    if (pickMode && !list.empty())
        glPopName();
}

// Each mark is a cross 80 world units wide with a point in the middle. A hidden mark is skipped
// and so cannot be picked. Here m_bStippled means selected and shows as dashes.
void CStaticGL::DrawPointMarks(bool pickMode) {
    if (pickMode && !m_pointMarks.empty())
        glPushName(kPointMark);
    glLineWidth(2.0f);
    for (std::size_t i = 0; i < m_pointMarks.size(); ++i) {
        const CPoint3D* mark = m_pointMarks[i];
        if (!mark || mark->m_bHidden)
            continue;
        if (pickMode)
            glPushName(static_cast<GLuint>(i));
        glColor3d(1.0, 0.0, 0.0);
        SetDashed(mark->m_bStippled);
        glBegin(GL_LINES);
        glVertex2d(mark->m_dX - 40.0, mark->m_dY);
        glVertex2d(mark->m_dX + 40.0, mark->m_dY);
        glVertex2d(mark->m_dX, mark->m_dY - 40.0);
        glVertex2d(mark->m_dX, mark->m_dY + 40.0);
        glEnd();
        SetDashed(false);
        glPointSize(5.0f);
        glBegin(GL_POINTS);
        glVertex2d(mark->m_dX, mark->m_dY);
        glEnd();
        glPointSize(1.0f);
        if (pickMode)
            glPopName();
    }
    glLineWidth(1.0f);
    if (pickMode && !m_pointMarks.empty())
        glPopName();
}

namespace {

// A list of sampled curves in one colour, dashed when selected; a null entry ends the list.
template <typename T, typename Samples>
void DrawSampledList(const std::vector<T*>& list, int kind, bool pickMode, Samples samples) {
    if (pickMode && !list.empty())
        glPushName(static_cast<GLuint>(kind));
    glLineWidth(2.0f);
    // Unlike DrawPolylineList, the loop ends at a null entry instead of skipping it, so nothing
    // behind one is drawn or can be picked.
    for (std::size_t i = 0; i < list.size() && list[i]; ++i) {
        if (pickMode)
            glPushName(static_cast<GLuint>(i));
        glColor4d(1.0, 0.0, 0.0, 0.45);
        SetDashed(list[i]->m_bSelected);
        PointStrip(samples(*list[i]));
        SetDashed(false);
        if (pickMode)
            glPopName();
    }
    glLineWidth(1.0f);
    if (pickMode && !list.empty())
        glPopName();
}

}  // namespace

void CStaticGL::DrawCtrlCurves(bool pickMode) {
    DrawSampledList(
        m_ctrlCurves, kCtrlCurve, pickMode,
        [](const CKrvCtrlCurve& curve) -> const std::vector<CPoint3D>& { return curve.m_vecCurve; });
}

void CStaticGL::DrawBezierSets(bool pickMode) {
    DrawSampledList(
        m_bezierCurves, kBezierSet, pickMode,
        [](const CKrvBezierCurves& set) -> const std::vector<CPoint3D>& { return set.m_vecPoints; });
}

// Requires m_pCurBezier to be set; DrawCurrentObject checks that. The points are drawn over the
// curve: finished anchors first, then the segment in progress or the tail of the last one, then
// the segments whose handles are being edited.
void CStaticGL::DrawCurrentBezier() {
    CKrvBezierCurves& set = *m_pCurBezier;
    glColor4d(1.0, 0.0, 0.0, 0.45);
    PointStrip(set.m_vecPoints);
    // The anchors of the drawn part take the size of the points of the segment being drawn, so
    // an anchor keeps its look when its segment is finished.
    glPointSize(8.0f);
    if (!set.m_bRemove) {
        glColor3d(1.0, 0.0, 0.0);
        // Neighbouring segments meet at an anchor, so the first anchor of each plus the second
        // anchor of the last covers them all: three segments give four points.
        for (const CBezier* segment : set.m_vecBeziers)
            Point(segment->m_ptAnchor[0]);
        if (!set.m_vecBeziers.empty())
            Point(set.m_vecBeziers.back()->m_ptAnchor[1]);
    }
    if (CBezier* segment = set.m_pCurBezier) {
        // The stage tells how much of the segment has been placed: 0 has the first anchor, 1 adds
        // its handle, 2 the second anchor, and 3 the second handle, from which point the curve
        // itself can be sampled and shown.
        const int stage = segment->m_nDragPoint;
        glColor3d(1.0, 0.0, 0.0);
        Point(segment->m_ptAnchor[0]);
        if (stage >= 1) {
            glColor3d(0.0, 0.0, 1.0);
            Point(segment->m_ptHandle[0]);
            Line(segment->m_ptAnchor[0], segment->m_ptHandle[0]);
        }
        if (stage >= 2) {
            glColor3d(1.0, 0.0, 0.0);
            Point(segment->m_ptAnchor[1]);
        }
        if (stage >= 3) {
            glColor3d(1.0, 0.0, 0.1);
            Point(segment->m_ptHandle[1]);
            glColor3d(0.0, 0.0, 1.0);
            // The line runs through the second anchor, from the mirror image of the handle to the
            // handle, so its direction shows on both sides.
            Line(Mirror(segment->m_ptHandle[1], segment->m_ptAnchor[1]), segment->m_ptHandle[1]);
            std::vector<CPoint3D> samples;
            segment->SamplePoints(samples, 0.5f, 0);
            glColor3d(1.0, 0.0, 1.0);
            PointStrip(samples);
        }
    } else if (const CBezier* last = set.m_pLastBezier; last && !set.m_vecBeziers.empty()) {
        // No segment is in progress, so the end of the last finished one is shown with its second
        // handle extended through the anchor.
        glColor3d(0.0, 0.0, 1.0);
        Point(Mirror(last->m_ptHandle[1], last->m_ptAnchor[1]));
        Line(Mirror(last->m_ptHandle[1], last->m_ptAnchor[1]), last->m_ptHandle[1]);
        glColor3d(1.0, 0.0, 0.0);
        Point(last->m_ptAnchor[1]);
    }
    for (CBezier* segment : set.m_pHandleBezier)
        if (segment)
            SegmentWithHandles(*segment);
    glPointSize(1.0f);
}

void CStaticGL::DrawCurrentObject() {
    glLineWidth(3.0f);
    // Just one current object is drawn, the first one set in this order: control curve, Bezier
    // set, polyline, shape.
    if (m_pCurCtrlCurve) {
        glColor4d(1.0, 0.0, 0.0, 0.45);
        PointStrip(m_pCurCtrlCurve->m_vecCurve);
        glPointSize(8.0f);
        glBegin(GL_POINTS);
        for (const CPoint3D& p : m_pCurCtrlCurve->m_vecPicked) {
            if (p.m_bStippled)
                glColor4d(0.0, 0.0, 1.0, 0.45);
            else
                glColor4d(1.0, 0.0, 0.0, 0.45);
            glVertex3d(p.m_dX, p.m_dY, 0.0);
        }
        glEnd();
        glPointSize(1.0f);
    } else if (!m_pCurBezier) {
        if (const CPolyline* current = m_pCurPolyline ? m_pCurPolyline : m_pCurShape) {
            if (current == m_pCurShape && m_bTemplateMenu)
                glColor4d(0.0, 0.0, 1.0, 0.45);
            else
                glColor4d(1.0, 0.0, 0.0, 0.45);
            LineStrip(*current, true);
            VertexPoints(*current);
        }
    } else {
        DrawCurrentBezier();
    }
    glLineWidth(1.0f);
}

// Shared by painting and picking, so what is hidden by a show flag cannot be picked either. The
// current object is left out of a pick because it pushes no names, and a hit on it could not be
// traced to a list entry.
void CStaticGL::DrawAll(bool pickMode) {
    if (m_bShowShapes)
        DrawPolylineList(m_shapes, kShape, pickMode);
    if (m_bShowCtrlCurves)
        DrawCtrlCurves(pickMode);
    if (m_bShowBezierCurves)
        DrawBezierSets(pickMode);
    if (m_bShowDrawnPolylines)
        DrawPolylineList(m_drawnPolylines, kDrawnPolyline, pickMode);
    DrawPointMarks(pickMode);
    if (!pickMode)
        DrawCurrentObject();
}

// ---- picking ----

void CStaticGL::PickAt(const CPoint& press, const CPoint& release) {
    ruviri::ScopedControlContext current(this);
    if (!current.IsCurrent())
        return;
    // A full record takes seven values: the name count, two depths and four names. The buffer
    // therefore holds 9362 of them. If it overflows, glRenderMode returns a negative count and
    // ProcessHits reads no record.
    std::vector<GLuint> buffer(65536);
    // At least 7 pixels each way, so that a plain click still catches a thin line about 3 pixels
    // off. A drag from (100, 200) to (140, 260) gives 40 x 60 around (120, 230), and the centre's
    // y is then turned upward for GL.
    const double width = std::max(7, std::abs(release.x - press.x));
    const double height = std::max(7, std::abs(release.y - press.y));
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(static_cast<GLuint>(-1));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const double centreX = (press.x + release.x) / 2.0;
    const double centreY = m_viewport[3] - (press.y + release.y) / 2.0;
    // The pick matrix has to be multiplied in before the projection: it enlarges the chosen
    // rectangle to the whole clip volume, so that only what touches it gives a hit.
    gluPickMatrix(centreX, centreY, width, height, m_viewport);
    glOrtho(0.0, m_nWidth, 0.0, m_nHeight, -10000.0, 10000.0);
    DrawForPick();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Leaving selection mode is what returns the hit count, so the buffer must not be read before
    // this call.
    const int hits = glRenderMode(GL_RENDER);
    ProcessHits(hits, buffer.data());
    update();
}

void CStaticGL::DrawForPick() {
    // Together with the name pushed in PickAt this makes two fillers below the kind and the index,
    // which is why ProcessHits expects exactly four names and finds the kind at position 2.
    glPushName(static_cast<GLuint>(-1));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ApplyViewTransform(false);
    DrawAll(true);
    glPopMatrix();
    glPopName();
    glFinish();
}

// The entry itself must be a valid position in the selection arrays. The result is null when the
// entry is of another kind or its index has run past the list.
CPolyline* CStaticGL::SelectedPolyline(int entry) const {
    const int kind = m_selKinds[entry];
    const int index = m_selIndices[entry];
    const std::vector<CPolyline*>* list = kind == kShape           ? &m_shapes
                                          : kind == kDrawnPolyline ? &m_drawnPolylines
                                                                   : nullptr;
    if (!list || index < 0 || index >= static_cast<int>(list->size()))
        return nullptr;
    return (*list)[index];
}

namespace {

template <typename T>
T* ItemOfEntry(const std::vector<T*>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : nullptr;
}

}  // namespace

CKrvCtrlCurve* CStaticGL::SelectedCtrlCurve(int entry) const {
    return m_selKinds[entry] == kCtrlCurve ? ItemOfEntry(m_ctrlCurves, m_selIndices[entry]) : nullptr;
}

CKrvBezierCurves* CStaticGL::SelectedBezier(int entry) const {
    return m_selKinds[entry] == kBezierSet ? ItemOfEntry(m_bezierCurves, m_selIndices[entry]) : nullptr;
}

CPoint3D* CStaticGL::SelectedMark(int entry) const {
    const int index = m_selIndices[entry];
    if (m_selKinds[entry] != kPointMark || index < 0 || index >= static_cast<int>(m_pointMarks.size()))
        return nullptr;
    return m_pointMarks[index];
}

void CStaticGL::RemoveSelectionEntry(int kind, int index) {
    for (INT_PTR i = 0; i < m_selKinds.GetSize(); ++i) {
        if (m_selKinds[i] == kind && m_selIndices[i] == index) {
            m_selKinds.RemoveAt(i);
            m_selIndices.RemoveAt(i);
            return;
        }
    }
}

// Selected is a different flag for each type: m_bDashed on polylines, m_bStippled on marks and
// vertices, m_bSelected on curves. A polyline's own m_bSelected, which colours it blue, is left
// alone. The selection arrays are not touched, so the caller has to empty them.
void CStaticGL::ClearAllSelectedFlags() {
    for (CPolyline* shape : m_shapes)
        if (shape)
            shape->m_bDashed = false;
    for (CPolyline* polyline : m_drawnPolylines)
        if (polyline)
            polyline->m_bDashed = false;
    for (CPoint3D* mark : m_pointMarks)
        if (mark)
            mark->m_bStippled = false;
    for (CKrvCtrlCurve* curve : m_ctrlCurves)
        if (curve)
            curve->m_bSelected = false;
    for (CKrvBezierCurves* set : m_bezierCurves)
        if (set)
            set->m_bSelected = 0;
    if (m_pCurCtrlCurve)
        for (CPoint3D& p : m_pCurCtrlCurve->m_vecCurve)
            p.m_bStippled = false;
    for (CPolyline* current : {m_pCurPolyline, m_pCurShape}) {
        if (!current)
            continue;
        for (INT_PTR i = 0; i < current->m_pts.GetSize(); ++i)
            current->m_pts[i]->m_bStippled = false;
    }
}

void CStaticGL::ProcessHits(int hits, const GLuint* buffer) {
    // Without Shift the old selection goes first, so everything hit ends up selected. With Shift
    // it is kept, and a hit toggles: an item already selected is released again.
    if (!(m_eventModifiers & Qt::ShiftModifier)) {
        ClearAllSelectedFlags();
        m_selKinds.RemoveAll();
        m_selIndices.RemoveAll();
    }
    const GLuint* record = buffer;
    for (int h = 0; h < hits; ++h) {
        const GLuint names = record[0];
        const GLuint* name = record + 3;
        // Records vary in length, so the next one starts right behind this one's names. The step
        // has to be made before the length check, or a skipped record would be read again.
        record = name + names;
        if (names != 4)
            continue;
        const int kind = static_cast<int>(name[2]);
        const int index = static_cast<int>(name[3]);
        bool* flag = nullptr;
        CKrvBezierCurves* set = nullptr;
        if (kind == kShape && index < static_cast<int>(m_shapes.size()))
            flag = &m_shapes[index]->m_bDashed;
        else if (kind == kDrawnPolyline && index < static_cast<int>(m_drawnPolylines.size()))
            flag = &m_drawnPolylines[index]->m_bDashed;
        else if (kind == kPointMark && index < static_cast<int>(m_pointMarks.size()))
            flag = &m_pointMarks[index]->m_bStippled;
        else if (kind == kCtrlCurve && index < static_cast<int>(m_ctrlCurves.size()))
            flag = &m_ctrlCurves[index]->m_bSelected;
        else if (kind == kBezierSet && index < static_cast<int>(m_bezierCurves.size()))
            set = m_bezierCurves[index];
        if (set) {
            if (set->m_bSelected) {
                set->m_bSelected = 0;
                RemoveSelectionEntry(kind, index);
            } else {
                m_selKinds.Add(kind);
                m_selIndices.Add(index);
                set->m_bSelected = 1;
                set->ResetDrawing();
            }
            continue;
        }
        if (!flag)
            continue;
        if (*flag) {
            *flag = false;
            RemoveSelectionEntry(kind, index);
        } else {
            m_selKinds.Add(kind);
            m_selIndices.Add(index);
            *flag = true;
        }
    }
    const INT_PTR count = m_selKinds.GetSize();
    // A single hit opens that object for editing and sets the mode for its type. It stays in its
    // list, so DiscardCurrentObjects will later forget it rather than delete it. A single point
    // mark has no editing mode and leaves -1 in place.
    if (m_nMode == -1) {
        if (count == 1) {
            const int index = m_selIndices[0];
            if (m_selKinds[0] == kCtrlCurve) {
                m_nMode = 1;
                m_pCurCtrlCurve = m_ctrlCurves[index];
            } else if (m_selKinds[0] == kBezierSet) {
                m_nMode = 10;
                m_pCurBezier = m_bezierCurves[index];
            } else if (m_selKinds[0] == kDrawnPolyline) {
                m_nMode = 5;
                m_pCurPolyline = m_drawnPolylines[index];
            } else if (m_selKinds[0] == kShape) {
                m_nMode = 6;
                m_pCurShape = m_shapes[index];
            }
        } else if (count > 1) {
            m_nMode = 2;
        }
    }
    // Mode 7 waits for a hit and is not reset by an empty pick. In other modes several entries
    // lead to mode 2 and none back to -1, while exactly one leaves the mode as it is.
    if (m_nMode == 7) {
        if (count > 0)
            m_nMode = 8;
    } else if (count > 1) {
        m_nMode = 2;
    } else if (count == 0) {
        m_nMode = -1;
    }
}

// Returns the first corner closer than the tolerance, or -1. The comparison is strict: a point 3
// across and 4 up from a corner is 5 away, so it hits with tolerance 6 but not with 5. Point and
// tolerance must be in the region's units.
int CStaticGL::HitRectCorner(double x, double y, const CRect& region, double tolerance) {
    const double corners[4][2] = {{double(region.left), double(region.bottom)},
                                  {double(region.left), double(region.top)},
                                  {double(region.right), double(region.top)},
                                  {double(region.right), double(region.bottom)}};
    for (int i = 0; i < 4; ++i)
        if (std::hypot(x - corners[i][0], y - corners[i][1]) < tolerance)
            return i;
    return -1;
}

// Works on the dragged rectangle in world units, the one RenderScene outlines, and repaints only
// when the shape reports a change.
void CStaticGL::DeleteVerticesInRect() {
    if (!m_pCurShape)
        return;
    if (m_pCurShape->DeleteVerticesInBox(m_ptPress.m_dX, m_ptPress.m_dY, m_ptCurrent.m_dX, m_ptCurrent.m_dY))
        update();
}

void CStaticGL::MakeCornerInRect() {
    if (!m_pCurShape)
        return;
    if (m_pCurShape->SharpenCornerInBox(m_ptPress.m_dX, m_ptPress.m_dY, m_ptCurrent.m_dX, m_ptCurrent.m_dY))
        update();
}

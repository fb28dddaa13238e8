// The main view's frame and its drawing services: the GL state, the frame in its fixed order, the
// bitmap fonts, the background picture, the entity and G-code passes and the job's overlays.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "app/document/DocCommands.h"
#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "geometry/polyline/Polyline.h"
#include "machine/measure/HeightMap.h"
#include "toolpath/PathGroup.h"
#include "view/GLControlSupport.h"
#include "view/HeightMapDraw.h"
#include "view/MarkTarget.h"
#include "view/Ruler/GlyphLists.h"
#include "view/RuviRIView.h"
#include "view/StatusPanes.h"
#include "view/ViewFrameLink.h"

namespace {

constexpr float kArrowHeadLength = 50.0f;
constexpr float kArrowHeadWidth = 50.0f;

// A point of the size and colour; the point size is left as it was.
void DrawPointAt(double x, double y, double z, float size, float red, float green, float blue) {
    GLfloat previous = 1.0f;
    glGetFloatv(GL_POINT_SIZE, &previous);
    glPointSize(size);
    glColor3f(red, green, blue);
    glBegin(GL_POINTS);
    glVertex3d(x, y, z);
    glEnd();
    glPointSize(previous);
}

// The same, round and blended.
void DrawSmoothPointAt(double x, double y, float size, float red, float green, float blue) {
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawPointAt(x, y, 0.0, size, red, green, blue);
    glDisable(GL_BLEND);
    glDisable(GL_POINT_SMOOTH);
}

int ProgressPercent(double value) {
    return std::clamp(static_cast<int>(value * 100.0), 0, 100);
}

}  // namespace

void FlipImageVertically(const cv::Mat& source, cv::Mat& destination) {
    cv::Mat result(source.rows, source.cols, source.type());
    for (int i = 0; i < source.rows; ++i)
        source.row(source.rows - 1 - i).copyTo(result.row(i));
    destination = result;
}

// --- Raster font --------------------------------------------------------------------------------

CGLRasterFont::CGLRasterFont() {
    CreateNamedFont("Times New Roman", 16);
}

bool CGLRasterFont::CreateNamedFont(const char* face, int height) {
    ReleaseFont();
    if (face == nullptr || height <= 0)
        return false;
    m_strFace = face;
    m_iHeight = height;
    m_bHasFont = true;
    return true;
}

void CGLRasterFont::ReleaseFont() {
    m_bHasFont = false;
}

int CGLRasterFont::DrawText2D(const char* text, double x, double y) {
    if (text == nullptr || *text == '\0' || !m_bHasFont)
        return 0;
    const std::u32string codes = ruviri::CodePointsOfUtf8(text);
    const QFont font = ruviri::MakeGlyphFont(m_strFace.GetString(), -m_iHeight, 700);
    glRasterPos2d(x, y);
    int drawn = 0;
    for (char32_t code : codes) {
        const GLuint list = glGenLists(1);
        if (list == 0)
            break;
        ruviri::MakeBitmapGlyphLists(font, std::u32string(1, code), list);
        glCallList(list);
        glDeleteLists(list, 1);
        ++drawn;
    }
    return drawn;
}

// --- GL state and frame --------------------------------------------------------------------------

void CRuviRIView::GetPixelFormatChoice(int& colorChoice, int& depthChoice, int& doubleBuffer) {
    colorChoice = 1;
    depthChoice = 0;
    doubleBuffer = 1;
}

void CRuviRIView::InitGLState() {
    const int bg = Params().m_color_bg;
    glClearColor((bg & 0xFF) / 255.0f, ((bg >> 8) & 0xFF) / 255.0f, ((bg >> 16) & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(0.0);
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat ambient[] = {0.3f, 0.3f, 0.3f, 1.0f};
    const GLfloat position[] = {1.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    BuildFontLists();
    // The projection of the size handler, for a context made after the first size.
    OnSize(width(), height());
}

void CRuviRIView::OnDestroy() {
    m_parallelIdle.stop();
    if (m_hGLContext != nullptr) {
        makeCurrent();
        if (m_uFontListBase != 0)
            glDeleteLists(m_uFontListBase, 256);
        m_uFontListBase = 0;
        if (m_uBackTexture != 0)
            glDeleteTextures(1, &m_uBackTexture);
        m_uBackTexture = 0;
        m_plainCurves.ReleaseBuffers();
        for (unsigned list : m_drawContext.TakeReleasedDisplayLists())
            glDeleteLists(list, 1);
        doneCurrent();
    }
    CGLEnabledView::OnDestroy();
}

void CRuviRIView::FreeReleasedLists() {
    for (unsigned list : m_drawContext.TakeReleasedDisplayLists())
        glDeleteLists(list, 1);
}

void CRuviRIView::FillDrawContext() {
    m_drawContext.m_nDisplayMode = g_bShowPreview ? kShadedDisplayMode : 0;
    m_drawContext.m_nViewState = g_iEditMode;
    m_drawContext.m_viewBox = m_rcVisible;
    for (int k = 0; k < kColouredCutterCount; ++k) {
        m_drawContext.m_aCutterColor[k] = static_cast<COLORREF>(m_aCutterColor[k]);
        m_drawContext.m_abCutterVisible[k] = m_abCutterVisible[k] != 0;
    }
    // Curves without a head are drawn in white, or in black on a light background, so that they
    // show whatever the background colour.
    const int bg = Params().m_color_bg;
    const double luminance = 0.299 * (bg & 0xFF) + 0.587 * ((bg >> 8) & 0xFF) + 0.114 * ((bg >> 16) & 0xFF);
    const double noHead = luminance > 128.0 ? 0.0 : 1.0;
    for (double& channel : m_drawContext.m_dDefaultColor)
        channel = noHead;
    CRuviRIDoc* document = GetDocument();
    m_drawContext.m_pEditCurve = document != nullptr ? document->m_pEditCurve : nullptr;
    m_drawContext.m_pTextPrinter = this;
}

bool CRuviRIView::DocumentCurvesDrawable() {
    // A background edit rewrites the curves' vertex storage and the preview list while this
    // thread draws; the table, the origins and the progress still show behind the progress dialog.
    if (g_bDocOpIdle != 0)
        return true;
    // A short edit ends without the progress dialog's end message: the view looks again soon, so
    // the curves come back once the edit is done.
    // One look is asked for however many passes of the frame found the edit running.
    if (!m_bBusyRepaintAsked) {
        m_bBusyRepaintAsked = true;
        QTimer::singleShot(kBusyRepaintMs, this, [this] {
            m_bBusyRepaintAsked = false;
            update();
        });
    }
    return false;
}

void CRuviRIView::RenderGL() {
    m_vecFrameSteps.clear();
    FreeReleasedLists();
    // Qt binds the widget's framebuffer and viewport before each paint; the projection is ours.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, m_iClientWidth, 0, m_iClientHeight, -10000, 10000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);

    UpdateVisibleRect();
    glPushMatrix();
    ApplyViewTransform();
    glLineWidth(1.0f);
    DrawOrigins();
    const MachineParameters& para = Params();
    if (((para.m_bMultiArea_router && !para.m_bMultiArea_router432) || para.m_bIsAirAreaDivisionMode) &&
        para.m_bDisplayArea)
        DrawVacuumZones();
    DrawFrameProgress();
    if (m_bReloadTexture) {
        LoadBackgroundTexture(m_bTextureFromImage);
        if (m_bShowBackImage)
            m_bReloadTexture = 0;
    }
    DrawBackgroundPicture();
    DrawTableOutline();
    DrawFeedArrow();
    if (g_bDocReady && DocumentCurvesDrawable())
        DrawDocumentEntities(GL_RENDER);
    DrawGCodePrograms();
    DrawPathGroups();
    if (g_aiDisplayFlags[8]) {
        Record("mark1");
        DrawPointAt(m_ptMark1.m_dX, m_ptMark1.m_dY, 0.0, 20.0f, 1.0f, 1.0f, 1.0f);
    }
    CRuviRIDoc* document = GetDocument();
    if (g_bShowMarkTarget) {
        Record("mark target");
        const CPoint3D target = GetMarkTarget();
        DrawPointAt(target.m_dX, target.m_dY, 0.0, 20.0f, 1.0f, 1.0f, 1.0f);
    }
    if (g_aiDisplayFlags[9]) {
        Record("mark2");
        DrawPointAt(m_ptMark2.m_dX, m_ptMark2.m_dY, 0.0, 15.0f, 0.0f, 1.0f, 0.0f);
    }
    glPointSize(1.0f);
    DrawRubberBand();
    DrawTransformFrame();
    DrawToolPosition();
    if (g_aiDisplayFlags[7])
        DrawHeadTracks();
    DrawStopPoint();
    DrawAreaTools();
    if (para.m_bDisplayMachinedPts) {
        DrawEncoderTrace();
        DrawProfileTrace();
    } else if (para.m_bAjustArcAcc) {
        DrawSpeedTrace();
    }
    if (g_bShowPreview && document != nullptr && DocumentCurvesDrawable()) {
        Record("preview");
        // The commands free the preview copies under the view-drawing lock.
        CSemaphoreLock viewLock(&g_csViewDraw);
        // The edit mode's moving copies and the transform dialogs' copies.
        for (const CCompoundCurveArray* list : {&PreviewList(*document), &document->m_arrTransformPreview}) {
            for (int i = 0; i < list->GetSize(); ++i)
                if (CCompoundCurve* curve = (*list)[i]) {
                    curve->m_pView = &m_drawContext;
                    curve->Draw(GL_RENDER);
                }
            for (int i = 0; i < list->GetSize(); ++i)
                if (CCompoundCurve* curve = (*list)[i])
                    curve->DrawFilled(0);
        }
    }
    DrawGCodePath();
    DrawMoveVector();
    if (g_pHeightMap[0] != nullptr && g_pHeightMap[0]->m_Para.m_bDisplayHeightMap) {
        Record("height map");
        const CHeightMap* map =
            g_pHeightMap[0]->m_Para.m_bStartTemporaryHeightMap && g_pHeightMap[1] != nullptr
                ? g_pHeightMap[1]
                : g_pHeightMap[0];
        DrawHeightMap(*map);
    }
    for (IViewOverlayWindow* display : g_pRealtimeDisplay)
        if (display != nullptr)
            display->DrawOverlay();
    if (m_pTextPreview != nullptr)
        m_pTextPreview->DrawOverlay();
    // A drawing's import and the page split rebuild the pages on their workers: the page text
    // waits for them, as the curves do (the view never waits for their locks).
    if (document != nullptr && g_bDocOpIdle != 0 && document->m_arrPages.size() > 1) {
        Record("page text");
        CString text;
        text.Format(" Page #%d", document->m_nCurPage + 1);
        glColor3f(1.0f, 1.0f, 0.0f);
        glRasterPos2d(0.0, para.m_dTableSizeY + 50.0);
        PrintGLString(text.GetString());
    }
    glPopMatrix();
    glFinish();
}

void CRuviRIView::DrawFrameProgress() {
    QStatusBar* bar = FindStatusBar();
    if (bar == nullptr)
        return;
    Record("progress");
    int percent = 0;
    if (!g_bDocReady)
        percent = ProgressPercent(g_dProgress[0].m_dValue);
    else if (g_dProgress[0].m_bDone)
        percent = g_dProgress[1].m_bDone ? 100 : ProgressPercent(g_dProgress[1].m_dValue);
    else
        percent = ProgressPercent(g_dProgress[0].m_dValue);
    // A progress bar whose value moves repaints at once, and a repaint inside this frame makes the
    // window's own GL context current under the view's drawing: the rest of the frame would go to
    // that context (and the batch would build its buffers again there). The value goes after the
    // frame.
    if (percent != StatusProgress(bar)) {
        const QPointer<QStatusBar> target(bar);
        QMetaObject::invokeMethod(
            bar,
            [target, percent] {
                if (target != nullptr)
                    SetStatusProgress(target, percent);
            },
            Qt::QueuedConnection);
    }
}

void CRuviRIView::DrawBackgroundPicture() {
    if (!m_bShowBackImage)
        return;
    Record("background");
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_uBackTexture);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(m_fBackImageW, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(m_fBackImageW, m_fBackImageH, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(0.0f, m_fBackImageH, 0.0f);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

// --- Fonts and the background picture ------------------------------------------------------------

void CRuviRIView::BuildFontLists() {
    if (m_uFontListBase != 0)
        glDeleteLists(m_uFontListBase, 256);
    m_uFontListBase = glGenLists(256);
    if (m_uFontListBase == 0)
        return;
    ruviri::MakeBitmapGlyphLists(ruviri::MakeGlyphFont("Courier New", -24, 700), ruviri::Latin1Range(),
                                 m_uFontListBase);
}

void CRuviRIView::PrintGLString(const char* text) {
    if (text == nullptr || m_uFontListBase == 0)
        return;
    glPushAttrib(GL_LIST_BIT);
    glListBase(m_uFontListBase);
    const std::size_t length = std::strlen(text);
    glCallLists(static_cast<GLsizei>(length), GL_UNSIGNED_BYTE, text);
    glPopAttrib();
}

int CRuviRIView::LoadBackgroundTexture(int source) {
    m_bShowBackImage = 0;
    cv::Mat image;
    if (source == 0) {
        std::FILE* file = std::fopen(m_strBackImage.GetString(), "rb");
        if (file == nullptr)
            return 0;
        std::fclose(file);
        image = cv::imread(m_strBackImage.GetString(), cv::IMREAD_COLOR);
    } else {
        image = m_matBackImage.clone();
    }
    // A file that is not a picture leaves the picture hidden. The upload turns the picture into
    // RGB rows from the bottom up, as the texture wants them.
    if (image.empty() || !ruviri::UploadPictureTexture(image, m_uBackTexture))
        return 0;
    m_fBackImageW = static_cast<float>(image.cols);
    m_fBackImageH = static_cast<float>(image.rows);
    m_bShowBackImage = 1;
    return 1;
}

// --- Entity, pick and G-code passes --------------------------------------------------------------

namespace {

template <class Array>
void DrawEntityList(Array& list, GLuint name, GLenum mode) {
    if (mode == GL_SELECT && list.GetSize() > 0)
        glPushName(name);
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] != nullptr && !list[i]->m_bHidden) {
            // The pick names an entity by its index in its array.
            list[i]->m_nPickName = i;
            list[i]->Draw(static_cast<int>(mode));
        }
    if (mode == GL_SELECT && list.GetSize() > 0)
        glPopName();
}

}  // namespace

// The world box of the whole client, from its four corners: the view may be turned about its
// axis. A view tilted out of the table's plane culls nothing.
void CRuviRIView::UpdateCullBox() {
    if (m_fRotX != 0.0f || m_fRotY != 0.0f) {
        m_rcCull = CBox3D();
        m_plainCurves.SetCullBox(m_rcCull);
        m_plainCurves.SetPixelSize(0.0);
        return;
    }
    const double corners[4][2] = {
        {0.0, 0.0},
        {static_cast<double>(m_iClientWidth), 0.0},
        {0.0, static_cast<double>(m_iClientHeight)},
        {static_cast<double>(m_iClientWidth), static_cast<double>(m_iClientHeight)}};
    CBox3D box;
    box.Set(1e300, -1e300, 1e300, -1e300, 0.0, 0.0);
    for (const auto& corner : corners) {
        double x = 0.0, y = 0.0, z = 0.0;
        ScreenToWorld(corner[0], corner[1], 0, &x, &y, &z);
        box.m_dMinX = std::min(box.m_dMinX, x);
        box.m_dMaxX = std::max(box.m_dMaxX, x);
        box.m_dMinY = std::min(box.m_dMinY, y);
        box.m_dMaxY = std::max(box.m_dMaxY, y);
    }
    if (!(box.m_dMaxX > box.m_dMinX && box.m_dMaxY > box.m_dMinY))
        box = CBox3D();
    m_rcCull = box;
    m_plainCurves.SetCullBox(box);
    // The world length of a pixel of the frame buffer along the client's lower edge (the view may be
    // turned about its axis, never stretched; the client's size is in device-independent pixels).
    double x0 = 0.0, y0 = 0.0, z0 = 0.0, x1 = 0.0, y1 = 0.0, z1 = 0.0;
    ScreenToWorld(0.0, 0.0, 0, &x0, &y0, &z0);
    ScreenToWorld(static_cast<double>(std::max(1, m_iClientWidth)), 0.0, 0, &x1, &y1, &z1);
    m_plainCurves.SetPixelSize(std::hypot(x1 - x0, y1 - y0) / std::max(1, m_iClientWidth) /
                               std::max(1.0, devicePixelRatioF()));
}

// A curve that draws itself leaves nothing in the view when its box lies outside it and it shows
// no text (a name, number or label, which can reach past the box).
bool CRuviRIView::DrawsOutsideView(const CCompoundCurve& curve, const CurveSettings& settings) const {
    const CBox3D& view = m_rcCull;
    if (view.m_dMaxX <= view.m_dMinX || view.m_dMaxY <= view.m_dMinY)
        return false;
    if (settings.m_bShowCurveName != 0 || m_drawContext.m_bShowNumbers != 0 || curve.m_iLabel != -1)
        return false;
    const double marginX = (view.m_dMaxX - view.m_dMinX) * 0.01;
    const double marginY = (view.m_dMaxY - view.m_dMinY) * 0.01;
    const CBox3D& box = curve.m_box;
    return box.m_dMaxX < view.m_dMinX - marginX || box.m_dMinX > view.m_dMaxX + marginX ||
           box.m_dMaxY < view.m_dMinY - marginY || box.m_dMinY > view.m_dMaxY + marginY;
}

void CRuviRIView::DrawDocumentEntities(GLenum mode) {
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr)
        return;
    Record("entities");
    // The document deletes and replaces curves under the view-drawing lock, then the page lock.
    CSemaphoreLock viewLock(&g_csViewDraw);
    FillDrawContext();
    DrawEntityList(document->m_arrLines, 1, mode);
    DrawEntityList(document->m_arrArcs, 2, mode);
    DrawEntityList(document->m_arrEllipses, 3, mode);
    DrawEntityList(document->m_arrLWPolyLines, 4, mode);
    DrawEntityList(document->m_arrNurbs, 5, mode);
    {
        CSemaphoreLock lock(&g_csPageData);
        const bool named = mode == GL_SELECT && document->m_arrCurves.GetSize() > 0;
        if (named)
            glPushName(6);
        // In render mode the plain curves go into one array per colour (see PlainCurveBatch).
        const bool batching = mode == GL_RENDER && m_bBatchPlainCurves;
        const CurveSettings settings = batching ? ReadCurveSettings() : CurveSettings{};
        // The batch reads the curves' colours under g_csGlobal, once for the whole pass.
        std::optional<CSemaphoreLock> colourLock;
        if (batching)
            colourLock.emplace(&g_csGlobal);
        m_plainCurves.Clear();
        if (batching)
            UpdateCullBox();
        if (batching && !document->m_arrPages.empty() && g_bPagesReady) {
            // The pages' curves in their order, sorted into the batch on a few threads; those
            // that it did not take draw themselves, in that order.
            m_vecFrameCurves.clear();
            for (CCurveGroup* page : document->m_arrPages) {
                if (page == nullptr)
                    continue;
                for (int i = 0; i < page->GetCount() && g_bPagesReady; ++i)
                    if (CCompoundCurve* curve = page->GetAt(i); curve != nullptr)
                        m_vecFrameCurves.push_back(curve);
                if (!g_bPagesReady)
                    break;
            }
            m_plainCurves.AddAll(m_vecFrameCurves, m_drawContext, settings, m_vecFrameTaken);
            for (std::size_t i = 0; i < m_vecFrameCurves.size() && g_bPagesReady; ++i) {
                CCompoundCurve* curve = m_vecFrameCurves[i];
                // A hidden curve (one the nesting client view stands for) is neither drawn nor picked.
                if (m_vecFrameTaken[i] == 0 && curve->m_bHidden == 0 && !DrawsOutsideView(*curve, settings))
                    curve->Draw(static_cast<int>(mode));
            }
        } else if (!document->m_arrPages.empty() && g_bPagesReady) {
            for (CCurveGroup* page : document->m_arrPages) {
                if (page == nullptr)
                    continue;
                for (int i = 0; i < page->GetCount() && g_bPagesReady; ++i)
                    // A hidden curve (one the nesting client view stands for) is neither drawn
                    // nor picked.
                    if (CCompoundCurve* curve = page->GetAt(i); curve != nullptr && curve->m_bHidden == 0) {
                        curve->m_pView = &m_drawContext;
                        curve->Draw(static_cast<int>(mode));
                    }
                if (!g_bPagesReady)
                    break;
            }
        }
        // A large job's batch builds over a few frames; the window's other events come between.
        if (batching && m_plainCurves.Draw())
            QTimer::singleShot(PlainCurveBatch::kBuildPause, this, [this] { update(); });
        if (batching && m_plainCurves.ParallelParts() > 0)
            m_parallelIdle.start();
        // A head's queue waiting for its cutting order has left its page: the list draws it, with
        // the order's numbers.
        if (mode == GL_RENDER && g_iEditMode == kManualOrderViewState)
            document->m_listManualOrder.Draw(&m_drawContext);
        if (named)
            glPopName();
    }
    if (document->m_arrPages.size() > 1) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0x0F0F);
        glColor3f(0.0f, 1.0f, 1.0f);
        for (std::size_t p = 0; p + 1 < document->m_arrPages.size(); ++p) {
            double x = -99999.0;
            if (CCurveGroup* page = document->m_arrPages[p])
                for (int i = 0; i < page->GetCount(); ++i)
                    if (CCompoundCurve* curve = page->GetAt(i))
                        x = std::max(x, curve->m_box.m_dMaxX);
            glBegin(GL_LINES);
            glVertex2d(x, -400.0);
            glVertex2d(x, 2000.0);
            glEnd();
        }
        glDisable(GL_LINE_STIPPLE);
    }
    CCompoundCurve* edited = document->m_pEditCurve;
    if (g_iEditMode == 10 && edited != nullptr) {
        glPointSize(10.0f);
        glColor3f(1.0f, 0.0f, 0.0f);
        if (mode == GL_SELECT)
            glPushName(0);
        for (int i = 0; i < edited->m_aVertices.GetSize(); ++i) {
            CDot* dot = edited->m_aVertices[i];
            if (dot == nullptr)
                continue;
            dot->SetOwner(edited);
            dot->SetOwnerSlot(i);
            if (mode == GL_SELECT)
                glPushName(static_cast<GLuint>(i));
            glBegin(GL_POINTS);
            glVertex3d(dot->m_dX, dot->m_dY, dot->m_dZ);
            glEnd();
            if (mode == GL_SELECT)
                glPopName();
        }
        if (mode == GL_SELECT)
            glPopName();
        glColor3f(0.0f, 0.0f, 1.0f);
        for (int k = 0; k < document->m_arrSelKind.GetSize(); ++k) {
            const int index = document->m_arrSelIndex[k];
            if (document->m_arrSelKind[k] != 0 || index < 0 || index >= edited->m_aVertices.GetSize())
                continue;
            CDot* dot = edited->m_aVertices[index];
            if (dot == nullptr || dot->GetAttr() != 0)
                continue;
            glBegin(GL_POINTS);
            glVertex3d(dot->m_dX, dot->m_dY, 0.0);
            glEnd();
            dot->SetFlag(1);
        }
        glPointSize(1.0f);
    }
}

void CRuviRIView::RenderForPick() {
    glPushName(0xFFFFFFFFu);
    glPushMatrix();
    ApplyViewTransform();
    CallAllListSlots();
    if (DocumentCurvesDrawable())
        DrawDocumentEntities(GL_SELECT);
    glPopMatrix();
    glFinish();
}

// The path builder's segment flag of a block is its auxiliary flag; its plunge flag the Z-only flag.
void CRuviRIView::DrawGCodePrograms() {
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr)
        return;
    Record("gcode programs");
    CSemaphoreLock lock(&g_csGCodeLock);
    for (const GCodeProgramRecord& record : document->m_arrGCodePrograms) {
        if (!record.m_bActive)
            continue;
        const auto& blocks = record.m_vecBlocks;
        auto endOf = [](const std::unique_ptr<PointSegment>& block) {
            return block ? block->GetEndPoint() : nullptr;
        };
        if (!blocks.empty() && endOf(blocks[0]) != nullptr) {
            const CPoint3D* p = endOf(blocks[0]);
            DrawPointAt(p->m_dX, p->m_dY, p->m_dZ, 15.0f, 0.0f, 0.0f, 1.0f);
        }
        if (blocks.size() >= 2 && endOf(blocks[0]) != nullptr && endOf(blocks[1]) != nullptr) {
            const CPoint3D* a = endOf(blocks[0]);
            const CPoint3D* b = endOf(blocks[1]);
            const double dx = b->m_dX - a->m_dX;
            const double dy = b->m_dY - a->m_dY;
            const double length = std::hypot(dx, dy);
            if (length > 0.0) {
                const double ux = dx / length, uy = dy / length;
                const double nx = uy, ny = -ux;
                const double mx = (a->m_dX + b->m_dX) / 2.0, my = (a->m_dY + b->m_dY) / 2.0;
                glLineWidth(2.0f);
                glColor3f(1.0f, 0.0f, 0.0f);
                glBegin(GL_LINE_STRIP);
                glVertex2d(mx + nx - 4 * ux, my + ny - 4 * uy);
                glVertex2d(mx, my);
                glVertex2d(mx - nx - 4 * ux, my - ny - 4 * uy);
                glEnd();
            }
        }
        glLineWidth(2.0f);
        glBegin(GL_LINE_STRIP);
        for (std::size_t j = 0; j < blocks.size() && record.m_bActive; ++j) {
            const PointSegment* block = blocks[j].get();
            if (block == nullptr || block->GetEndPoint() == nullptr)
                continue;
            const CPoint3D* p = block->GetEndPoint();
            if (j == 0 || (!block->GetAuxFlag() && !block->IsZOnly())) {
                glColor3f(0.0f, 1.0f, 0.0f);
                glVertex3d(p->m_dX, p->m_dY, p->m_dZ);
            } else {
                glColor3f(1.0f, 0.0f, 0.0f);
                if (const PointSegment* previous = blocks[j - 1].get())
                    if (const CPoint3D* q = previous->GetEndPoint())
                        glVertex3d(q->m_dX, q->m_dY, q->m_dZ);
                glVertex3d(p->m_dX, p->m_dY, p->m_dZ);
            }
        }
        glEnd();
        if (!record.m_vecBlocks2.empty()) {
            glColor3f(0.0f, 1.0f, 0.0f);
            glBegin(GL_LINE_STRIP);
            bool first = true;
            for (const auto& owned : record.m_vecBlocks2) {
                const PointSegment* block = owned.get();
                if (block == nullptr || block->GetEndPoint() == nullptr)
                    continue;
                if (!first && (block->GetAuxFlag() || block->IsZOnly())) {
                    glEnd();
                    glBegin(GL_LINE_STRIP);
                }
                first = false;
                const CPoint3D* p = block->GetEndPoint();
                glVertex3d(p->m_dX, p->m_dY, p->m_dZ);
            }
            glEnd();
        }
        glLineWidth(1.0f);
    }
}

// The milling paths of the enabled path groups, one line strip per stretch between rapid moves,
// in one colour of their own. The path list changes the groups under the same lock.
void CRuviRIView::DrawPathGroups() {
    m_vecDrawnPathGroups.clear();
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr)
        return;
    Record("path groups");
    CSemaphoreLock lock(&g_csPathGroups);
    int index = 0;
    for (const PathGroup& group : document->m_dequePathGroups) {
        const int current = index++;
        if (group.m_bGenerated == 0 || group.m_vecResults.empty())
            continue;
        m_vecDrawnPathGroups.push_back(current);
        glLineWidth(1.0f);
        glColor3f(kPathGroupColor[0], kPathGroupColor[1], kPathGroupColor[2]);
        glBegin(GL_LINE_STRIP);
        for (const PointSegment* block : group.m_vecResults) {
            const CPoint3D* p = block != nullptr ? block->GetEndPoint() : nullptr;
            if (p == nullptr)
                continue;
            if (block->IsRapid()) {
                glEnd();
                glBegin(GL_LINE_STRIP);
            }
            glVertex3d(p->m_dX, p->m_dY, p->m_dZ);
        }
        glEnd();
    }
}

void CRuviRIView::DrawArrowHead(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length < 0.000001f)
        return;
    const float ux = dx / length, uy = dy / length;
    const float half = kArrowHeadWidth / 2.0f;
    glBegin(GL_TRIANGLES);
    glVertex2f(x1 - kArrowHeadLength * ux, y1 - kArrowHeadLength * uy);
    glVertex2f(x1 + half * -uy, y1 + half * ux);
    glVertex2f(x1 - half * -uy, y1 - half * ux);
    glEnd();
}

// --- Overlays ------------------------------------------------------------------------------------

void CRuviRIView::DrawOrigins() {
    Record("origins");
    CallAllListSlots();
    const float unit = 1.0f / m_fZoom;
    glPushMatrix();
    glClear(GL_COLOR_BUFFER_BIT);
    const MachineParameters& para = Params();
    DrawSmoothPointAt(0.0, 0.0, 15.0f, 1.0f, 1.0f, 0.0f);
    // An origin with its axis cross and label; lengths in view units, so they keep their size.
    auto origin = [&](double x, double y, int label) {
        DrawSmoothPointAt(x, y, 10.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_LINES);
        glColor3f(1.0f, 1.0f, 0.0f);
        glVertex2d(x, y);
        glVertex2d(x + 50.0 * unit, y);
        glColor3f(0.0f, 1.0f, 1.0f);
        glVertex2d(x, y);
        glVertex2d(x, y + 50.0 * unit);
        glEnd();
        if (label > 0) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", label);
            glColor3f(1.0f, 1.0f, 1.0f);
            glRasterPos2d(x - 15.0 * unit, y - 15.0 * unit);
            PrintGLString(text);
        }
    };
    origin(para.m_dTableOriginX, para.m_dTableOriginY, para.m_iExtralOriginSize > 0 ? 1 : 0);
    for (int i = 0; i < para.m_iExtralOriginSize && i < para.m_OriginCoords.GetSize(); ++i)
        origin(para.m_OriginCoords[i].x, para.m_OriginCoords[i].y, i + 2);
    if (m_bShowAxes) {
        glScalef(unit, unit, unit);
        glBegin(GL_LINES);
        glColor3f(1.0f, 1.0f, 0.0f);
        glVertex2f(0, 0);
        glVertex2f(100, 0);
        glVertex2f(100, 0);
        glVertex2f(90, 5);
        glVertex2f(100, 0);
        glVertex2f(90, -5);
        glColor3f(0.0f, 1.0f, 1.0f);
        glVertex2f(0, 0);
        glVertex2f(0, 100);
        glVertex2f(0, 100);
        glVertex2f(5, 90);
        glVertex2f(0, 100);
        glVertex2f(-5, 90);
        glEnd();
        glColor3f(1.0f, 1.0f, 0.0f);
        glRasterPos2f(200, -30);
        PrintGLString("X");
        glRasterPos2f(-30, 200);
        PrintGLString("Y");
    }
    glPopMatrix();
}

void CRuviRIView::DrawRubberBand() {
    if (!m_bRubberBand || m_iViewMode != 0 || mouseGrabber() != this)
        return;
    Record("rubber band");
    glColor3dv(g_dDrawColor);
    glBegin(GL_LINE_STRIP);
    glVertex2d(m_dotBandStart.m_dX, m_dotBandStart.m_dY);
    glVertex2d(m_dotBandStart.m_dX, m_dotBandEnd.m_dY);
    glVertex2d(m_dotBandEnd.m_dX, m_dotBandEnd.m_dY);
    glVertex2d(m_dotBandEnd.m_dX, m_dotBandStart.m_dY);
    glVertex2d(m_dotBandStart.m_dX, m_dotBandStart.m_dY);
    glEnd();
    if (QStatusBar* bar = FindStatusBar()) {
        CString text;
        text.Format("X:%.2f-Y:%.2f", std::fabs(m_dotBandEnd.m_dX - m_dotBandStart.m_dX),
                    std::fabs(m_dotBandEnd.m_dY - m_dotBandStart.m_dY));
        ::SetStatusPaneText(bar, 3, QString::fromUtf8(text.GetString()));
    }
}

void CRuviRIView::DrawTransformFrame() {
    CRuviRIDoc* document = GetDocument();
    const int mode = g_iEditMode;
    if (document == nullptr || (mode != 2 && mode != 4))
        return;
    Record("transform frame");
    const CBox3D& box = mode == 2 ? document->m_rcSelection : document->m_rcClipboard;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 0.5f, 0.5f, 0.8f);
    glBegin(GL_LINE_STRIP);
    glVertex2d(box.m_dMinX, box.m_dMinY);
    glVertex2d(box.m_dMinX, box.m_dMaxY);
    glVertex2d(box.m_dMaxX, box.m_dMaxY);
    glVertex2d(box.m_dMaxX, box.m_dMinY);
    glVertex2d(box.m_dMinX, box.m_dMinY);
    glEnd();
    glDisable(GL_BLEND);
}

// Where the distance label of a segment stands: 8 mm from the midpoint along the normal that does
// not point downwards.
void DistanceLabelPosition(double x1, double y1, double x2, double y2, double* lx, double* ly) {
    const double mx = (x1 + x2) / 2.0, my = (y1 + y2) / 2.0;
    double vx = mx - x1, vy = my - y1;
    const double length = std::hypot(vx, vy);
    if (length > 0.0) {
        vx /= length;
        vy /= length;
    }
    double nx = vy, ny = -vx;
    if (ny < 0.0) {
        nx = -nx;
        ny = -ny;
    }
    *lx = mx + 8.0 * nx;
    *ly = my + 8.0 * ny;
}

void CRuviRIView::DrawAreaTools() {
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr || document->m_DynamicDraw.m_nDrawType == -1)
        return;
    Record("area tools");
    const CDynamicDraw& tool = document->m_DynamicDraw;
    GLfloat previousSize = 1.0f;
    if (tool.m_nDrawType == 0 && tool.m_pFirstPoint != nullptr && tool.m_pCurPoint != nullptr) {
        const CPoint3D& a = *tool.m_pFirstPoint;
        const CPoint3D& b = *tool.m_pCurPoint;
        glGetFloatv(GL_POINT_SIZE, &previousSize);
        glPointSize(9.0f);
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_POINTS);
        glVertex2d(a.m_dX, a.m_dY);
        glVertex2d(b.m_dX, b.m_dY);
        glEnd();
        glPointSize(previousSize);
        glColor3f(1.0f, 1.0f, 0.0f);
        glBegin(GL_LINES);
        glVertex2d(a.m_dX, a.m_dY);
        glVertex2d(b.m_dX, b.m_dY);
        glEnd();
        double lx = 0.0, ly = 0.0;
        DistanceLabelPosition(a.m_dX, a.m_dY, b.m_dX, b.m_dY, &lx, &ly);
        char text[32];
        std::snprintf(text, sizeof text, "%8.2f", std::hypot(b.m_dX - a.m_dX, b.m_dY - a.m_dY));
        CGLRasterFont font;
        font.CreateNamedFont("Times new roman", 30);
        font.DrawText2D(text, lx, ly);
        font.ReleaseFont();
    }
    if ((tool.m_nDrawType == 6 || tool.m_nDrawType == 7) && tool.m_pPolyline != nullptr) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1.0f, 0.0f, 0.0f, 0.45f);
        glLineWidth(3.0f);
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < tool.m_pPolyline->GetCount(); ++i) {
            const CPoint3D p = tool.m_pPolyline->GetVertex(i);
            glVertex2d(p.m_dX, p.m_dY);
        }
        glEnd();
        if (tool.m_nDrawType == 6) {
            glPointSize(8.0f);
            glBegin(GL_POINTS);
            for (int i = 0; i < tool.m_pPolyline->GetCount(); ++i) {
                const CPoint3D p = tool.m_pPolyline->GetVertex(i);
                glVertex2d(p.m_dX, p.m_dY);
            }
            glEnd();
            glPointSize(1.0f);
        }
        glLineWidth(1.0f);
        glDisable(GL_BLEND);
    }
    // Kinds 4 and 5 draw their tool objects when the tracing subsystems provide them.
}

void CRuviRIView::DrawGCodePath() {
    const IViewFrameLink* frame = GetViewFrameLink();
    if (frame == nullptr)
        return;
    const std::vector<GCodePathSegment> program = frame->GetGCodeProgram();
    const int n = static_cast<int>(program.size());
    if (n == 0)
        return;
    Record("gcode path");
    const int e = frame->GetExecutingSegment();
    if (e > 0 && e < n) {
        DrawPointAt(program[e].m_ptEnd.m_dX, program[e].m_ptEnd.m_dY, program[e].m_ptEnd.m_dZ, 9.0f, 0.0f,
                    1.0f, 1.0f);
    }
    for (int i = 1; i < n; ++i) {
        const GCodePathSegment& segment = program[i];
        if (segment.m_bMoveKind1 || segment.m_bMoveKind2) {
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, 0x0F0F);
            if (segment.m_ptEnd.m_dZ < segment.m_ptStart.m_dZ)
                glColor3f(1.0f, 0.0f, 0.0f);
        } else {
            glColor3dv(g_dDrawColor);
            glDisable(GL_LINE_STIPPLE);
        }
        if (i <= e) {
            glColor3f(0.0f, 1.0f, 0.0f);
            glLineWidth(2.0f);
        } else {
            glLineWidth(1.0f);
        }
        glBegin(GL_LINE_STRIP);
        glVertex3d(segment.m_ptStart.m_dX, segment.m_ptStart.m_dY, segment.m_ptStart.m_dZ);
        glVertex3d(segment.m_ptEnd.m_dX, segment.m_ptEnd.m_dY, segment.m_ptEnd.m_dZ);
        glEnd();
    }
    if (n > 1) {
        DrawPointAt(program[0].m_ptEnd.m_dX, program[0].m_ptEnd.m_dY, program[0].m_ptEnd.m_dZ, 9.0f, 1.0f,
                    0.0f, 0.0f);
    }
    // The stipple stays as the last segment left it; line width back for the passes after.
    glLineWidth(1.0f);
}

void CRuviRIView::DrawMoveVector() {
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr || document->m_arrSelObjects.GetSize() == 0 || !document->m_bShowMoveVector)
        return;
    Record("move vector");
    const CDot& base = document->m_ptMoveBase;
    const CDot& current = document->m_ptMoveCurrent;
    DrawSmoothPointAt(base.m_dX, base.m_dY, 10.0f, 1.0f, 1.0f, 1.0f);
    const double vx = current.m_dX - base.m_dX, vy = current.m_dY - base.m_dY;
    const double length = std::hypot(vx, vy);
    if (length < 2.0)
        return;
    const double s = 20.0 / m_fZoom;
    const double ux = vx / length, uy = vy / length;
    const double bx = current.m_dX - s * ux, by = current.m_dY - s * uy;
    glLineWidth(3.0f);
    glColor3f(1.0f, 1.0f, 0.0f);
    glBegin(GL_LINES);
    glVertex2d(base.m_dX, base.m_dY);
    glVertex2d(current.m_dX, current.m_dY);
    glVertex2d(current.m_dX, current.m_dY);
    glVertex2d(bx + s / 2 * uy, by - s / 2 * ux);
    glVertex2d(current.m_dX, current.m_dY);
    glVertex2d(bx - s / 2 * uy, by + s / 2 * ux);
    glEnd();
    glLineWidth(1.0f);
}

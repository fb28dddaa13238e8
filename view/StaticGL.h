#pragma once
// The shape preview control: the picture area of the camera, recognition, template and vision
// dialogs. It shows, in a flat orthographic view that the operator zooms and pans, an optional
// background picture, the shape polylines, hand-drawn control curves, Bezier curve sets and
// polylines, point marks and one region rectangle, and lets the operator draw, pick, move, edit and delete
// them. World units are the owner's; a background picture takes one unit per shown pixel.
//
// Messages to the owner dialog are signals: MakeTemplate (the "Make template" command) and
// ImageLoaded (after a picture was loaded from its file).
#include <GL/gl.h>

#include <opencv2/core.hpp>
#include <vector>

#include "base/CommandNumbers.h"
#include "geometry/entities/KrvBezierCurves.h"
#include "geometry/entities/KrvCtrlCurve.h"
#include "geometry/math/Dot.h"
#include "geometry/math/Point3D.h"
#include "geometry/polyline/Polyline.h"
#include "platform/mfc/Mfc.h"
#include "view/GLControlSupport.h"

class QMenu;

class CStaticGL : public ruviri::GLControlBase {
    Q_OBJECT
public:
    // Selection kinds, also the pick names of the lists.
    enum SelectionKind { kShape = 0, kPointMark = 1, kCtrlCurve = 2, kDrawnPolyline = 3, kBezierSet = 4 };
    // Command numbers of the context menus.
    enum Command {
        ID_DRAW_CURVE = ::ID_DRAW_CURVE,
        ID_DRAW_CANCEL = ::ID_DRAW_CANCEL,
        ID_DRAW_FINISH = ::ID_DRAW_FINISH,
        ID_DRAW_CLOSE = ::ID_DRAW_CLOSE,
        ID_DELETE_CURVE = ::ID_DELETE_CURVE,
        ID_MOVE_CURVE = ::ID_MOVE_CURVE,
        ID_DRAW_POLYGON = ::ID_DRAW_POLYGON,
        ID_SET_TEMPLATE_CONTOUR = ::ID_SET_TEMPLATE_CONTOUR,
        ID_SET_CUT_CONTOUR = ::ID_SET_CUT_CONTOUR,
        ID_CLEAR_ALL = ::ID_CLEAR_ALL,
        ID_MAKE_TEMPLATE = ::ID_MAKE_TEMPLATE,
    };

    explicit CStaticGL(QWidget* parent = nullptr);
    ~CStaticGL() override;

    // Called by the owner once its dialog is set up: the drawing state, then the view fitted so
    // that the work area fills 80 % of the client, with the origin at the corner of the machine's
    // origin position, and the region rectangle. Without a context yet it runs as soon as the
    // context exists; without a usable context nothing happens and the control stays blank.
    void InitOpenGL(QWidget* window, const CRect& client, const CRect& area, const CRect& region);
    int SetupPixelFormat();
    bool CreateGLContext();

    // Content.
    void AddShapes(const std::vector<CPolyline*>& source, double z, double scale, bool replaceAll);
    // Takes over every set of the vector (which is left empty) in place of the control's own.
    void SetBezierCurves(std::vector<CKrvBezierCurves*>& curves);
    void ClearShapes();
    void AddPolylinesFrom(const CStaticGL* source);
    void SetMode(int mode) { m_nMode = mode; }
    CString GetImagePath() const { return m_strImagePath; }
    void SetImagePath(const CString& path) { m_strImagePath = path; }
    void SetImageSource(bool fromMatrix) { m_bImageFromMat = fromMatrix; }
    void SetReloadImage(bool reload) { m_bReloadImage = reload; }
    cv::Mat GetImage() const { return m_matImage.clone(); }
    double GetImageScale() const { return m_dImageScale; }
    void SetImageScale(double scale) { m_dImageScale = scale; }
    void SetShowShapes(bool show) { m_bShowShapes = show; }
    void EnablePaint(bool enable) { m_bPaintEnabled = enable; }
    void SetTemplateMenu(bool templateMenu);

    // Client coordinates (y down) to world coordinates and back.
    void ScreenToWorld(double x, double y, double depth, double& wx, double& wy, double& wz);
    void WorldToScreen(double wx, double wy, double wz, double& x, double& y, double& z);

    void RenderScene();
    // Builds the picture texture from the file (false) or from m_matImage (true): 1 built, 0 the
    // picture is empty or does not decode, -1 the file cannot be opened or there is no context.
    int LoadImageTexture(bool fromMatrix);
    void DrawAll(bool pickMode);

    // Picking with the press and release points in client pixels.
    void PickAt(const CPoint& press, const CPoint& release);
    void DrawForPick();
    void ProcessHits(int hits, const GLuint* buffer);
    // 0 (left, bottom), 1 (left, top), 2 (right, top), 3 (right, bottom), or -1.
    static int HitRectCorner(double x, double y, const CRect& region, double tolerance);
    void DeleteVerticesInRect();
    void MakeCornerInRect();

    // The context menus and their commands.
    void TranslateMenus();
    void OnCommand(int id);
    void OnDrawCurve();
    void OnDrawPolygon();
    void OnDrawCancel();
    void OnDrawFinish();
    void OnDrawClose();
    void DeleteSelected();
    void OnMoveCurve();
    void OnSetTemplateContour();
    void OnSetCutContour();
    void OnClearAll();
    void OnMakeTemplate();
    QMenu* Menu(int resource) const;

    bool m_bDeleteOnPick = false;
    bool m_bDeleteInRect = false;
    bool m_bCornerInRect = false;
    bool m_b3DView = false;
    float m_fZoom = 0.01f;
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<CPolyline*> m_shapes;  // owned
    bool m_bShowShapes = true;
    bool m_bShowCtrlCurves = true;
    bool m_bShowBezierCurves = true;
    bool m_bShowDrawnPolylines = true;
    bool m_bPanning = false;
    int m_nModeBeforeMove = -1;
    int m_nMode = -1;
    CPoint m_ptLast;
    CDot m_ptPress;
    CDot m_ptCurrent;
    bool m_bDraggingMarks = false;
    int m_nPixelFormat = 0;
    CString m_strImagePath;
    cv::Mat m_matImage;
    cv::Mat m_matShown;
    double m_dImageScale = 1.0;
    float m_fTexWidth = 0.0f;
    float m_fTexHeight = 0.0f;
    bool m_bReloadImage = false;
    bool m_bImageFromMat = false;
    bool m_bImageReady = false;
    GLuint m_nTexture = 0;
    GLint m_viewport[4] = {0, 0, 0, 0};
    CArray<int, int> m_selKinds;
    CArray<int, int> m_selIndices;
    bool m_bTemplateMenu = false;
    bool m_bPaintEnabled = true;
    std::vector<CPoint3D*> m_pointMarks;  // owned
    CRect m_rcRegion;                     // world units; top is the larger y once normalised
    bool m_bDraggingCorner = false;
    int m_nCorner = -1;
    CPolyline* m_pCurShape = nullptr;               // shape under edit, in m_shapes
    CKrvCtrlCurve* m_pCurCtrlCurve = nullptr;       // curve being drawn (owned) or edited (in the list)
    std::vector<CKrvCtrlCurve*> m_ctrlCurves;       // owned
    CKrvBezierCurves* m_pCurBezier = nullptr;       // set being drawn (owned) or edited (in the list)
    std::vector<CKrvBezierCurves*> m_bezierCurves;  // owned
    CPolyline* m_pCurPolyline = nullptr;            // polyline being drawn (owned) or edited (in the list)
    std::vector<CPolyline*> m_drawnPolylines;       // owned

signals:
    void MakeTemplate();
    void ImageLoaded();

protected:
    void SetUpDrawingState() override;
    void ReleaseContextObjects() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

    void OnLButtonDown(const CPoint& point, Qt::KeyboardModifiers modifiers);
    void OnLButtonUp(const CPoint& point, Qt::KeyboardModifiers modifiers);
    void OnLButtonDblClk(const CPoint& point);
    void OnRButtonDown(const CPoint& point, const QPoint& globalPoint);
    void OnRButtonUp(const CPoint& point, const QPoint& globalPoint);
    void OnMButtonDown(const CPoint& point);
    void OnMButtonUp(const CPoint& point);
    void OnMouseMove(const CPoint& point, Qt::MouseButtons buttons);
    void OnMouseWheel(const CPoint& point, int delta);
    void PreTranslateKey(int key);

private:
    void FitView();
    // Translation, zoom and the rotation of the origin position; the tilt only when asked.
    void ApplyViewTransform(bool withTilt);
    void DrawPolylineList(const std::vector<CPolyline*>& list, int kind, bool pickMode);
    void DrawCtrlCurves(bool pickMode);
    void DrawBezierSets(bool pickMode);
    void DrawCurrentBezier();
    void DrawPointMarks(bool pickMode);
    void DrawCurrentObject();
    void DrawGridOrPicture();
    void DrawAxes();
    void DrawRegion();
    // Deletes the objects under construction and forgets every current pointer.
    void DiscardCurrentObjects();
    // Drops the selection entries of a kind, after its list was rebuilt.
    void DropSelectionOf(int kind);
    void ClearAllSelectedFlags();
    void OpenMenu(QMenu* menu, const QPoint& globalPoint);
    QMenu* EditMenu() const;
    // The item a selection entry names, or null when the entry is stale.
    CPolyline* SelectedPolyline(int entry) const;
    CKrvCtrlCurve* SelectedCtrlCurve(int entry) const;
    CKrvBezierCurves* SelectedBezier(int entry) const;
    CPoint3D* SelectedMark(int entry) const;
    void RemoveSelectionEntry(int kind, int index);
    void MoveSelectedBetweenLists(int kind, std::vector<CPolyline*>& from, std::vector<CPolyline*>& to);
    // The world point under a client point, at z 0.
    void SetWorldPoint(CDot& target, const CPoint& point);
    CPoint3D SnapToLast(const CPoint3D* last, double wx, double wy, bool shift) const;
    // The Bezier pen and the anchor and handle edits of the current set.
    void BezierPress(double wx, double wy);
    void BezierRelease();
    void BezierEditPress(double wx, double wy, Qt::KeyboardModifiers modifiers);
    void BezierEditDrag(double wx, double wy);
    // Ends the current set's segment when it has both anchors, else drops it.
    void SettleCurrentSegment();
    void FinishDrawing(bool close);

    QMenu* m_menus[4] = {nullptr, nullptr, nullptr, nullptr};  // 489, 490, 491, 495
    bool m_bCaptured = false;
    Qt::KeyboardModifiers m_eventModifiers;  // of the mouse event being handled
    CRect m_rcInitClient;
    CRect m_rcInitArea;
    CRect m_rcInitRegion;
    // The matrices of the flat view (no tilt) with the viewport of the last size change.
    ruviri::GLMatrices ViewMatrices();
};

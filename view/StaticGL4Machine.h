#pragma once
// The machine picture control: a schematic top view of the cutting machine (table, frame, beams,
// feet and the gantry with the head at the machine's current position), optionally overlaid with
// the two pictures "Files/krv.jpg" (gantry) and "Files/krv2.jpg" (table) of the program folder.
// It takes the place of the machine display dialog's static control 2120.
#include <GL/gl.h>

#include <opencv2/core.hpp>

#include "platform/mfc/Mfc.h"
#include "view/GLControlSupport.h"

class CStaticGL4Machine : public ruviri::GLControlBase {
    Q_OBJECT
public:
    explicit CStaticGL4Machine(QWidget* parent = nullptr);
    ~CStaticGL4Machine() override;

    // Called once by the host after it has placed the control, with the extent (0, 0, 1.2 H w / h,
    // 1.2 H): sets the drawing state, the scale and offsets, the font and the two pictures. Without
    // a context yet, the set-up runs as soon as the context exists.
    void InitOpenGL(QWidget* window, const CRect& extent);
    int SetPixelFormatForDC();
    int CreateRenderContext();
    void RenderScene();

    void DrawPoint(float x, float y, float size, int r, int g, int b, int alpha = 200);
    void DrawLine(float x1, float y1, float x2, float y2, int r, int g, int b, float width, int alpha = 200);
    void FillRect(float x, float y, float width, float height, int r, int g, int b, int alpha = 200);
    void DrawTable();
    void DrawGantry();

    void BuildFont();
    void PrintText(const char* text);
    void DeleteFont();

    // Window coordinates count from the top of the client area.
    void ScreenToWorld(double winX, double winY, double depth, double& x, double& y, double& z);
    void WorldToScreen(double x, double y, double z, double& winX, double& winY, double& winZ);

    void SetImagePath(const CString& path) { m_strImagePath = path; }
    // Slot 0 the gantry picture, 1 the table picture; mode 0 from the image path, 1 from image 1.
    // 1 done; 0 the picture did not decode; -1 the file cannot be opened or there is no context.
    int LoadTexture(int slot, int mode);

    GLuint m_nFontBase = 0;
    int m_nPixelFormat = 0;
    float m_fScale = 1.0f;
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;
    CString m_strImagePath;
    cv::Mat m_matImage1;  // source of a load from memory
    cv::Mat m_matImage2;  // the last picture loaded from a file
    double m_dPictureScale = 1.0;
    BYTE m_bTextureReady[2] = {0, 0};
    GLuint m_nTexture[2] = {0, 0};
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    GLint m_viewport[4] = {0, 0, 0, 0};

protected:
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void SetUpDrawingState() override;
    void ReleaseContextObjects() override;

private:
    void ApplyModelView();
    void DrawRoundedRect(float x0, float y0, float x1, float y1, float radius, const int lowColor[3],
                         const int highColor[3], int alpha);

    CRect m_rcExtent;
};

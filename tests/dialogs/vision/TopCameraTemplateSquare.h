#pragma once
// The operator's way to the "Default" template in the vision dialog's picture: a square drawn
// around one printed mark of the simulated top camera and selected, with the search settings
// that find the marks unturned.
#include <cmath>
#include <opencv2/core.hpp>

#include "geometry/polyline/Polyline.h"
#include "platform/camsim/SimCamera.h"
#include "view/StaticGL.h"
#include "dialogs/vision/topcamera/DlgTopCamera.h"

namespace vision_test {

// Draws the square of 2 x halfMm around the mark (table millimetres) into the dialog's picture
// (6000 x 4000 pixels, rows counted from the bottom) and selects it.
inline void SelectSquareAroundMark(CDlgTopCamera& dialog, cv::Point2d mark, double halfMm) {
    const cv::Ptr<ruviri::camsim::PixelMap> truth =
        ruviri::camsim::DeviceConfig::TopCamera().top.View({6000, 4000});
    const cv::Point2d px = truth->ToPixel(mark);
    const cv::Point2d edge = truth->ToPixel(mark + cv::Point2d(halfMm, 0));
    const double half = std::hypot(edge.x - px.x, edge.y - px.y);
    const double y = 4000 - px.y;
    auto* square = new CPolyline();
    square->AddVertexXYZ(px.x - half, y - half, 0);
    square->AddVertexXYZ(px.x + half, y - half, 0);
    square->AddVertexXYZ(px.x + half, y + half, 0);
    square->AddVertexXYZ(px.x - half, y + half, 0);
    CStaticGL& picture = *dialog.m_staticPicture;
    picture.m_drawnPolylines.push_back(square);
    picture.m_selKinds.RemoveAll();
    picture.m_selIndices.RemoveAll();
    picture.m_selKinds.Add(CStaticGL::kDrawnPolyline);
    picture.m_selIndices.Add(static_cast<int>(picture.m_drawnPolylines.size()) - 1);
    dialog.m_recogPara.m_iTemplate_Start_angle = 0;
    dialog.m_recogPara.m_iTemplate_End_angle = 0;
    dialog.m_recogPara.m_iTemplate_min_score = 70;
    dialog.m_recogPara.m_iTemplate_max_overlap = 50;
}

}  // namespace vision_test

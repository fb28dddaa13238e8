// Edge contours of a camera picture through the vision operators.
#include <cmath>
#include <string>
#include <vector>

#include "vision/recognition/ImageTraceEdges.h"
#include "base/Log.h"
#include "geometry/math/Box3D.h"
#include "geometry/polyline/AzClipper.h"
#include "platform/halcon/Halcon.h"
#include "vision/halcon/MatConversion.h"
#include "vision/recognition/ImageTrace.h"

using namespace ruviri::halcon;

namespace {

// A crop value cut to a whole number toward zero; a value that is no number counts as 0 and huge
// values are held to a range the clamping below can take.
double WholeOf(double value) {
    if (!std::isfinite(value))
        return 0;
    return std::trunc(std::clamp(value, -1e9, 1e9));
}

// The contour's points as a polyline in picture pixels with y up.
CPolyline* PolylineOf(const HObject& contour, double height) {
    HTuple rows, columns;
    GetContourXld(contour, &rows, &columns);
    auto* polyline = new CPolyline;
    for (Hlong k = 0; k < rows.Length(); ++k)
        polyline->AddVertexXYZ(columns[k].D(), height - rows[k].D(), 0);
    polyline->IsClosed();
    return polyline;
}

// The shape fitted to the contour (0 circle, 1 rectangle, 2 ellipse); any other choice keeps the
// contour itself.
HObject FittedShape(const HObject& contour, int shape) {
    HObject generated;
    if (shape == 0) {
        HTuple row, column, radius, startPhi, endPhi, order;
        FitCircleContourXld(contour, "atukey", -1, 2, 0, 10, 1, &row, &column, &radius, &startPhi, &endPhi,
                            &order);
        GenCircleContourXld(&generated, row, column, radius, 0, 4 * std::acos(0.0), "positive", 1);
    } else if (shape == 1) {
        HTuple row, column, phi, length1, length2, order;
        FitRectangle2ContourXld(contour, "tukey", -1, 0, 0, 3, 2, &row, &column, &phi, &length1, &length2,
                                &order);
        GenRectangle2ContourXld(&generated, row, column, phi, length1, length2);
    } else if (shape == 2) {
        HTuple row, column, phi, radius1, radius2, startPhi, endPhi, order;
        FitEllipseContourXld(contour, "fitzgibbon", -1, 2, 0, 200, 3, 2, &row, &column, &phi, &radius1,
                             &radius2, &startPhi, &endPhi, &order);
        GenEllipseContourXld(&generated, row, column, phi, radius1, radius2, startPhi, endPhi, order, 1.5);
    } else {
        generated = contour;
    }
    return generated;
}

// The pipeline up to the result list; throws HException from the operators.
std::vector<CPolyline*> ExtractContours(const cv::Mat& image, const PictureRecognitionParameters& para,
                                        bool skipSelections) {
    const HObject picture = MatToHObject(image);
    if (!picture.IsInitialized())
        throw HException("MatToHObject", "the picture is not 8-bit with one or three channels (OpenCV type " +
                                             std::to_string(image.type()) + ")");
    HTuple width, height;
    GetImageSize(picture, &width, &height);
    const double w = width.D(), h = height.D();

    const double row1 = std::clamp(h - WholeOf(para.m_dCrop_top), 0.0, h);
    const double row2 = std::clamp(row1 + WholeOf(para.m_dCrop_height), row1, h);
    const double column1 = std::clamp(WholeOf(para.m_dCrop_Left), 0.0, w);
    const double column2 = std::clamp(column1 + WholeOf(para.m_dCrop_width), column1, w);

    HObject rectangle, reduced, bright, blobs, dilated, eroded, band, bandOne, bandPicture;
    gen_rectangle1(&rectangle, row1, column1, row2, column2);
    ReduceDomain(picture, rectangle, &reduced);
    Threshold(reduced, &bright, para.m_thread_value, 255);
    Connection(bright, &blobs);
    DilationCircle(blobs, &dilated, 2);
    ErosionCircle(blobs, &eroded, 30);
    FillUp(eroded, &eroded);
    // A band from 2 pixels outside to 30 pixels inside every blob outline: the edges are searched only
    // there, so texture inside large blobs gives none.
    Difference(dilated, eroded, &band);
    Union1(band, &bandOne);
    ReduceDomain(reduced, bandOne, &bandPicture);

    const double d = 2 * para.m_dUnionAdjacentContoursXld_MaxDistAbs;
    HObject edges, segments, collinear, adjacent, cotangential, cocircular, contours;
    EdgesSubPix(bandPicture, &edges, "canny", para.m_dalpha, 20, 40);
    SegmentContoursXld(edges, &segments, "lines_circles", 5, 4, 2);
    UnionCollinearContoursXld(segments, &collinear, d, 1, 2, 0.1, "attr_keep");
    UnionAdjacentContoursXld(collinear, &adjacent, d, 1.0, "attr_keep");
    UnionCotangentialContoursXld(adjacent, &cotangential, d, 1.0, 0.785398, 25, 10, 2, "attr_forget");
    UnionCocircularContoursXld(cotangential, &cocircular, 0.5, 0.1, 0.2, 30, 10, 10, "true", 1);
    SelectContoursXld(cocircular, &contours, "contour_length", 2 * d, 100000, -0.5, 0.5);
    if (para.m_bContour_close && !skipSelections) {
        HObject closed;
        SelectContoursXld(contours, &closed, "closed", 2 * d, 5, -0.5, 0.5);
        CloseContoursXld(closed, &contours);
    }
    if (!skipSelections) {
        HObject large;
        SelectShapeXld(contours, &large, "outer_radius", "and", para.m_dSelectContoursXld_maximum_extent,
                       100000);
        contours = large;
    }
    HTuple count;
    CountObj(contours, &count);
    const Hlong n = count.L();

    std::vector<CBox3D> boxes(static_cast<std::size_t>(n));
    if (n > 0) {
        HTuple r1, c1, r2, c2;
        SmallestRectangle1Xld(contours, &r1, &c1, &r2, &c2);
        for (Hlong i = 0; i < n; ++i)
            boxes[std::size_t(i)].Set(c1[i].D(), c2[i].D(), h - r2[i].D(), h - r1[i].D(), 0, 0);
    }
    const std::vector<int> enclosing = CountEnclosingBoxes(boxes);

    std::vector<CPolyline*> result;
    try {
        for (Hlong i = 0; i < n; ++i) {
            if (IsSkippedByNesting(enclosing[std::size_t(i)], para))
                continue;
            HObject contour;
            SelectObj(contours, &contour, i + 1);
            if (para.m_bSpecifyShape)
                contour = FittedShape(contour, para.m_iSpecifyShape);
            result.push_back(PolylineOf(contour, h));
        }
    } catch (...) {
        DeletePolylines(result);
        throw;
    }
    return result;
}

}  // namespace

std::vector<int> CountEnclosingBoxes(const std::vector<CBox3D>& boxes) {
    // Quadratic in the number of contours; the length, closure and size filters leave few.
    std::vector<int> enclosing(boxes.size(), 0);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = 0; j < boxes.size(); ++j)
            if (i != j && boxes[i].IsWithin(boxes[j]))
                ++enclosing[i];
    return enclosing;
}

bool IsSkippedByNesting(int enclosing, const PictureRecognitionParameters& para) {
    if (para.m_bNeedOutMost && enclosing == 0)
        return true;
    return para.m_bExtractOutMost != 0 && enclosing > para.m_iOutMostContour - 1;
}

void CImageTrace::ExtractLinesAndCircles(cv::Mat image, const PictureRecognitionParameters* para,
                                         bool skipSelections) {
    if (image.empty() || para == nullptr)
        return;
    std::vector<CPolyline*> result;
    try {
        result = ExtractContours(image, *para, skipSelections);
    } catch (const HException& error) {
        const std::string line = "CImageTrace::ExtractLinesAndCircles: " +
                                 (error.ProcName().empty() ? "" : error.ProcName() + ": ") +
                                 error.ErrorMessage();
        WriteLog(line.c_str());
        return;
    } catch (const std::exception& error) {
        // OpenCV's own exceptions from inside an operator (memory, sizes) end the extraction the same way.
        const std::string line = std::string("CImageTrace::ExtractLinesAndCircles: ") + error.what();
        WriteLog(line.c_str());
        return;
    }
    DeletePolylines(m_vecPolylines);
    m_vecPolylines = std::move(result);
    if (m_vecPolylines.empty())
        return;

    std::vector<CPolyline*> closed, open, offset;
    for (CPolyline* polyline : m_vecPolylines) {
        if (polyline->GetCount() == 0)
            continue;
        if (polyline->IsClosed()) {
            closed.push_back(polyline);
        } else {
            auto* copy = new CPolyline;
            polyline->CopyVerticesTo(copy, false, 0);
            open.push_back(copy);
        }
    }
    // One outline per offset: the offset of a list takes the orientation of its lowest outline as that
    // of the outer ones and unites the results, so an edge contour traced the other way round would be
    // taken as a hole and lost, and outlines inside others would merge away.
    for (CPolyline* polyline : closed) {
        std::vector<CPolyline*> one{polyline};
        AzClipper::Offset(one, offset, -para->m_dOffsetDis, ClipperLibX::JoinType(0), 0.0, true);
    }
    DeletePolylines(m_vecPolylines);
    m_vecPolylines = std::move(open);
    for (CPolyline* polyline : offset) {
        if (polyline->GetCount() > 0)
            m_vecPolylines.push_back(polyline);
        else
            delete polyline;
    }
}

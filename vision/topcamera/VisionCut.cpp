/*
 * Places a job's marks by vision: a camera picture is awaited, searched with shape templates, and
 * the matches are mapped to machine points. CShapeTemplate carries picture, region, model and
 * curves from step to step, so the functions that change it hold its mutex meanwhile. MarkCentroid
 * defines the point of a mark for the job's curves, and also for found contours when the reference
 * points do not match them in number. Template making and line extraction work in rows downward
 * but take or return curves with y upward, so both flip y by the picture height.
 */
#include "vision/topcamera/VisionCut.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "geometry/math/Rect3D.h"
#include "machine/parameters/PictureRecognitionParameters.h"
#include "platform/halcon/HException.h"
#include "platform/halcon/ImageOperators.h"
#include "platform/halcon/RegionOperators.h"
#include "platform/halcon/ShapeModelOperators.h"
#include "platform/halcon/XldOperators.h"
#include "vision/calibration/CameraCalidGrid.h"
#include "vision/calibration/ZoneCalibration.h"
#include "vision/halcon/MatConversion.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/recognition/LinesGaussParams.h"
#include "vision/topcamera/TopCameraPicture.h"

using namespace ruviri::halcon;

CPoint3D MarkCentroid(const CCompoundCurve& curve) {
    std::vector<CPoint3D> points;
    for (INT_PTR i = 0; i < curve.m_aVertices.GetSize(); ++i)
        if (const CDot* dot = curve.m_aVertices[i])
            points.emplace_back(dot->m_dX, dot->m_dY, 0.0);
    // A repeated closing vertex is dropped, because the loop below wraps round to the first point
    // by itself.
    if (points.size() > 1 && points.front().m_dX == points.back().m_dX &&
        points.front().m_dY == points.back().m_dY)
        points.pop_back();
    if (points.empty())
        return {};
    // Relative to the first point, so that table coordinates of a metre lose no digits.
    const double x0 = points.front().m_dX, y0 = points.front().m_dY;
    // Shoelace sums: area is twice the signed area, so the centroid divides by 3 * area, and the
    // sign cancels for either direction of travel. A 2 x 2 square with its corner at (10, 10)
    // gives area 8 and ax 24, hence x = 10 + 24 / 24 = 11.
    double area = 0.0, ax = 0.0, ay = 0.0, length = 0.0, lx = 0.0, ly = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double xa = points[i].m_dX - x0, ya = points[i].m_dY - y0;
        const CPoint3D& next = points[(i + 1) % points.size()];
        const double xb = next.m_dX - x0, yb = next.m_dY - y0;
        const double cross = xa * yb - xb * ya;
        area += cross;
        ax += (xa + xb) * cross;
        ay += (ya + yb) * cross;
        // The area sums close the chain in any case, but the closing side counts towards the
        // length centre only when the curve is marked closed.
        if (curve.m_bClosed != 0 || i + 1 < points.size()) {
            const double piece = std::hypot(xb - xa, yb - ya);
            length += piece;
            lx += piece * (xa + xb) / 2;
            ly += piece * (ya + yb) / 2;
        }
    }
    // A chain that encloses next to nothing (an open stroke, a line) has its centre along its length.
    if (std::fabs(area) > 1e-9 * std::max(length * length, 1e-12) && std::fabs(area) > 1e-12)
        return {x0 + ax / (3 * area), y0 + ay / (3 * area), 0.0};
    if (length > 0.0)
        return {x0 + lx / length, y0 + ly / length, 0.0};
    return {x0, y0, 0.0};
}

std::vector<CPoint3D> MarkCurveCentres(CCurveGroup* group) {
    std::vector<CPoint3D> marks;
    if (group == nullptr)
        return marks;
    for (int i = 0; i < group->GetCount(); ++i) {
        CCompoundCurve* curve = group->GetAt(i);
        if (curve == nullptr || curve->m_bMark == 0)
            continue;
        // A mark curve without vertices still adds a point, so the result keeps one entry per mark
        // curve.
        marks.push_back(MarkCentroid(*curve));
    }
    return marks;
}

cv::Mat WaitForPictureFile(const std::string& path, std::chrono::milliseconds limit,
                           const std::atomic<bool>& stop,
                           const std::function<void(std::chrono::milliseconds)>& sleep,
                           std::chrono::milliseconds step) {
    // With a step of zero, waited would not grow and the loop could run without end.
    if (step.count() <= 0)
        step = std::chrono::milliseconds(1);
    // waited adds up the steps, not the time spent reading. A limit of 250 ms with a step of 100
    // ms gives three tries, after 100, 200 and 300 ms of sleep; a limit of zero gives none.
    for (std::chrono::milliseconds waited{0}; waited < limit && !stop.load(); waited += step) {
        sleep(step);
        if (stop.load())
            break;
        // A download still being written is not a whole picture yet: try again next step.
        cv::Mat picture = ReadTopCameraPicture(path);
        if (!picture.empty())
            return picture;
    }
    return {};
}

MarkLocation LocateMarks(const cv::Mat& picture, const PictureRecognitionParameters& para,
                         CShapeTemplate& shapes, const CCameraCalidGrid& grid, int markCount) {
    MarkLocation result;
    std::vector<CPolyline*> found;
    std::vector<CPoint3D> references;
    {
        // The lock spans the search and the copying, because both use the object's stored curves.
        // The result gets its own copies, so the rest can run after the lock is released.
        const std::lock_guard<std::recursive_mutex> lock(shapes.m_mutex);
        shapes.ClearFoundCurves();
        if (!picture.empty()) {
            shapes.SetImageFromMat(picture.clone());
            shapes.Load(&para);
        }
        references = shapes.m_vecFoundReferences;
        found = shapes.GetFoundCurves();
        for (CPolyline* curve : found) {
            auto copy = std::make_unique<CPolyline>();
            curve->CopyVerticesTo(copy.get(), true, 0.0);
            result.contours.push_back(std::move(copy));
        }
        // The stored curves keep rows; GetFoundCurves turned them, so turn them back.
        shapes.GetFoundCurves();
    }
    result.found = static_cast<int>(result.contours.size());
    // Contours are compared, not matches: two matches of a template with three cut curves count as
    // six. On a mismatch the contours stay in the result while machine stays empty.
    if (result.found != markCount) {
        result.status = MarkLocation::Status::CountMismatch;
        return result;
    }
    // Each mark stands where its match put the template's reference point (the mark's centre of
    // gravity). A template of several cut curves per match falls back on each contour's centroid.
    std::vector<CPoint3D> marks = references;
    if (marks.size() != result.contours.size()) {
        marks.clear();
        for (const auto& contour : result.contours) {
            CCompoundCurve chain;
            for (int i = 0; i < contour->GetCount(); ++i) {
                const CPoint3D v = contour->GetVertex(i);
                chain.m_aVertices.Add(new CDot(v.m_dX, v.m_dY, 0.0));
            }
            chain.m_bClosed = 1;
            marks.push_back(MarkCentroid(chain));
        }
    }
    for (const CPoint3D& mark : marks) {
        CPoint3D point;
        if (!PixelToMachine(grid, point, mark.m_dX, mark.m_dY)) {
            // One mark without a mapping discards the points already mapped, so callers get a
            // point for every mark or none.
            result.machine.clear();
            result.status = MarkLocation::Status::BadZone;
            return result;
        }
        result.machine.emplace_back(point.m_dX, point.m_dY, 0.0);
    }
    result.status = MarkLocation::Status::Located;
    return result;
}

bool MakeDefaultTemplate(CShapeTemplate& shapes, const cv::Mat& picture, const CPolyline& source,
                         int startAngle, int endAngle, std::string& error) {
    // The text stays empty when the picture, polygon or region is unusable; only a library
    // exception fills it. Judge success by the return value, not by the text.
    error.clear();
    const std::lock_guard<std::recursive_mutex> lock(shapes.m_mutex);
    if (picture.empty() || source.GetCount() < 3)
        return false;
    // The object gets its own copy of the pixels. A refusal further down leaves this picture in
    // place.
    shapes.SetImageFromMat(picture.clone());
    if (!shapes.m_hoImage.IsInitialized() || shapes.m_nHeight <= 0)
        return false;
    const long long height = shapes.m_nHeight;
    HTuple rows;
    HTuple columns;
    for (int i = 0; i < source.GetCount(); ++i) {
        const CPoint3D v = source.GetVertex(i);
        columns.Append(static_cast<long long>(std::trunc(v.m_dX)));
        // Truncation comes before the flip: with height 480, y = 100.7 gives row 480 - 100 = 380,
        // whereas the cut curve made below keeps 379.3.
        rows.Append(height - static_cast<long long>(std::trunc(v.m_dY)));
    }
    constexpr double kDegree = std::numbers::pi / 180.0;
    HObject region;
    HTuple model;
    try {
        gen_region_polygon_filled(&region, rows, columns);
        if (!region.IsInitialized() || region.Regions().empty() || region.Regions()[0].runs.empty())
            return false;
        HObject reduced;
        ReduceDomain(shapes.m_hoImage, region, &reduced);
        // The model takes a start angle and an extent, not an end angle: -10 to 10 degrees becomes
        // start -0.175 and extent 0.349 rad.
        create_shape_model(reduced, "auto", startAngle * kDegree, (endAngle - startAngle) * kDegree, "auto",
                           "auto", "use_polarity", "auto", "auto", &model);
    } catch (const HException& e) {
        error = e.what();
        return false;
    }
    // The old model is replaced only once the new one exists, so a refused region keeps it.
    if (!shapes.m_htModelID.IsEmpty() && shapes.m_htModelID[0].IsNumber() && shapes.m_htModelID.L() > -1) {
        try {
            clear_shape_model(shapes.m_htModelID);
        } catch (const HException&) {
            // Cleared by its user already.
        }
    }
    // Model and region are both stored before CentreModelOnMark, which gets no arguments and so
    // depends on the object's state.
    shapes.m_htModelID = model;
    shapes.m_hoRegion = region;
    // The matches report the mark's centre of gravity, the point the job's mark is placed by.
    shapes.CentreModelOnMark();
    shapes.ClearCutCurves();
    auto* cut = new CPolyline();
    for (int i = 0; i < source.GetCount(); ++i) {
        const CPoint3D v = source.GetVertex(i);
        cut->AddVertexXYZ(v.m_dX, static_cast<double>(height) - v.m_dY, v.m_dZ);
    }
    shapes.m_vecCutCurves.push_back(cut);

    const CString name(kDefaultTemplateName);
    shapes.CreateTemplateFolder(name);
    const CString path = CString("/data/") + name + "/" + name;
    // The writers receive only the object, so each path must be set just before its writer runs;
    // swapping the lines would pair a writer with the previous path.
    shapes.SetName(path + ".shm");
    WriteHalconShapeModel(&shapes);
    shapes.SetName(path + ".tif");
    WriteHalconRegion(&shapes);
    shapes.SetName(path + ".jpg");
    WriteHalconImage(&shapes);
    shapes.SetName(path + ".abc");
    WriteTemplateCurves(&shapes);
    return true;
}

std::vector<double> ParseAngleList(const std::string& text) {
    std::vector<double> angles;
    std::size_t from = 0;
    while (true) {
        const std::size_t end = text.find(';', from);
        const std::string piece =
            text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        char* stop = nullptr;
        const double value = std::strtod(piece.c_str(), &stop);
        // strtod reads a leading number and ignores what follows, so "30x" gives 30, while "abc"
        // and "inf" give 0. Unreadable pieces keep their place in the list: "45;abc;90" gives 45,
        // 0, 90.
        angles.push_back(stop != piece.c_str() && std::isfinite(value) ? value : 0.0);
        if (end == std::string::npos)
            break;
        // After a trailing ";" this equals the text length, where substr still returns an empty
        // piece instead of throwing.
        from = end + 1;
    }
    return angles;
}

std::vector<std::unique_ptr<CPolyline>> ExtractLineContours(const cv::Mat& picture,
                                                            const PictureRecognitionParameters& para) {
    std::vector<std::unique_ptr<CPolyline>> contours;
    if (picture.empty())
        return contours;
    const HObject image = MatToHObject(picture);
    HTuple width;
    HTuple height;
    GetImageSize(image, &width, &height);
    const double rows = static_cast<double>(height.L());
    HObject region;
    // Pixels darker than m_thread_value leave the domain, so the line extractor works only on the
    // rest.
    Threshold(image, &region, para.m_thread_value, 255);
    HObject reduced;
    ReduceDomain(image, region, &reduced);
    HTuple sigma;
    HTuple low;
    HTuple high;
    ComputeLinesGaussParams(para.m_MaxLineWidth, para.m_Contrast_max, &sigma, &low, &high);
    HObject lines;
    LinesGauss(reduced, &lines, sigma, low, high, para.m_bLight != 0 ? "light" : "dark", "false",
               "bar-shaped", "true");
    HObject segments;
    SegmentContoursXld(lines, &segments, "lines_circles", 5, 4, 2);
    // Each angle selects from the same segments and nothing removes duplicates: windows of angles
    // less than 0.4 rad (about 23 degrees) apart overlap, and "0;0" returns its contours twice.
    for (const double degrees : ParseAngleList(para.m_str_angle_select.GetString())) {
        const double r = degrees * 3.141592653589793 / 180.0;
        HObject selected;
        SelectContoursXld(segments, &selected, "direction", r - 0.2, r + 0.2, -0.5, 0.5);
        // This length filter sees single pieces and the one after the union sees joined ones, so a
        // fragment dropped here cannot help to build a longer line.
        SelectContoursXld(selected, &selected, "open", para.m_length_select_first, 0.2, -0.5, 0.5);
        HObject joined;
        UnionCollinearContoursXld(selected, &joined, para.m_union_length, para.m_union_length, 20, 0.5,
                                  "attr_forget");
        SelectContoursXld(joined, &joined, "open", para.m_select_length_second, 0, -0.5, 0.5);
        HTuple count;
        CountObj(joined, &count);
        // The library numbers objects from 1, so the loop includes the count itself.
        for (Hlong k = 1; k <= count.L(); ++k) {
            HObject one;
            SelectObj(joined, &one, k);
            HTuple row;
            HTuple column;
            GetContourXld(one, &row, &column);
            auto polyline = std::make_unique<CPolyline>();
            // The column becomes x and the row is flipped: with 480 rows, row 100.25 becomes y =
            // 379.75.
            for (Hlong i = 0; i < row.Length() && i < column.Length(); ++i)
                polyline->AddVertexXYZ(column[i].D(), rows - row[i].D(), 0.0);
            contours.push_back(std::move(polyline));
        }
    }
    return contours;
}

/*
 * Searches a picture for a template with a shape model and lays the template's cut curves over the
 * matches. A template is a model, a region and curves, read one after the other from three files
 * of one name; the read and write functions take their path from m_strPath, so it is set before
 * each call. An image must be in place before a search, and the results gather in member lists
 * until they are cleared or taken. The mutex is recursive because methods that hold it call others
 * that lock it again, as Load does with FindWithModel and FindInImage. Operator errors are logged
 * here and turned into a failed result.
 */
#include "vision/halcon/ShapeTemplate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <string>

#include "base/Log.h"
#include "geometry/entities/Line.h"
#include "geometry/math/Box3D.h"
#include "geometry/math/Dot.h"
#include "machine/parameters/PictureRecognitionParameters.h"
#include "platform/halcon/Halcon.h"
#include "vision/halcon/FolderFiles.h"
#include "vision/halcon/MatConversion.h"
#include "vision/template/TemplateStore.h"

using namespace ruviri::halcon;

// These objects live as long as the program, so their destructors, which release the model
// handles, run at exit. Each has a model handle of its own.
CShapeTemplate g_shapeTemplateRecognitionSetting;
CShapeTemplate g_shapeTemplateCamera;
CShapeTemplate g_shapeTemplateTopCamera;
CShapeTemplate g_shapeTemplateProcessPara;
CShapeTemplate g_shapeTemplateManager;
CShapeTemplate g_shapeTemplateLargeFormat;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

void LogOperatorError(const char* where, const HException& error) {
    // An empty operator name is left out together with its colon, so the line reads either "where:
    // operator: message" or "where: message".
    const std::string line = std::string(where) + ": " +
                             (error.ProcName().empty() ? "" : error.ProcName() + ": ") + error.ErrorMessage();
    WriteLog(line.c_str());
}

// The count matters as well as the kind: CentreModelOnMark takes the first image without a further
// test.
bool HoldsImage(const HObject& object) {
    return object.GetKind() == HObject::Kind::Image && object.CountObj() > 0;
}

// The vectors own their curves through bare pointers. Emptying the vector afterwards keeps a later
// call from deleting the same curves twice; pointers handed out earlier become invalid.
void DeleteCurves(std::vector<CPolyline*>& curves) {
    for (CPolyline* curve : curves)
        delete curve;
    curves.clear();
}

// Program folder + the relative path, with the missing folders created.
CString FullPathForWriting(CShapeTemplate* t) {
    // The member itself becomes the full path, so it must hold a relative path on entry. A second
    // write without a new SetName would put the program folder in front twice.
    t->m_strPath = GetProgramFolder() + t->m_strPath;
    CreateFoldersForPath(t->m_strPath);
    return t->m_strPath;
}

// The name serves as both folder and file: "A1" with ".shm" gives "/data/A1/A1.shm" below the
// program folder.
CString TemplateFile(const CString& name, const char* extension) {
    return GetProgramFolder() + "/data/" + name + "/" + name + extension;
}

}  // namespace

// The handle -1 stands for "no model"; HasModel accepts 0 and above.
CShapeTemplate::CShapeTemplate() : m_htModelID(-1) {}

CShapeTemplate::~CShapeTemplate() {
    if (HasModel()) {
        // An exception that leaves a destructor ends the program, so a refused release has to be
        // caught here.
        try {
            clear_shape_model(m_htModelID);
        } catch (const HException&) {
            // Cleared already by its user: nothing left to free.
        }
    }
    m_htModelID.Clear();
    m_hoRegion.Clear();
    m_hoImage.Clear();
    DeleteCurves(m_vecCutCurves);
    DeleteCurves(m_vecFoundCurves);
    // Points that no caller took would otherwise be lost.
    for (CPoint3D* point : m_vecFoundPoints)
        delete point;
    m_vecFoundPoints.clear();
}

bool CShapeTemplate::HasModel() const {
    // The order of the tests matters: the first element is looked at once the tuple is known not
    // to be empty, and its value once it is known to be a number.
    return !m_htModelID.IsEmpty() && m_htModelID[0].IsNumber() && m_htModelID.L() > -1;
}

// Stores the path without checking or completing it. The read functions use it as it stands, while
// the write functions put the program folder in front.
void CShapeTemplate::SetName(const CString& path) {
    Lock lock(m_mutex);
    m_strPath = path;
}

void CShapeTemplate::SetImageFromMat(cv::Mat mat) {
    if (mat.empty())
        return;
    Lock lock(m_mutex);
    // A copy of the pixels: the template keeps its image while the caller's frame is reused.
    HObject image = MatToHObject(mat.clone());
    // A matrix that the conversion refuses leaves the earlier image and its size in place.
    if (!HoldsImage(image))
        return;
    m_hoImage = image;
    m_nWidth = mat.cols;
    // The height is needed later to turn image rows, which count downwards, into y values that
    // count upwards.
    m_nHeight = mat.rows;
}

bool CShapeTemplate::CreateTemplateFolder(const CString& name) {
    // The name becomes part of a path, so it is checked before a folder is made. The result tells
    // whether the name was accepted, not whether the folders could be created.
    if (!CheckTemplateName(name, nullptr))
        return false;
    CreateFolderIfMissing(GetProgramFolder() + "/data");
    CreateFolderIfMissing(GetProgramFolder() + "/data/" + name);
    return true;
}

int CShapeTemplate::ListTemplates(CStringArray& templates) {
    templates.RemoveAll();
    return ListSubfolders(GetProgramFolder() + "/data", templates);
}

int CShapeTemplate::ListTemplateFiles(const CString& folder, CStringArray& files) {
    if (ListFiles(folder, files) == 0)
        return 0;
    return static_cast<int>(files.GetSize());
}

void CShapeTemplate::ClearCutCurves() {
    Lock lock(m_mutex);
    DeleteCurves(m_vecCutCurves);
}

// Curves obtained from GetFoundCurves are deleted here too, so a caller must have finished with
// them.
void CShapeTemplate::ClearFoundCurves() {
    Lock lock(m_mutex);
    DeleteCurves(m_vecFoundCurves);
    m_vecFoundReferences.clear();
}

std::vector<CPoint3D*> CShapeTemplate::GetMarkPoints() {
    return {};
}

// Appends a moved copy of each cut curve to m_vecFoundCurves, which owns the copies; the cut
// curves stay as they are. The y of a placed vertex is still an image row, counted downwards. The
// callers hold the lock and catch the operators' exceptions.
void CShapeTemplate::PlaceCurves(double row, double column, double angle) {
    HTuple area, refRow, refColumn, transform, originRow, originColumn;
    area_center(m_hoRegion, &area, &refRow, &refColumn);
    // The match reports the model's origin: the template point it stands for is the region's
    // centre moved by that origin.
    get_shape_model_origin(m_htModelID, &originRow, &originColumn);
    // The movement takes the template point to the match and turns by the match angle. With a
    // region centre of (100, 200), an origin of (2, -3) and a match at (150, 300) with angle 0,
    // the point (102, 197) goes to (150, 300), and a vertex at row 110, column 190 goes to (158,
    // 293).
    vector_angle_to_rigid(refRow.D() + originRow.D(), refColumn.D() + originColumn.D(), 0, row, column, angle,
                          &transform);
    for (CPolyline* curve : m_vecCutCurves) {
        auto* placed = new CPolyline();
        for (int i = 0; i < curve->GetCount(); ++i) {
            const CPoint3D vertex = curve->GetVertex(i);
            HTuple placedRow, placedColumn;
            // The vertex is taken at its whole pixel, the row first.
            affine_trans_point_2d(transform, std::trunc(vertex.m_dY), std::trunc(vertex.m_dX), &placedRow,
                                  &placedColumn);
            placed->AddVertexXYZ(placedColumn.D(), placedRow.D(), 0.0);
        }
        m_vecFoundCurves.push_back(placed);
    }
}

// Scores and overlap come in percent, angles in whole degrees. Results are added to what the lists
// already hold. With m_bCrossPoint set, m_vecFoundCurves must be empty on entry, because the two
// curves of a match are taken from its first two places.
bool CShapeTemplate::FindInImage(int minScore, int maxOverlap, int startAngle, int endAngle) {
    Lock lock(m_mutex);
    if (!HoldsImage(m_hoImage))
        return false;
    try {
        HTuple start, extent, rows, columns, angles, scores;
        TupleRad(startAngle, &start);
        // The operator wants a start and an extent, not an end: -10 to 30 degrees becomes a start
        // of -10 and an extent of 40, both in radians.
        TupleRad(endAngle - startAngle, &extent);
        // The first 0 sets no limit to the number of matches, so the loop below handles every
        // instance that reaches the score. A minimum score of 70 is passed as 0.7.
        find_shape_model(m_hoImage, m_htModelID, start, extent, minScore / 100.0, 0, maxOverlap / 100.0,
                         "least_squares", 0, 0.9, &rows, &columns, &angles, &scores);
        if (rows.Length() == 0)
            return false;
        bool everyPoint = true;
        for (Hlong i = 0; i < rows.Length(); ++i) {
            PlaceCurves(rows[i].D(), columns[i].D(), angles[i].D());
            if (!m_bCrossPoint) {
                // Without a crossing point the placed curves stay in the list, and the match
                // position is kept beside them with y upwards: row 100 in a picture 480 high
                // becomes 380.
                m_vecFoundReferences.emplace_back(columns[i].D(),
                                                  static_cast<double>(m_nHeight) - rows[i].D(), 0.0);
                continue;
            }
            // A crossing needs exactly two cut lines. Any other number ends the search, since the
            // further matches would place the same number of curves.
            if (m_vecFoundCurves.size() != 2)
                return false;
            const double h = static_cast<double>(m_nHeight);
            CPolyline* a = m_vecFoundCurves[0];
            CPolyline* b = m_vecFoundCurves[1];
            const CPoint3D a0 = a->GetStartPoint(), a1 = a->GetEndPoint();
            const CPoint3D b0 = b->GetStartPoint(), b1 = b->GetEndPoint();
            // Each curve counts as the straight line from its first to its last point; vertices
            // between them have no influence. Both ends are flipped to y upwards, so the crossing
            // comes out in that system too.
            CLine first(a0.m_dX, h - a0.m_dY, a1.m_dX, h - a1.m_dY);
            CLine second(b0.m_dX, h - b0.m_dY, b1.m_dX, h - b1.m_dY);
            CDot crossing;
            if (first.IntersectLines(&crossing, &second)) {
                m_vecFoundPoints.push_back(new CPoint3D(crossing.m_dX, crossing.m_dY, 0.0));
            } else {
                // Parallel or zero-length cut lines have no crossing; a point at the origin would be
                // taken for a mark.
                WriteLog(
                    "CShapeTemplate::FindInImage: the cut lines of the template do not cross; no point "
                    "for this match");
                // The remaining matches are still worked through and their points kept; a false
                // result can therefore come with points in the list.
                everyPoint = false;
            }
            // The curves were needed for the crossing alone. Removing them lets the next match
            // find exactly its own two in the list.
            DeleteCurves(m_vecFoundCurves);
        }
        return everyPoint;
    } catch (const HException& error) {
        LogOperatorError("CShapeTemplate::FindInImage", error);
        return false;
    }
}

// Reads model, region and curves in that order and stops at the first failure. The caller must
// hold the lock, because m_strPath is rewritten before each read and keeps the path tried last.
bool CShapeTemplate::ReadTemplateFiles(const CString& name) {
    // The names come from the recognition file: "../x" would read files outside the data folder.
    if (!CheckTemplateName(name, nullptr)) {
        WriteLog(("error - the template name \"" + name.str() + "\" is not a name: the template is not read")
                     .c_str());
        return false;
    }
    m_strPath = TemplateFile(name, ".shm");
    if (!ReadHalconShapeModel(this))
        return false;
    m_strPath = TemplateFile(name, ".tif");
    if (!ReadHalconRegion(this))
        return false;
    m_strPath = TemplateFile(name, ".abc");
    return ReadTemplateCurves(this);
}

// With reuse and a loaded model, no file is read. Otherwise the named templates are read and
// searched in turn, their results adding up in the same lists, and the last one read stays loaded.
void CShapeTemplate::FindWithModel(bool reuse, const PictureRecognitionParameters* para) {
    if (para == nullptr)
        return;
    Lock lock(m_mutex);
    if (reuse && HasModel()) {
        FindInImage(para->m_iTemplate_min_score, para->m_iTemplate_max_overlap, para->m_iTemplate_Start_angle,
                    para->m_iTemplate_End_angle);
        return;
    }
    // The count is held to the names present: a count of 5 with 3 names reads 3, and a count of
    // zero or less reads none.
    const int count =
        std::min<int>(para->m_iTemplateCount, static_cast<int>(para->m_strTemplateName.GetSize()));
    for (int i = 0; i < count; ++i) {
        if (!ReadTemplateFiles(para->m_strTemplateName[i]))
            continue;  // a template with a missing file is skipped
        FindInImage(para->m_iTemplate_min_score, para->m_iTemplate_max_overlap, para->m_iTemplate_Start_angle,
                    para->m_iTemplate_End_angle);
    }
}

// Starts a fresh search: earlier curves and reference points go and the templates are read from
// disk again. Without an image it returns before that, and the earlier results stay.
void CShapeTemplate::Load(const PictureRecognitionParameters* para) {
    if (para == nullptr)
        return;
    Lock lock(m_mutex);
    if (!HoldsImage(m_hoImage))
        return;
    DeleteCurves(m_vecFoundCurves);
    m_vecFoundReferences.clear();
    FindWithModel(false, para);
}

// Uses the first match, which is the one with the highest score since the operator sorts by score.
// x and y are set from the placed curves, with y as an image row counted downwards, and stay
// untouched when nothing is found.
bool CShapeTemplate::FindBestMatch(int minScore, int maxOverlap, int startAngle, int endAngle, double& x,
                                   double& y) {
    Lock lock(m_mutex);
    DeleteCurves(m_vecFoundCurves);
    m_vecFoundReferences.clear();
    if (!HoldsImage(m_hoImage))
        return false;
    try {
        HTuple start, extent, rows, columns, angles, scores;
        TupleRad(startAngle, &start);
        TupleRad(endAngle - startAngle, &extent);
        find_shape_model(m_hoImage, m_htModelID, start, extent, minScore / 100.0, 0, maxOverlap / 100.0,
                         "least_squares", 0, 0.9, &rows, &columns, &angles, &scores);
        if (rows.Length() == 0)
            return false;
        const std::size_t before = m_vecFoundCurves.size();
        PlaceCurves(rows[0].D(), columns[0].D(), angles[0].D());
        for (std::size_t i = before; i < m_vecFoundCurves.size(); ++i) {
            // Each pass overwrites the one before, so with several cut curves the centre of the
            // last one's bounding box is returned.
            const CDot centre = m_vecFoundCurves[i]->GetBoundingRect(true).GetCenter();
            x = centre.m_dX;
            y = centre.m_dY;
        }
        return true;
    } catch (const HException& error) {
        LogOperatorError("CShapeTemplate::FindBestMatch", error);
        return false;
    }
}

namespace {

// The grey-weighted centre of gravity (row, column) of the mark inside the region of a one-channel
// picture. The ground is the grey most of the region's border pixels have (the region is drawn
// round the mark, or is the mark's outline widened a little so that the mark's edge lies inside);
// the mark is what stands out from it. A pixel weighs by how far its grey lies from the ground
// towards the mark's grey, so a pixel the mark's edge half covers weighs a half; holes of the mark
// weigh fully.
bool MarkCentroid(const cv::Mat& grey, const HRegion& region, double& row, double& column) {
    const cv::Rect box = region.BoundingBox();
    constexpr int kWiden = 3;
    // Room for widening by 3 pixels plus one free pixel on each side, cut to the picture. A box
    // from column 10 with width 20 gives columns 6 to 33, while the widened region reaches from 7
    // to 32.
    const cv::Rect area = cv::Rect(box.x - kWiden - 1, box.y - kWiden - 1, box.width + 2 * kWiden + 2,
                                   box.height + 2 * kWiden + 2) &
                          cv::Rect(0, 0, grey.cols, grey.rows);
    if (area.width < 3 || area.height < 3)
        return false;
    cv::Mat inside(area.size(), CV_8U, cv::Scalar(0));
    for (const HRun& run : region.runs) {
        const int y = run.row - area.y;
        const int x0 = std::max(run.columnBegin - area.x, 0),
                  x1 = std::min(run.columnEnd - area.x, area.width - 1);
        if (y < 0 || y >= area.height || x0 > x1)
            continue;
        // A run includes its last column but colRange excludes its end, hence the + 1: columns 10
        // to 14 with area.x = 6 become colRange(4, 9).
        inside.row(y).colRange(x0, x1 + 1).setTo(255);
    }
    cv::dilate(inside, inside,
               cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * kWiden + 1, 2 * kWiden + 1}));
    const cv::Mat part = grey(area);
    std::vector<std::uint8_t> values;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (inside.at<std::uint8_t>(y, x) != 0)
                values.push_back(part.at<std::uint8_t>(y, x));
    if (values.size() < 9)
        return false;
    // Otsu's split of the region's greys into two classes.
    std::array<double, 256> histogram{};
    for (std::uint8_t v : values)
        histogram[v] += 1.0;
    const double total = static_cast<double>(values.size());
    double sumAll = 0.0;
    for (int v = 0; v < 256; ++v)
        sumAll += v * histogram[v];
    double bestSplit = -1.0, weightLow = 0.0, sumLow = 0.0;
    int split = 0;
    // Tries each threshold t with the classes v <= t and v > t and keeps the one that separates
    // them most. With 40 pixels of grey 50 and 60 of grey 200, t = 50 scores 40 * 60 * 150 * 150;
    // the thresholds up to 199 score the same, and the strict comparison keeps the first. A region
    // of a single grey has no valid split and leaves one class empty, which is refused below.
    for (int t = 0; t < 255; ++t) {
        weightLow += histogram[t];
        sumLow += t * histogram[t];
        const double weightHigh = total - weightLow;
        if (weightLow == 0.0 || weightHigh == 0.0)
            continue;
        const double meanLow = sumLow / weightLow, meanHigh = (sumAll - sumLow) / weightHigh;
        const double between = weightLow * weightHigh * (meanLow - meanHigh) * (meanLow - meanHigh);
        if (between > bestSplit) {
            bestSplit = between;
            split = t;
        }
    }
    // The ground is the class most of the widened region's border pixels fall in.
    cv::Mat eroded;
    // Outside the matrix counts as 0, so region pixels at the edge of the picture are border
    // pixels too. OpenCV's default border value would not erode them.
    cv::erode(inside, eroded, cv::Mat(), {-1, -1}, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    const cv::Mat border = inside & ~eroded;
    int borderLow = 0, borderHigh = 0;
    std::vector<double> low, high;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            if (inside.at<std::uint8_t>(y, x) == 0)
                continue;
            const std::uint8_t v = part.at<std::uint8_t>(y, x);
            (v <= split ? low : high).push_back(v);
            if (border.at<std::uint8_t>(y, x) != 0)
                ++(v <= split ? borderLow : borderHigh);
        }
    if (low.empty() || high.empty())
        return false;
    // A median is hardly moved by the mixed greys along the mark's edge, as a mean would be. It
    // reorders the list, whose order is no longer needed.
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const bool darkMark = borderHigh >= borderLow;
    const double ground = darkMark ? median(high) : median(low);
    const double ink = darkMark ? median(low) : median(high);
    constexpr double kLeastContrast = 10.0;
    // This also keeps the divisor ink - ground below away from zero.
    if (!(std::fabs(ground - ink) >= kLeastContrast))
        return false;
    // The mark's weights, and the holes it encloses: ground pixels that no path of ground joins to
    // the outside of the widened region. Passable (255): the frame, the outside and the ground.
    cv::Mat weight(area.size(), CV_64F, cv::Scalar(0));
    // The extra frame of one pixel gives the fill a passable start at (0, 0) and a way round the
    // whole area, even where the region touches the picture's edge. Indices into this matrix are
    // therefore shifted by 1.
    cv::Mat passable(area.size() + cv::Size(2, 2), CV_8U, cv::Scalar(255));
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            if (inside.at<std::uint8_t>(y, x) == 0)
                continue;
            // The sign cancels, so dark and bright marks work alike. With ground 200 and ink 40, a
            // grey of 120 gives -80 / -160 = 0.5, and a grey of 210 gives a negative value that
            // becomes 0.
            const double w = (part.at<std::uint8_t>(y, x) - ground) / (ink - ground);
            // A little of the ground's noise is no mark.
            weight.at<double>(y, x) = w < 0.02 ? 0.0 : w > 0.98 ? 1.0 : w;
            if (w >= 0.5)
                passable.at<std::uint8_t>(y + 1, x + 1) = 0;
        }
    cv::Mat reached = passable.clone();
    // Four neighbours, not eight: the fill must not slip diagonally through a thin outline, or the
    // hole behind it would be taken for outside ground.
    cv::floodFill(reached, cv::Point(0, 0), cv::Scalar(128), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    double sum = 0.0, sumRow = 0.0, sumColumn = 0.0;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            if (inside.at<std::uint8_t>(y, x) == 0)
                continue;
            double w = weight.at<double>(y, x);
            if (reached.at<std::uint8_t>(y + 1, x + 1) == 255)
                w = 1.0;  // ground the outside does not reach: a hole of the mark
            sum += w;
            // Adding the area's corner turns the local position back into picture coordinates.
            sumRow += w * (y + area.y);
            sumColumn += w * (x + area.x);
        }
    if (!(sum > 0.0))
        return false;
    row = sumRow / sum;
    column = sumColumn / sum;
    return true;
}

}  // namespace

// Makes matches report the mark's centre of gravity instead of the region's centre. The current
// image must be the one the region belongs to, because the region's coordinates are applied to it
// directly.
bool CShapeTemplate::CentreModelOnMark() {
    Lock lock(m_mutex);
    if (!HasModel() || !HoldsImage(m_hoImage) || m_hoRegion.GetKind() != HObject::Kind::Region ||
        m_hoRegion.Regions().empty() || m_hoRegion.Regions()[0].IsEmpty())
        return false;
    const HImage& image = m_hoImage.Images().front();
    if (image.channels.empty())
        return false;
    double row = 0.0, column = 0.0;
    // The first channel alone is measured; for a three-channel matrix converted by MatToHObject
    // that is red.
    if (!MarkCentroid(image.channels.front(), m_hoRegion.Regions()[0], row, column))
        return false;
    try {
        HTuple area, centreRow, centreColumn;
        area_center(m_hoRegion, &area, &centreRow, &centreColumn);
        // The origin is an offset from the region's centre: a centre of (100, 200) and a mark at
        // (101.5, 198) give (1.5, -2). PlaceCurves adds the same offset again, so the placed
        // curves keep their position on the object.
        set_shape_model_origin(m_htModelID, row - centreRow.D(), column - centreColumn.D());
        return true;
    } catch (const HException& error) {
        LogOperatorError("CShapeTemplate::CentreModelOnMark", error);
        return false;
    }
}

bool CShapeTemplate::FindSmallTemplate(cv::Mat picture, const PictureRecognitionParameters* para, double& x,
                                       double& y) {
    if (picture.empty() || para == nullptr)
        return false;
    Lock lock(m_mutex);
    // The picture is not cloned as in SetImageFromMat. A one-channel picture shares its pixels
    // with m_hoImage, which keeps them after the return, so the caller must not write them while
    // that image is in use.
    HObject image = MatToHObject(picture);
    if (!HoldsImage(image))
        return false;
    m_hoImage = image;
    // A loaded model is used again without looking at the name in para. The files are read when
    // there is no model, and then exactly one name must be given.
    if (!HasModel()) {
        if (para->m_strTemplateName_small.GetSize() != 1)
            return false;
        if (!ReadTemplateFiles(para->m_strTemplateName_small[0]))
            return false;
    }
    return FindBestMatch(para->m_iTemplate_min_score, para->m_iTemplate_max_overlap,
                         para->m_iTemplate_Start_angle, para->m_iTemplate_End_angle, x, y);
}

std::vector<CPolyline*> CShapeTemplate::GetFoundCurves() {
    Lock lock(m_mutex);
    if (!HoldsImage(m_hoImage))
        return {};
    const double h = static_cast<double>(m_nHeight);
    // The flip changes the stored curves themselves, from rows to y upwards. The returned pointers
    // are those same curves: they still belong to the template, and the caller must not delete
    // them.
    for (CPolyline* curve : m_vecFoundCurves)
        for (INT_PTR i = 0; i < curve->m_pts.GetSize(); ++i)
            curve->m_pts[i]->m_dY = h - curve->m_pts[i]->m_dY;
    return m_vecFoundCurves;
}

// Finds long straight edges and returns the midpoint of one as x, y in picture pixels. The list
// must be empty on entry, because pairs already in it would take part in the choice. right and
// bottom pick among several lines.
bool CShapeTemplate::FindEdgeLineMidpoint(cv::Mat picture, std::vector<double>& midpoints, bool right,
                                          bool bottom) {
    try {
        const HObject image = MatToHObject(picture);
        if (!HoldsImage(image))
            return false;
        HTuple width, height, shorter;
        GetImageSize(image, &width, &height);
        const Hlong w = width.L(), h = height.L();
        HObject part, smooth, edges, smoothed, segments, lines;
        CropPart(image, &part, 5, 5, w - 10, h - 10);
        TupleMin2(w - 10, h - 10, &shorter);
        // A line must be longer than half the shorter side of the cropped part: a picture of 200
        // by 100 is cropped to 190 by 90 and needs more than 45.
        const Hlong minimumLength = shorter.L() / 2;
        GaussFilter(part, &smooth, 5);
        EdgesSubPix(smooth, &edges, "canny", 1.5, 25, 70);
        SmoothContoursXld(edges, &smoothed, 11);
        SegmentContoursXld(smoothed, &segments, "lines", 8, 20, 15);
        UnionAdjacentContoursXld(segments, &lines, 10, 1, "attr_keep");
        HTuple count;
        CountObj(lines, &count);
        bool first = true, horizontal = false;
        for (Hlong i = 1; i <= count.L(); ++i) {
            HObject line;
            SelectObj(lines, &line, i);
            // A contour of a single point is no line (the fit would refuse it).
            if (line.Xlds().front().points.size() < 2)
                continue;
            HTuple rowBegin, columnBegin, rowEnd, columnEnd, nr, nc, dist, length;
            FitLineContourXld(line, "tukey", -1, 0, 10, 3, &rowBegin, &columnBegin, &rowEnd, &columnEnd, &nr,
                              &nc, &dist);
            DistancePp(rowBegin, columnBegin, rowEnd, columnEnd, &length);
            if (!(length.D() > static_cast<double>(minimumLength)))
                continue;
            // The values are stored as a flat list of x, y pairs; the 5 puts back the margin cut
            // off by CropPart.
            midpoints.push_back((columnBegin.D() + columnEnd.D()) / 2 + 5);
            midpoints.push_back((rowBegin.D() + rowEnd.D()) / 2 + 5);
            if (first) {
                const double angle = std::atan2(rowEnd.D() - rowBegin.D(), columnEnd.D() - columnBegin.D()) *
                                     180 / 3.14159265358979;
                // The first line that is long enough decides the direction for the whole choice.
                // Angles near 180 count as horizontal too, since a line may run from right to
                // left.
                horizontal = std::abs(angle) < 45 || std::abs(angle) > 135;
                first = false;
            }
        }
        if (midpoints.size() > 2) {
            std::size_t chosen = 0;
            // Horizontal lines are compared by y and others by x, and a tie keeps the earlier one.
            // For {50, 20, 52, 80}, horizontal with bottom set, 80 beats 20 and {52, 80} remains.
            for (std::size_t k = 2; k + 1 < midpoints.size(); k += 2) {
                const double value = horizontal ? midpoints[k + 1] : midpoints[k];
                const double best = horizontal ? midpoints[chosen + 1] : midpoints[chosen];
                const bool larger = horizontal ? bottom : right;
                if (larger ? value > best : value < best)
                    chosen = k;
            }
            const double x = midpoints[chosen], y = midpoints[chosen + 1];
            midpoints = {x, y};
        }
        return midpoints.size() == 2;
    } catch (const HException& error) {
        LogOperatorError("CShapeTemplate::FindEdgeLineMidpoint", error);
        return false;
    }
}

CString GetTemplateFolder() {
    return GetProgramFolder() + "/data/";
}

void WriteHalconImage(CShapeTemplate* t) {
    Lock lock(t->m_mutex);
    if (!HoldsImage(t->m_hoImage))
        return;
    const CString path = FullPathForWriting(t);
    const int dot = path.ReverseFind('.');
    // The file extension names the format: "a.tif" is written as "tif".
    const CString format = dot >= 0 ? path.Mid(dot + 1) : CString();
    try {
        write_image(t->m_hoImage, format.GetString(), 0, path.GetString());
    } catch (const HException& error) {
        LogOperatorError("WriteHalconImage", error);
    }
}

void ReadHalconImage(CShapeTemplate* t) {
    Lock lock(t->m_mutex);
    if (!FileExists(t->m_strPath))
        return;
    try {
        // Reading into a local object first means that a missing or unreadable file leaves the
        // template's earlier image and size as they were.
        HObject image;
        HTuple width, height;
        read_image(&image, t->m_strPath.GetString());
        GetImageSize(image, &width, &height);
        t->m_hoImage = image;
        t->m_nWidth = width.L();
        t->m_nHeight = height.L();
    } catch (const HException& error) {
        LogOperatorError("ReadHalconImage", error);
    }
}

void WriteHalconRegion(CShapeTemplate* t) {
    Lock lock(t->m_mutex);
    if (t->m_hoRegion.GetKind() != HObject::Kind::Region || t->m_hoRegion.CountObj() == 0)
        return;
    const CString path = FullPathForWriting(t);
    try {
        write_region(t->m_hoRegion, path.GetString());
    } catch (const HException& error) {
        LogOperatorError("WriteHalconRegion", error);
    }
}

bool ReadHalconRegion(CShapeTemplate* t) {
    Lock lock(t->m_mutex);
    if (!FileExists(t->m_strPath)) {
        // Unlike the image, the region is emptied on failure, so a region of an earlier template
        // is not combined with a newly read model.
        t->m_hoRegion.Clear();
        return false;
    }
    try {
        HObject region;
        read_region(&region, t->m_strPath.GetString());
        t->m_hoRegion = region;
        return true;
    } catch (const HException& error) {
        LogOperatorError("ReadHalconRegion", error);
        t->m_hoRegion.Clear();
        return false;
    }
}

void WriteHalconShapeModel(CShapeTemplate* t) {
    Lock lock(t->m_mutex);
    if (!(t->m_htModelID.Length() == 1 && t->m_htModelID[0].IsNumber() && t->m_htModelID.L() >= 0))
        return;
    const CString path = FullPathForWriting(t);
    try {
        write_shape_model(t->m_htModelID, path.GetString());
    } catch (const HException& error) {
        LogOperatorError("WriteHalconShapeModel", error);
    }
}

bool ReadHalconShapeModel(CShapeTemplate* t) {
    Lock lock(t->m_mutex);
    // The model read before is released: a search that reads its templates on every picture would
    // otherwise keep one more model per picture.
    if (t->m_htModelID.Length() == 1 && t->m_htModelID[0].IsNumber() && t->m_htModelID.L() >= 0) {
        try {
            clear_shape_model(t->m_htModelID);
        } catch (const HException&) {
            // Cleared by its user already.
        }
    }
    // Reset before the file is looked for: if the read fails, the template has no model, and the
    // released handle is not used or released again.
    t->m_htModelID = HTuple(-1);
    if (!FileExists(t->m_strPath))
        return false;
    try {
        HTuple model;
        read_shape_model(t->m_strPath.GetString(), &model);
        t->m_htModelID = model;
        return true;
    } catch (const HException& error) {
        // A damaged or foreign model counts as missing: the template is made again.
        LogOperatorError("ReadHalconShapeModel", error);
        return false;
    }
}

void WriteTemplateCurves(CShapeTemplate* t) {
    Lock lock(t->m_mutex);
    // With no curves nothing is written, and a curve file already there stays as it is.
    if (t->m_vecCutCurves.empty())
        return;
    const CString path = FullPathForWriting(t);
    CPolyline::SaveTemplateCuttingCurves(path, t->m_vecCutCurves);
}

bool ReadTemplateCurves(CShapeTemplate* t) {
    Lock lock(t->m_mutex);
    if (!FileExists(t->m_strPath))
        return false;
    // The old curves are freed once the new file is known to exist; with a missing file they stay.
    DeleteCurves(t->m_vecCutCurves);
    CPolyline::LoadTemplateCuttingCurves(t->m_strPath, t->m_vecCutCurves);
    // A file without curves counts as a failure, because a match would then have nothing to place.
    return !t->m_vecCutCurves.empty();
}

// The path is used as given; the program folder is not added here.
void WriteHalconTuple(const HTuple& tuple, const CString& path) {
    CreateFoldersForPath(path);
    try {
        write_tuple(tuple, path.GetString());
    } catch (const HException& error) {
        LogOperatorError("WriteHalconTuple", error);
    }
}

void ReadHalconTuple(HTuple* tuple, const CString& path) {
    tuple->Clear();
    if (!FileExists(path))
        return;
    try {
        read_tuple(path.GetString(), tuple);
    } catch (const HException& error) {
        LogOperatorError("ReadHalconTuple", error);
        // A failed read may have left something in the tuple, so it is emptied again: the caller
        // sees an empty tuple for a missing file and for an unreadable one.
        tuple->Clear();
    }
}

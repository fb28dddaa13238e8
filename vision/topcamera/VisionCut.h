#pragma once
// The steps of the vision-placed cut that need no window: the mark centres of a job, the wait for
// the top camera's picture file, the search of the templates in that picture with the check of
// their number against the job's marks and the mapping of every found mark to machine millimetres,
// and the "Default" template made from one contour of a picture. The vision dialog and its worker
// thread call these; the tests run them on synthetic pictures.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "geometry/math/Point3D.h"
#include "geometry/polyline/Polyline.h"

class CCurveGroup;
class CCameraCalidGrid;
class CShapeTemplate;
struct PictureRecognitionParameters;

class CCompoundCurve;

// The point a mark is placed by: the centre of gravity of the area its vertex chain encloses,
// which stays on the mark at any turn (a bounding box's centre does not, for a mark without
// symmetry); along its length for a chain that encloses nothing. The template's reference point
// is the same point of the printed mark. z 0.
CPoint3D MarkCentroid(const CCompoundCurve& curve);

// The reference points (MarkCentroid) of the group's mark curves, in the group's order.
std::vector<CPoint3D> MarkCurveCentres(CCurveGroup* group);

// Waits for a readable picture at path: every step sleeps (sleep) and tries to read it; a file that
// exists but does not decode yet is read again. Empty when the limit passes or stop is set.
cv::Mat WaitForPictureFile(const std::string& path, std::chrono::milliseconds limit,
                           const std::atomic<bool>& stop,
                           const std::function<void(std::chrono::milliseconds)>& sleep,
                           std::chrono::milliseconds step = std::chrono::milliseconds(100));

struct MarkLocation {
    enum class Status {
        Located,        // one machine point per found mark, in the search's order
        CountMismatch,  // found differs from the job's mark count; nothing located
        BadZone,        // a found mark fell where the zone mapping has no answer; nothing located
    };
    Status status = Status::CountMismatch;
    int found = 0;
    // The found contours in picture pixels with y upward (shown in the picture control).
    std::vector<std::unique_ptr<CPolyline>> contours;
    std::vector<CPoint3D> machine;  // mm
};

// Searches every template named in para in the picture (the template object takes a copy of it),
// compares the number found with markCount and maps the template's reference point at every match
// (the mark's centre of gravity, the model's origin) through the zone grid.
MarkLocation LocateMarks(const cv::Mat& picture, const PictureRecognitionParameters& para,
                         CShapeTemplate& shapes, const CCameraCalidGrid& grid, int markCount);

// The template name that the dialog makes and then searches alone.
inline constexpr const char* kDefaultTemplateName = "Default";

// Makes the shape model of the region inside source (picture pixels, y upward) over the angles
// startAngle .. endAngle (degrees), makes source (in rows) its only cut curve and writes the four
// files of the template "Default" under the program folder's "data/". False, nothing written and
// the library's text in error, when the picture is empty, the polygon gives no region or the
// library refuses the model.
bool MakeDefaultTemplate(CShapeTemplate& shapes, const cv::Mat& picture, const CPolyline& source,
                         int startAngle, int endAngle, std::string& error);

// The angles of an angle list in degrees: the text split at ";" (the text after the last ";" is
// always one more piece, even when empty), each piece read as a number; a piece that is empty or
// no finite number reads as 0. So "" gives one angle 0 and "0;" two.
std::vector<double> ParseAngleList(const std::string& text);

// The skeleton mode's line contours of a picture: the lines of its thresholded part (grey from
// m_thread_value up) found with the Gaussian line extractor, cut into straight and arc pieces, and
// for every angle of m_str_angle_select the open pieces within 0.2 rad of that direction, joined
// when collinear and filtered by length; all in one list, angle by angle, in picture pixels with y
// upward. An empty picture gives none. Bad line parameters throw the vision library's exception.
std::vector<std::unique_ptr<CPolyline>> ExtractLineContours(const cv::Mat& picture,
                                                            const PictureRecognitionParameters& para);

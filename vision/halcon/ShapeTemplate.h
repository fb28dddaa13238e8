#pragma once
// The shape template working set: one template (picture, region, shape model, cut curves) while it is
// made, stored, loaded and searched, the template folder "data/" under the program folder (one
// subfolder per template with its ".shm", ".tif", ".jpg" and ".abc" files), and the searches that
// find templates in a picture and place their cut curves there.
//
// Threads: each window module keeps its own instance. Every public operation that touches members
// takes the instance's lock, so a window that uses its instance from a worker thread and from its
// message loop cannot let the two overlap. The recognitions that use no member (FindEdgeLineMidpoint)
// take no lock. Nothing is thrown out of this class: an operator error is logged once with the
// operator's name and gives the operation's "not found" or missing-file result.
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

#include "geometry/math/Point3D.h"
#include "geometry/polyline/Polyline.h"
#include "platform/halcon/HObject.h"
#include "platform/halcon/HTuple.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/String.h"

struct PictureRecognitionParameters;

class CShapeTemplate {
public:
    long long m_nWidth = 0;   // width of the current image; 0 before one is read or taken over
    long long m_nHeight = 0;  // height of the current image; turns rows into upward y values
    CString m_strPath;        // the path of the next file operation
    ruviri::halcon::HObject m_hoImage;
    ruviri::halcon::HTuple m_htModelID;  // -1: no model
    ruviri::halcon::HObject m_hoRegion;
    std::vector<CPolyline*> m_vecCutCurves;    // owned; pixels of the template picture (x column, y row)
    std::vector<CPolyline*> m_vecFoundCurves;  // owned; the curves placed at the last search's matches
    // The model's origin (the template's reference point) at every match of the last search, in
    // picture coordinates (x the column, y = m_nHeight - row), in the order of the matches.
    std::vector<CPoint3D> m_vecFoundReferences;
    // Cross points of the matches in cross-point mode; a caller that moves them into its own list owns
    // them and empties this one. Points nobody took are deleted with the object.
    std::vector<CPoint3D*> m_vecFoundPoints;
    bool m_bCrossPoint = false;
    // Taken by the public operations on members; recursive, since they call one another.
    mutable std::recursive_mutex m_mutex;

    CShapeTemplate();
    ~CShapeTemplate();
    CShapeTemplate(const CShapeTemplate&) = delete;
    CShapeTemplate& operator=(const CShapeTemplate&) = delete;

    // The path of the next file operation.
    void SetName(const CString& path);
    // A non-empty matrix becomes the current image (and its size); an empty one changes nothing.
    void SetImageFromMat(cv::Mat mat);

    // Creates program folder + "/data/" + name when it is not a folder yet; true. False, creating
    // nothing, for a name that is not a template name (CheckTemplateName).
    bool CreateTemplateFolder(const CString& name);
    // The full paths of the template subfolders (the array emptied first); their number.
    int ListTemplates(CStringArray& templates);
    // Appends the full paths of the folder's files; 0 when it has none, else the array's size.
    int ListTemplateFiles(const CString& folder, CStringArray& files);

    void ClearCutCurves();
    void ClearFoundCurves();
    // Always an empty list.
    std::vector<CPoint3D*> GetMarkPoints();

    // Searches the loaded model in the current image (scores and overlap in percent, angles in
    // degrees) and places the cut curves at every match; in cross-point mode each match becomes the
    // crossing of the template's two cut lines instead (y upward). True when the model was found at
    // least once and, in cross-point mode, every match gave a point.
    bool FindInImage(int minScore, int maxOverlap, int startAngle, int endAngle);
    // Every template named in the record (m_iTemplateCount names), searched in list order; the found
    // curves are replaced. Nothing for a null record or without an image.
    void Load(const PictureRecognitionParameters* para);
    // The loaded model again (reuse and a model loaded) or the loop of Load without emptying the found
    // curves first.
    void FindWithModel(bool reuse, const PictureRecognitionParameters* para);
    // Moves the model's origin onto the centre of gravity of the mark inside the region: the print
    // that stands out from the ground the region's border lies on, its holes filled, weighted by its
    // grey values so that its edge pixels count by how much of them it covers. That point does not
    // move on the mark when the mark is turned, wherever the region was drawn round it, and it is the
    // centroid of the mark's drawn outline. False, the origin unchanged, without a model, picture or
    // region, or when the region holds no contrast.
    bool CentreModelOnMark();
    // The single small template in the picture; x, y the centre of the bounding rectangle of the last
    // cut curve placed (picture rows, no flip).
    bool FindSmallTemplate(cv::Mat picture, const PictureRecognitionParameters* para, double& x, double& y);
    // The best match only; x, y as FindSmallTemplate.
    bool FindBestMatch(int minScore, int maxOverlap, int startAngle, int endAngle, double& x, double& y);
    // With an image: turns every found vertex's y into m_nHeight − y, in the stored curves, and lists
    // the curves (still owned by the object); without an image an empty list.
    std::vector<CPolyline*> GetFoundCurves();

    // The midpoint (x, y appended to the list) of the outermost long straight edge of the picture on
    // the chosen side; true when exactly one results. Uses no member.
    static bool FindEdgeLineMidpoint(cv::Mat picture, std::vector<double>& midpoints, bool right,
                                     bool bottom);

    // Mark recognition by region features (no template; touch no member, take no lock). Frames are
    // 8-bit, one or three channels; results are frame pixels (x the column, y the row). r is the
    // nominal radius (half a square's side, a cross's arm), t the grey threshold, q the tolerance
    // factor (every feature within [value * q, value / q]; above 1 or not above 0 counts as 0.65),
    // shape 0 circle, 1 square, 2 cross, bright: marks lighter than the ground. An operator error is
    // logged once and answers false.
    // Exactly one mark of plausible size: its smallest enclosing circle's centre and radius.
    static bool FindSingleMark(cv::Mat frame, int r, int t, double& x, double& y, double& radius, double q,
                               int shape, bool bright);
    // Exactly two circular marks: the list emptied and both centres appended (column, row, 0);
    // radius: that of the last region tested.
    static bool FindTwoCircleMarks(cv::Mat frame, int r, int t, std::vector<CPoint3D>& centres,
                                   double& radius, double q, int shape, bool bright);
    // A point where the edge of a large dark area (grey at most t, a tenth of the picture or more)
    // crosses the area's middle row (or middle column when no row crossing lies clear of the
    // border). Several areas: axis false picks by centre column (side 0 leftmost, 1 rightmost),
    // axis true by centre row (side 2 topmost, 3 bottommost); other combinations find nothing.
    static bool FindDarkAreaEdgePoint(cv::Mat frame, int t, double& x, double& y, bool axis, int side);

private:
    bool HasModel() const;
    // Reads the ".shm", ".tif" and ".abc" files of the template, each only when the one before was
    // read; false at the first that fails.
    bool ReadTemplateFiles(const CString& name);
    // Appends the cut curves placed at one match.
    void PlaceCurves(double row, double column, double angle);
};

// The template folder: program folder + "/data/".
CString GetTemplateFolder();

// File operations on the object's m_strPath. The writers take a path relative to the program folder
// ("/data/A/A.shm") and leave the full path in m_strPath; the readers take the full path.
void WriteHalconImage(CShapeTemplate* shapeTemplate);
void ReadHalconImage(CShapeTemplate* shapeTemplate);
void WriteHalconRegion(CShapeTemplate* shapeTemplate);
bool ReadHalconRegion(CShapeTemplate* shapeTemplate);
void WriteHalconShapeModel(CShapeTemplate* shapeTemplate);
// A damaged or foreign model file counts as missing (handle −1, false), with a log line.
bool ReadHalconShapeModel(CShapeTemplate* shapeTemplate);
void WriteTemplateCurves(CShapeTemplate* shapeTemplate);
bool ReadTemplateCurves(CShapeTemplate* shapeTemplate);
// Tuples at a full path; a missing or unreadable file gives an empty tuple.
void WriteHalconTuple(const ruviri::halcon::HTuple& tuple, const CString& path);
void ReadHalconTuple(ruviri::halcon::HTuple* tuple, const CString& path);

// The six instances, one per window module that works with templates, created at program start.
extern CShapeTemplate g_shapeTemplateRecognitionSetting;  // camera recognition setting dialog
extern CShapeTemplate g_shapeTemplateCamera;              // camera dialog
extern CShapeTemplate g_shapeTemplateTopCamera;           // top-camera picture dialog
extern CShapeTemplate g_shapeTemplateProcessPara;         // image-processing parameter dialog
extern CShapeTemplate g_shapeTemplateManager;             // template management dialog
extern CShapeTemplate g_shapeTemplateLargeFormat;         // large-format top-camera dialog

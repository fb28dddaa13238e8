#pragma once
// The shape-model template store: one folder per template under program folder + "/data/", holding
// name + ".shm" (the model), ".tif" (the region), ".jpg" (the whole template picture) and, when the
// template has cut curves, ".abc". The procedures here make a template from an outline drawn on a
// picture control, write its files, load them back for editing and delete a template, all through
// one template object (CShapeTemplate).
//
// Coordinates: the picture control has x = column and y = H − row (H the picture height). A region
// polygon takes row = H − trunc(y), column = trunc(x); stored cut curves hold (x, H − y, z).
//
// Template names come from the operator and become folder names: a name is refused (with a message,
// nothing written or deleted) when it is empty, "." or "..", longer than 240 bytes (a file name holds
// 255, and the files add an extension and, while written, a temporary suffix), or holds "/",
// "\" or a control character; and every folder used must be a real folder directly under the store,
// never a link.
#include <functional>
#include <vector>

#include "geometry/entities/KrvBezierCurves.h"
#include "geometry/entities/KrvCtrlCurve.h"
#include "geometry/math/Point3D.h"
#include "geometry/polyline/Polyline.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/String.h"

class CShapeTemplate;

// Language texts of the store's refusals.
constexpr int kTemplateNameEmptyText = 2470;
constexpr int kTemplateNameTooLongText = 2471;
constexpr int kTemplateNameCharacterText = 2472;
constexpr int kTemplateFolderOutsideText = 2473;
constexpr int kTemplateModelFailedText = 2474;
constexpr int kTemplateWriteFailedText = 2475;

// True when the name can be a template folder; otherwise false with the operator's message.
bool CheckTemplateName(const CString& name, CString* message);
// Root + name when the name is sound and the folder, where it exists, is a real folder directly
// under the store; otherwise false with the message.
bool ResolveTemplateFolder(const CString& name, CString* folder, CString* message);

// The outline points of the three kinds of drawn outline: the polygon's vertices, the control
// curve's sampled points, the Bezier set's sampled points.
std::vector<CPoint3D> OutlinePoints(const CPolyline& polygon);
std::vector<CPoint3D> OutlinePoints(const CKrvCtrlCurve& curve);
std::vector<CPoint3D> OutlinePoints(const CKrvBezierCurves& set);

// Builds region, model and cut curves of the template object from its picture (set before), the
// outline (picture-control coordinates) and the cut contours (copied, y mapped to H − y, z kept; the
// contours stay the caller's). The angle range in whole degrees. False, with the message, when the
// object holds no picture or the model cannot be made from the region.
bool MakeTemplateModel(CShapeTemplate& shapeTemplate, const std::vector<CPoint3D>& outline,
                       const std::vector<CPolyline*>& cutContours, int startAngle, int endAngle,
                       CString* message);

// Creates the folder when needed and writes ".shm", ".tif", ".jpg", then ".abc" (only with cut
// curves; a ".abc" left from an earlier save is removed then, so it cannot come back with the new
// template). The full paths written are appended to written when given. False, with the message,
// when the name is refused or a file is missing afterwards.
bool WriteTemplateFiles(CShapeTemplate& shapeTemplate, const CString& name, CString* message,
                        std::vector<CString>* written = nullptr);

// What the edit load takes from a template's files.
struct TemplateLoad {
    bool hasRegion = false;
    CPolyline region;                   // picture-control coordinates after FinishTemplateLoad
    std::vector<CPolyline*> cutCurves;  // owned by the load until handed on
    CString picturePath;                // the ".jpg" read, empty when none
    TemplateLoad() = default;
    TemplateLoad(const TemplateLoad&) = delete;
    TemplateLoad& operator=(const TemplateLoad&) = delete;
    ~TemplateLoad();
    // Hands the cut curves over (the load keeps none).
    std::vector<CPolyline*> TakeCutCurves();
};

// The plain files of the template's folder (enumeration order); -1 with the message for a refused
// name or folder.
int ListTemplateFolderFiles(CShapeTemplate& shapeTemplate, const CString& name, CStringArray& files,
                            CString* message);
// Reads one file of the folder, chosen by the last three characters of its path (case-sensitive):
// "jpg" the picture, "tif" the region and its outline, "shm" the model, "abc" the cut curves (taken
// over from the template object). Any other file is ignored. The kind read, or "" when ignored.
CString LoadTemplateFile(CShapeTemplate& shapeTemplate, const CString& path, TemplateLoad& load);
// After every file: the region outline and the cut curves in picture-control coordinates, with the
// template picture's final height.
void FinishTemplateLoad(const CShapeTemplate& shapeTemplate, TemplateLoad& load);

// Deletes the template's folder with all its files (nothing asked); false with the message when the
// name or folder is refused or the folder could not be removed.
bool DeleteTemplate(const CString& name, CString* message);

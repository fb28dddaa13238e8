/*
 * Keeps shape templates as folders of files: checks their names, makes the model, and writes,
 * lists, loads and deletes the files. Writing, listing and deleting resolve the name to a folder
 * first and stop when that fails. Loading goes file by file through LoadTemplateFile, which
 * gathers region and curves in a TemplateLoad; FinishTemplateLoad follows when the picture's
 * height is known and turns their rows into upward y. Making, writing and loading hold the
 * template's mutex while they work on it.
 */
#include "vision/template/TemplateStore.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "platform/halcon/Halcon.h"
#include "vision/halcon/FolderFiles.h"
#include "vision/halcon/ShapeTemplate.h"

using namespace ruviri::halcon;
namespace fs = std::filesystem;

namespace {

// A file name holds at most 255 bytes; the template's files add their extension and, while
// they are written, a temporary suffix of up to 15 bytes.
constexpr std::size_t kMaxNameBytes = 240;

bool HoldsModel(const CShapeTemplate& t) {
    // The length is tested first because the element access needs an element. An id of -1 stands
    // for no model, as MakeTemplateModel sets it.
    return t.m_htModelID.Length() == 1 && t.m_htModelID[0].IsNumber() && t.m_htModelID.L() >= 0;
}

bool HoldsPicture(const CShapeTemplate& t) {
    return t.m_hoImage.GetKind() == HObject::Kind::Image && t.m_hoImage.CountObj() > 0;
}

// The language text, or the English one while no language file is loaded.
CString Lang(int line) {
    const CString text = GetLangText(line);
    if (!text.IsEmpty())
        return text;
    switch (line) {
        case kTemplateNameEmptyText:
            return "The template name is empty or is \".\" or \"..\".";
        case kTemplateNameTooLongText:
            return "The template name is longer than 240 bytes.";
        case kTemplateNameCharacterText:
            return "The template name may not hold \"/\", \"\\\" or control characters.";
        case kTemplateFolderOutsideText:
            return "The template folder %s is not a folder of the template store.";
        case kTemplateModelFailedText:
            return "No template model can be made from this outline and picture.";
        default:
            return "Cannot write or delete %s.";
    }
}

void SetMessage(CString* message, const CString& text) {
    // The message is optional, but the text goes to the log in either case.
    if (message)
        *message = text;
    WriteLog(text.GetString());
}

CString WithPath(int line, const CString& path) {
    return ruviri::FormatLangText(line, path);
}

std::vector<CPoint3D> PointsOf(const std::vector<CPoint3D>& points) {
    return points;
}

}  // namespace

bool CheckTemplateName(const CString& name, CString* message) {
    const std::string& text = name.str();
    if (text.empty() || text == "." || text == "..") {
        SetMessage(message, Lang(kTemplateNameEmptyText));
        return false;
    }
    // The size counts bytes, not letters: 121 letters of two bytes each in UTF-8 make 242 and are
    // refused.
    if (text.size() > kMaxNameBytes) {
        SetMessage(message, Lang(kTemplateNameTooLongText));
        return false;
    }
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; the cast keeps names with accented or other non-ASCII letters allowed.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) {
            SetMessage(message, Lang(kTemplateNameCharacterText));
            return false;
        }
    }
    return true;
}

bool ResolveTemplateFolder(const CString& name, CString* folder, CString* message) {
    if (!CheckTemplateName(name, message))
        return false;
    const fs::path root = fs::path((GetProgramFolder() + "/data").str());
    const fs::path candidate = root / name.str();
    std::error_code error;
    // symlink_status looks at the link itself. Following it would report a link to a folder as a
    // folder and let it through the next test.
    const fs::file_status status = fs::symlink_status(candidate, error);
    // A path that does not exist passes, since a new template has no folder yet.
    if (fs::exists(status) && !fs::is_directory(status)) {
        // A link or a plain file in the template's place: never followed, never replaced.
        SetMessage(message, WithPath(kTemplateFolderOutsideText, CString(candidate.string())));
        return false;
    }
    // The store itself may sit behind a link; what counts is that the folder is its direct child.
    const fs::path canonicalRoot = fs::weakly_canonical(root, error);
    // weakly_canonical also accepts a path whose last part does not exist, which a new template
    // needs.
    const fs::path canonical = fs::weakly_canonical(candidate, error);
    if (error || canonical.parent_path() != canonicalRoot) {
        SetMessage(message, WithPath(kTemplateFolderOutsideText, CString(candidate.string())));
        return false;
    }
    // Set only after all tests have passed, so the caller's folder is unchanged on failure.
    if (folder)
        *folder = GetTemplateFolder() + name;
    return true;
}

std::vector<CPoint3D> OutlinePoints(const CPolyline& polygon) {
    std::vector<CPoint3D> points;
    // The points are copied, so the list does not depend on the polygon afterwards.
    for (INT_PTR i = 0; i < polygon.m_pts.GetSize(); ++i)
        points.push_back(*polygon.m_pts[i]);
    return points;
}

std::vector<CPoint3D> OutlinePoints(const CKrvCtrlCurve& curve) {
    return PointsOf(curve.m_vecCurve);
}

std::vector<CPoint3D> OutlinePoints(const CKrvBezierCurves& set) {
    return PointsOf(set.m_vecPoints);
}

// The outline has y upwards while image rows count downwards, so rows are the picture height minus
// y. The region and the model are replaced before the cut curves; a failure on the way keeps the
// old cut curves but may already have removed the old model.
bool MakeTemplateModel(CShapeTemplate& t, const std::vector<CPoint3D>& outline,
                       const std::vector<CPolyline*>& cutContours, int startAngle, int endAngle,
                       CString* message) {
    std::lock_guard<std::recursive_mutex> lock(t.m_mutex);
    // Fewer than three points enclose no area, and without a picture there is nothing to learn
    // from.
    if (!HoldsPicture(t) || outline.size() < 3) {
        SetMessage(message, Lang(kTemplateModelFailedText));
        return false;
    }
    const double h = static_cast<double>(t.m_nHeight);
    try {
        HTuple rows, columns;
        // At height 480, y 100.7 gives row 380; subtracting first would give 379.3 and, cut off,
        // row 379.
        for (const CPoint3D& p : outline) {
            // Both truncated toward zero before the subtraction: whole pixels.
            rows.Append(h - std::trunc(p.m_dY));
            columns.Append(std::trunc(p.m_dX));
        }
        HObject region;
        gen_region_polygon_filled(&region, rows, columns);
        t.m_hoRegion = region;
        if (HoldsModel(t)) {
            try {
                clear_shape_model(t.m_htModelID);
            } catch (const HException&) {
                // Freed by another user already.
            }
        }
        // Set before the new model is made: if that throws, the template is marked as having no
        // model instead of keeping an id that was just freed.
        t.m_htModelID = HTuple(-1);
        HObject reduced;
        // Limits the picture to the region, so only contrast inside the outline shapes the model.
        ReduceDomain(t.m_hoImage, region, &reduced);
        HTuple start, extent, model;
        TupleRad(startAngle, &start);
        // The operator wants a start and an extent, not an end: from -30 to 30 degrees gives a
        // start of -30 and an extent of 60, both in radians.
        TupleRad(endAngle - startAngle, &extent);
        create_shape_model(reduced, "auto", start, extent, "auto", "auto", "use_polarity", "auto", "auto",
                           &model);
        t.m_htModelID = model;
        // The matches then report the mark's own centre of gravity, which stays on the mark at any
        // turn; without contrast in the region they report the region's centre.
        t.CentreModelOnMark();
    } catch (const HException& error) {
        WriteLog(("MakeTemplateModel: " + error.ProcName() + ": " + error.ErrorMessage()).c_str());
        SetMessage(message, Lang(kTemplateModelFailedText));
        return false;
    }
    t.ClearCutCurves();
    for (const CPolyline* contour : cutContours) {
        if (!contour)
            continue;
        // The template gets its own copies; the passed contours stay unchanged with the caller.
        auto* curve = new CPolyline;
        for (INT_PTR i = 0; i < contour->m_pts.GetSize(); ++i) {
            const CPoint3D* p = contour->m_pts[i];
            curve->AddVertexXYZ(p->m_dX, h - p->m_dY, p->m_dZ);
        }
        t.m_vecCutCurves.push_back(curve);
    }
    return true;
}

// Stops at the first file that fails. Files finished before it stay on disk, and the written list
// names exactly those, so a caller can tell how far the save came.
bool WriteTemplateFiles(CShapeTemplate& t, const CString& name, CString* message,
                        std::vector<CString>* written) {
    CString folder;
    if (!ResolveTemplateFolder(name, &folder, message))
        return false;
    std::lock_guard<std::recursive_mutex> lock(t.m_mutex);
    t.CreateTemplateFolder(name);
    // The writers find their target through the template's name, which is set to this relative
    // path before each step; the checks with stat use the full path.
    const CString relative = "/data/" + name + "/" + name;
    struct Step {
        const char* extension;
        void (*write)(CShapeTemplate*);
    };
    static const Step kSteps[] = {
        {".shm", &WriteHalconShapeModel},
        {".tif", &WriteHalconRegion},
        {".jpg", &WriteHalconImage},
        {".abc", &WriteTemplateCurves},
    };
    for (const Step& step : kSteps) {
        const CString full = folder + "/" + name + step.extension;
        if (CString(step.extension) == ".abc" && t.m_vecCutCurves.empty()) {
            // A template without cut curves has no ".abc": one from an earlier save would bring its
            // curves back.
            std::error_code error;
            // A file that is already missing is no error for remove, and this step adds nothing to
            // the written list.
            fs::remove(fs::path(full.str()), error);
            continue;
        }
        // Every writer renames a new file over the old one, so a write that took place leaves a new
        // inode; the old file still standing means the write failed.
        struct stat before {};
        const bool existed = ::stat(full.GetString(), &before) == 0;
        t.SetName(relative + step.extension);
        step.write(&t);
        // For a file that did not exist before, being there afterwards is enough; the inode
        // comparison applies only to a replaced one.
        struct stat after {};
        if (::stat(full.GetString(), &after) != 0 || (existed && after.st_ino == before.st_ino)) {
            SetMessage(message, WithPath(kTemplateWriteFailedText, full));
            return false;
        }
        if (written)
            written->push_back(full);
    }
    return true;
}

TemplateLoad::~TemplateLoad() {
    // Curves nobody took are freed here, so an abandoned load does not leak them.
    for (CPolyline* curve : cutCurves)
        delete curve;
}

std::vector<CPolyline*> TemplateLoad::TakeCutCurves() {
    std::vector<CPolyline*> taken;
    // The swap leaves the member empty, so the destructor cannot delete curves that now belong to
    // the caller.
    taken.swap(cutCurves);
    return taken;
}

int ListTemplateFolderFiles(CShapeTemplate& t, const CString& name, CStringArray& files, CString* message) {
    CString folder;
    if (!ResolveTemplateFolder(name, &folder, message))
        return -1;
    // Emptied only once the name is accepted; a refused name returns -1 and leaves the caller's
    // list as it was.
    files.RemoveAll();
    return t.ListTemplateFiles(folder, files);
}

CString LoadTemplateFile(CShapeTemplate& t, const CString& path, TemplateLoad& load) {
    // The kind is the last three characters, compared with case: "JPG" is not "jpg" and ends in
    // the empty result.
    const CString kind = path.GetLength() >= 3 ? path.Right(3) : CString();
    std::lock_guard<std::recursive_mutex> lock(t.m_mutex);
    // The readers called below get only the template, so the path has to be in its name first.
    t.SetName(path);
    if (kind == "jpg") {
        ReadHalconImage(&t);
        load.picturePath = path;
    } else if (kind == "tif") {
        // Reset before reading, so a region that fails to load does not leave an earlier one in
        // its place.
        load.hasRegion = false;
        load.region.m_pts.RemoveAll();
        if (ReadHalconRegion(&t)) {
            try {
                HTuple rows, columns;
                GetRegionPolygon(t.m_hoRegion, 2.0, &rows, &columns);
                // Kept as (column, row) until the picture's final height is known.
                for (Hlong i = 0; i < rows.Length(); ++i)
                    load.region.AddVertexXYZ(columns[i].D(), rows[i].D(), 0.0);
                load.hasRegion = rows.Length() > 0;
            } catch (const HException& error) {
                // A failed conversion is only logged: hasRegion stays false, and the kind is still
                // returned.
                WriteLog(("LoadTemplateFile: " + error.ProcName() + ": " + error.ErrorMessage()).c_str());
            }
        }
    } else if (kind == "shm") {
        ReadHalconShapeModel(&t);
    } else if (kind == "abc") {
        ReadTemplateCurves(&t);
        for (CPolyline* curve : t.m_vecCutCurves)
            load.cutCurves.push_back(curve);
        t.m_vecCutCurves.clear();  // the curves now belong to the load
    } else {
        return CString();
    }
    return kind;
}

// Call it once for each load, after the picture has been read: row 380 at height 480 becomes y
// 100, and a second call would turn it back to 380.
void FinishTemplateLoad(const CShapeTemplate& t, TemplateLoad& load) {
    const double h = static_cast<double>(t.m_nHeight);
    if (load.hasRegion)
        for (INT_PTR i = 0; i < load.region.m_pts.GetSize(); ++i)
            load.region.m_pts[i]->m_dY = h - load.region.m_pts[i]->m_dY;
    load.region.IsClosed();
    // MakeTemplateModel stored the cut curves as height minus y, so the same subtraction restores
    // their upward y.
    for (CPolyline* curve : load.cutCurves)
        for (INT_PTR i = 0; i < curve->m_pts.GetSize(); ++i)
            curve->m_pts[i]->m_dY = h - curve->m_pts[i]->m_dY;
}

bool DeleteTemplate(const CString& name, CString* message) {
    CString folder;
    // The name is resolved before anything is deleted, so "..", a link or a path outside the store
    // never reaches the deletion.
    if (!ResolveTemplateFolder(name, &folder, message))
        return false;
    if (!DeleteFolderFiles(folder.GetString())) {
        SetMessage(message, WithPath(kTemplateWriteFailedText, folder));
        return false;
    }
    return true;
}

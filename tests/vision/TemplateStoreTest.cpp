// The template store: making a template from each kind of outline, its files and their order,
// loading it back for editing, the refused names and the delete that stays inside the store.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <opencv2/imgproc.hpp>

#include "platform/halcon/Halcon.h"
#include "tests/support/TestSupport.h"
#include "vision/halcon/FolderFiles.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/template/TemplateStore.h"

namespace {

namespace fs = std::filesystem;
using namespace ruviri::halcon;

// The height also enters the y flip: a control y of 100 lies at row 480 − 100 = 380.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::string Home() {
    return ruviri::test::ProgramFolder().string();
}

// A light picture with a dark cross centred at (column cx, row cy), arms 200 long and 24 wide.
cv::Mat CrossPicture(int cx = 320, int cy = 240) {
    cv::Mat picture(kHeight, kWidth, CV_8UC3, cv::Scalar(210, 210, 210));
    // cv::Rect leaves out its right and bottom edge, so the centre of the cross lies half a pixel
    // before (cx, cy): at (319.5, 239.5) for the defaults.
    cv::rectangle(picture, cv::Rect(cx - 100, cy - 12, 200, 24), cv::Scalar(40, 40, 40), cv::FILLED);
    cv::rectangle(picture, cv::Rect(cx - 12, cy - 100, 24, 200), cv::Scalar(40, 40, 40), cv::FILLED);
    return picture;
}

// A pentagon round the cross in picture-control coordinates (y up), not symmetric in y, so a
// flipped read-back would show.
std::vector<CPoint3D> Pentagon() {
    // The first point is repeated at the end, so six points describe five corners;
    // DistanceToOutline relies on this to see the closing edge. The tip at y 425 lies at row 55,
    // the flat side at row 380, and the default cross fits inside.
    return {{190, 100, 0}, {450, 100, 0}, {450, 380, 0}, {320, 425, 0}, {190, 380, 0}, {190, 100, 0}};
}

// The caller owns the returned curve; those put into m_cuts are deleted by TearDown.
CPolyline* Curve(const std::vector<CPoint3D>& points) {
    auto* curve = new CPolyline;
    for (const CPoint3D& p : points)
        curve->AddVertexXYZ(p.m_dX, p.m_dY, p.m_dZ);
    return curve;
}

// Distance from the point to the closed outline's nearest edge.
double DistanceToOutline(const std::vector<CPoint3D>& outline, double x, double y) {
    double best = 1e300;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        const double ax = outline[i].m_dX, ay = outline[i].m_dY;
        const double bx = outline[i + 1].m_dX, by = outline[i + 1].m_dY;
        const double lx = bx - ax, ly = by - ay;
        // Projects the point on the edge and clamps it to the two ends. For the edge (190, 100) to
        // (450, 100) and the point (320, 102), t is 130 · 260 / 260² = 0.5 and the distance is 2.
        // Two equal neighbouring points would divide by zero.
        const double t = std::clamp(((x - ax) * lx + (y - ay) * ly) / (lx * lx + ly * ly), 0.0, 1.0);
        best = std::min(best, std::hypot(x - (ax + t * lx), y - (ay + t * ly)));
    }
    return best;
}

class TemplateStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removes what an aborted run may have left, then makes the empty folder that
        // EntriesOfData needs for its iterator.
        fs::remove_all(Home() + "/data");
        fs::create_directories(Home() + "/data");
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT has left the test body, so the contours are
        // freed then too.
        for (CPolyline* curve : m_cuts)
            delete curve;
        // remove_all deletes a symbolic link itself and does not follow it, so a link from the
        // store to "outside" does no harm here.
        fs::remove_all(Home() + "/data");
        fs::remove_all(Home() + "/outside");
    }
    // Two cut contours: a line and a bent line, with fractional y.
    void MakeCuts() {
        m_cuts.push_back(Curve({{220, 240.25, 0}, {420, 240.25, 0}}));
        // The odd fractions and the differing z values make a rounded or dropped coordinate show
        // up when the curves are read back.
        m_cuts.push_back(Curve({{320, 140.5, 1.5}, {321.125, 339.75, 1.5}, {330, 10.7, 0}}));
    }
    std::size_t EntriesOfData() const {
        // Counts folders as well as files, at any depth, so even an empty template folder left by
        // a refused save is noticed.
        std::size_t n = 0;
        for (auto it = fs::recursive_directory_iterator(Home() + "/data");
             it != fs::recursive_directory_iterator(); ++it)
            ++n;
        return n;
    }

    // Owned by the fixture. MakeTemplateModel gets the pointers, but the contours stay here and
    // serve as the reference after loading.
    std::vector<CPolyline*> m_cuts;
};

TEST_F(TemplateStoreTest, EachOutlineKindMakesATemplateThatLoadsBack) {
    MakeCuts();
    const std::vector<CPoint3D> pentagon = Pentagon();
    CKrvCtrlCurve ctrl;
    ctrl.m_vecCurve = pentagon;
    CKrvBezierCurves bezier;
    bezier.m_vecPoints = pentagon;
    CPolyline* polygon = Curve(pentagon);
    const std::vector<std::vector<CPoint3D>> kinds = {OutlinePoints(*polygon), OutlinePoints(ctrl),
                                                      OutlinePoints(bezier)};
    // The polygon can go now, as kinds holds the points by value.
    delete polygon;
    for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
        // A failure names the outline by its index: 0 polygon, 1 control curve, 2 Bezier curves.
        SCOPED_TRACE(kind);
        // The Bezier outline too must give its six stored points, not a finer sampling of the
        // curve.
        ASSERT_EQ(kinds[kind].size(), pentagon.size());
        CShapeTemplate maker;
        maker.SetImageFromMat(CrossPicture());
        CString message;
        ASSERT_TRUE(MakeTemplateModel(maker, kinds[kind], m_cuts, 0, 360, &message)) << message.str();
        std::vector<CString> written;
        // Each round saves under T1, so the second and third write over the files of the round
        // before.
        ASSERT_TRUE(WriteTemplateFiles(maker, "T1", &message, &written)) << message.str();
        const std::string folder = Home() + "/data/T1/T1";
        const std::vector<CString> expected = {CString(folder + ".shm"), CString(folder + ".tif"),
                                               CString(folder + ".jpg"), CString(folder + ".abc")};
        EXPECT_EQ(written, expected);  // the fixed order; saving again overwrites in place
        for (const CString& file : expected)
            EXPECT_TRUE(fs::is_regular_file(file.str()));

        // Load as the edit command does.
        CShapeTemplate reader;
        CStringArray files;
        ASSERT_EQ(ListTemplateFolderFiles(reader, "T1", files, &message), 4);
        TemplateLoad load;
        // The return value names the kind of file that was taken, such as "shm"; it is empty for a
        // file that is not taken.
        for (INT_PTR i = 0; i < files.GetSize(); ++i)
            EXPECT_FALSE(LoadTemplateFile(reader, files[i], load).IsEmpty());
        // Comes after the last file; the region and the cut curves are compared with the y-up
        // originals after this call.
        FinishTemplateLoad(reader, load);
        // The reader was given no picture directly, so this height can only come from the loaded
        // files.
        EXPECT_EQ(reader.m_nHeight, kHeight);
        EXPECT_EQ(load.picturePath, CString(folder + ".jpg"));

        ASSERT_TRUE(load.hasRegion);
        ASSERT_GE(load.region.GetCount(), 5);
        // First direction: no vertex read back may stray from the outline. If y were flipped, the
        // tip (320, 425) would come back at y 55, which is 45 away from the nearest edge and far
        // beyond the 2 allowed.
        for (int i = 0; i < load.region.GetCount(); ++i) {
            const CPoint3D v = load.region.GetVertex(i);
            EXPECT_LE(DistanceToOutline(pentagon, v.m_dX, v.m_dY), 2.0) << v.m_dX << ", " << v.m_dY;
        }
        // Second direction: each corner needs a vertex close by. The first check alone would
        // accept an outline that cuts a corner off along the edges.
        for (const CPoint3D& corner : pentagon) {
            double nearest = 1e300;
            for (int i = 0; i < load.region.GetCount(); ++i) {
                const CPoint3D v = load.region.GetVertex(i);
                nearest = std::min(nearest, std::hypot(v.m_dX - corner.m_dX, v.m_dY - corner.m_dY));
            }
            EXPECT_LE(nearest, 2.0);
        }

        ASSERT_EQ(load.cutCurves.size(), m_cuts.size());
        // The stored curves have y flipped against the picture height, so reading them back flips
        // a second time; 1e-9 leaves room for the rounding of values such as 10.7.
        for (std::size_t c = 0; c < m_cuts.size(); ++c) {
            ASSERT_EQ(load.cutCurves[c]->GetCount(), m_cuts[c]->GetCount());
            for (int i = 0; i < m_cuts[c]->GetCount(); ++i) {
                EXPECT_NEAR(load.cutCurves[c]->GetVertex(i).m_dX, m_cuts[c]->GetVertex(i).m_dX, 1e-9);
                EXPECT_NEAR(load.cutCurves[c]->GetVertex(i).m_dY, m_cuts[c]->GetVertex(i).m_dY, 1e-9);
                EXPECT_NEAR(load.cutCurves[c]->GetVertex(i).m_dZ, m_cuts[c]->GetVertex(i).m_dZ, 1e-9);
            }
        }
        EXPECT_TRUE(reader.m_vecCutCurves.empty());  // taken over by the load

        // The model read back finds the cross where it now stands: moved by (+37, -21) pixels.
        HObject scene = HObject();
        {
            CShapeTemplate searched;
            // Passing the scene through SetImageFromMat gives it the same conversion as the
            // picture the model was made from.
            searched.SetImageFromMat(CrossPicture(320 + 37, 240 - 21));
            scene = searched.m_hoImage;
        }
        HTuple area, refRow, refColumn, rows, columns, angles, scores;
        // This is the centre of the pentagon region, not of the cross; the model origin is an
        // offset from it, so the two are added below.
        area_center(maker.m_hoRegion, &area, &refRow, &refColumn);
        // The search covers the full circle in radians. The cross looks the same after each
        // quarter turn, so the angle found is ambiguous and not checked; the position is
        // unaffected because the origin is the centre of symmetry.
        find_shape_model(scene, reader.m_htModelID, 0, 6.2832, 0.7, 1, 0.5, "least_squares", 0, 0.9, &rows,
                         &columns, &angles, &scores);
        ASSERT_EQ(rows.Length(), 1);
        // A match reports the model's origin, the cross's centre of gravity: kept in the model file.
        HTuple originRow, originColumn, madeRow, madeColumn;
        get_shape_model_origin(reader.m_htModelID, &originRow, &originColumn);
        get_shape_model_origin(maker.m_htModelID, &madeRow, &madeColumn);
        EXPECT_DOUBLE_EQ(originRow.D(), madeRow.D());
        EXPECT_DOUBLE_EQ(originColumn.D(), madeColumn.D());
        // Rows grow downwards, so moving the cross up by 21 subtracts. The expected match is row
        // 239.5 − 21 = 218.5 and column 319.5 + 37 = 356.5.
        EXPECT_NEAR(rows[0].D(), refRow.D() + originRow.D() - 21, 1.0);
        EXPECT_NEAR(columns[0].D(), refColumn.D() + originColumn.D() + 37, 1.0);
        // The cross of the picture spans rows 228 .. 251 and columns 220 .. 419 about its centre.
        EXPECT_NEAR(rows[0].D(), 239.5 - 21, 0.1);
        EXPECT_NEAR(columns[0].D(), 319.5 + 37, 0.1);
    }
}

TEST_F(TemplateStoreTest, TemplateWithoutCutCurvesHasThreeFilesAndStillLoads) {
    MakeCuts();
    CShapeTemplate maker;
    maker.SetImageFromMat(CrossPicture());
    ASSERT_TRUE(MakeTemplateModel(maker, Pentagon(), m_cuts, 0, 360, nullptr));
    ASSERT_TRUE(WriteTemplateFiles(maker, "T2", nullptr));
    // Shows that the first save did write the file; without this, its absence further down would
    // prove nothing.
    ASSERT_TRUE(fs::exists(Home() + "/data/T2/T2.abc"));
    // Saved again without contours: the old cut curves must not come back.
    ASSERT_TRUE(MakeTemplateModel(maker, Pentagon(), {}, 0, 360, nullptr));
    // The same maker is used again, so both the curves it held and the file on disk have to go.
    ASSERT_TRUE(WriteTemplateFiles(maker, "T2", nullptr));
    EXPECT_FALSE(fs::exists(Home() + "/data/T2/T2.abc"));

    CShapeTemplate reader;
    CStringArray files;
    ASSERT_EQ(ListTemplateFolderFiles(reader, "T2", files, nullptr), 3);
    TemplateLoad load;
    for (INT_PTR i = 0; i < files.GetSize(); ++i)
        LoadTemplateFile(reader, files[i], load);
    FinishTemplateLoad(reader, load);
    EXPECT_TRUE(load.hasRegion);
    EXPECT_TRUE(load.cutCurves.empty());
    // A handle of 0 or more stands for a loaded model; −1 means none, as the damaged file in the
    // next test shows.
    EXPECT_GE(reader.m_htModelID.L(), 0);
}

TEST_F(TemplateStoreTest, CapitalExtensionsAndDamagedModelsAreNotTaken) {
    MakeCuts();
    CShapeTemplate maker;
    maker.SetImageFromMat(CrossPicture());
    ASSERT_TRUE(MakeTemplateModel(maker, Pentagon(), m_cuts, 0, 360, nullptr));
    ASSERT_TRUE(WriteTemplateFiles(maker, "T3", nullptr));
    const std::string folder = Home() + "/data/T3/";
    // The copies are called U so that they do not collide with the T3 files on a file system that
    // ignores case.
    const std::pair<const char*, const char*> copies[] = {
        {"jpg", "JPG"}, {"tif", "TIF"}, {"shm", "SHM"}, {"abc", "ABC"}};
    for (const auto& [from, to] : copies)
        fs::copy_file(folder + "T3." + from, folder + "U." + to);
    CShapeTemplate reader;
    TemplateLoad load;
    for (const char* file : {"U.JPG", "U.TIF", "U.SHM", "U.ABC"})
        EXPECT_TRUE(LoadTemplateFile(reader, CString(folder + file), load).IsEmpty()) << file;
    // The reader and the load must be untouched after the four refusals: no picture height, no
    // region.
    EXPECT_EQ(reader.m_nHeight, 0);
    EXPECT_FALSE(load.hasRegion);

    // A damaged model loads as none.
    ruviri::test::WriteFileBytes(folder + "T3.shm", "RUVIRI-SHM broken");
    // The kind is returned even though the content is damaged. It tells which file was recognised,
    // not that loading worked; for that, look at the model handle.
    EXPECT_EQ(LoadTemplateFile(reader, CString(folder + "T3.shm"), load), CString("shm"));
    EXPECT_EQ(reader.m_htModelID.L(), -1);
}

TEST_F(TemplateStoreTest, RegionRowsAndCurveYAreMappedDifferently) {
    // A picture 100 pixels high: the region takes whole pixels, the cut curve keeps the fraction.
    CShapeTemplate maker;
    cv::Mat picture(100, 120, CV_8UC1, cv::Scalar(200));
    cv::rectangle(picture, cv::Rect(30, 20, 60, 60), cv::Scalar(30), cv::FILLED);
    maker.SetImageFromMat(picture);
    std::vector<CPolyline*> cuts = {Curve({{40.0, 10.7, 0}, {80.0, 50.0, 0}})};
    // Unlike Pentagon, this outline does not repeat its first point.
    const std::vector<CPoint3D> outline = {{10, 10.7, 0}, {110, 10.7, 0}, {110, 95.2, 0}, {10, 95.2, 0}};
    ASSERT_TRUE(MakeTemplateModel(maker, outline, cuts, 0, 360, nullptr));
    const HRegion& region = maker.m_hoRegion.Regions().front();
    const cv::Rect box = region.BoundingBox();
    // Height counts rows, so the last row is y + height − 1: here 5 + 86 − 1 = 90.
    EXPECT_EQ(box.y + box.height - 1, 90);  // 100 − trunc(10.7)
    EXPECT_EQ(box.y, 5);                    // 100 − trunc(95.2)
    ASSERT_EQ(maker.m_vecCutCurves.size(), 1u);
    // The same y of 10.7 that gave row 90 for the region gives 89.3 for the curve.
    EXPECT_DOUBLE_EQ(maker.m_vecCutCurves[0]->GetVertex(0).m_dY, 100 - 10.7);
    EXPECT_DOUBLE_EQ(cuts[0]->GetVertex(0).m_dY, 10.7);  // the caller's contour is left as it was
    // The maker holds a curve of its own, as the differing y values show, so the test still has to
    // delete this one.
    delete cuts[0];
}

TEST_F(TemplateStoreTest, NamesThatCannotBeOneFolderAreRefused) {
    CShapeTemplate maker;
    maker.SetImageFromMat(CrossPicture());
    ASSERT_TRUE(MakeTemplateModel(maker, Pentagon(), {}, 0, 360, nullptr));
    struct Row {
        std::string name;
        bool accepted;
    };
    // The last two rows pin the length limit. A name of 240 characters makes a file name of 244
    // with ".shm", still within the 255 that common file systems allow; 241 is refused.
    const Row rows[] = {
        {"T1", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"N/A", false},
        {std::string(300, 'n'), false},
        {"line\nbreak", false},
        {"tab\there", false},
        {std::string(240, 'k'), true},
        {std::string(241, 'k'), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An accepted row leaves its folder behind, which would spoil the entry count of the next
        // refused one.
        fs::remove_all(Home() + "/data");
        fs::create_directories(Home() + "/data");
        CString message;
        // The name check and the save must agree on each row, so a name that passes the check is
        // not turned down later by the save.
        EXPECT_EQ(CheckTemplateName(CString(row.name), &message), row.accepted);
        EXPECT_EQ(WriteTemplateFiles(maker, CString(row.name), &message), row.accepted);
        if (row.accepted) {
            EXPECT_TRUE(fs::exists(Home() + "/data/" + row.name + "/" + row.name + ".shm"));
        } else {
            EXPECT_EQ(EntriesOfData(), 0u);
            // EntriesOfData looks inside "data" alone; this covers a folder made beside it from
            // the first part of "N/A".
            EXPECT_FALSE(fs::exists(Home() + "/N"));
            // Deleting must refuse these names as well: an empty name or "." would resolve to the
            // "data" folder itself.
            EXPECT_FALSE(DeleteTemplate(CString(row.name), &message));
        }
    }
}

TEST_F(TemplateStoreTest, DeleteNeverLeavesTheStore) {
    // A template folder, a link in the store that points outside, and "..".
    fs::create_directories(Home() + "/data/Keep");
    ruviri::test::WriteFileBytes(Home() + "/data/Keep/Keep.jpg", "x");
    fs::create_directories(Home() + "/outside");
    ruviri::test::WriteFileBytes(Home() + "/outside/precious.txt", "keep me");
    fs::create_directory_symlink(Home() + "/outside", Home() + "/data/Link");
    CString message;
    // Seen from "data", ".." is the program folder.
    EXPECT_FALSE(DeleteTemplate("..", &message));
    EXPECT_FALSE(DeleteTemplate("Link", &message));
    EXPECT_TRUE(fs::exists(Home() + "/outside/precious.txt"));
    // A refused delete leaves the link itself in place, not just its target.
    EXPECT_TRUE(fs::is_symlink(Home() + "/data/Link"));
    EXPECT_TRUE(fs::exists(Home() + "/data/Keep/Keep.jpg"));
    // A link inside a real template folder goes, what it points to stays.
    fs::create_symlink(Home() + "/outside/precious.txt", Home() + "/data/Keep/pointer");
    EXPECT_TRUE(DeleteTemplate("Keep", &message));
    EXPECT_FALSE(fs::exists(Home() + "/data/Keep"));
    EXPECT_TRUE(fs::exists(Home() + "/outside/precious.txt"));
    // Nor is a template written through the link.
    CShapeTemplate maker;
    maker.SetImageFromMat(CrossPicture());
    ASSERT_TRUE(MakeTemplateModel(maker, Pentagon(), {}, 0, 360, nullptr));
    // "data/Link" resolves to an existing folder, so a plain existence check would accept it; the
    // save has to notice that it is a link.
    EXPECT_FALSE(WriteTemplateFiles(maker, "Link", &message));
    EXPECT_FALSE(fs::exists(Home() + "/outside/Link.shm"));
}

TEST_F(TemplateStoreTest, AFileThatCannotBeReplacedIsReported) {
    CShapeTemplate maker;
    maker.SetImageFromMat(CrossPicture());
    ASSERT_TRUE(MakeTemplateModel(maker, Pentagon(), {}, 0, 360, nullptr));
    // A folder in the picture's place: the new picture cannot be renamed over it.
    fs::create_directories(Home() + "/data/T4/T4.jpg");
    CString message;
    std::vector<CString> written;
    EXPECT_FALSE(WriteTemplateFiles(maker, "T4", &message, &written));
    // The message has to name the file that failed, so the user knows which one is in the way.
    EXPECT_NE(message.str().find("T4.jpg"), std::string::npos) << message.str();
    // The picture comes third in the fixed order, so the list of written files stops at two.
    EXPECT_EQ(written.size(), 2u);  // ".shm" and ".tif" before it
}

// The two operators the store adds to the vision layer.
TEST(TemplateRegionOperators, PolygonFilledAndItsOutline) {
    HObject region;
    // Rows come first, then columns: the corners are (10, 5), (10, 25), (30, 25) and (30, 5).
    gen_region_polygon_filled(&region, HTuple(std::vector<double>{10, 10, 30, 30}),
                              HTuple(std::vector<double>{5, 25, 25, 5}));
    // The border belongs to the region: rows 10 to 30 are 21 rows, and columns 5 to 25 are 21
    // columns.
    EXPECT_EQ(region.Regions().front().Area(), 21 * 21);
    HTuple rows, columns;
    GetRegionPolygon(region, 2.0, &rows, &columns);
    ASSERT_EQ(rows.Length(), 5);  // four corners, closed
    EXPECT_EQ(rows[0].L(), 10);
    EXPECT_EQ(columns[0].L(), 5);
    EXPECT_EQ(rows[4].L(), rows[0].L());
    EXPECT_EQ(columns[4].L(), columns[0].L());
    // Two rows against one column do not pair up into points, so the call must throw.
    EXPECT_THROW(gen_region_polygon_filled(&region, HTuple(std::vector<double>{1, 2}), HTuple(1.0)),
                 HException);
    HObject empty = HObject::FromRegions({HRegion{}});
    // Both tuples still hold the five values of the square, so a length of 0 also shows that old
    // results are replaced.
    GetRegionPolygon(empty, 2.0, &rows, &columns);
    EXPECT_EQ(rows.Length(), 0);
}

}  // namespace

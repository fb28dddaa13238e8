/*
 * Follows a camera picture to positions on the machine table: a template is made from a drawn
 * outline, its marks are searched and counted, and the matches are mapped through a zone
 * calibration. Small drawn pictures with a fixed scale give expected values that can be worked out
 * by hand, while the last test renders printed sheets through a simulated camera and measures how
 * well the drawing lands on the print. Line extraction, angle lists and the wait for a picture
 * file are tested beside this. The template tests share one folder on disk and empty it first.
 * Outlines and marks use picture pixels with y upward, whereas OpenCV and the template object
 * count rows downward, so heights are flipped between them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "machine/parameters/PictureRecognitionParameters.h"
#include "platform/camsim/CameraModel.h"
#include "platform/camsim/Renderer.h"
#include "platform/camsim/Scene.h"
#include "platform/halcon/Halcon.h"
#include "tests/support/TestSupport.h"
#include "vision/calibration/ZoneCalibration.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/topcamera/VisionCut.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The small pictures cover 150 x 100 mm at this scale, with pixel (0, 0) at (10, 20) on the table.
// The two offsets differ, which lets exchanged axes show up as a wrong position.
constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr double kMmPerPixel = 0.25;
constexpr double kOffsetX = 10;
constexpr double kOffsetY = 20;

// The mark centres in picture pixels with y upward.
const cv::Point2d kMarks[4] = {{80, 80}, {500, 90}, {480, 320}, {110, 300}};

// Draws the first marks of kMarks as dark discs of radius 20. The centre is flipped into rows, so
// the mark at y = 80 is drawn at row 400 - 80 = 320. Asking for fewer marks gives a sheet with too
// few; the array holds four, which is the upper limit.
cv::Mat SheetPicture(int marks = 4) {
    cv::Mat picture(kHeight, kWidth, CV_8UC3, cv::Scalar(200, 200, 200));
    for (int i = 0; i < marks; ++i)
        cv::circle(picture, cv::Point(static_cast<int>(kMarks[i].x), kHeight - static_cast<int>(kMarks[i].y)),
                   20, cv::Scalar(30, 30, 30), cv::FILLED, cv::LINE_AA);
    return picture;
}

// Gives the true table position for a mark: pixel (80, 80) becomes (80 x 0.25 + 10, 80 x 0.25 +
// 20) = (30, 40).
cv::Point2d ToMachine(cv::Point2d pixel) {
    return {pixel.x * kMmPerPixel + kOffsetX, pixel.y * kMmPerPixel + kOffsetY};
}

// One zone over the whole picture: machine = pixel x 0.25 + offset.
CCameraCalidGrid PictureGrid() {
    // Both lists are filled in step, column by column with the row index running fastest, so entry
    // i of each describes the same grid point. The points are the four corners of the picture.
    std::vector<CPoint3D*> found;
    std::vector<CDot*> input;
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 2; ++r) {
            const cv::Point2d pixel(kWidth * c, kHeight * r);
            const cv::Point2d mm = ToMachine(pixel);
            found.push_back(new CPoint3D(pixel.x, pixel.y, 0));
            input.push_back(new CDot(mm.x, mm.y, 0));
        }
    CCameraCalidGrid grid;
    std::array<double, 9> perspective{};
    std::string message, detail;
    // The ASSERT macros return without a value and cannot stand in a function that returns a grid.
    // After a failure here the calling test goes on with whatever the grid holds.
    EXPECT_EQ(ComputeZoneCalibration(found, input, 2, 2, grid, perspective, message, detail),
              ZoneCalibrationResult::Success);
    return grid;
}

// With x0 < x1 and y0 < y1 the corners run counter-clockwise from the lower left, so vertex 0 is
// the lower left and vertex 2 the upper right. The template test reads these two vertices back by
// number. The closing edge is not stored as a fifth vertex.
std::unique_ptr<CPolyline> Square(double x0, double y0, double x1, double y1) {
    auto square = std::make_unique<CPolyline>();
    square->AddVertexXYZ(x0, y0, 0);
    square->AddVertexXYZ(x1, y0, 0);
    square->AddVertexXYZ(x1, y1, 0);
    square->AddVertexXYZ(x0, y1, 0);
    return square;
}

// Searches the whole turn for the one template called kDefaultTemplateName, which a test has to
// make beforehand. Tests that know the marks' angles narrow the range afterwards.
PictureRecognitionParameters SearchDefault() {
    PictureRecognitionParameters para;
    para.m_iTemplateCount = 1;
    para.m_strTemplateName.Add(CString(kDefaultTemplateName));
    para.m_iTemplate_min_score = 70;
    para.m_iTemplate_max_overlap = 50;
    para.m_iTemplate_Start_angle = 0;
    para.m_iTemplate_End_angle = 360;
    return para;
}

// Template files are written here. Tests remove the folder before they start, because files left
// by an earlier test could otherwise satisfy a check.
fs::path DefaultFolder() {
    return ruviri::test::ProgramFolder() / "data" / kDefaultTemplateName;
}

// The template of the first mark, made as the dialog makes it from a drawn square around it.
void MakeMarkTemplate(CShapeTemplate& shapes) {
    // Half a side of 32 pixels leaves 12 pixels of background round the disc of radius 20, so its
    // whole edge lies inside the region. A failed ASSERT leaves only this helper, and the calling
    // test continues.
    std::string error;
    const cv::Point2d m = kMarks[0];
    const auto square = Square(m.x - 32, m.y - 32, m.x + 32, m.y + 32);
    ASSERT_TRUE(MakeDefaultTemplate(shapes, SheetPicture(), *square, 0, 360, error)) << error;
}

}  // namespace

// A finished template has to show up twice, in the object (region, model and cut curve) and in the
// four files on disk. Repeating the call on the same object must replace these and not add to
// them.
TEST(VisionCutTest, TemplateFromAContourWritesTheDefaultFilesAndReplacesTheModel) {
    fs::remove_all(DefaultFolder());
    CShapeTemplate shapes;
    std::string error;
    // A drawn rectangle at y = 3000 .. 3100 of a 4000-row picture: rows 900 .. 1000.
    cv::Mat tall(4000, 300, CV_8UC1, cv::Scalar(40));
    // The bright block lies wholly inside the drawn rectangle and supplies the only edges in the
    // picture; without it there would be no contrast to build a model from.
    cv::rectangle(tall, cv::Point(100, 930), cv::Point(200, 970), cv::Scalar(220), cv::FILLED);
    const auto rectangle = Square(80, 3000, 220, 3100);
    ASSERT_TRUE(MakeDefaultTemplate(shapes, tall, *rectangle, 0, 360, error)) << error;
    ASSERT_EQ(shapes.m_hoRegion.Regions().size(), 1u);
    const cv::Rect box = shapes.m_hoRegion.Regions()[0].BoundingBox();
    EXPECT_EQ(box.y, 900);
    // The box's y + height is one past the last row, hence the 1 taken off.
    EXPECT_EQ(box.y + box.height - 1, 1000);
    EXPECT_EQ(box.x, 80);
    ruviri::halcon::HTuple levels, start, extent, step, contrast, minContrast;
    // The model keeps its angles in radians as a start and a width, not as a start and an end: 0
    // to 360 degrees comes back as 0 and 2 pi.
    get_shape_model_params(shapes.m_htModelID, &levels, &start, &extent, &step, &contrast, &minContrast);
    EXPECT_NEAR(start.D(), 0.0, 1e-12);
    EXPECT_NEAR(extent.D(), 2 * std::numbers::pi, 1e-9);
    // The cut curve is the rectangle in rows.
    ASSERT_EQ(shapes.m_vecCutCurves.size(), 1u);
    // Vertex 0 had the lower y, 3000, and therefore gets the larger row, 4000 - 3000 = 1000. The
    // flip changes the values but keeps the order of the vertices.
    EXPECT_DOUBLE_EQ(shapes.m_vecCutCurves[0]->GetVertex(0).m_dY, 1000);
    EXPECT_DOUBLE_EQ(shapes.m_vecCutCurves[0]->GetVertex(2).m_dY, 900);
    for (const char* ext : {".shm", ".tif", ".jpg", ".abc"})
        EXPECT_TRUE(fs::is_regular_file(DefaultFolder() / (std::string(kDefaultTemplateName) + ext))) << ext;

    // A second template replaces the first: a new model, one cut curve, the files rewritten.
    const long long first = shapes.m_htModelID.L();
    const auto written = fs::last_write_time(DefaultFolder() / "Default.shm");
    const auto other = Square(60, 2980, 240, 3120);
    ASSERT_TRUE(MakeDefaultTemplate(shapes, tall, *other, -30, 30, error)) << error;
    EXPECT_NE(shapes.m_htModelID.L(), first);
    EXPECT_EQ(shapes.m_vecCutCurves.size(), 1u);
    // Equal times are accepted, since file times can be too coarse to separate two quick writes.
    // The changed model handle is the strict sign of the replacement.
    EXPECT_GE(fs::last_write_time(DefaultFolder() / "Default.shm"), written);
    // This comes from the second outline, 4000 - 2980 = 1020; the first one would still give 1000.
    EXPECT_DOUBLE_EQ(shapes.m_vecCutCurves[0]->GetVertex(0).m_dY, 1020);
}

TEST(VisionCutTest, TemplateRefusalsWriteNothingAndKeepTheModel) {
    fs::remove_all(DefaultFolder());
    CShapeTemplate shapes;
    std::string error;
    cv::Mat picture(400, 400, CV_8UC1, cv::Scalar(40));
    cv::circle(picture, cv::Point(200, 200), 50, cv::Scalar(220), cv::FILLED);
    // An empty picture, a source of fewer than three points and a three-pixel region.
    CPolyline two;
    two.AddVertexXYZ(10, 10, 0);
    two.AddVertexXYZ(20, 20, 0);
    CPolyline tiny;
    // Three vertices are enough for an outline, so this one is refused for the size of its region
    // and not for its number of points.
    tiny.AddVertexXYZ(200, 200, 0);
    tiny.AddVertexXYZ(201, 200, 0);
    tiny.AddVertexXYZ(200, 201, 0);
    const auto square = Square(140, 140, 260, 260);
    EXPECT_FALSE(MakeDefaultTemplate(shapes, cv::Mat(), *square, 0, 360, error));
    EXPECT_FALSE(MakeDefaultTemplate(shapes, picture, two, 0, 360, error));
    EXPECT_FALSE(MakeDefaultTemplate(shapes, picture, tiny, 0, 360, error));
    EXPECT_FALSE(error.empty());
    // This check has to stand before the good template further down, which creates the folder.
    EXPECT_FALSE(fs::exists(DefaultFolder()));
    EXPECT_TRUE(shapes.m_vecCutCurves.empty());
    // A refusal after a good template leaves that model in place.
    ASSERT_TRUE(MakeDefaultTemplate(shapes, picture, *square, 0, 360, error)) << error;
    const long long model = shapes.m_htModelID.L();
    EXPECT_FALSE(MakeDefaultTemplate(shapes, picture, tiny, 0, 360, error));
    EXPECT_EQ(shapes.m_htModelID.L(), model);
    EXPECT_EQ(shapes.m_vecCutCurves.size(), 1u);
}

TEST(VisionCutTest, MarksAreFoundCountedAndMappedToTheTable) {
    fs::remove_all(DefaultFolder());
    CShapeTemplate maker;
    MakeMarkTemplate(maker);
    const CCameraCalidGrid grid = PictureGrid();
    const PictureRecognitionParameters para = SearchDefault();

    // The search starts from a fresh object that shares nothing with the maker, so the model has
    // to be reached through the template name in the parameters.
    CShapeTemplate search;
    MarkLocation located = LocateMarks(SheetPicture(), para, search, grid, 4);
    ASSERT_EQ(located.status, MarkLocation::Status::Located);
    EXPECT_EQ(located.found, 4);
    ASSERT_EQ(located.machine.size(), 4u);
    ASSERT_EQ(located.contours.size(), 4u);
    // Every mark is located once, within half a millimetre.
    for (const cv::Point2d& mark : kMarks) {
        const cv::Point2d truth = ToMachine(mark);
        int near = 0;
        // The limit of 0.1 mm is 0.4 pixel at this scale. Counting the near points, instead of
        // taking the closest, also catches one mark located twice while another is missed, which
        // the total of four would hide.
        for (const CPoint3D& p : located.machine)
            if (std::hypot(p.m_dX - truth.x, p.m_dY - truth.y) <= 0.1)
                ++near;
        EXPECT_EQ(near, 1) << mark.x << "," << mark.y;
    }
    // The found contours stay in rows in the template object.
    EXPECT_EQ(search.m_vecFoundCurves.size(), 4u);

    // Three found for four marks, an empty picture, and a grid without zones.
    struct Case {
        cv::Mat picture;
        int marks;
        CCameraCalidGrid grid;
        MarkLocation::Status status;
        int found;
    };
    // The count is judged before the zones: the last case finds the right four marks and fails
    // only when they are to be mapped. An empty picture has no status of its own and reports a
    // mismatch with 0 found.
    const Case cases[] = {
        {SheetPicture(3), 4, grid, MarkLocation::Status::CountMismatch, 3},
        {SheetPicture(), 5, grid, MarkLocation::Status::CountMismatch, 4},
        {cv::Mat(), 4, grid, MarkLocation::Status::CountMismatch, 0},
        {SheetPicture(), 4, CCameraCalidGrid(), MarkLocation::Status::BadZone, 4},
    };
    // One search object serves these cases one after another, so the results of an earlier call
    // must not leak into a later one. Neither failing status may hand out table positions, even
    // when some marks were found.
    for (const Case& c : cases) {
        const MarkLocation result = LocateMarks(c.picture, para, search, c.grid, c.marks);
        EXPECT_EQ(result.status, c.status) << c.found << " for " << c.marks;
        EXPECT_EQ(result.found, c.found);
        EXPECT_TRUE(result.machine.empty());
    }
}

// A null group gives an empty list. Otherwise the centres come in the order of the group's curves,
// which the placement test further down relies on to pair them with its marks.
TEST(VisionCutTest, MarkCentresOfTheJob) {
    EXPECT_TRUE(MarkCurveCentres(nullptr).empty());
    CCurveGroup group;
    std::vector<std::unique_ptr<CCompoundCurve>> curves;
    const double centres[][2] = {{100, 50}, {400, 60}, {0, 0}};
    for (int i = 0; i < 3; ++i) {
        auto curve = std::make_unique<CCompoundCurve>();
        for (int k = 0; k < 36; ++k) {
            // The 36 vertices stand 10 degrees apart and include the four extreme points of the
            // circle. Their mean and the middle of their bounding box therefore both fall on the
            // centre, and the tolerance only has to absorb rounding.
            const double a = k * std::numbers::pi / 18;
            curve->m_aVertices.Add(
                new CDot(centres[i][0] + 5 * std::cos(a), centres[i][1] + 5 * std::sin(a), 0));
        }
        curve->m_bClosed = 1;
        // The third circle is an ordinary curve, so three curves must give two centres.
        curve->m_bMark = i < 2 ? 1 : 0;
        // The rectangle is computed after the last vertex has been added, since it can only cover
        // the vertices present at the time of the call.
        curve->GetBoundingRect(true);
        // The group receives a plain pointer while the vector keeps the owning one. Moving the
        // unique_ptr does not move the curve, so the address in the group stays right.
        group.m_curves.Add(curve.get());
        curves.push_back(std::move(curve));
    }
    const std::vector<CPoint3D> marks = MarkCurveCentres(&group);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0].m_dX, 100, 1e-6);
    EXPECT_NEAR(marks[0].m_dY, 50, 1e-6);
    EXPECT_NEAR(marks[1].m_dX, 400, 1e-6);
}

TEST(VisionCutTest, PictureWaitIsBoundedAndSkipsUnreadableFiles) {
    const fs::path path = ruviri::test::ProgramFolder() / "Files" / "wait.jpg";
    fs::create_directories(path.parent_path());
    fs::remove(path);
    std::atomic<bool> stop{false};
    std::chrono::milliseconds slept{0};
    int steps = 0;
    std::function<void(int)> atStep;
    // Replaces real sleeping, so a wait of 15 seconds takes hardly any time. It adds up the pauses
    // asked for and lets atStep change the file or the stop flag between two reads. Captured by
    // reference, atStep can be given a new action for each part of the test.
    const auto sleep = [&](std::chrono::milliseconds d) {
        slept += d;
        ++steps;
        if (atStep)
            atStep(steps);
    };
    // No file ever: empty after the limit.
    EXPECT_TRUE(WaitForPictureFile(path.string(), 15s, stop, sleep).empty());
    // The pauses must add up to the limit exactly, neither stopping short of it nor running past
    // it.
    EXPECT_EQ(slept, 15s);

    // A cut-short download is read again until the whole picture is there.
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", SheetPicture(), bytes);
    slept = 0ms;
    steps = 0;
    // The file is missing at first, holds half the bytes after pauses 1 and 2 and is whole after
    // pause 3. The read that follows pause 3 is then the first to succeed, which is why three
    // steps are expected.
    atStep = [&](int step) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::size_t size = step < 3 ? bytes.size() / 2 : bytes.size();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    };
    const cv::Mat picture = WaitForPictureFile(path.string(), 15s, stop, sleep);
    EXPECT_EQ(picture.size(), cv::Size(kWidth, kHeight));
    EXPECT_EQ(steps, 3);

    // The stop flag ends the wait at once.
    fs::remove(path);
    slept = 0ms;
    // The flag goes up during the first pause. A total of 100 ms means that the flag is looked at
    // after that pause and before another one begins.
    atStep = [&](int) { stop = true; };
    EXPECT_TRUE(WaitForPictureFile(path.string(), 15s, stop, sleep).empty());
    EXPECT_EQ(slept, 100ms);
}

// Each semicolon begins another entry, so n of them give n + 1 angles. An entry that is empty, not
// a number or not finite counts as 0, and text behind a leading number is dropped. Even an empty
// text gives one angle, which is why the line extraction still makes a pass for it.
TEST(VisionCutTest, AngleListsSplitAtSemicolons) {
    const struct {
        const char* text;
        std::vector<double> angles;
    } cases[] = {
        {"0;90", {0, 90}},
        {"", {0}},
        {"0;", {0, 0}},
        {";", {0, 0}},
        {"45", {45}},
        {"x;30", {0, 30}},
        {"-30;12.5", {-30, 12.5}},
        {"nan;inf", {0, 0}},
        {"10abc", {10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseAngleList(c.text), c.angles) << '"' << c.text << '"';
    // One entry and 9999 more behind semicolons must give 10000 angles, so a list of this length
    // may not be capped.
    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += i == 0 ? "0" : ";90";
    EXPECT_EQ(ParseAngleList(many).size(), 10000u);
}

namespace {

// Bright bars on a dark ground: three horizontal bars across and two vertical ones below them.
cv::Mat BarGrid() {
    // Each bar is 7 pixels thick and centred on its row or column, for example rows 57 to 63 for
    // row 60. The vertical bars begin at row 220, well below the last horizontal bar, which ends
    // at row 183, so no bars of different direction touch.
    cv::Mat picture(400, 600, CV_8UC3, cv::Scalar(30, 30, 30));
    for (int row : {60, 120, 180})
        cv::rectangle(picture, cv::Rect(50, row - 3, 500, 7), cv::Scalar(230, 230, 230), cv::FILLED);
    for (int column : {200, 400})
        cv::rectangle(picture, cv::Rect(column - 3, 220, 7, 160), cv::Scalar(230, 230, 230), cv::FILLED);
    return picture;
}

// The line width of 8 suits the bars of 7 pixels. The angles are passed on as text in the form
// that ParseAngleList reads.
PictureRecognitionParameters LinePara(const char* angles) {
    PictureRecognitionParameters para;
    para.m_thread_value = 20;
    para.m_MaxLineWidth = 8;
    para.m_Contrast_max = 120;
    para.m_bLight = 1;
    para.m_str_angle_select = angles;
    para.m_length_select_first = 0;
    para.m_union_length = 30;
    para.m_select_length_second = 0;
    return para;
}

// Whether the contour runs along x (horizontal) or along y, by its extent.
bool Horizontal(const CPolyline& line) {
    // The comparison is strict, so a contour with equal extents counts as not horizontal.
    const CRect3D box = line.ComputeBoundingRect();
    return box.m_dMaxX - box.m_dMinX > box.m_dMaxY - box.m_dMinY;
}

}  // namespace

TEST(VisionCutTest, LineContoursFollowTheAngleList) {
    const cv::Mat picture = BarGrid();
    // At 0 degrees the lines along x are wanted, at 90 degrees those along y.
    const auto across = ExtractLineContours(picture, LinePara("0"));
    const auto down = ExtractLineContours(picture, LinePara("90"));
    // The bars' centre lines, in picture coordinates with y up: rows 60, 120 and 180 lie at
    // y = 340, 280 and 220; the vertical bars below them. Short pieces at the bars' ends may come
    // with either direction.
    auto longLines = [](const auto& lines, bool horizontal) {
        // Counts the contours of at least 100 pixels and checks the direction and place of each.
        // The limit lies below the bars' lengths of 500 and 160 pixels, so whole bars are kept and
        // the short end pieces dropped. The allowed 3 pixels are less than a bar's half width of
        // 3.5, so a contour along the edge of a bar would not pass for its centre line.
        int count = 0;
        for (const auto& line : lines) {
            const CRect3D box = line->ComputeBoundingRect();
            const double length = std::max(box.m_dMaxX - box.m_dMinX, box.m_dMaxY - box.m_dMinY);
            if (length < 100)
                continue;
            EXPECT_EQ(Horizontal(*line), horizontal);
            const double middle =
                horizontal ? (box.m_dMinY + box.m_dMaxY) / 2 : (box.m_dMinX + box.m_dMaxX) / 2;
            if (horizontal)
                EXPECT_TRUE(std::abs(middle - 340) < 3 || std::abs(middle - 280) < 3 ||
                            std::abs(middle - 220) < 3)
                    << middle;
            else
                EXPECT_TRUE(std::abs(middle - 200) < 3 || std::abs(middle - 400) < 3) << middle;
            ++count;
        }
        return count;
    };
    // Exact counts also catch a bar that is traced twice or broken into several long pieces.
    EXPECT_EQ(longLines(across, true), 3);
    EXPECT_EQ(longLines(down, false), 2);
    // "0;90": the first pass, then the second, in one list.
    const auto both = ExtractLineContours(picture, LinePara("0;90"));
    // The sizes have to agree before the loop, which would otherwise index past the end of one of
    // the single-angle lists.
    ASSERT_EQ(both.size(), across.size() + down.size());
    for (std::size_t i = 0; i < both.size(); ++i) {
        const CPolyline& expected = i < across.size() ? *across[i] : *down[i - across.size()];
        ASSERT_EQ(both[i]->GetCount(), expected.GetCount()) << i;
        // The same pass over the same picture repeats the same arithmetic, so the values can be
        // compared without a tolerance of their own.
        EXPECT_DOUBLE_EQ(both[i]->GetVertex(0).m_dY, expected.GetVertex(0).m_dY) << i;
    }
    // "" is one pass at 0 degrees; "0;" two of them.
    EXPECT_EQ(ExtractLineContours(picture, LinePara("")).size(), across.size());
    // Equal angles are not merged: the second pass adds the same contours once more.
    EXPECT_EQ(ExtractLineContours(picture, LinePara("0;")).size(), 2 * across.size());
}

TEST(VisionCutTest, LineContoursOfBadInput) {
    EXPECT_TRUE(ExtractLineContours(cv::Mat(), LinePara("0;90")).empty());
    // A width the line parameters refuse: the library's exception.
    PictureRecognitionParameters bad = LinePara("0");
    // The exception has to reach the caller. An empty list would make a wrong setting look like a
    // picture without lines.
    bad.m_MaxLineWidth = 0;
    EXPECT_THROW(ExtractLineContours(BarGrid(), bad), ruviri::halcon::HException);
    // Ten thousand angles over a small picture: one pass each, no crash.
    cv::Mat small(60, 80, CV_8UC3, cv::Scalar(30, 30, 30));
    cv::rectangle(small, cv::Rect(10, 27, 60, 6), cv::Scalar(230, 230, 230), cv::FILLED);
    // The first entry stays 0, the direction of the bar in this picture, so the list has contours
    // whatever the 9999 passes at 45 degrees contribute.
    std::string many = "0";
    for (int i = 1; i < 10000; ++i)
        many += ";45";
    const auto lines = ExtractLineContours(small, LinePara(many.c_str()));
    EXPECT_FALSE(lines.empty());
}

TEST(VisionCutTest, FiveHundredFoundMarksForFourIsAMismatch) {
    fs::remove_all(DefaultFolder());
    CShapeTemplate maker;
    MakeMarkTemplate(maker);
    // A sheet of 25 x 20 printed marks.
    cv::Mat sheet(1050, 1300, CV_8UC3, cv::Scalar(200, 200, 200));
    // The centres lie 50 pixels apart, from 50 to 1250 across and from 50 to 1000 down. Discs of
    // radius 20 leave 10 pixels between neighbours, so each stays a mark of its own.
    for (int c = 0; c < 25; ++c)
        for (int r = 0; r < 20; ++r)
            cv::circle(sheet, cv::Point(50 + 50 * c, 50 + 50 * r), 20, cv::Scalar(30, 30, 30), cv::FILLED,
                       cv::LINE_AA);
    PictureRecognitionParameters para = SearchDefault();
    // Start and end are now both 0. A disc looks the same at every angle, so one angle is enough
    // to find them and the search stays short.
    para.m_iTemplate_End_angle = 0;
    CShapeTemplate search;
    // The grid covers only part of this sheet, which does not matter because a wrong count ends
    // the work before any mapping. The contours of the matches are still returned, while the table
    // positions are not.
    const MarkLocation result = LocateMarks(sheet, para, search, PictureGrid(), 4);
    EXPECT_EQ(result.status, MarkLocation::Status::CountMismatch);
    EXPECT_EQ(result.found, 500);
    EXPECT_EQ(result.contours.size(), 500u);
    EXPECT_TRUE(result.machine.empty());
}

// --- Placement against the truth of the simulated top camera --------------------------------------

namespace {

using ruviri::camsim::Scene;

// TopPicture and TopPixel build their view from the same size, so the pixel computed for a table
// point is the place where that point is rendered.
constexpr int kTopWidth = 6000;
constexpr int kTopHeight = 4000;

// The shapes of the marks, in their own millimetres about their reference corner.
const std::vector<cv::Point2d> kTriangle = {{0, 0}, {24, 0}, {0, 14}};
// Like the triangle with its unequal legs, the L does not map onto itself under any turn short of
// a full one, so a printed mark fits the template at a single angle.
const std::vector<cv::Point2d> kEll = {{0, 0}, {20, 0}, {20, 6}, {6, 6}, {6, 16}, {0, 16}};

// Positive angles turn counter-clockwise with y upward: (1, 0) turned by 90 degrees becomes (0,
// 1).
cv::Point2d Turned(cv::Point2d p, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}

// Keeps a rendered scene together with its truth. The marks and the artwork stay in drawing
// millimetres and become table positions only through the scene's ToTable. The artwork is never
// added to the scene, so it is not visible in the picture.
struct PrintedJob {
    Scene scene;
    int sheet = -1;
    std::vector<std::vector<cv::Point2d>> marks;  // drawing mm (the sheet's own)
    std::vector<cv::Point2d> artwork;             // drawing mm, a shape cut between the marks
};

// A sheet of 600 x 500 mm turned by sheetTurn about (1000, 600), with one mark of the shape at
// each anchor, each printed turned by its own turn, and a pentagon between them.
PrintedJob PrintJob(const std::vector<cv::Point2d>& shape, double sheetTurn,
                    const std::vector<cv::Point2d>& anchors, const std::vector<double>& turns,
                    cv::Point2d centre = {1000, 600}) {
    PrintedJob job;
    job.scene.tableColor = {235, 235, 235};
    job.sheet = job.scene.AddSheet(centre, {600, 500}, sheetTurn, {250, 250, 250});
    // Each point is turned about the shape's reference corner and then moved to the anchor. The
    // turns are read modulo their number, so {0} serves every mark and six values give six marks
    // one each; the list must not be empty.
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        std::vector<cv::Point2d> mark;
        for (const cv::Point2d& p : shape)
            mark.push_back(anchors[i] + Turned(p, turns[i % turns.size()]));
        job.scene.AddPolygon(mark, {20, 20, 20}, job.sheet);
        job.marks.push_back(mark);
    }
    // Corner k lies at 90 + 72k degrees, 120 mm from (300, 250), which is the middle of the 600 x
    // 500 mm sheet.
    for (int k = 0; k < 5; ++k)
        job.artwork.push_back(cv::Point2d(300, 250) + Turned({120, 0}, 90 + 72 * k));
    return job;
}

// The top camera's picture of the scene as its file holds it (JPEG).
cv::Mat TopPicture(const Scene& scene) {
    const cv::Ptr<ruviri::camsim::PixelMap> view =
        ruviri::camsim::TopCameraModel{}.View({kTopWidth, kTopHeight});
    cv::Mat reflectance = ruviri::camsim::RenderReflectance(scene, *view);
    ruviri::camsim::ApplyExposure(reflectance, ruviri::camsim::Exposure{});
    cv::Mat picture;
    // The conversion rounds and saturates to 8 bits, so it comes after the exposure has been
    // applied.
    reflectance.convertTo(picture, CV_8UC3);
    std::vector<unsigned char> bytes;
    cv::imencode(".jpg", picture, bytes);
    return cv::imdecode(bytes, cv::IMREAD_COLOR);
}

// Picture coordinates with y upward of a table point.
cv::Point2d TopPixel(cv::Point2d mm) {
    // The camera model works in rows, so the result is flipped: row 1000 becomes y = 4000 - 1000 =
    // 3000.
    const cv::Ptr<ruviri::camsim::PixelMap> view =
        ruviri::camsim::TopCameraModel{}.View({kTopWidth, kTopHeight});
    const cv::Point2d px = view->ToPixel(mm);
    return {px.x, kTopHeight - px.y};
}

// The zones of a grid of marks 100 mm apart over 500 .. 1500 x 200 .. 1000, found where the
// camera sees them.
CCameraCalidGrid TopGrid() {
    // The 11 x 9 points take their pixels from the camera model and not from a search in a
    // picture. The calibration is therefore free of detection errors, and the placement test
    // measures the search and the mapping.
    std::vector<CPoint3D*> found;
    std::vector<CDot*> input;
    for (int c = 0; c <= 10; ++c)
        for (int r = 0; r <= 8; ++r) {
            const cv::Point2d mm(500.0 + 100 * c, 200.0 + 100 * r);
            const cv::Point2d px = TopPixel(mm);
            found.push_back(new CPoint3D(px.x, px.y, 0));
            input.push_back(new CDot(mm.x, mm.y, 0));
        }
    CCameraCalidGrid grid;
    std::array<double, 9> perspective{};
    std::string message, detail;
    EXPECT_EQ(ComputeZoneCalibration(found, input, 11, 9, grid, perspective, message, detail),
              ZoneCalibrationResult::Success);
    return grid;
}

// The sum called area is twice the signed area, so the usual divisor of 6 areas becomes 3 x area,
// and the sign cancels for either direction of the outline. For kTriangle the sum is 24 x 14 =
// 336, which gives x = 24 x 336 / 1008 = 8 and y = 14 / 3, the numbers used for the marks on zone
// edges. Points that enclose no area would divide by zero.
cv::Point2d PolygonCentroid(const std::vector<cv::Point2d>& points) {
    double area = 0, x = 0, y = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const cv::Point2d a = points[i], b = points[(i + 1) % points.size()];
        const double cross = a.x * b.y - b.x * a.y;
        area += cross;
        x += (a.x + b.x) * cross;
        y += (a.y + b.y) * cross;
    }
    return {x / (3 * area), y / (3 * area)};
}

// The least-squares turn, scale and shift of the drawn points onto the found ones.
struct Similarity {
    // Points are treated as complex numbers: the length of a is the scale, its angle the turn, and
    // b the shift. A mirrored placement cannot be expressed. The initial values leave a point
    // where it is.
    std::complex<double> a{1, 0}, b{0, 0};
    cv::Point2d operator()(cv::Point2d p) const {
        const std::complex<double> z = a * std::complex<double>(p.x, p.y) + b;
        return {z.real(), z.imag()};
    }
};
// Entry i of both lists must belong to the same mark, and the from list needs at least two
// different points; otherwise spread is zero and a cannot be computed.
Similarity FitSimilarity(const std::vector<cv::Point2d>& from, const std::vector<cv::Point2d>& to) {
    std::complex<double> mf = 0, mt = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        mf += std::complex<double>(from[i].x, from[i].y);
        mt += std::complex<double>(to[i].x, to[i].y);
    }
    mf /= static_cast<double>(from.size());
    mt /= static_cast<double>(from.size());
    std::complex<double> cross = 0;
    double spread = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        const std::complex<double> z = std::complex<double>(from[i].x, from[i].y) - mf;
        // Both points are taken relative to their means, so the shift drops out and only turn and
        // scale remain. Mapping (-1, 0) and (1, 0) onto (0, -2) and (0, 2) gives cross = 4i and
        // spread = 2, so a = 2i: twice the size, turned by 90 degrees.
        cross += (std::complex<double>(to[i].x, to[i].y) - mt) * std::conj(z);
        spread += std::norm(z);
    }
    Similarity s;
    s.a = cross / spread;
    // This needs the finished a, because the shift is what carries the turned and scaled mean of
    // the drawn points onto the mean of the found ones.
    s.b = mt - s.a * mf;
    return s;
}

// A square of 2 x halfMm table millimetres round a table point, in picture coordinates (y up).
std::unique_ptr<CPolyline> SquareAround(cv::Point2d mm, double halfMm) {
    const cv::Point2d centre = TopPixel(mm);
    // The half side is measured as the pixel distance to a point halfMm further along x, because
    // the number of pixels per millimetre follows from the camera's view. The same length is then
    // used for y.
    const double half = TopPixel(mm + cv::Point2d(halfMm, 0)).x - centre.x;
    return Square(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
}

}  // namespace

// Each case renders a sheet, makes the template from its first mark, locates the marks and fits
// the drawing onto them. The truth comes from the scene's own conversion to table millimetres,
// which the search is not given.
TEST(VisionCutTest, MarksWithoutSymmetryArePlacedOnThePrintWithinATenthOfAMillimetre) {
    const std::vector<cv::Point2d> anchors = {{40, 40},   {300, 30},  {550, 40},
                                              {550, 440}, {300, 450}, {40, 440}};
    struct Case {
        const char* name;
        const std::vector<cv::Point2d>* shape;
        double sheetTurn;
        // One entry is shared by the marks; several also switch the search to the whole turn
        // further down.
        std::vector<double> markTurns;
        bool squareTemplate;  // a square drawn round the first mark, else the mark's own outline
        std::vector<cv::Point2d> anchors;
        // Moving the sheet moves the marks against the zones. In the last case the sheet's corner
        // lies at (700, 400), so the centroid drawn at (100, 100) falls on the grid point (800,
        // 500).
        cv::Point2d centre;
    };
    const Case cases[] = {
        {"triangles, sheet at 0 degrees", &kTriangle, 0, {0}, false, anchors, {1000, 600}},
        {"triangles, sheet at 3 degrees", &kTriangle, 3, {0}, false, anchors, {1000, 600}},
        {"triangles, sheet at 10 degrees", &kTriangle, 10, {0}, false, anchors, {1000, 600}},
        {"triangles at 10 degrees, square template", &kTriangle, 10, {0}, true, anchors, {1000, 600}},
        {"an L at 3 degrees", &kEll, 3, {0}, false, anchors, {1000, 600}},
        {"triangles printed at different turns, square template",
         &kTriangle,
         3,
         {0, 35, 90, 160, 215, 300},
         true,
         anchors,
         {1000, 600}},
        {"an L printed at different turns, square template",
         &kEll,
         10,
         {0, 60, 125, 180, 250, 330},
         true,
         anchors,
         {1000, 600}},
        // Mark centroids on the zones' corners and edges (the grid runs every 100 mm from 500, 200).
        {"marks on zone edges",
         &kTriangle,
         0,
         {0},
         false,
         {{100 - 8, 100 - 14.0 / 3},
          {300 - 8, 50},
          {500 - 8, 100 - 14.0 / 3},
          {450, 400 - 14.0 / 3},
          {100 - 8, 400 - 14.0 / 3}},
         {1000, 650}},
    };
    const CCameraCalidGrid grid = TopGrid();
    PictureRecognitionParameters para = SearchDefault();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(DefaultFolder());
        PrintedJob job = PrintJob(*c.shape, c.sheetTurn, c.anchors, c.markTurns, c.centre);
        // Where a point of the drawing (the sheet's own millimetres) is printed on the table.
        const auto table = [&](cv::Point2d drawn) {
            // The marks are added after the sheet, so the last item is a mark lying on it. Their
            // own turns are already contained in their points, which leaves the sheet's placement
            // as the only conversion, the same for marks and artwork.
            return job.scene.ToTable(job.scene.items.back(), drawn);
        };
        const cv::Mat picture = TopPicture(job.scene);
        // The template from the first mark, as the dialog makes it.
        std::vector<cv::Point2d> firstPrinted;
        for (const cv::Point2d& p : job.marks[0])
            firstPrinted.push_back(table(p));
        std::unique_ptr<CPolyline> source;
        if (c.squareTemplate) {
            // The middle of the square lies 2.5 mm and 1.5 mm off the mark's centroid. A search
            // that reported the middle of the square, and not the mark itself, would miss the
            // limit of 0.1 mm.
            source = SquareAround(PolygonCentroid(firstPrinted) + cv::Point2d(2.5, -1.5), 20);
        } else {
            source = std::make_unique<CPolyline>();
            for (const cv::Point2d& p : firstPrinted) {
                const cv::Point2d px = TopPixel(p);
                source->AddVertexXYZ(px.x, px.y, 0);
            }
        }
        // Marks printed at one turn are searched over the sheet's few degrees, marks at any turn
        // over the whole turn.
        const bool anyTurn = c.markTurns.size() > 1;
        // The limits go into the model and into the search parameters alike, so they are set
        // before either is used.
        para.m_iTemplate_Start_angle = anyTurn ? 0 : -15;
        para.m_iTemplate_End_angle = anyTurn ? 360 : 15;
        CShapeTemplate maker;
        std::string error;
        ASSERT_TRUE(MakeDefaultTemplate(maker, picture, *source, para.m_iTemplate_Start_angle,
                                        para.m_iTemplate_End_angle, error))
            << error;

        // The job as drawn: its mark curves.
        CCurveGroup group;
        std::vector<std::unique_ptr<CCompoundCurve>> curves;
        for (const auto& mark : job.marks) {
            auto curve = std::make_unique<CCompoundCurve>();
            for (const cv::Point2d& p : mark)
                curve->m_aVertices.Add(new CDot(p.x, p.y, 0));
            // The first vertex is repeated at the end, so the outline of the curve really returns
            // to its start.
            curve->m_aVertices.Add(new CDot(mark[0].x, mark[0].y, 0));
            curve->m_bClosed = 1;
            curve->m_bMark = 1;
            group.m_curves.Add(curve.get());
            curves.push_back(std::move(curve));
        }
        const std::vector<CPoint3D> drawnMarks = MarkCurveCentres(&group);
        // The loop below pairs drawnMarks[i] with job.marks[i], so a missing centre has to stop
        // the test here.
        ASSERT_EQ(drawnMarks.size(), job.marks.size());

        CShapeTemplate search;
        // The time covers the search alone, without rendering or template making. It is printed
        // and not held against a limit.
        const auto started = std::chrono::steady_clock::now();
        const MarkLocation located =
            LocateMarks(picture, para, search, grid, static_cast<int>(job.marks.size()));
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        // Stopping on any other status also protects the pairing below, which reads found[0]
        // without asking whether the list is empty.
        ASSERT_EQ(located.status, MarkLocation::Status::Located) << located.found;
        // Every printed mark is located once, at its printed centroid.
        double worstMark = 0;
        std::vector<cv::Point2d> found;
        for (const CPoint3D& p : located.machine)
            found.emplace_back(p.m_dX, p.m_dY);
        std::vector<cv::Point2d> pairedFound;
        std::vector<cv::Point2d> drawn;
        for (std::size_t i = 0; i < job.marks.size(); ++i) {
            std::vector<cv::Point2d> printed;
            for (const cv::Point2d& p : job.marks[i])
                printed.push_back(table(p));
            const cv::Point2d truth = PolygonCentroid(printed);
            // The located marks are not taken to come in the drawing's order, so each printed mark
            // is paired with the nearest one. The marks stand more than 100 mm apart, so two of
            // them cannot share a located point and both stay within 0.1 mm.
            std::size_t nearest = 0;
            for (std::size_t k = 1; k < found.size(); ++k)
                if (cv::norm(found[k] - truth) < cv::norm(found[nearest] - truth))
                    nearest = k;
            worstMark = std::max(worstMark, cv::norm(found[nearest] - truth));
            pairedFound.push_back(found[nearest]);
            drawn.emplace_back(drawnMarks[i].m_dX, drawnMarks[i].m_dY);
        }
        EXPECT_LT(worstMark, 0.1);
        // The job placed on the located marks: every vertex of the marks and of the artwork lies on
        // the print.
        const Similarity place = FitSimilarity(drawn, pairedFound);
        double worstPlaced = 0;
        for (const auto& mark : job.marks)
            for (const cv::Point2d& p : mark)
                worstPlaced = std::max(worstPlaced, cv::norm(place(p) - table(p)));
        // These points took no part in the picture or in the fit. They show the error where a job
        // would be cut, including any turn or scale that the mark centres alone would not reveal.
        for (const cv::Point2d& p : job.artwork)
            worstPlaced = std::max(worstPlaced, cv::norm(place(p) - table(p)));
        EXPECT_LT(worstPlaced, 0.1);
        std::printf("%s: marks within %.3f mm, placed within %.3f mm (%lld ms)\n", c.name, worstMark,
                    worstPlaced, static_cast<long long>(took.count()));
    }
}

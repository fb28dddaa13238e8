#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

#include <opencv2/imgproc.hpp>

#include "base/Log.h"
#include "machine/parameters/PictureRecognitionParameters.h"
#include "platform/halcon/Halcon.h"
#include "tests/platform/halcon/ShapePictures.h"
#include "tests/support/TestSupport.h"
#include "vision/halcon/FolderFiles.h"
#include "vision/halcon/MatConversion.h"
#include "vision/halcon/ShapeTemplate.h"

namespace {

namespace fs = std::filesystem;
using namespace ruviri::halcon;
using ruviri::halcon::test::Placement;
using ruviri::halcon::test::Polygons;

constexpr double kPi = std::numbers::pi;
constexpr int kBackground = 60;
constexpr int kForeground = 190;
constexpr double kRef = 150;  // the template region (rows and columns 12 .. 288) has its centre here

std::string Home() {
    return ruviri::test::ProgramFolder().string();
}

CPolyline* Curve(const std::vector<cv::Point2d>& points) {
    auto* curve = new CPolyline();
    for (const cv::Point2d& p : points)
        curve->AddVertexXYZ(p.x, p.y, 0);
    return curve;
}

// The L part's outline (corner at 22, 22), its vertices on whole pixels.
std::vector<cv::Point2d> LOutline() {
    std::vector<cv::Point2d> outline = ruviri::halcon::test::LShape(22, 22)[0];
    outline.push_back(outline.front());
    return outline;
}

// The cross's two cut lines along the centre lines of its bars; they cross at (174, 134).
std::vector<std::vector<cv::Point2d>> CrossLines() {
    return {{{22, 134}, {278, 134}}, {{174, 22}, {174, 278}}};
}

// Makes a template as the template management dialog does and stores it under data/name.
void StoreTemplate(const CString& name, const Polygons& shape,
                   const std::vector<std::vector<cv::Point2d>>& cuts) {
    cv::Mat picture(300, 300, CV_8U, cv::Scalar(kBackground));
    ruviri::halcon::test::Fill(picture, shape, kForeground);
    CShapeTemplate maker;
    maker.SetImageFromMat(picture);
    HObject reduced;
    gen_rectangle1(&maker.m_hoRegion, 12, 12, 288, 288);
    ReduceDomain(maker.m_hoImage, maker.m_hoRegion, &reduced);
    create_shape_model(reduced, "auto", 0, 2 * kPi, "auto", "auto", "use_polarity", "auto", "auto",
                       &maker.m_htModelID);
    for (const auto& cut : cuts)
        maker.m_vecCutCurves.push_back(Curve(cut));
    ASSERT_TRUE(maker.CreateTemplateFolder(name));
    const CString relative = CString("/data/") + name + "/" + name;
    maker.SetName(relative + ".shm");
    WriteHalconShapeModel(&maker);
    maker.SetName(relative + ".tif");
    WriteHalconRegion(&maker);
    maker.SetName(relative + ".jpg");
    WriteHalconImage(&maker);
    maker.SetName(relative + ".abc");
    WriteTemplateCurves(&maker);
}

void StoreL(const CString& name) {
    StoreTemplate(name, ruviri::halcon::test::LShape(22, 22), {LOutline()});
}

PictureRecognitionParameters Search(std::vector<CString> names, int start = 0, int end = 360) {
    PictureRecognitionParameters para;
    para.m_iTemplateCount = static_cast<int>(names.size());
    for (const CString& name : names)
        para.m_strTemplateName.Add(name);
    para.m_iTemplate_min_score = 70;
    para.m_iTemplate_max_overlap = 50;
    para.m_iTemplate_Start_angle = start;
    para.m_iTemplate_End_angle = end;
    return para;
}

// A picture with the shape at the placements, noise sigma 5.
cv::Mat Scene(const Polygons& shape, const std::vector<Placement>& at, cv::Size size = {1200, 900}) {
    cv::Mat picture(size, CV_8U, cv::Scalar(kBackground));
    for (const Placement& p : at)
        ruviri::halcon::test::Fill(picture, ruviri::halcon::test::Placed(shape, kRef, kRef, p), kForeground);
    std::mt19937 random(77);
    ruviri::halcon::test::AddNoise(picture, 5.0, random);
    return picture;
}

// The placement whose centre is nearest to the point.
const Placement& Nearest(const std::vector<Placement>& at, cv::Point2d p) {
    const Placement* best = &at.front();
    for (const Placement& one : at)
        if (std::hypot(one.x - p.x, one.y - p.y) < std::hypot(best->x - p.x, best->y - p.y))
            best = &one;
    return *best;
}

std::string LogText() {
    std::error_code error;
    if (!fs::exists(ruviri::LogFilePath(), error))
        return {};
    return ruviri::test::ReadFileBytes(ruviri::LogFilePath());
}

TEST(ShapeTemplateTest, StoredTemplateIsFoundAndItsCutCurvesLieOnTheOutline) {
    StoreL("part");
    const std::vector<Placement> at{{300, 280, 0.4}, {850, 300, -2.5}, {580, 640, 1.7}};
    CShapeTemplate search;
    search.SetImageFromMat(Scene(ruviri::halcon::test::LShape(22, 22), at));
    const PictureRecognitionParameters para = Search({"part"});
    search.Load(&para);
    ASSERT_EQ(search.m_vecFoundCurves.size(), 3u);
    const std::vector<cv::Point2d> outline = LOutline();
    for (CPolyline* curve : search.m_vecFoundCurves) {
        ASSERT_EQ(curve->GetCount(), static_cast<int>(outline.size()));
        const CPoint3D first = curve->GetVertex(0);
        const Placement& truth =
            Nearest(at, ruviri::halcon::test::Place({kRef, kRef}, 0, 0, {first.m_dX, first.m_dY, 0}));
        for (int i = 0; i < curve->GetCount(); ++i) {
            const cv::Point2d expected = ruviri::halcon::test::Place(
                outline[static_cast<std::size_t>(i)], kRef, kRef, Nearest(at, {truth.x, truth.y}));
            const CPoint3D v = curve->GetVertex(i);
            EXPECT_LE(std::hypot(v.m_dX - expected.x, v.m_dY - expected.y), 0.5) << "vertex " << i;
            EXPECT_EQ(v.m_dZ, 0.0);
        }
    }
    // The found curves turn to upward y, and back on a second call.
    const double y0 = search.m_vecFoundCurves[0]->GetVertex(0).m_dY;
    std::vector<CPolyline*> upward = search.GetFoundCurves();
    ASSERT_EQ(upward.size(), 3u);
    EXPECT_DOUBLE_EQ(upward[0]->GetVertex(0).m_dY, 900 - y0);
    search.GetFoundCurves();
    EXPECT_DOUBLE_EQ(search.m_vecFoundCurves[0]->GetVertex(0).m_dY, y0);
}

TEST(ShapeTemplateTest, SearchRangesRepeatedNamesAndPicturesWithoutMatch) {
    StoreL("range");
    const std::vector<Placement> at{{400, 400, 200 * kPi / 180}};
    CShapeTemplate search;
    search.SetImageFromMat(Scene(ruviri::halcon::test::LShape(22, 22), at, {800, 800}));
    struct Case {
        int start, end;
        std::size_t found;
    };
    // 0 .. 360 is the full turn; an end below the start is the negative extent, the same range.
    const Case cases[] = {{0, 360, 1}, {190, 210, 1}, {210, 190, 1},
                          {0, 180, 0}, {-120, 0, 0},  {-170, -150, 1}};
    for (const Case& c : cases) {
        const PictureRecognitionParameters para = Search({"range"}, c.start, c.end);
        search.Load(&para);
        EXPECT_EQ(search.m_vecFoundCurves.size(), c.found) << c.start << " .. " << c.end;
    }
    // A template named twice is searched twice and placed twice.
    const PictureRecognitionParameters twice = Search({"range", "range"});
    search.Load(&twice);
    EXPECT_EQ(search.m_vecFoundCurves.size(), 2u);
    // Names that have no files are skipped; the loop goes on.
    const PictureRecognitionParameters missing = Search({"nothing-here", "range"});
    search.Load(&missing);
    EXPECT_EQ(search.m_vecFoundCurves.size(), 1u);

    // No match: the found list is emptied.
    search.SetImageFromMat(cv::Mat(800, 800, CV_8U, cv::Scalar(kBackground)));
    const PictureRecognitionParameters once = Search({"range"});
    search.Load(&once);
    EXPECT_TRUE(search.m_vecFoundCurves.empty());
    EXPECT_FALSE(search.FindInImage(70, 50, 0, 360));
    search.Load(nullptr);

    // Without an image nothing is searched.
    CShapeTemplate empty;
    EXPECT_FALSE(empty.FindInImage(70, 50, 0, 360));
    EXPECT_TRUE(empty.GetFoundCurves().empty());
}

TEST(ShapeTemplateTest, CutCurveVerticesAreTruncatedToWholePixels) {
    StoreTemplate("truncate", ruviri::halcon::test::LShape(22, 22), {{{10.9, 10.1}, {10.1, 10.9}, {10, 10}}});
    CShapeTemplate search;
    search.SetImageFromMat(Scene(ruviri::halcon::test::LShape(22, 22), {{400, 380, 0.7}}, {800, 800}));
    const PictureRecognitionParameters para = Search({"truncate"});
    search.Load(&para);
    ASSERT_EQ(search.m_vecFoundCurves.size(), 1u);
    const CPolyline* curve = search.m_vecFoundCurves[0];
    ASSERT_EQ(curve->GetCount(), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(curve->GetVertex(i).m_dX, curve->GetVertex(2).m_dX);
        EXPECT_DOUBLE_EQ(curve->GetVertex(i).m_dY, curve->GetVertex(2).m_dY);
    }
}

TEST(ShapeTemplateTest, CrossPointModeGivesTheCrossingOfTheTwoCutLines) {
    StoreTemplate("cross", ruviri::halcon::test::CrossShape(22, 22), CrossLines());
    const std::vector<Placement> at{{300, 300, 0.25}, {850, 320, 2.9}, {560, 650, -1.2}};
    CShapeTemplate search;
    search.SetImageFromMat(Scene(ruviri::halcon::test::CrossShape(22, 22), at));
    search.m_bCrossPoint = true;
    const PictureRecognitionParameters para = Search({"cross"});
    search.Load(&para);
    search.m_bCrossPoint = false;
    EXPECT_TRUE(search.m_vecFoundCurves.empty());
    ASSERT_EQ(search.m_vecFoundPoints.size(), 3u);
    for (CPoint3D* point : search.m_vecFoundPoints) {
        const double row = 900 - point->m_dY;  // y counts upward
        const Placement& truth = Nearest(at, {point->m_dX, row});
        const cv::Point2d crossing = ruviri::halcon::test::Place({174, 134}, kRef, kRef, truth);
        EXPECT_LE(std::hypot(point->m_dX - crossing.x, row - crossing.y), 0.5);
        EXPECT_EQ(point->m_dZ, 0.0);
    }
    // The caller takes the points.
    std::vector<CPoint3D*> taken;
    taken.swap(search.m_vecFoundPoints);
    for (CPoint3D* point : taken)
        delete point;

    // Three cut curves: stops with false after the first match, its curves left in the list.
    StoreTemplate("cross3", ruviri::halcon::test::CrossShape(22, 22),
                  {CrossLines()[0], CrossLines()[1], {{22, 22}, {40, 40}}});
    search.SetName(GetTemplateFolder() + "cross3/cross3.shm");
    ASSERT_TRUE(ReadHalconShapeModel(&search));
    search.SetName(GetTemplateFolder() + "cross3/cross3.tif");
    ASSERT_TRUE(ReadHalconRegion(&search));
    search.SetName(GetTemplateFolder() + "cross3/cross3.abc");
    ASSERT_TRUE(ReadTemplateCurves(&search));
    search.ClearFoundCurves();
    search.m_bCrossPoint = true;
    EXPECT_FALSE(search.FindInImage(70, 50, 0, 360));
    EXPECT_EQ(search.m_vecFoundCurves.size(), 3u);
    EXPECT_TRUE(search.m_vecFoundPoints.empty());

    // A zero-length cut line has no crossing: no point, and false. (Lines parallel on the template
    // are seldom exactly parallel once turned; the crossing far away is then what the lines give.)
    StoreTemplate("parallel", ruviri::halcon::test::CrossShape(22, 22),
                  {{{22, 134}, {278, 134}}, {{174, 60}, {174, 60}}});
    const PictureRecognitionParameters parallel = Search({"parallel"});
    search.ClearFoundCurves();
    search.Load(&parallel);
    EXPECT_TRUE(search.m_vecFoundPoints.empty());
    EXPECT_FALSE(search.FindInImage(70, 50, 0, 360));
    EXPECT_TRUE(search.m_vecFoundPoints.empty());
    search.m_bCrossPoint = false;
}

TEST(ShapeTemplateTest, SmallTemplateAndBestMatch) {
    StoreL("small");
    StoreL("small2");
    const cv::Mat picture = Scene(ruviri::halcon::test::LShape(22, 22), {{400, 380, -0.9}}, {800, 800});
    double x = -1, y = -1;
    PictureRecognitionParameters para = Search({});
    CShapeTemplate search;
    // Zero or two small names, no model loaded: false without searching.
    EXPECT_FALSE(search.FindSmallTemplate(picture, &para, x, y));
    para.m_strTemplateName_small.Add("small");
    para.m_strTemplateName_small.Add("small2");
    EXPECT_FALSE(search.FindSmallTemplate(picture, &para, x, y));
    EXPECT_EQ(x, -1);
    EXPECT_FALSE(search.FindSmallTemplate(cv::Mat(), &para, x, y));
    EXPECT_FALSE(search.FindSmallTemplate(picture, nullptr, x, y));

    para.m_strTemplateName_small.RemoveAll();
    para.m_strTemplateName_small.Add("small");
    ASSERT_TRUE(search.FindSmallTemplate(picture, &para, x, y));
    ASSERT_EQ(search.m_vecFoundCurves.size(), 1u);
    const CBox3D box = search.m_vecFoundCurves[0]->GetBoundingRect(true);
    EXPECT_DOUBLE_EQ(x, (box.m_dMinX + box.m_dMaxX) / 2);
    EXPECT_DOUBLE_EQ(y, (box.m_dMinY + box.m_dMaxY) / 2);
    // The model stays loaded and is used again, whatever the names say now.
    para.m_strTemplateName_small.RemoveAll();
    EXPECT_TRUE(search.FindSmallTemplate(picture, &para, x, y));
    EXPECT_EQ(search.m_vecFoundCurves.size(), 1u);
    EXPECT_FALSE(search.FindSmallTemplate(cv::Mat(800, 800, CV_8U, cv::Scalar(kBackground)), &para, x, y));
    EXPECT_TRUE(search.m_vecFoundCurves.empty());

    // FindWithModel reuses the loaded model, or runs the loop without emptying the found curves.
    search.SetImageFromMat(picture);
    PictureRecognitionParameters loop = Search({"small"});
    search.FindWithModel(true, &loop);
    EXPECT_EQ(search.m_vecFoundCurves.size(), 1u);
    search.FindWithModel(false, &loop);
    EXPECT_EQ(search.m_vecFoundCurves.size(), 2u);
}

TEST(ShapeTemplateTest, FileOperationsInAFreshProgramFolder) {
    CShapeTemplate t;
    EXPECT_EQ(GetTemplateFolder(), GetProgramFolder() + "/data/");
    t.SetImageFromMat(cv::Mat(40, 50, CV_8UC3, cv::Scalar(10, 20, 30)));
    EXPECT_EQ(t.m_nWidth, 50);
    EXPECT_EQ(t.m_nHeight, 40);
    t.SetImageFromMat(cv::Mat());
    EXPECT_EQ(t.m_nWidth, 50);

    // The writer leaves the full path behind: the next write needs its relative path set again.
    t.SetName("/data/files/files.jpg");
    WriteHalconImage(&t);
    const CString full = GetProgramFolder() + "/data/files/files.jpg";
    EXPECT_EQ(t.m_strPath, full);
    EXPECT_TRUE(fs::is_regular_file(full.str()));
    WriteHalconImage(&t);  // without a new name: program folder + full path
    EXPECT_TRUE(fs::is_regular_file((GetProgramFolder() + full).str()));

    CShapeTemplate reader;
    reader.SetName(full);
    ReadHalconImage(&reader);
    EXPECT_EQ(reader.m_nWidth, 50);
    EXPECT_EQ(reader.m_nHeight, 40);
    reader.SetName(GetProgramFolder() + "/data/files/none.jpg");
    ReadHalconImage(&reader);  // missing: nothing changes
    EXPECT_EQ(reader.m_nWidth, 50);

    // Writers with nothing to write do nothing.
    CShapeTemplate nothing;
    nothing.SetName("/data/empty/empty.tif");
    WriteHalconRegion(&nothing);
    WriteHalconShapeModel(&nothing);
    WriteTemplateCurves(&nothing);
    WriteHalconImage(&nothing);
    EXPECT_FALSE(fs::exists(Home() + "/data/empty"));
    EXPECT_EQ(nothing.m_strPath, "/data/empty/empty.tif");

    // A missing ".abc" keeps the curves loaded before; a missing model sets -1; a missing region
    // clears the region.
    StoreL("files");
    t.SetName(GetTemplateFolder() + "files/files.abc");
    ASSERT_TRUE(ReadTemplateCurves(&t));
    ASSERT_EQ(t.m_vecCutCurves.size(), 1u);
    t.SetName(GetTemplateFolder() + "files/missing.abc");
    EXPECT_FALSE(ReadTemplateCurves(&t));
    EXPECT_EQ(t.m_vecCutCurves.size(), 1u);
    t.SetName(GetTemplateFolder() + "files/files.shm");
    ASSERT_TRUE(ReadHalconShapeModel(&t));
    EXPECT_GE(t.m_htModelID.L(), 0);
    t.SetName(GetTemplateFolder() + "files/missing.shm");
    EXPECT_FALSE(ReadHalconShapeModel(&t));
    EXPECT_EQ(t.m_htModelID.L(), -1);
    t.SetName(GetTemplateFolder() + "files/files.tif");
    EXPECT_TRUE(ReadHalconRegion(&t));
    t.SetName(GetTemplateFolder() + "files/missing.tif");
    EXPECT_FALSE(ReadHalconRegion(&t));
    EXPECT_FALSE(t.m_hoRegion.IsInitialized());
    t.ClearCutCurves();
    EXPECT_TRUE(t.m_vecCutCurves.empty());
    EXPECT_TRUE(t.GetMarkPoints().empty());

    // Listing: the templates, and the files of one appended to what the array held.
    CStringArray templates;
    templates.Add("old entry");
    const int count = t.ListTemplates(templates);
    EXPECT_EQ(count, static_cast<int>(templates.GetSize()));
    EXPECT_GE(count, 1);
    CStringArray files;
    files.Add("kept");
    EXPECT_EQ(t.ListTemplateFiles(GetTemplateFolder() + "files", files), 5);
    EXPECT_EQ(files[0], "kept");
    EXPECT_EQ(t.ListTemplateFiles(GetTemplateFolder() + "no-such-folder", files), 0);

    // Tuples.
    const CString tuplePath = GetProgramFolder() + "/data/tuples/one.tup";
    WriteHalconTuple(HTuple{1, 2.5, "three"}, tuplePath);
    HTuple back;
    ReadHalconTuple(&back, tuplePath);
    EXPECT_EQ(back, (HTuple{1, 2.5, "three"}));
    ReadHalconTuple(&back, GetProgramFolder() + "/data/tuples/none.tup");
    EXPECT_TRUE(back.IsEmpty());
    EXPECT_TRUE(DeleteFolderFiles(GetTemplateFolder() + "files"));
}

TEST(ShapeTemplateTest, DamagedModelFileCountsAsMissingAndIsLogged) {
    StoreL("damaged");
    const std::string shm = (GetTemplateFolder() + "damaged/damaged.shm").str();
    const std::string bytes = ruviri::test::ReadFileBytes(shm);
    std::string noisy = bytes;
    for (std::size_t i = 30; i < noisy.size(); i += 53)
        noisy[i] = static_cast<char>(noisy[i] ^ 0x5A);
    const cv::Mat picture = Scene(ruviri::halcon::test::LShape(22, 22), {{400, 380, 0.2}}, {800, 800});
    for (const std::string& content : {bytes.substr(0, bytes.size() / 2), noisy}) {
        ruviri::test::WriteFileBytes(shm, content);
        CShapeTemplate search;
        search.SetName(shm);
        EXPECT_FALSE(ReadHalconShapeModel(&search));
        EXPECT_EQ(search.m_htModelID.L(), -1);
        search.SetImageFromMat(picture);
        const PictureRecognitionParameters para = Search({"damaged"});
        search.Load(&para);
        EXPECT_TRUE(search.m_vecFoundCurves.empty());
    }
    EXPECT_NE(LogText().find("read_shape_model"), std::string::npos);
    // Made again, the template is found.
    StoreL("damaged");
    CShapeTemplate search;
    search.SetImageFromMat(picture);
    const PictureRecognitionParameters para = Search({"damaged"});
    search.Load(&para);
    EXPECT_EQ(search.m_vecFoundCurves.size(), 1u);
}

// Template names come from the recognition file: one that leads out of the data folder reads and
// makes nothing there, even where a readable template lies at the place it names.
TEST(ShapeTemplateTest, NamesThatArePathsAreNotRead) {
    StoreL("escaped");
    const fs::path data = fs::path((GetTemplateFolder()).str());
    const fs::path program = data.parent_path().parent_path();
    fs::create_directories(program / "escaped");
    for (const char* extension : {".shm", ".tif", ".abc"})
        fs::copy_file(data / "escaped" / (std::string("escaped") + extension),
                      program / (std::string("escaped") + extension), fs::copy_options::overwrite_existing);
    const cv::Mat picture = Scene(ruviri::halcon::test::LShape(22, 22), {{400, 380, 0.2}}, {800, 800});
    for (const char* name : {"../escaped", "..\\escaped", "escaped/../../escaped", ".."}) {
        SCOPED_TRACE(name);
        CShapeTemplate search;
        search.SetImageFromMat(picture);
        const PictureRecognitionParameters para = Search({name});
        search.Load(&para);
        EXPECT_TRUE(search.m_vecFoundCurves.empty());
        EXPECT_NE(LogText().find(std::string("the template name \"") + name + "\" is not a name"),
                  std::string::npos);
    }
    CShapeTemplate maker;
    EXPECT_FALSE(maker.CreateTemplateFolder("../made"));
    EXPECT_FALSE(fs::exists(program / "made"));
    // The name itself is still found.
    CShapeTemplate search;
    search.SetImageFromMat(picture);
    const PictureRecognitionParameters para = Search({"escaped"});
    search.Load(&para);
    EXPECT_EQ(search.m_vecFoundCurves.size(), 1u);
}

// Straight edges: a bright band between two vertical edges, or between two horizontal ones.
cv::Mat Band(cv::Size size, int from, int to, bool vertical) {
    cv::Mat picture(size, CV_8U, cv::Scalar(40));
    if (vertical)
        cv::rectangle(picture, cv::Point(from, 0), cv::Point(to - 1, size.height - 1), cv::Scalar(200),
                      cv::FILLED);
    else
        cv::rectangle(picture, cv::Point(0, from), cv::Point(size.width - 1, to - 1), cv::Scalar(200),
                      cv::FILLED);
    return picture;
}

// A bright block from column left to the right border over rows top .. bottom whose top and bottom
// rise over 30 px, too gently for an edge: its only straight edge is the vertical one at left − 0.5,
// about 10 px shorter than the block.
void Block(cv::Mat& picture, int left, int top, int bottom) {
    for (int r = top; r < bottom; ++r) {
        const double rise = std::min(1.0, std::min(r - top + 0.5, bottom - r - 0.5) / 30.0);
        for (int c = left; c < picture.cols; ++c)
            picture.at<uchar>(r, c) = static_cast<uchar>(std::lround(40 + 160 * rise));
    }
}

TEST(EdgeLineTest, OutermostLongStraightEdgeOnTheChosenSide) {
    const cv::Size size(1000, 800);
    std::vector<double> midpoint;
    // Edges at x 100 and 900 (between columns 99.5 and 899.5 of the band's last pixels).
    ASSERT_TRUE(CShapeTemplate::FindEdgeLineMidpoint(Band(size, 100, 900, true), midpoint, true, false));
    ASSERT_EQ(midpoint.size(), 2u);
    EXPECT_NEAR(midpoint[0], 899.5, 1.0);
    EXPECT_NEAR(midpoint[1], 400, 10);
    midpoint.clear();
    ASSERT_TRUE(CShapeTemplate::FindEdgeLineMidpoint(Band(size, 100, 900, true), midpoint, false, true));
    EXPECT_NEAR(midpoint[0], 99.5, 1.0);

    // Horizontal edges: bottom picks the larger y.
    midpoint.clear();
    ASSERT_TRUE(CShapeTemplate::FindEdgeLineMidpoint(Band(size, 200, 600, false), midpoint, false, true));
    EXPECT_NEAR(midpoint[1], 599.5, 1.0);
    midpoint.clear();
    ASSERT_TRUE(CShapeTemplate::FindEdgeLineMidpoint(Band(size, 200, 600, false), midpoint, true, false));
    EXPECT_NEAR(midpoint[1], 199.5, 1.0);

    // A single long edge whatever the flags.
    for (const bool right : {false, true}) {
        midpoint.clear();
        cv::Mat half(size, CV_8U, cv::Scalar(40));
        cv::rectangle(half, cv::Point(500, 0), cv::Point(999, 799), cv::Scalar(200), cv::FILLED);
        ASSERT_TRUE(CShapeTemplate::FindEdgeLineMidpoint(half, midpoint, right, !right));
        EXPECT_NEAR(midpoint[0], 499.5, 1.0);
    }

    // 1000 × 800: lines must be longer than 395 px. An edge of about 410 px counts, one of 380 does not.
    for (const auto& [length, found] : {std::pair{420, true}, std::pair{390, false}}) {
        cv::Mat picture(size, CV_8U, cv::Scalar(40));
        Block(picture, 300, 200, 200 + length);
        midpoint.clear();
        EXPECT_EQ(CShapeTemplate::FindEdgeLineMidpoint(picture, midpoint, false, false), found) << length;
    }

    // Nothing straight: false, the list empty.
    midpoint.clear();
    EXPECT_FALSE(
        CShapeTemplate::FindEdgeLineMidpoint(cv::Mat(size, CV_8U, cv::Scalar(90)), midpoint, true, true));
    EXPECT_TRUE(midpoint.empty());
    EXPECT_FALSE(CShapeTemplate::FindEdgeLineMidpoint(cv::Mat(), midpoint, true, true));
    EXPECT_FALSE(
        CShapeTemplate::FindEdgeLineMidpoint(cv::Mat(8, 8, CV_8U, cv::Scalar(0)), midpoint, true, true));
}

TEST(EdgeLineTest, EqualCandidatesKeepTheFirstFound) {
    // Two vertical edges of one x, one above the other: the first found (the upper) is kept.
    cv::Mat picture(1400, 600, CV_8U, cv::Scalar(40));
    Block(picture, 300, 50, 650);
    Block(picture, 300, 750, 1350);
    for (const bool right : {false, true}) {
        std::vector<double> midpoint;
        ASSERT_TRUE(CShapeTemplate::FindEdgeLineMidpoint(picture, midpoint, right, false));
        ASSERT_EQ(midpoint.size(), 2u);
        EXPECT_NEAR(midpoint[0], 299.5, 1.0);
        EXPECT_NEAR(midpoint[1], 350, 10);
    }
}

}  // namespace

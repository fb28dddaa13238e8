// Cutting a sheet on both sides, on the simulated card and head camera: the edge points near the
// sheet corner on the front and on the turned sheet, the corner rule, the front-to-reverse
// transform and its failures; the three reverse-side windows; and the card's registration of a
// page by printed marks and by the sheet's corner, run end to end.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "controls/BitmapButton.h"
#include "controls/PictureEx.h"
#include "machine/card/io/CardCameraRegistration.h"
#include "tests/support/TextFitCheck.h"
#include "tests/dialogs/vision/CameraLocateSupport.h"
#include "view/RuviRIView.h"
#include "dialogs/vision/calibration/DlgReverseCapture.h"
#include "dialogs/vision/camera/DialogCameraReverseLink.h"

namespace {

using namespace locate_test;
using camera_test::Scene;
using camera_test::Simulation;

constexpr double kTol = 0.1;

std::string SaveScreenshot(QWidget& widget, const std::string& name) {
    const std::filesystem::path folder(RUVIRI_SCREENSHOT_DIR);
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    widget.grab().save(QString::fromStdString(path.string()), "PNG");
    return path.string();
}

// A light table with a dark sheet whose corner nearest the origin lies at (x, y); the sheet runs
// up in Y on the front and down in Y once it is turned over about the line through the corner.
Scene SheetScene(double x, double y, bool turned) {
    Scene scene;
    scene.tableColor = {230, 230, 230};
    const double w = 300, h = 200;
    scene.AddSheet({x + w / 2, turned ? y - h / 2 : y + h / 2}, {w, h}, 0, {40, 40, 40});
    return scene;
}

Scene EmptyScene() {
    Scene scene;
    scene.tableColor = {230, 230, 230};
    return scene;
}

class ReverseFixture : public LocateFixture {
protected:
    void SetUp() override {
        LocateFixture::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_dReverseCaptureUnitLen_X = 50;
        p.m_dReverseCaptureUnitLen_Y = 30;
        p.m_dReverseCaptureCount_X = 1;
        p.m_dReverseCaptureCount_Y = 2;
        // The camera sits beside the light spot.
        p.m_dDisToLightX[3] = 40;
        p.m_dDisToLightY[3] = -25;
        p.m_bContinueAfterFail = 0;
        const std::filesystem::path pictures = m_folder / "Pictures";
        std::filesystem::copy(RUVIRI_PICTURE_DIR, pictures, std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        UninstallReverseCaptureLinks();
        ruviri::SetCardRegistrationHooks({});
        g_pDlgReverseCapture = nullptr;
        LocateFixture::TearDown();
    }

    // A camera window on the scene, previewing; 640 x 480 pixels at 0.05 mm.
    CDialogCamera& Start(const Scene& scene) {
        dialog.reset();
        g_pCameraDlg = nullptr;
        Simulation::Instance().Reset();
        Simulation::Instance().SetScene(scene);
        Simulation::Instance().AddDevice(camera_test::HeadCamera());
        InstallCameraPoseSource(&card);
        record.m_a = 0;
        record.m_b = camera_test::kMmPerPixel;
        record.m_iSearchDir = 0;
        WriteRecord();
        CDialogCamera& dlg = MakeDialog();
        dlg.show();
        dlg.OnPreview();
        EXPECT_TRUE(WaitFrames(3));
        return dlg;
    }
    void ChangeScene(const Scene& scene) {
        Simulation::Instance().SetScene(scene);
        EXPECT_TRUE(WaitFrames(3));
    }
    // The light spot over a table point (the reference head has no offset).
    void LightSpotTo(double x, double y) { card.MoveToPoint(1, 4, 0, CPoint3D(x, y, 0), 2); }

    bool Capture(bool reverse) {
        bool captured = false;
        EXPECT_TRUE(RunOnWorker([&] { captured = dialog->CaptureSheetEdges(reverse, false); }));
        return captured;
    }
    static void ExpectPoints(const std::vector<CDot*>& points, const std::vector<cv::Point2d>& expected) {
        ASSERT_EQ(points.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(points[i]->m_dX, expected[i].x, kTol) << "point " << i;
            EXPECT_NEAR(points[i]->m_dY, expected[i].y, kTol) << "point " << i;
        }
    }
    static void SetPoints(std::vector<CDot*>& points, const std::vector<cv::Point2d>& values) {
        for (CDot* dot : points)
            delete dot;
        points.clear();
        for (const cv::Point2d& v : values)
            points.push_back(new CDot(v.x, v.y, 0));
    }
};

// --- Sheet-edge capture ---------------------------------------------------------------------

using SheetEdgeCapture = ReverseFixture;

TEST_F(SheetEdgeCapture, FrontAndTurnedSheetGiveTheMirroredJob) {
    CDialogCamera& dlg = Start(SheetScene(100, 200, false));
    LightSpotTo(100, 200);
    ASSERT_TRUE(Capture(false)) << ::testing::PrintToString(BoxTexts());
    ExpectPoints(dlg.m_vecFrontEdgePoints, {{150, 200}, {100, 230}, {100, 260}});
    EXPECT_EQ(dlg.m_bEdgeMode.load(), 0);
    CDot corner;
    ASSERT_TRUE(dlg.GetSheetCorner(corner));
    EXPECT_NEAR(corner.m_dX, 100, kTol);
    EXPECT_NEAR(corner.m_dY, 200, kTol);
    SaveScreenshot(dlg, "camera_dialog_sheet_edge");

    // The operator turns the sheet in place; the run brings the light spot back to the corner.
    ChangeScene(SheetScene(100, 200, true));
    LightSpotTo(100, 200);
    ASSERT_TRUE(Capture(true)) << ::testing::PrintToString(BoxTexts());
    ExpectPoints(dlg.m_vecReverseEdgePoints, {{150, 200}, {100, 170}, {100, 140}});

    ASSERT_TRUE(dlg.FitReverseTransform());
    for (const cv::Point2d& front : {cv::Point2d{150, 260}, cv::Point2d{320.5, 211}, cv::Point2d{0, 0}}) {
        CDot dot(front.x, front.y, -1.5);
        ASSERT_TRUE(dlg.TransformReversePoint(dot));
        EXPECT_NEAR(dot.m_dX, front.x, kTol);
        EXPECT_NEAR(dot.m_dY, 2 * 200 - front.y, kTol);
        EXPECT_EQ(dot.m_dZ, -1.5);
    }

    // Applied to the job: every vertex once (the closing vertex is shared), G-code blocks too,
    // and the transform is released.
    CCompoundCurve* curve = doc.Add(MakeCurve({{150, 230}, {250, 230}, {250, 330}}, true, 0));
    delete curve->m_aVertices[curve->m_aVertices.GetSize() - 1];
    curve->m_aVertices.SetAt(curve->m_aVertices.GetSize() - 1, curve->m_aVertices[0]);
    MarkDocument::Program program;
    program.blocks.push_back(std::make_unique<PointSegment>(CPoint3D(120, 260, 0), 0));
    doc.programs.push_back(std::move(program));
    ASSERT_TRUE(dlg.ApplyReverseTransform());
    EXPECT_NEAR(curve->m_aVertices[0]->m_dY, 170, kTol);
    EXPECT_NEAR(curve->m_aVertices[2]->m_dY, 70, kTol);
    EXPECT_NEAR(doc.programs[0].blocks[0]->GetEndPoint()->m_dY, 140, kTol);
    EXPECT_EQ(curve->m_bReady, 1);
    EXPECT_EQ(dlg.m_pReverseTransform, nullptr);
    EXPECT_FALSE(dlg.ApplyReverseTransform());
    // The shared closing vertex back in the curve's own list before the curve goes.
    curve->m_aVertices.SetAt(curve->m_aVertices.GetSize() - 1, new CDot(150, 170, 0));
}

// A dark sheet of 600 x 400 mm whose corner nearest the origin lies at the corner point, laid
// turned by the angle (degrees) about that corner; turned over, it runs down in Y from it.
Scene TurnedSheetScene(cv::Point2d corner, double degrees, bool turned) {
    Scene scene;
    scene.tableColor = {230, 230, 230};
    const double a = degrees * M_PI / 180, w = 600, h = 400;
    const cv::Point2d half(w / 2, turned ? -h / 2 : h / 2);
    const cv::Point2d centre = corner + cv::Point2d(half.x * std::cos(a) - half.y * std::sin(a),
                                                    half.x * std::sin(a) + half.y * std::cos(a));
    scene.AddSheet(centre, {w, h}, degrees, {40, 40, 40});
    return scene;
}

TEST_F(SheetEdgeCapture, TheTurnedSheetIsFittedOverTheWholeSheetWithinATenthOfAMillimetre) {
    const cv::Point2d corner(100, 450);
    struct Case {
        const char* name;
        double countX;  // 2: two points on the X edge, 1: two on the Y edge
        double front, back;  // how the sheet lies on each side, degrees
    };
    const Case cases[] = {
        {"back 0.5 degrees off, two points along X", 2, 0, 0.5},
        {"back 1 degree off, two points along X", 2, 0, 1.0},
        {"back 0.5 degrees off, two points along Y", 1, 0, -0.5},
        {"front and back turned, 1 degree apart", 2, 0.4, -0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineParameters& p = card.m_Para;
        p.m_dReverseCaptureCount_X = c.countX;
        p.m_dReverseCaptureCount_Y = c.countX == 2 ? 1 : 2;
        CDialogCamera& dlg = Start(TurnedSheetScene(corner, c.front, false));
        LightSpotTo(corner.x, corner.y);
        ASSERT_TRUE(Capture(false)) << ::testing::PrintToString(BoxTexts());
        ChangeScene(TurnedSheetScene(corner, c.back, true));
        LightSpotTo(corner.x, corner.y);
        ASSERT_TRUE(Capture(true)) << ::testing::PrintToString(BoxTexts());
        ASSERT_TRUE(dlg.FitReverseTransform());
        // Every point of the sheet, front to back: its own millimetres (u along the X edge, v into
        // the sheet) from the corner, turned with each side.
        const double af = c.front * M_PI / 180, ab = c.back * M_PI / 180;
        double worst = 0;
        for (double u = 0; u <= 600; u += 50)
            for (double v = 0; v <= 400; v += 50) {
                const cv::Point2d front = corner + cv::Point2d(u * std::cos(af) - v * std::sin(af),
                                                               u * std::sin(af) + v * std::cos(af));
                const cv::Point2d back = corner + cv::Point2d(u * std::cos(ab) + v * std::sin(ab),
                                                              u * std::sin(ab) - v * std::cos(ab));
                CDot dot(front.x, front.y, 0);
                ASSERT_TRUE(dlg.TransformReversePoint(dot));
                worst = std::max(worst, std::hypot(dot.m_dX - back.x, dot.m_dY - back.y));
            }
        EXPECT_LT(worst, 0.1);
        std::printf("%s: every point within %.3f mm\n", c.name, worst);
    }
}

TEST_F(SheetEdgeCapture, TheCornerRuleAndTheDistanceToALine) {
    CDialogCamera& dlg = MakeDialog();
    const struct {
        const char* name;
        double countX;
        std::vector<cv::Point2d> points;
        cv::Point2d corner;
    } cases[] = {
        // Two points on the X edge: the foot from point 2 onto the line through points 0 and 1.
        {"count 2", 2, {{150, 201}, {200, 202}, {100, 230}}, {100.59976, 200.01200}},
        // Otherwise the foot from point 0 onto the line through points 1 and 2.
        {"count 1", 1, {{150, 200}, {101, 230}, {102, 260}}, {100.05549, 201.66482}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card.m_Para.m_dReverseCaptureCount_X = c.countX;
        SetPoints(dlg.m_vecFrontEdgePoints, c.points);
        CDot corner;
        ASSERT_TRUE(dlg.GetSheetCorner(corner));
        EXPECT_NEAR(corner.m_dX, c.corner.x, 1e-3);
        EXPECT_NEAR(corner.m_dY, c.corner.y, 1e-3);
    }
    SetPoints(dlg.m_vecFrontEdgePoints, {{1, 1}, {2, 2}});
    CDot corner;
    EXPECT_FALSE(dlg.GetSheetCorner(corner));
    EXPECT_DOUBLE_EQ(CDialogCamera::DistanceToLine(CDot(3, 4, 0), CDot(0, 0, 0), CDot(10, 0, 0)), 4.0);
}

// The front points computed from the corner (no front capture) may lie off the table; captured
// ones may not.
TEST_F(SheetEdgeCapture, ComputedFrontPointsMayLieOffTheTable) {
    CDialogCamera& dlg = MakeDialog();
    for (const double countX : {1.0, 2.0}) {
        SCOPED_TRACE(countX);
        card.m_Para.m_dReverseCaptureCount_X = countX;
        ASSERT_TRUE(dlg.SetReverseReferencePoints(-20, 300));
        EXPECT_TRUE(dlg.m_bFrontPtsComputed);
        if (countX == 2.0)
            ExpectPoints(dlg.m_vecFrontEdgePoints, {{30, 300}, {80, 300}, {-20, 330}});
        else
            ExpectPoints(dlg.m_vecFrontEdgePoints, {{30, 300}, {-20, 330}, {-20, 360}});
    }
    SetPoints(dlg.m_vecReverseEdgePoints, {{70, 300}, {120, 300}, {20, 270}});
    EXPECT_TRUE(dlg.FitReverseTransform());
    EXPECT_TRUE(boxes.empty());
    dlg.m_bFrontPtsComputed = false;
    EXPECT_FALSE(dlg.FitReverseTransform());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "x:-20.000 \r\ny:330.000\r\n3" + Lang(404));
}

// Every way the capture and the fit fail, with what the operator is told.
TEST_F(SheetEdgeCapture, FailuresTellTheOperatorOrStaySilentAsSet) {
    struct Case {
        const char* name;
        bool camera;  // a sheet-less scene under a previewing camera
        std::function<void(CDialogCamera&)> setUp;
        std::function<bool(CDialogCamera&)> run;
        std::vector<std::string> texts;
    };
    const auto capture = [this](CDialogCamera&) { return Capture(false); };
    const std::vector<Case> cases = {
        {"no edge, the operator gives up",
         true,
         [this](CDialogCamera&) { answers = {IDNO}; },
         capture,
         {Lang(1237), Lang(403)}},
        {"no edge, the window closed while waiting",
         true,
         [this](CDialogCamera& d) {
             answers = {IDYES};
             d.m_bClosed = true;
         },
         capture,
         {Lang(1237), Lang(403)}},
        {"no edge on machine type 4 going on after failures",
         true,
         [this](CDialogCamera&) {
             card.m_Para.m_iMachineType = 4;
             card.m_Para.m_bisSmallMachineNewCamera = 1;
             card.m_Para.m_bContinueAfterFail = 1;
         },
         capture,
         {}},
        {"the first move would leave the table",
         false,
         [this](CDialogCamera&) { card.m_Para.m_dReverseCaptureUnitLen_X = 30; },
         capture,
         {}},
        {"lists of different length",
         false,
         [](CDialogCamera& d) {
             SetPoints(d.m_vecFrontEdgePoints, {{150, 200}, {100, 230}, {100, 260}});
             SetPoints(d.m_vecReverseEdgePoints, {{150, 200}, {100, 170}});
         },
         [](CDialogCamera& d) { return d.FitReverseTransform(); },
         {}},
        {"two points a side",
         false,
         [](CDialogCamera& d) {
             SetPoints(d.m_vecFrontEdgePoints, {{150, 200}, {100, 230}});
             SetPoints(d.m_vecReverseEdgePoints, {{150, 200}, {100, 170}});
         },
         [](CDialogCamera& d) { return d.FitReverseTransform(); },
         {}},
        {"a reverse point off the table",
         false,
         [](CDialogCamera& d) {
             SetPoints(d.m_vecFrontEdgePoints, {{150, 200}, {100, 230}, {100, 260}});
             SetPoints(d.m_vecReverseEdgePoints, {{150, 20}, {100, -10}, {100, -40}});
         },
         [](CDialogCamera& d) { return d.FitReverseTransform(); },
         {"x:100.000 \r\ny:-10.000\r\n2" + Lang(404)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDialogCamera& dlg = c.camera ? Start(EmptyScene()) : MakeDialog();
        {
            std::lock_guard<std::mutex> lock(boxMutex);
            boxes.clear();
        }
        LightSpotTo(100, 200);
        c.setUp(dlg);
        EXPECT_FALSE(c.run(dlg));
        EXPECT_EQ(BoxTexts(), c.texts);
        EXPECT_EQ(dlg.m_pReverseTransform, nullptr);
        card.m_Para.m_iMachineType = 0;
        card.m_Para.m_bisSmallMachineNewCamera = 0;
        card.m_Para.m_bContinueAfterFail = 0;
        card.m_Para.m_dReverseCaptureUnitLen_X = 50;
        answers.clear();
    }
}

// A captured point that lies off the table, also where the axes stand: the position and text 404.
TEST_F(SheetEdgeCapture, ACapturedPointOffTheTableIsRefused) {
    card.m_Para.m_dTableSizeY = 180;
    Start(SheetScene(100, 170, false));
    LightSpotTo(100, 170);
    EXPECT_FALSE(Capture(false));
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find(Lang(404)), std::string::npos);
    EXPECT_EQ(BoxTexts()[0].rfind("x:", 0), 0u);
    // Only the points captured before the failure are kept.
    EXPECT_EQ(dialog->m_vecFrontEdgePoints.size(), 1u);
}

// --- The reverse-side windows -----------------------------------------------------------------

using ReverseWindows = ReverseFixture;

QLineEdit* EditOf(QWidget& dialog, int id) {
    return dialog.findChild<QLineEdit*>(QString::number(id));
}
QPushButton* ButtonOf(QWidget& dialog, int id) {
    return dialog.findChild<QPushButton*>(QString::number(id));
}
void Type(QWidget& dialog, int id, const QString& text) {
    QLineEdit* edit = EditOf(dialog, id);
    edit->clear();
    // Key by key, as the operator types.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
}

TEST_F(ReverseWindows, EdgeCaptureSettingsFollowTheCountAndRefuseBadValues) {
    {
        CDlgReverseCapturePara dlg(card);
        dlg.show();
        EXPECT_FALSE(dlg.PictureButton()->CurrentBitmap().isNull());
        EXPECT_FALSE(EditOf(dlg, 1386)->isEnabled());
        EXPECT_FALSE(dlg.findChild<QCheckBox*>("1183")->isVisible());
        Type(dlg, 1384, "2");
        EXPECT_EQ(EditOf(dlg, 1386)->text(), "1");
        Type(dlg, 1384, "1");
        EXPECT_EQ(EditOf(dlg, 1386)->text(), "2");
        Type(dlg, 1384, "3");
        EXPECT_EQ(EditOf(dlg, 1386)->text(), "2");
        Type(dlg, 1383, "50");
        Type(dlg, 1385, "30");
        SaveScreenshot(dlg, "reverse_capture_settings");
        ButtonOf(dlg, 1)->click();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lang(1557)});
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(card.m_Para.m_dReverseCaptureCount_X, 1);
    }
    const struct {
        const char* name;
        QString lengthX, lengthY, clearance;
        int text;  // 0: stored
    } cases[] = {
        {"the least lengths", "10", "10", "0", 0},
        {"the table's size everywhere", "2500", "1600", "2500", 0},
        {"X below 10", "9.99", "30", "0", 1556},
        {"Y below 10", "50", "9.99", "0", 1556},
        {"X beyond the table", "2500.01", "30", "0", 1556},
        {"Y beyond the table", "50", "1600.5", "0", 1556},
        {"a clearance beyond the table", "50", "30", "2500.01", 1556},
        {"a clearance left of the table", "50", "30", "-1", 1556},
        {"a clearance that is no number", "50", "30", "nan", 1556},
        {"no number", "fifty", "30", "0", 9120},
    };
    const std::filesystem::path file = m_folder / "KRVParameters" / "VazovEduz.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> lock(boxMutex);
            boxes.clear();
        }
        std::filesystem::remove(file);
        card.m_Para.m_dReverseCaptureUnitLen_X = 1;
        CDlgReverseCapturePara dlg(card);
        dlg.show();
        Type(dlg, 1384, "2");
        Type(dlg, 1383, c.lengthX);
        Type(dlg, 1385, c.lengthY);
        Type(dlg, 1387, c.clearance);
        Type(dlg, 1388, "12.5");
        ButtonOf(dlg, 1)->click();
        if (c.text == 0) {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(card.m_Para.m_dReverseCaptureUnitLen_X, c.lengthX.toDouble());
            EXPECT_EQ(card.m_Para.m_dReverseCaptureCount_X, 2);
            EXPECT_EQ(card.m_Para.m_dReverseCaptureCount_Y, 1);
            EXPECT_EQ(card.m_Para.m_dReverCaptureAvoidDis, c.clearance.toDouble());
            EXPECT_EQ(card.m_Para.m_dReverseCaptureDirDis_X, 12.5);
            EXPECT_TRUE(std::filesystem::exists(file));
        } else {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lang(c.text)});
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(card.m_Para.m_dReverseCaptureUnitLen_X, 1);
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }
}

TEST_F(ReverseWindows, CornerPositionsTakeWhereTheMachineStandsAndCancelKeepsThem) {
    CDialogCamera& camera = MakeDialog();
    camera.m_cameraData.m_dCaptureFirstPt_X = 11;
    camera.m_cameraData.m_dCaptureFirstPt_Y = 12;
    camera.m_cameraData.m_dCaptureReverseFirstPt_X = 13;
    camera.m_cameraData.m_dCaptureReverseFirstPt_Y = 14;
    {
        CDlgGetFirstCapturePt dlg(card, &camera);
        dlg.show();
        EXPECT_EQ(EditOf(dlg, 1383)->text(), "11.000");
        LightSpotTo(321.5, 87.25);
        ButtonOf(dlg, 1489)->click();
        EXPECT_EQ(EditOf(dlg, 1383)->text(), "321.500");
        EXPECT_EQ(EditOf(dlg, 1384)->text(), "87.250");
        LightSpotTo(400, 120);
        ButtonOf(dlg, 1490)->click();
        EXPECT_EQ(EditOf(dlg, 1385)->text(), "400.000");
        EXPECT_EQ(EditOf(dlg, 1386)->text(), "120.000");
        EXPECT_EQ(EditOf(dlg, 1383)->text(), "321.500");
        SaveScreenshot(dlg, "reverse_capture_corners");
        ButtonOf(dlg, 1)->click();
    }
    EXPECT_EQ(camera.m_cameraData.m_dCaptureFirstPt_X, 321.5);
    EXPECT_EQ(camera.m_cameraData.m_dCaptureReverseFirstPt_Y, 120);
    EXPECT_EQ(SavedRecord().m_dCaptureFirstPt_Y, 87.25);
    {
        CDlgGetFirstCapturePt dlg(card, &camera);
        dlg.show();
        LightSpotTo(10, 20);
        ButtonOf(dlg, 1489)->click();
        ButtonOf(dlg, 2)->click();
    }
    EXPECT_EQ(camera.m_cameraData.m_dCaptureFirstPt_X, 321.5);
    EXPECT_EQ(SavedRecord().m_dCaptureFirstPt_X, 321.5);
}

TEST_F(ReverseWindows, TheCaptureWindowShowsTheSidesPictureAndMovesToTheCorner) {
    CDialogCamera& camera = MakeDialog();
    CDlgReverseCpature window;
    window.show();
    window.SetSide(1);
    EXPECT_TRUE(window.Picture()->LoadedPath().endsWith("808"));
    EXPECT_TRUE(window.Picture()->IsPlaying());
    EXPECT_EQ(window.Side(), 1);
    SaveScreenshot(window, "reverse_capture_window_reverse");
    window.SetSide(0);
    EXPECT_TRUE(window.Picture()->LoadedPath().endsWith("809"));
    EXPECT_GT(window.Picture()->FrameCount(), 1);
    SaveScreenshot(window, "reverse_capture_window_front");

    // The stored corner of the side, when it lies on the table.
    camera.m_cameraData.m_dCaptureFirstPt_X = 250;
    camera.m_cameraData.m_dCaptureFirstPt_Y = 140;
    camera.m_cameraData.m_dCaptureReverseFirstPt_X = -5;
    ButtonOf(window, 1489)->click();
    CDot here = MachinePosition();
    EXPECT_NEAR(here.m_dX, 250, 0.01);
    EXPECT_NEAR(here.m_dY, 140, 0.01);
    window.SetSide(1);
    ButtonOf(window, 1489)->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lang(1555)});
    here = MachinePosition();
    EXPECT_NEAR(here.m_dX, 250, 0.01);

    // Without its picture the side is still stored and nothing plays.
    std::filesystem::remove_all(m_folder / "Pictures");
    window.SetSide(1);
    EXPECT_FALSE(window.Picture()->IsPlaying());
    EXPECT_EQ(window.Picture()->FrameCount(), 0);
    EXPECT_EQ(window.Side(), 1);
}

// A run waiting at the capture window: Cancel and the title bar's close end it, OK goes on to the
// edge capture (here without a sheet in view, so the operator is asked and gives up).
TEST_F(ReverseWindows, ClosingTheCaptureWindowEndsAWaitingRunAsCancelDoes) {
    Start(EmptyScene());
    InstallReverseCaptureLinks();
    CDlgReverseCpature window;
    g_pDlgReverseCapture = &window;
    const struct {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> texts;
    } cases[] = {
        {"title bar", [&] { window.close(); }, {}},
        {"Cancel", [&] { ButtonOf(window, 2)->click(); }, {}},
        {"OK", [&] { ButtonOf(window, 1)->click(); }, {Lang(1237), Lang(403)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> lock(boxMutex);
            boxes.clear();
        }
        answers = {IDNO};
        LightSpotTo(100, 200);
        std::atomic<bool> ended{false};
        bool result = true;
        ruviri::win::Thread worker([&] {
            result = card.WaitForCaptureDialog(false);
            ended = true;
        });
        ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
        EXPECT_EQ(window.Side(), 0);
        Spend(1200);
        EXPECT_FALSE(ended.load());
        c.act();
        EXPECT_TRUE(WaitFor([&] { return ended.load(); }));
        worker.Join();
        EXPECT_FALSE(result);
        EXPECT_FALSE(window.m_bCancelled.load());
        EXPECT_FALSE(window.m_bConfirmed.load());
        EXPECT_EQ(BoxTexts(), c.texts);
    }
}

// Every label and button of the three windows shows its whole text in both languages.
TEST_F(ReverseWindows, EveryTextFitsInBothLanguages) {
    CDialogCamera& camera = MakeDialog();
    for (const char* file : {"ENGLISH.txt", "OTHER.txt"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(LoadLangFile(g_LangTable, (std::string(RUVIRI_LANG_DIR) + "/" + file).c_str()));
        CDlgReverseCapturePara settings(card);
        CDlgGetFirstCapturePt corners(card, &camera);
        CDlgReverseCpature capture;
        capture.SetSide(1);
        for (QDialog* window : std::initializer_list<QDialog*>{&settings, &corners, &capture}) {
            window->show();
            QApplication::processEvents();
            for (const text_fit::Clipped& c : text_fit::ClippedTexts(*window))
                ADD_FAILURE() << window->objectName().toStdString() << " control " << c.control << " cuts \""
                              << c.text << "\": it needs " << c.needed << " pixels and has " << c.available;
            SaveScreenshot(*window, "reverse_window_" + window->objectName().toStdString() + "_" +
                                        std::string(file).substr(0, 5));
        }
    }
    ASSERT_TRUE(LoadLangFile(g_LangTable, RUVIRI_LANG_DIR "/ENGLISH.txt"));
}

// --- Registration of a page before its cut ------------------------------------------------------

using PageRegistration = ReverseFixture;

// Where the printed sheet puts a drawn point: turned by 0.6 degrees about the job's centre and
// shifted by (4, -2.5) mm.
cv::Point2d Printed(double x, double y) {
    const double angle = 0.6 * M_PI / 180.0, cx = 150, cy = 125;
    const double dx = x - cx, dy = y - cy;
    return {cx + dx * std::cos(angle) - dy * std::sin(angle) + 4,
            cy + dx * std::sin(angle) + dy * std::cos(angle) - 2.5};
}

TEST_F(PageRegistration, AMarkedJobIsCutWhereItsMarksArePrintedAndComesBackAfterwards) {
    card.m_Para.m_dDisToLightX[3] = card.m_Para.m_dDisToLightY[3] = 0;
    const std::vector<cv::Point2d> drawn = {{50, 50}, {250, 50}, {250, 200}, {50, 200}};
    Scene scene = camera_test::MarkScene({});
    for (const cv::Point2d& p : drawn) {
        scene.AddMark(ruviri::camsim::MarkShape::Circle, Printed(p.x, p.y), 3.0, {20, 20, 20});
        card.m_arrJobCurves[3].push_back(doc.AddMark(p.x, p.y));
    }
    CCompoundCurve* cut = doc.Add(MakeCurve({{80, 70}, {220, 70}, {220, 180}, {80, 180}}, true, 0));
    card.m_JobBox.Set(50, 250, 50, 200, 0, 0);
    record.m_bStarthighEfficientLocate = 1;
    record.m_dStepDis = 1;
    record.m_iRotationAngle = 10;
    CDialogCamera& dlg = Start(scene);
    InstallReverseCaptureLinks();
    // The first mark of the page was found on an earlier sheet: the camera goes there first.
    const cv::Point2d first = Printed(50, 50);
    dlg.m_pFirstPoint = new CPoint3D(first.x + 0.8, first.y - 0.6, 0);

    CNewMotionCard::PageRegistration page;
    int registered = 0;
    ASSERT_TRUE(RunOnWorker([&] { registered = card.RegisterPageBeforeCut(page); }));
    ASSERT_EQ(registered, 1) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(page.used);
    EXPECT_FALSE(page.byReverse);
    for (int i : {0, 2}) {
        const cv::Point2d truth = Printed(i == 0 ? 80 : 220, i == 0 ? 70 : 180);
        EXPECT_NEAR(cut->m_aVertices[i]->m_dX, truth.x, kTol) << i;
        EXPECT_NEAR(cut->m_aVertices[i]->m_dY, truth.y, kTol) << i;
    }
    // The job rectangle is the cut's, where it now lies.
    EXPECT_NEAR(card.m_JobBox.m_dMinX, std::min(Printed(80, 70).x, Printed(80, 180).x), kTol);
    EXPECT_NEAR(card.m_JobBox.m_dMaxY, std::max(Printed(80, 180).y, Printed(220, 180).y), kTol);
    card.EndPageRegistration(page);
    EXPECT_EQ(cut->m_aVertices[2]->m_dX, 220);
    EXPECT_EQ(cut->m_aVertices[2]->m_dY, 180);
}

// The whole page run of a marked job on the simulated machine: the machine goes where the sheet's
// marks are printed, not where the job was drawn, and the job is drawn as before after the page.
TEST_F(PageRegistration, AMarkedPageRunGoesWhereTheSheetIsPrinted) {
    MachineParameters& p = card.m_Para;
    for (int head = 0; head < 4; ++head)
        p.m_dDisToLightX[head] = p.m_dDisToLightY[head] = 0;
    for (int& homed : card.m_bAxisHomed)
        homed = 1;
    p.m_iCurrentTool[0] = 0;
    p.m_bActive[0] = true;
    p.m_bActive[3] = true;
    p.m_MaximalCutterDepthX[0] = 1.0;
    p.m_bAutoOrderFunction = 0;
    p.m_bUseDualBump = 1;
    const std::vector<cv::Point2d> drawn = {{50, 50}, {250, 50}, {250, 200}, {50, 200}};
    Scene scene = camera_test::MarkScene({});
    for (const cv::Point2d& mark : drawn) {
        scene.AddMark(ruviri::camsim::MarkShape::Circle, Printed(mark.x, mark.y), 3.0, {20, 20, 20});
        doc.AddMark(mark.x, mark.y);
    }
    CCompoundCurve* cut = doc.Add(MakeCurve({{80, 70}, {220, 70}, {220, 180}, {80, 180}}, true, 0));
    record.m_bStarthighEfficientLocate = 1;
    record.m_dStepDis = 1;
    record.m_iRotationAngle = 10;
    CDialogCamera& dlg = Start(scene);
    InstallReverseCaptureLinks();
    const cv::Point2d first = Printed(50, 50);
    dlg.m_pFirstPoint = new CPoint3D(first.x, first.y, 0);
    sim.ClearJournal();

    ASSERT_TRUE(RunOnWorker([&] { card.RunCuttingPage(1, nullptr); }));
    EXPECT_EQ(g_bStopRequest.load(), 0) << ::testing::PrintToString(BoxTexts());
    const auto near = [&](const cv::Point2d& target, double tolerance) {
        for (const auto& s : sim.JournalCopy().segments) {
            const double x = s.end[0] / card.m_dAxisPulsePerMm[0], y = s.end[1] / card.m_dAxisPulsePerMm[1];
            if (std::hypot(x - target.x, y - target.y) < tolerance)
                return true;
        }
        return false;
    };
    // Every printed mark was found, and the machine went to the job rectangle's corner where the
    // sheet put it, never to the drawn one.
    ASSERT_EQ(dlg.m_vecFoundMarks.size(), drawn.size());
    for (const CDot* found : dlg.m_vecFoundMarks) {
        double best = 1e9;
        for (const cv::Point2d& mark : drawn) {
            const cv::Point2d printed = Printed(mark.x, mark.y);
            best = std::min(best, std::hypot(found->m_dX - printed.x, found->m_dY - printed.y));
        }
        EXPECT_LT(best, kTol);
    }
    const cv::Point2d corner{std::min(Printed(80, 70).x, Printed(80, 180).x),
                             std::max(Printed(80, 180).y, Printed(220, 180).y)};
    EXPECT_TRUE(near(corner, kTol));
    EXPECT_FALSE(near({80, 180}, 1.0));
    EXPECT_EQ(cut->m_aVertices[2]->m_dX, 220);
    EXPECT_EQ(cut->m_aVertices[2]->m_dY, 180);
}

TEST_F(PageRegistration, AReverseSideWithoutMarksIsFittedToTheTurnedSheet) {
    // The front was cut with the sheet's corner 20 mm left of and 30 mm below the job's corner.
    MachineParameters& p = card.m_Para;
    p.m_bEnableReverseCaptureFun = 1;
    p.m_dReverseCaptureDirDis_X = 20;
    p.m_dReverseCaptureDirDis_Y = 30;
    CCompoundCurve* cut = doc.Add(MakeCurve({{120, 230}, {220, 230}, {220, 330}, {120, 330}}, true, 0));
    card.m_JobBox.Set(120, 220, 230, 330, 0, 0);
    CDialogCamera& dlg = Start(SheetScene(100, 200, true));
    InstallReverseCaptureLinks();
    CDlgReverseCpature window;
    g_pDlgReverseCapture = &window;

    CNewMotionCard::PageRegistration page;
    int registered = 0;
    std::atomic<bool> ended{false};
    ruviri::win::Thread worker([&] {
        registered = card.RegisterPageBeforeCut(page);
        ended = true;
    });
    ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
    EXPECT_EQ(window.Side(), 1);
    // The operator turns the sheet, brings its corner under the light spot and confirms.
    LightSpotTo(100, 200);
    ButtonOf(window, 1)->click();
    ASSERT_TRUE(WaitFor([&] { return ended.load(); }, 120000));
    worker.Join();
    ASSERT_EQ(registered, 1) << ::testing::PrintToString(BoxTexts());
    EXPECT_TRUE(page.byReverse);
    EXPECT_FALSE(dlg.m_bFrontPtsComputed);
    // The job mirrors about the sheet's edge y = 200.
    EXPECT_NEAR(cut->m_aVertices[0]->m_dX, 120, kTol);
    EXPECT_NEAR(cut->m_aVertices[0]->m_dY, 170, kTol);
    EXPECT_NEAR(cut->m_aVertices[2]->m_dY, 70, kTol);
    EXPECT_NEAR(card.m_JobBox.m_dMinY, 70, 0.5);
    card.EndPageRegistration(page);
    EXPECT_TRUE(WaitFor([&] { return !window.isVisible(); }));
    EXPECT_EQ(cut->m_aVertices[2]->m_dY, 330);
}

}  // namespace

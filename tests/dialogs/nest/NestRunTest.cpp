// Execute of the nesting task dialog: the grid layout of each part over the sheets, the files it
// writes into the results folder (read back through the kernel's DXF reader), the marker, and the
// cases that write nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "controls/DlgProgressBar.h"
#include "dialogs/nest/NestDemoDlg.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "platform/nestkernel/NestFacade.h"
#include "tests/geometry/CompoundCurveTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace ZavaDivedevuz;
using curve_test::Points;

constexpr double kSide = 100.0;   // the test part: a square of this side
constexpr double kPitch = 110.0;  // the pitch the test finder gives

class NestRunTest : public curve_test::CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        m_previousHandler = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            messages.emplace_back(text);
            return IDOK;
        });
        folder = ruviri::test::ProgramFolder() / "Files" / "NestedResults";
        fs::remove_all(folder);
        fs::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        para.m_iNestLayers = 1;
        para.m_iMatTotalSz = 1;
        dialog = std::make_unique<NestDemoDlg>(nullptr, card);
        dialog->SetMachineParametersReader([this] { return para; });
        dialog->SetMachineParametersWriter([this](const MachineParameters& p) { written = p; });
        dialog->SetRunningState(1);
        UsePitch(kPitch, kPitch);
    }
    void TearDown() override {
        dialog.reset();
        ruviri::SetMessageBoxHandler(m_previousHandler);
        CurveTest::TearDown();
    }

    // The finder gives a fixed pitch; with a pair it adds a partner copy to the group, as the
    // document's finder does.
    void UsePitch(double stepX, double stepY, bool pair = false, double spareX = 0.0, double spareY = 0.0,
                  int result = 1) {
        dialog->SetPitchFinder([=, this](std::vector<CCompoundCurve*>& group, CBox3D& box, int mode,
                                         double& sx, double& sy, unsigned char& pf, double& ex, double& ey) {
            modes.push_back(mode);
            sx = stepX;
            sy = stepY;
            ex = spareX;
            ey = spareY;
            if (pair) {
                const size_t count = group.size();
                for (size_t i = 0; i < count; ++i) {
                    auto* copy = new CCompoundCurve(*group[i]);
                    group[i]->CopyMoved(copy, 0.0, 0.0, 0.0);
                    group.push_back(copy);
                }
                pf = 1;
                box = CRuviRIDoc::GetCurvesExtents(group);
            }
            return result;
        });
    }

    CCompoundCurve* Square(double x, double y, double side, const char* name) {
        curves.push_back(
            curve_test::Polygon(Points{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}));
        curves.back()->m_strLayer = name;
        return curves.back().get();
    }

    // The document's nesting command on one part per square, then the sheet of the given size.
    void Build(std::vector<const char*> names, double length, double width, int pieces) {
        para.m_dBinSize_len = length;
        para.m_dBinSize_width = width;
        para.m_iPartTotalSz = pieces;
        NestDemoDlg::CurveGroups groups;
        double x = 500.0;
        for (const char* name : names) {
            groups.push_back({Square(x, 300.0, kSide, name)});
            x += 200.0;
        }
        NestDemoDlg::CurveGroups sheets;
        dialog->ClearTask();
        dialog->SetPartCurveGroups(groups);
        dialog->SetMatCurveGroups(sheets);
        dialog->BuildNestTask();
    }

    std::set<std::string> Files() const {
        std::set<std::string> names;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The copies of the test square in a sheet file, as the cells their lower-left corners lie
    // on (within 1e-6 mm); every line of the file must belong to a copy.
    std::set<std::pair<int, int>> Cells(const std::string& name, size_t& lines) const {
        const ImpDataPtr drawing = NestFacade::ExtractGeomItems((folder / name).string());
        std::set<std::pair<int, int>> cells;
        lines = 0;
        if (!drawing)
            return cells;
        const GeomItemListPtr items = drawing->GetAllGeomItems();
        lines = items ? items->size() : 0;
        for (const GeomItemPtr& item : *items) {
            const Point2D start = item->GetStartPoint();
            const double c = std::round(start.X() / kPitch);
            const double r = std::round(start.Y() / kPitch);
            if (std::fabs(start.X() - c * kPitch) <= 1e-6 && std::fabs(start.Y() - r * kPitch) <= 1e-6)
                cells.insert({static_cast<int>(c), static_cast<int>(r)});
        }
        return cells;
    }

    std::set<std::pair<int, int>> Grid(int columns, int rows) const {
        std::set<std::pair<int, int>> cells;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                cells.insert({c, r});
        return cells;
    }

    MachineParameters para;
    MachineParameters written;
    fs::path folder;
    CNewMotionCard card;
    std::unique_ptr<NestDemoDlg> dialog;
    std::vector<std::unique_ptr<CCompoundCurve>> curves;
    std::vector<std::string> messages;
    std::vector<int> modes;
    ruviri::MessageBoxHandler m_previousHandler;
};

// A 3 x 2 grid of 110 mm cells on a 330 x 220 sheet, and larger grids on larger sheets.
struct RunCase {
    const char* name;
    double length, width;
    int pieces, layers, totalMax, dirPreference;
    std::map<std::string, std::set<std::pair<int, int>>> files;
};

TEST_F(NestRunTest, EachCaseWritesItsSheetsWithEveryCopyAtItsCell) {
    const std::set<std::pair<int, int>> grid32 = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    const RunCase cases[] = {
        {"10 pieces, 3 x 2",
         330,
         220,
         10,
         1,
         0,
         0,
         {{"KRVNest_0-1-6.dxf", grid32}, {"KRVNest_0-1-4.dxf", {{0, 0}, {1, 0}, {2, 0}, {0, 1}}}}},
        {"10 pieces, columns first",
         330,
         220,
         10,
         1,
         0,
         1,
         {{"KRVNest_0-1-6.dxf", grid32}, {"KRVNest_0-1-4.dxf", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}}}},
        {"6 pieces fill one sheet", 330, 220, 6, 1, 0, 0, {{"KRVNest_0-1-6.dxf", grid32}}},
        {"whole sheets", 330, 220, 10, 1, 1, 0, {{"KRVNest_0-1-6.dxf", grid32}}},
        {"4 layers: 3 copies", 330, 220, 10, 4, 0, 0, {{"KRVNest_0-1-3.dxf", {{0, 0}, {1, 0}, {2, 0}}}}},
        {"25 pieces at 12 a sheet",
         440,
         330,
         25,
         1,
         0,
         0,
         {{"KRVNest_0-2-12.dxf",
           {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}},
          {"KRVNest_0-1-1.dxf", {{0, 0}}}}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        para.m_iNestLayers = c.layers;
        para.m_bTotalSz_Max = c.totalMax;
        para.m_bDirPreference = c.dirPreference;
        Build({"P"}, c.length, c.width, c.pieces);
        messages.clear();
        dialog->OnExecute();
        std::set<std::string> expected{"a.io"};
        for (const auto& [name, cells] : c.files)
            expected.insert(name);
        EXPECT_EQ(Files(), expected);
        for (const auto& [name, cells] : c.files) {
            size_t lines = 0;
            EXPECT_EQ(Cells(name, lines), cells) << name;
            EXPECT_EQ(lines, 4 * cells.size()) << name << ": four lines a copy, nothing else";
        }
        EXPECT_EQ(fs::file_size(folder / "a.io"), 0u);
        EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
        // The run leaves the sheet size and the part's count in the record.
        EXPECT_EQ(written.m_dBinSize_len, c.length);
        EXPECT_EQ(written.m_dBinSize_width, c.width);
        EXPECT_EQ(written.m_iPartTotalSz, c.pieces);
    }
}

TEST_F(NestRunTest, APairGroupFillsPairCellsAndCountsTwoPartsEach) {
    // 100 mm pair boxes at 110 on 220 x 220: 2 x 2 pair cells, no half column or row.
    UsePitch(kPitch, kPitch, true, 500.0, 500.0);
    Build({"P"}, 220, 220, 10);
    dialog->OnExecute();
    EXPECT_EQ(Files(), (std::set<std::string>{"a.io", "KRVNest_0-1-8.dxf", "KRVNest_0-1-2.dxf"}));
    size_t lines = 0;
    EXPECT_EQ(Cells("KRVNest_0-1-8.dxf", lines), Grid(2, 2));
    EXPECT_EQ(lines, 8u * 4u) << "two parts a cell";
    EXPECT_EQ(Cells("KRVNest_0-1-2.dxf", lines), (std::set<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(lines, 8u);
}

TEST_F(NestRunTest, AnOddCountAndTheSingleColumnOfAPairCountTheirParts) {
    // 9 pieces on 2 x 2 pair cells: one full sheet of 8, and the ninth alone on the last sheet.
    UsePitch(kPitch, kPitch, true, 500.0, 500.0);
    Build({"P"}, 220, 220, 9);
    dialog->OnExecute();
    EXPECT_EQ(Files(), (std::set<std::string>{"a.io", "KRVNest_0-1-8.dxf", "KRVNest_0-1-1.dxf"}));
    size_t lines = 0;
    EXPECT_EQ(Cells("KRVNest_0-1-1.dxf", lines), (std::set<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(lines, 4u) << "one part";

    // A spare width of 30 leaves room for a column of single parts beside the 2 x 2 pair cells:
    // a whole sheet holds 2 x 2 x 2 + 2 parts.
    UsePitch(kPitch, kPitch, true, 30.0, 500.0);
    para.m_bTotalSz_Max = 1;
    Build({"P"}, 260, 220, 9);
    dialog->OnExecute();
    EXPECT_EQ(Files(), (std::set<std::string>{"a.io", "KRVNest_0-1-10.dxf"}));
    EXPECT_EQ(Cells("KRVNest_0-1-10.dxf", lines), Grid(3, 2));
    EXPECT_EQ(lines, 40u);
}

TEST_F(NestRunTest, RotationAndCrossGiveTheModeAndGradesPairPartsWithSheets) {
    para.m_bAllowRotation = 1;
    para.m_bEnableCross = 1;
    Build({"P", "Q"}, 330, 220, 6);
    (*dialog->m_pNestPartList)[1]->m_iGrade = 2;  // no sheet of grade C
    dialog->OnExecute();
    EXPECT_EQ(modes, (std::vector<int>{3}));
    EXPECT_EQ(Files(), (std::set<std::string>{"a.io", "KRVNest_0-1-6.dxf"}));
}

TEST_F(NestRunTest, NothingToRunOrMismatchedGroupsDoNothing) {
    Build({}, 330, 220, 6);
    dialog->OnExecute();
    EXPECT_EQ(messages, (std::vector<std::string>{GetLangText(1105).GetString()}));
    Build({"P"}, 330, 220, 6);
    dialog->m_pMatList->clear();
    messages.clear();
    dialog->OnExecute();
    EXPECT_EQ(messages, (std::vector<std::string>{GetLangText(1106).GetString()}));
    EXPECT_FALSE(fs::exists(folder / "a.io"));

    Build({"P"}, 330, 220, 6);
    dialog->m_vecPartCurveGroups.push_back({});
    dialog->OnExecute();
    EXPECT_FALSE(fs::exists(folder)) << "a part left out of the task: the run does nothing";
    EXPECT_TRUE(modes.empty());
}

TEST_F(NestRunTest, AnUnwritableFolderTellsEachSheetAndTheRunGoesOn) {
    // A file where the folder should be: no sheet can be written there.
    const fs::path blocker = ruviri::test::ProgramFolder() / "blocker";
    std::ofstream(blocker) << "x";
    dialog->SetResultsFolder(CString((blocker / "NestedResults").string().c_str()));
    Build({"P", "Q"}, 330, 220, 10);
    dialog->OnExecute();
    EXPECT_EQ(messages, std::vector<std::string>(4, "Fail to save the sheet."));
    EXPECT_EQ(modes.size(), 2u) << "the second part was laid out after the first failed";
}

TEST_F(NestRunTest, APartLargerThanTheSheetOrAZeroPitchWritesNothingAndKeepsTheDrawing) {
    // Part P does not fit on a 90 mm sheet; Q would, but the run has one sheet size for both.
    Build({"P", "Q"}, 90, 220, 6);
    CCompoundCurve* first = curves[0].get();
    dialog->OnExecute();
    EXPECT_EQ(Files(), (std::set<std::string>{"a.io"}));
    ASSERT_EQ(messages.size(), 2u) << "one message a part";
    EXPECT_EQ(messages[0], "The part P is larger than the sheet (90.000 x 220.000 mm): it is not laid out.");
    // The drawing keeps its curves (moved to the origin as the run moves them).
    EXPECT_EQ(first->m_aVertices.GetSize(), 5);
    EXPECT_NEAR(first->GetBoundingRect(true).m_dMinX, 0.0, 1e-9);

    const struct {
        const char* name;
        double stepX, stepY;
        bool pair;
        double spareX, spareY;
        int result;
    } zeroes[] = {
        {"no pitch found", 0, 0, false, 0, 0, 0},
        {"zero pitch x", 0, kPitch, false, 0, 0, 1},
        {"zero pitch y", kPitch, 0, false, 0, 0, 1},
        {"pair without spare x", kPitch, kPitch, true, 0, 5, 1},
        {"pair without spare y", kPitch, kPitch, true, 5, 0, 1},
    };
    for (const auto& z : zeroes) {
        SCOPED_TRACE(z.name);
        UsePitch(z.stepX, z.stepY, z.pair, z.spareX, z.spareY, z.result);
        Build({"P"}, 330, 220, 6);
        messages.clear();
        dialog->OnExecute();
        EXPECT_EQ(Files(), (std::set<std::string>{"a.io"}));
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(curves.back()->m_aVertices.GetSize(), 5) << "the drawing's curve is not freed";
    }
}

TEST_F(NestRunTest, CancelInTheProgressWindowStopsTheRunWithinASecondAndLeavesTheDrawing) {
    // The first part's layout runs on until the operator has pressed Cancel in the progress
    // window, which the window's thread shows and answers meanwhile.
    std::atomic<bool> pressed{false};
    dialog->SetPitchFinder([this, &pressed](std::vector<CCompoundCurve*>&, CBox3D&, int mode, double& sx,
                                            double& sy, unsigned char&, double&, double&) {
        modes.push_back(mode);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pressed && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sx = kPitch;
        sy = kPitch;
        return 1;
    });
    Build({"P", "Q"}, 330, 220, 6);
    const CBox3D before = curves[0]->GetBoundingRect(true);
    dialog->show();
    QString shown;
    std::chrono::steady_clock::time_point pressedAt;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<CDlgProgressBar*>(window);
            if (progress == nullptr || !progress->isVisible() || pressed)
                continue;
            progress->Tick();
            shown = progress->findChild<QLabel*>("phase")->text();
            progress->findChild<QPushButton*>("1489")->click();
            pressedAt = std::chrono::steady_clock::now();
            pressed = true;
        }
    });
    watch.start(10);
    dialog->OnExecute();
    const auto stoppedAfter = std::chrono::steady_clock::now() - pressedAt;
    ASSERT_TRUE(pressed) << "the window's thread was not free while the part was laid out";
    EXPECT_LT(stoppedAfter, std::chrono::seconds(1));
    EXPECT_NE(shown.toStdString().find("1 of 2"), std::string::npos) << shown.toStdString();
    EXPECT_EQ(Files(), std::set<std::string>{}) << "no sheet of the part cut short, no marker";
    EXPECT_EQ(modes.size(), 1u) << "the second part is not laid out";
    EXPECT_TRUE(dialog->isVisible()) << "the window stays open";
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_EQ(g_bNestIdle, 1) << "a new run may start";
    // The drawing and the record are as they were.
    const CBox3D after = curves[0]->GetBoundingRect(true);
    EXPECT_EQ(after.m_dMinX, before.m_dMinX);
    EXPECT_EQ(after.m_dMinY, before.m_dMinY);
    EXPECT_EQ(written.m_dBinSize_len, MachineParameters().m_dBinSize_len) << "the record was written";
}

TEST_F(NestRunTest, TheDocumentsPitchLaysTheSquaresOut) {
    dialog->SetPitchFinder({});  // the document's own finder over the outline spacing
    Build({"P"}, 1000, 500, 4);
    dialog->OnExecute();
    EXPECT_EQ(Files(), (std::set<std::string>{"a.io", "KRVNest_0-1-4.dxf"}));
    const ImpDataPtr drawing = NestFacade::ExtractGeomItems((folder / "KRVNest_0-1-4.dxf").string());
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->GetAllGeomItems()->size(), 16u);
    const Rect2D box = drawing->GetAllGeomItems()->GetRectBox();
    EXPECT_GT(box.GetWidth(), 4 * kSide - 1e-6) << "four squares side by side, none overlapping";
    EXPECT_LT(box.GetWidth(), 4 * kSide + 3 * 20.0);
    EXPECT_NEAR(box.GetHeight(), kSide, 1e-6);
}

}  // namespace

// A count of 0 nests nothing: with no part counted the run does not start and says so; a part of
// count 0 beside a counted one writes no sheet. A sheet that would hold more parts than a sheet file
// holds is refused for that part instead of written with hundreds of thousands of copies.
TEST_F(NestRunTest, ACountOfZeroNestsNothingAndASheetIsBoundedByWhatItHolds) {
    Build({"P"}, 330, 220, 0);
    messages.clear();
    dialog->OnExecute();
    EXPECT_EQ(messages, (std::vector<std::string>{GetLangText(NestDemoDlg::kTextNoCount).GetString()}));
    EXPECT_FALSE(fs::exists(folder / "a.io"));
    EXPECT_TRUE(modes.empty());

    Build({"P", "Q"}, 330, 220, 6);
    (*dialog->m_pNestPartList)[0]->SetNestCount(0);
    messages.clear();
    dialog->OnExecute();
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
    EXPECT_EQ(Files(), (std::set<std::string>{"a.io", "KRVNest_1-1-6.dxf"}));

    para.m_bTotalSz_Max = 1;
    Build({"P"}, 1e5, 1e5, 1);
    messages.clear();
    dialog->OnExecute();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(std::to_string(NestDemoDlg::kMaxPartsPerSheet)), std::string::npos)
        << messages[0];
    EXPECT_EQ(Files(), (std::set<std::string>{"a.io"}));
}

// The vision-placed job: the located marks paired with the job's marks whatever order the search
// found them in, the job mapped onto them for its run and put back at its end, and a run whose
// marks do not fit the job refused before anything moves.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "machine/card/runs/TopCameraPlacement.h"
#include "tests/machine/CardRunSupport.h"

namespace {

using card_test::Text;

constexpr int kMarksDoNotFit = 9903;

std::vector<CPoint3D> Points(std::initializer_list<std::pair<double, double>> list) {
    std::vector<CPoint3D> points;
    for (const auto& [x, y] : list)
        points.emplace_back(x, y, 0.0);
    return points;
}

// The points turned about the origin by the angle (degrees), scaled and shifted.
std::vector<CPoint3D> Moved(const std::vector<CPoint3D>& points, double degrees, double scale, double dx,
                            double dy) {
    const std::complex<double> a = std::polar(scale, degrees * std::numbers::pi / 180);
    std::vector<CPoint3D> moved;
    for (const CPoint3D& p : points) {
        const std::complex<double> z = a * std::complex<double>(p.m_dX, p.m_dY);
        moved.emplace_back(z.real() + dx, z.imag() + dy, 0.0);
    }
    return moved;
}

std::vector<CPoint3D> InOrder(const std::vector<CPoint3D>& points, const std::vector<int>& order) {
    std::vector<CPoint3D> out;
    for (int i : order)
        out.push_back(points[static_cast<std::size_t>(i)]);
    return out;
}

// The pairing that the order gives: job mark i went to place k of the shuffled list.
std::vector<int> Expected(const std::vector<int>& order) {
    std::vector<int> pairing(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        pairing[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
    return pairing;
}

const std::vector<CPoint3D> kJobMarks = Points({{850, 500}, {1150, 480}, {1170, 720}, {830, 700}});

}  // namespace

TEST(TopCameraPlacementTest, LocatedMarksArePairedByTheirLayout) {
    const std::vector<CPoint3D> rectangle = Points({{0, 0}, {400, 0}, {400, 200}, {0, 200}});
    std::vector<CPoint3D> nine;
    for (int i = 0; i < 9; ++i)
        nine.emplace_back(100.0 * (i % 3) + 7 * i, 90.0 * (i / 3) + (i % 2) * 13, 0.0);
    const struct {
        const char* name;
        std::vector<CPoint3D> job;
        double degrees, scale, dx, dy;
        std::vector<int> order;
    } cases[] = {
        {"shifted, in order", kJobMarks, 0, 1, 12, -7, {0, 1, 2, 3}},
        {"shifted, shuffled", kJobMarks, 0, 1, 12, -7, {2, 0, 3, 1}},
        {"turned a little and stretched", kJobMarks, 3, 1.002, -40, 25, {3, 2, 1, 0}},
        {"a symmetric layout: the least turn wins", rectangle, 1, 1, 5, 5, {1, 3, 0, 2}},
        {"one mark", Points({{10, 20}}), 0, 1, 3, 4, {0}},
        {"two marks", Points({{0, 0}, {100, 0}}), 2, 1, 50, 0, {1, 0}},
        {"more marks than are permuted", nine, 0.5, 1, 6, -4, {8, 3, 5, 0, 7, 1, 6, 2, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CPoint3D> located = InOrder(Moved(c.job, c.degrees, c.scale, c.dx, c.dy), c.order);
        EXPECT_EQ(PairLocatedMarks(c.job, located, kMarkPairingToleranceMm), Expected(c.order));
    }

    // What cannot be paired: no marks, counts that differ, a layout that is not the job's, and
    // positions that are no numbers.
    const std::vector<CPoint3D> other = Points({{850, 500}, {1150, 480}, {1170, 720}, {900, 650}});
    const std::vector<CPoint3D> nan = Points({{850, 500}, {NAN, 480}, {1170, 720}, {830, 700}});
    const struct {
        const char* name;
        std::vector<CPoint3D> job, located;
    } refused[] = {
        {"none", {}, {}},
        {"three for four", kJobMarks, InOrder(kJobMarks, {0, 1, 2})},
        {"another layout", kJobMarks, other},
        {"mirrored", kJobMarks, Points({{850, -500}, {1150, -480}, {1170, -720}, {830, -700}})},
        {"not a number", kJobMarks, nan},
    };
    for (const auto& c : refused)
        EXPECT_TRUE(PairLocatedMarks(c.job, c.located, kMarkPairingToleranceMm).empty()) << c.name;
}

namespace {

class TopCameraPlacement : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        g_LangTable.SetTexts(card_test::NumberedTexts(9910));
        card.m_Para.m_bStartTopCameraLocation = 1;
    }
    void TearDown() override {
        card.m_Para.m_bStartTopCameraLocation = 0;
        RunFixture::TearDown();
    }
    // The four mark squares (head 3, the marks only show where to cut) and a cut square.
    void AddMarkedJob() {
        for (const CPoint3D& mark : kJobMarks) {
            CCompoundCurve* curve = doc.Add(job_test::MakeSquare(mark.m_dX - 5, mark.m_dY - 5, 10, 3));
            curve->m_bMark = 1;
        }
        cut = AddSquare(900, 550, 200, 0);
    }
    std::vector<CPoint3D> Vertices(const CCompoundCurve& curve) const {
        std::vector<CPoint3D> points;
        for (INT_PTR i = 0; i < curve.m_aVertices.GetSize(); ++i)
            points.emplace_back(curve.m_aVertices[i]->m_dX, curve.m_aVertices[i]->m_dY, 0.0);
        return points;
    }

    CCompoundCurve* cut = nullptr;
};

}  // namespace

TEST_F(TopCameraPlacement, TheJobIsCutOnTheLocatedMarksAndPutBackAfterwards) {
    AddMarkedJob();
    const std::vector<CPoint3D> drawn = Vertices(*cut);
    doc.markPoints = kJobMarks;
    // The sheet lies 12 mm right and 7 mm down; the search found the marks in another order.
    doc.locatedMarks = InOrder(Moved(kJobMarks, 0, 1, 12, -7), {3, 1, 0, 2});
    card.m_bTopCameraLocated = 1;
    card.TakeLocatedMarks();
    ASSERT_EQ(card.m_vecTopCameraFoundMarks.size(), 4u);
    ASSERT_TRUE(card.PlaceJobOnLocatedMarks());
    const std::vector<CPoint3D> placed = Vertices(*cut);
    ASSERT_EQ(placed.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(placed[i].m_dX, drawn[i].m_dX + 12, 1e-6) << i;
        EXPECT_NEAR(placed[i].m_dY, drawn[i].m_dY - 7, 1e-6) << i;
    }
    EXPECT_NEAR(cut->GetBoundingRect(false).m_dMinX, 912, 1e-6);
    EXPECT_EQ(cut->m_bReady, 1);
    // Used once: a second placement without a new location changes nothing.
    EXPECT_TRUE(card.PlaceJobOnLocatedMarks());
    EXPECT_NEAR(Vertices(*cut)[0].m_dX, drawn[0].m_dX + 12, 1e-6);
    card.RestoreJobFromLocatedMarks();
    const std::vector<CPoint3D> restored = Vertices(*cut);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_DOUBLE_EQ(restored[i].m_dX, drawn[i].m_dX) << i;
        EXPECT_DOUBLE_EQ(restored[i].m_dY, drawn[i].m_dY) << i;
    }
}

TEST_F(TopCameraPlacement, TheRunPlacesTheJobAndRefusesMarksThatAreNotTheJobs) {
    run_test::SetUpWholeJobMachine(card, sim);
    run_test::SetUpWholeJobOutputs(card.m_Para);
    AddMarkedJob();
    const std::vector<CPoint3D> drawn = Vertices(*cut);
    doc.markPoints = kJobMarks;
    doc.locatedMarks = InOrder(Moved(kJobMarks, 1, 1, -20, 15), {1, 2, 3, 0});
    card.m_bTopCameraLocated = 1;
    ASSERT_EQ(card.StartCutting(), 1);
    card.WaitForCuttingThread();
    EXPECT_EQ(LogCount("top camera: the job is placed on the located marks"), 1);
    EXPECT_EQ(card.m_bTopCameraLocated, 0) << "the next job is located afresh";
    const std::vector<CPoint3D> after = Vertices(*cut);
    ASSERT_EQ(after.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_DOUBLE_EQ(after[i].m_dX, drawn[i].m_dX) << i;
        EXPECT_DOUBLE_EQ(after[i].m_dY, drawn[i].m_dY) << i;
    }

    // Located marks that are not the job's: the run refuses before anything moves, and the next
    // start opens the location again.
    boxes.clear();
    sim.ClearJournal();
    doc.locatedMarks = Points({{850, 500}, {1150, 480}, {1170, 720}, {900, 650}});
    card.m_bTopCameraLocated = 1;
    ASSERT_EQ(card.StartCutting(), 1);
    card.WaitForCuttingThread();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(kMarksDoNotFit));
    EXPECT_TRUE(Fifo0Segments().empty());
    EXPECT_EQ(card.m_bTopCameraLocated, 0);
    for (std::size_t i = 0; i < drawn.size(); ++i)
        EXPECT_DOUBLE_EQ(Vertices(*cut)[i].m_dX, drawn[i].m_dX) << i;
}

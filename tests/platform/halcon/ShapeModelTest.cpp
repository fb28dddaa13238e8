/*
 * Draws shapes at known placements, searches for them with shape models and compares the position,
 * angle and score of each match with the placement drawn. A model and its shape travel together in
 * one struct, whose reference point is also the centre about which the scenes turn the shape, so
 * that a placement can be compared directly with a match. Further tests cover the search
 * parameters, the model file and its origin, use from several threads and the extraction of
 * sub-pixel edges. In placements x is the column and y the row, while the operators return rows
 * first; angles passed to the search are in radians. Random numbers come from fixed seeds, so a
 * failure can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "tests/platform/halcon/Pictures.h"
#include "tests/platform/halcon/ShapePictures.h"
#include "tests/support/TestSupport.h"

namespace ruviri::halcon::test {
namespace {

constexpr double kPi = std::numbers::pi;
// The part is 130 grey values brighter than its surroundings. The models are created with
// "use_polarity", so scenes must be drawn in the same sense, bright on dark.
constexpr int kBackground = 60;
constexpr int kForeground = 190;

// A template picture of 300 × 300 with the shape at (22, 22); the template region is the rectangle
// rows and columns 12 .. 288, whose centre of gravity (150, 150) is the reference point.
struct Template {
    Polygons shape;
    HTuple model;
    // Placed has to turn the shape about this point. With another centre the placement and the
    // reported match would differ by an offset that changes with the angle.
    double refX = 150, refY = 150;
};

// Draws the shape, limits the picture to the template region and creates a model for the full
// turn, from -π over an extent of 2π, with the "auto" rules for the remaining numeric parameters.
Template MakeTemplate(const Polygons& shape) {
    cv::Mat picture(300, 300, CV_8U, cv::Scalar(kBackground));
    Fill(picture, shape, kForeground);
    HObject rectangle, reduced;
    // The shape begins at 22, so the region leaves 10 px around its top left corner and the
    // outline lies inside the domain, not on its border.
    gen_rectangle1(&rectangle, 12, 12, 288, 288);
    ReduceDomain(ImageOf(picture), rectangle, &reduced);
    Template t;
    t.shape = shape;
    create_shape_model(reduced, "auto", -kPi, 2 * kPi, "auto", "auto", "use_polarity", "auto", "auto",
                       &t.model);
    return t;
}

// Absolute difference of two angles by the shorter way round, in radians, 0 to π. The matches may
// come back in another turn than the placement: 3.1 against -3.1 gives 6.2, then 6.2 - 2π =
// -0.083, so the error is 0.083.
double AngleError(double a, double b) {
    // std::fmod keeps the sign of its first argument, so the result lies between -2π and 2π and
    // one correction in either direction is enough.
    double d = std::fmod(a - b, 2 * kPi);
    if (d > kPi)
        d -= 2 * kPi;
    if (d < -kPi)
        d += 2 * kPi;
    return std::abs(d);
}

// Parallel tuples: index i means the same match in all four.
struct Found {
    HTuple rows, columns, angles, scores;
};

// Searches with the settings most tests share: match count 0, which sets no limit, overlap 0.5,
// pyramid levels 0 and greediness 0.9. The default angle range is the full turn.
Found Find(const cv::Mat& picture, const HTuple& model, double minScore, double angleStart = 0,
           double angleExtent = 2 * kPi, const char* subPixel = "least_squares") {
    Found f;
    find_shape_model(ImageOf(picture), model, angleStart, angleExtent, minScore, 0, 0.5, subPixel, 0, 0.9,
                     &f.rows, &f.columns, &f.angles, &f.scores);
    return f;
}

// Five 2000 × 1500 scenes with ten placements each on a grid of 400 × 375 cells, clutter in the free
// cells, noise sigma 5.
struct Scene {
    cv::Mat picture;
    std::vector<Placement> truth;
};

// The seed fixes the order of the random draws: cells, placements, clutter and noise all take from
// one generator. An extra draw anywhere changes everything after it, including the later scenes.
std::vector<Scene> Scenes(const Template& t, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Scene> scenes;
    for (int s = 0; s < 5; ++s) {
        Scene scene;
        scene.picture = cv::Mat(1500, 2000, CV_8U, cv::Scalar(kBackground));
        std::vector<int> cells(20);
        for (int i = 0; i < 20; ++i)
            cells[static_cast<std::size_t>(i)] = i;
        // Shuffling the 20 cell numbers and giving the first ten to parts places them at random
        // without two parts ever sharing a cell.
        std::shuffle(cells.begin(), cells.end(), random);
        for (int i = 0; i < 20; ++i) {
            const int cell = cells[static_cast<std::size_t>(i)];
            // Five cells to a row, four rows. Cell 7 has column 7 % 5 = 2 and row 7 / 5 = 1, so
            // its corner is at x = 800, y = 375.
            const cv::Rect area((cell % 5) * 400, (cell / 5) * 375, 400, 375);
            if (i < 10) {
                // The cell's centre, moved by up to 5 px in x and 4 px in y, so that the parts lie
                // at fractions of a pixel; the angle is drawn from -π to π. A braced list is
                // evaluated from left to right, which keeps the order of the three draws fixed.
                const Placement at{area.x + 200 + (u(random) - 0.5) * 10,
                                   area.y + 187.5 + (u(random) - 0.5) * 8, (u(random) * 2 - 1) * kPi};
                Fill(scene.picture, Placed(t.shape, t.refX, t.refY, at), kForeground);
                scene.truth.push_back(at);
            } else {
                // Shrinks the cell by 60 px each way and moves it by 30, which leaves a margin of
                // 30 px on every side: 340 × 315 px for the clutter, clear of the neighbouring
                // cells.
                AddClutter(scene.picture, area + cv::Size(-60, -60) + cv::Point(30, 30), 6, random);
            }
        }
        // Noise comes last so that it lies over parts and clutter alike.
        AddNoise(scene.picture, 5.0, random);
        // Copying a cv::Mat shares its pixels. Each round allocates a new picture, so the scenes
        // still don't share theirs.
        scenes.push_back(scene);
    }
    return scenes;
}

// Pairs every placement with its nearest match and checks each pair, then the means over all
// scenes. It returns void because the ASSERT macros need that; a failed one leaves this function
// at once.
void ExpectAccurate(const Template& t, unsigned seed) {
    double sumPosition = 0, sumAngle = 0;
    int count = 0;
    for (const Scene& scene : Scenes(t, seed)) {
        const Found f = Find(scene.picture, t.model, 0.7);
        // Ten parts were drawn, so an eleventh match would be clutter or a part reported twice.
        EXPECT_EQ(f.rows.Length(), 10);
        for (const Placement& truth : scene.truth) {
            // Nearest match by distance alone. Two placements can't both pass with the same match:
            // their centres are at least 367 px apart (375 less twice 4), while a pair may differ
            // by 0.5 px at most.
            Hlong nearest = -1;
            double distance = 1e9;
            for (Hlong i = 0; i < f.rows.Length(); ++i) {
                const double d = std::hypot(f.columns[i].D() - truth.x, f.rows[i].D() - truth.y);
                if (d < distance) {
                    distance = d;
                    nearest = i;
                }
            }
            // With no match at all the index would still be -1 and must not reach the tuples
            // below.
            ASSERT_GE(nearest, 0);
            EXPECT_LE(distance, 0.5) << "at " << truth.x << ", " << truth.y;
            // Converted to degrees, so the limits 0.25 here and 0.1 for the mean are degrees.
            const double angleError = AngleError(f.angles[nearest].D(), truth.angle) * 180 / kPi;
            EXPECT_LE(angleError, 0.25) << "at " << truth.x << ", " << truth.y;
            EXPECT_GE(f.scores[nearest].D(), 0.9);
            sumPosition += distance;
            sumAngle += angleError;
            ++count;
        }
    }
    // 5 scenes × 10 placements. It also keeps the divisions below from running on a zero count.
    ASSERT_EQ(count, 50);
    // The means have tighter limits than the single matches, so a small error common to all
    // matches fails here even when each pair passes.
    EXPECT_LE(sumPosition / count, 0.25);
    EXPECT_LE(sumAngle / count, 0.1);
}

TEST(ShapeModelTest, PartOutlineIsFoundAccuratelyAtRandomPosesInNoiseAndClutter) {
    ExpectAccurate(MakeTemplate(LShape(22, 22)), 11);
}

TEST(ShapeModelTest, CalibrationCrossIsFoundAccuratelyAtRandomPosesInNoiseAndClutter) {
    ExpectAccurate(MakeTemplate(CrossShape(22, 22)), 12);
}

TEST(ShapeModelTest, CoveredPartIsFoundAtLowScoreAndOtherShapesAreNot) {
    const Template part = MakeTemplate(LShape(22, 22));
    std::mt19937 random(5);
    cv::Mat picture(700, 900, CV_8U, cv::Scalar(kBackground));
    const Placement at{300, 350, 0.6};
    Fill(picture, Placed(part.shape, part.refX, part.refY, at), kForeground);
    // Cover 30 % of the outline (366 of 1224 px): most of the right arm of the L lies under a patch of
    // background.
    const Polygons patch{
        {Place({150, 150}, part.refX, part.refY, at), Place({290, 150}, part.refX, part.refY, at),
         Place({290, 290}, part.refX, part.refY, at), Place({150, 290}, part.refX, part.refY, at)}};
    // The patch's corners are given in template coordinates and placed like the part, so it covers
    // the same piece of the L at any angle. It has to be filled after the part.
    Fill(picture, patch, kBackground);
    AddNoise(picture, 5.0, random);
    // About 1 - 366 / 1224 = 0.70 of the outline is left, so the minimum score of 0.5 lets the
    // part through and the upper limit of 0.75 below still shows that the cover counted.
    const Found covered = Find(picture, part.model, 0.5);
    ASSERT_EQ(covered.rows.Length(), 1);
    EXPECT_NEAR(covered.columns[0].D(), at.x, 0.5);
    EXPECT_NEAR(covered.rows[0].D(), at.y, 0.5);
    EXPECT_LT(covered.scores[0].D(), 0.75);  // the cover really took part of the outline

    // The cross and clutter are not the part.
    cv::Mat other(700, 900, CV_8U, cv::Scalar(kBackground));
    Fill(other, Placed(CrossShape(22, 22), 150, 150, {300, 350, 0.3}), kForeground);
    AddClutter(other, cv::Rect(500, 100, 350, 500), 12, random);
    AddNoise(other, 5.0, random);
    // Asks for 0.7, about what the covered part has left: neither the cross nor the clutter may
    // reach it.
    EXPECT_EQ(Find(other, part.model, 0.7).rows.Length(), 0);
}

TEST(ShapeModelTest, AngleRangesAndSubPixelModes) {
    const Template part = MakeTemplate(LShape(22, 22));
    cv::Mat picture(600, 600, CV_8U, cv::Scalar(kBackground));
    // Fractions of a pixel in both directions, and an angle of 40° that the ranges below either
    // contain or miss.
    const Placement at{300.3, 290.6, 40 * kPi / 180};
    Fill(picture, Placed(part.shape, part.refX, part.refY, at), kForeground);
    struct Case {
        double start, extent;
        bool found;
    };
    // A negative extent searches the same range from its other end.
    const Case cases[] = {{0, 2 * kPi, true},
                          {30 * kPi / 180, 20 * kPi / 180, true},
                          {50 * kPi / 180, -20 * kPi / 180, true},
                          {60 * kPi / 180, 30 * kPi / 180, false},
                          {-kPi, kPi, false}};
    // In degrees: 30 to 50, and 50 back to 30, contain 40; 60 to 90 and -180 to 0 don't, and there
    // the part must not be reported at the nearest end of the range.
    for (const Case& c : cases) {
        const Found f = Find(picture, part.model, 0.8, c.start, c.extent);
        ASSERT_EQ(f.rows.Length(), c.found ? 1 : 0) << c.start << " " << c.extent;
        if (c.found) {
            EXPECT_LE(AngleError(f.angles[0].D(), at.angle), 0.25 * kPi / 180);
        }
    }
    for (const char* mode : {"none", "interpolation", "least_squares"}) {
        const Found f = Find(picture, part.model, 0.8, 0, 2 * kPi, mode);
        ASSERT_EQ(f.rows.Length(), 1) << mode;
        // The limit is 1 px because it has to hold for "none" too, where no sub-pixel refinement
        // is asked for.
        EXPECT_NEAR(f.columns[0].D(), at.x, 1.0) << mode;
        EXPECT_NEAR(f.rows[0].D(), at.y, 1.0) << mode;
        EXPECT_GT(f.scores[0].D(), 0.9) << mode;
    }
    HTuple row, column, angle, score;
    // A sub-pixel mode that isn't known must be refused, not replaced by a default; the call after
    // it does the same with a model handle that was never created.
    EXPECT_THROW(find_shape_model(ImageOf(picture), part.model, 0, 1, 0.5, 0, 0.5, "bicubic", 0, 0.9, &row,
                                  &column, &angle, &score),
                 HException);
    EXPECT_THROW(find_shape_model(ImageOf(picture), 9999, 0, 1, 0.5, 0, 0.5, "none", 0, 0.9, &row, &column,
                                  &angle, &score),
                 HException);
}

TEST(ShapeModelTest, OverlappingMatchesAndMatchCount) {
    const Template part = MakeTemplate(LShape(22, 22));
    cv::Mat picture(600, 1400, CV_8U, cv::Scalar(kBackground));
    // Two parts side by side with 100 px between their boxes, and a third that overlaps the second.
    Fill(picture, Placed(part.shape, part.refX, part.refY, {250, 300, 0}), kForeground);
    Fill(picture, Placed(part.shape, part.refX, part.refY, {700, 300, 0}), kForeground);
    Fill(picture, Placed(part.shape, part.refX, part.refY, {1100, 300, kPi}), kForeground);
    Found all;
    find_shape_model(ImageOf(picture), part.model, 0, 2 * kPi, 0.7, 0, 0.5, "least_squares", 0, 0.9,
                     &all.rows, &all.columns, &all.angles, &all.scores);
    ASSERT_EQ(all.rows.Length(), 3);
    for (Hlong i = 1; i < all.scores.Length(); ++i)
        EXPECT_GE(all.scores[i - 1].D(), all.scores[i].D());  // sorted by score
    // Same search with a match count of 1. It is called directly because Find fixes the count at
    // 0.
    Found one;
    find_shape_model(ImageOf(picture), part.model, 0, 2 * kPi, 0.7, 1, 0.5, "least_squares", 0, 0.9,
                     &one.rows, &one.columns, &one.angles, &one.scores);
    EXPECT_EQ(one.rows.Length(), 1);
}

TEST(ShapeModelTest, ModelParametersFollowTheAutoRules) {
    const Template part = MakeTemplate(LShape(22, 22));
    HTuple levels, start, extent, step, contrast, minContrast;
    get_shape_model_params(part.model, &levels, &start, &extent, &step, &contrast, &minContrast);
    // 276 px shorter side: 276 >> 4 = 17 keeps five levels, 276 >> 5 = 8 does not.
    EXPECT_EQ(levels.I(), 5);
    // The automatic minimum contrast is half the contrast, and the contrast itself doesn't fall
    // below 10.
    EXPECT_NEAR(minContrast.D(), contrast.D() / 2, 1e-9);
    EXPECT_GE(contrast.D(), 10.0);
    // The farthest point is a corner of the L, about 128 · √2 from the centre.
    EXPECT_NEAR(step.D(), std::atan(1.0 / (128 * std::sqrt(2.0))), 0.0005);

    HTuple fixed;
    cv::Mat picture(300, 300, CV_8U, cv::Scalar(kBackground));
    Fill(picture, LShape(22, 22), kForeground);
    // Explicit values must come back as given: 3 levels, step 0.01, contrast 40 and minimum
    // contrast 20. None may be replaced by the automatic rule.
    create_shape_model(ImageOf(picture), 3, 0, kPi, 0.01, "auto", "use_polarity", 40, 20, &fixed);
    get_shape_model_params(fixed, &levels, &start, &extent, &step, &contrast, &minContrast);
    EXPECT_EQ(levels.I(), 3);
    EXPECT_DOUBLE_EQ(step.D(), 0.01);
    EXPECT_DOUBLE_EQ(contrast.D(), 40.0);
    EXPECT_DOUBLE_EQ(minContrast.D(), 20.0);
    clear_shape_model(fixed);
    // The first call removed the model, so its handle is no longer valid and a second clear has to
    // throw.
    EXPECT_THROW(clear_shape_model(fixed), HException);

    HTuple flat;
    // A picture of one grey value has no edges to build a model from.
    EXPECT_THROW(create_shape_model(ImageOf(cv::Mat(100, 100, CV_8U, cv::Scalar(80))), "auto", 0, kPi, "auto",
                                    "auto", "use_polarity", "auto", "auto", &flat),
                 HException);
    // This picture would give a model; here it is the metric that is refused.
    EXPECT_THROW(create_shape_model(ImageOf(picture), "auto", 0, kPi, "auto", "auto",
                                    "ignore_global_polarity", "auto", "auto", &flat),
                 HException);
}

TEST(ShapeModelTest, ModelFileRoundTripAndDamagedFilesAreRefused) {
    const Template part = MakeTemplate(LShape(22, 22));
    const std::string path = (ruviri::test::ProgramFolder() / "part.shm").string();
    write_shape_model(part.model, path.c_str());
    HTuple loaded;
    read_shape_model(path.c_str(), &loaded);
    // Reading registers a second model beside the first, with a handle of its own, so both can be
    // searched below.
    EXPECT_NE(loaded.L(), part.model.L());
    cv::Mat picture(600, 600, CV_8U, cv::Scalar(kBackground));
    Fill(picture, Placed(part.shape, part.refX, part.refY, {310, 280, -2.0}), kForeground);
    const Found original = Find(picture, part.model, 0.8);
    const Found again = Find(picture, loaded, 0.8);
    ASSERT_EQ(again.rows.Length(), 1);
    // Exact comparison: the file must keep the model's numbers without rounding, so that both
    // searches compute the same result.
    EXPECT_DOUBLE_EQ(again.rows[0].D(), original.rows[0].D());
    EXPECT_DOUBLE_EQ(again.scores[0].D(), original.scores[0].D());

    const std::string bytes = ruviri::test::ReadFileBytes(path);
    std::string noisy = bytes;
    std::mt19937 random(3);
    // Starts at byte 40, so the header stays whole and the damage has to be noticed in the content
    // behind it.
    for (std::size_t i = 40; i < noisy.size(); i += 97)
        noisy[i] = static_cast<char>(random());
    std::string foreign = bytes;
    foreign.replace(0, 6, "HSHAPE");
    // In turn: cut in half, scattered wrong bytes, a changed beginning with the rest whole, an
    // empty file, and 12 bytes, which end inside the 14-byte header.
    const std::string damaged[] = {bytes.substr(0, bytes.size() / 2), noisy, foreign, "",
                                   bytes.substr(0, 12)};
    for (const std::string& content : damaged) {
        ruviri::test::WriteFileBytes(path, content);
        // Set beforehand to show that a failed read leaves the caller's handle untouched.
        HTuple refused = -1;
        EXPECT_THROW(read_shape_model(path.c_str(), &refused), HException);
        EXPECT_EQ(refused.L(), -1);
    }
    HTuple missing;
    EXPECT_THROW(read_shape_model((ruviri::test::ProgramFolder() / "none.shm").string().c_str(), &missing),
                 HException);
}

TEST(ShapeModelTest, TheOriginTurnsWithTheMatchAndStaysInTheFile) {
    const Template part = MakeTemplate(LShape(22, 22));
    cv::Mat picture(600, 600, CV_8U, cv::Scalar(kBackground));
    Fill(picture, Placed(part.shape, part.refX, part.refY, {310, 280, 37.0}), kForeground);
    // Has to be searched before the origin is set, since the origin is kept in the model and moves
    // the result of every later search with it.
    const Found centre = Find(picture, part.model, 0.8);
    ASSERT_EQ(centre.rows.Length(), 1);
    HTuple row, column;
    get_shape_model_origin(part.model, &row, &column);
    EXPECT_EQ(row.D(), 0.0);
    EXPECT_EQ(column.D(), 0.0);
    set_shape_model_origin(part.model, 5.0, -7.0);
    const Found moved = Find(picture, part.model, 0.8);
    ASSERT_EQ(moved.rows.Length(), 1);
    // The angle comes from the match, not from the placement, so that the check below is exact and
    // free of the search's own error.
    const double a = centre.angles[0].D(), c = std::cos(a), s = std::sin(a);
    // The offset of 5 rows and -7 columns turns with the part. At angle 0 the match moves by +5
    // rows and -7 columns; at π/2 by +7 rows and +5 columns.
    EXPECT_NEAR(moved.rows[0].D(), centre.rows[0].D() - s * -7.0 + c * 5.0, 1e-9);
    EXPECT_NEAR(moved.columns[0].D(), centre.columns[0].D() + c * -7.0 + s * 5.0, 1e-9);
    // The origin moves only the reported point, not the angle.
    EXPECT_DOUBLE_EQ(moved.angles[0].D(), centre.angles[0].D());
    // The refused call must also leave the old origin in place: the file written next is expected
    // to hold 5 and -7.
    EXPECT_THROW(set_shape_model_origin(part.model, std::nan(""), 0.0), HException);

    // Written and read back with its origin; a file of the first version (no origin) reads with
    // the origin at the centre.
    const std::string path = (ruviri::test::ProgramFolder() / "origin.shm").string();
    write_shape_model(part.model, path.c_str());
    HTuple loaded;
    read_shape_model(path.c_str(), &loaded);
    get_shape_model_origin(loaded, &row, &column);
    EXPECT_EQ(row.D(), 5.0);
    EXPECT_EQ(column.D(), -7.0);
    std::string bytes = ruviri::test::ReadFileBytes(path);
    // Offsets into the file: the body begins at byte 14, and the origin follows 4 + 40 + 16 bytes
    // later, at 74. A change to the file's layout has to be followed here.
    const std::size_t version = 10, body = 14, origin = body + 4 + 5 * 8 + 4 * 4;
    // Stops if the written format is no longer version 2, since the offsets above would then cut
    // out the wrong bytes.
    ASSERT_EQ(bytes[version], 2);
    bytes[version] = 1;
    // Removes the two 8-byte values of the origin. The next step drops the old 4-byte checksum at
    // the end, which no longer fits the shortened body.
    bytes.erase(origin, 16);
    bytes.resize(bytes.size() - 4);
    // The 32-bit FNV-1a hash over the body alone. Without a matching checksum the file would count
    // as damaged and the older version would not be tested.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = body; i < bytes.size(); ++i) {
        // The cast matters where char is signed: a byte 0xFF would otherwise widen to 0xFFFFFFFF
        // and change the upper 24 bits of the hash as well.
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 16777619u;
    }
    // Appends the hash with its lowest byte first.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((hash >> (8 * i)) & 0xFF));
    ruviri::test::WriteFileBytes(path, bytes);
    HTuple older;
    read_shape_model(path.c_str(), &older);
    get_shape_model_origin(older, &row, &column);
    EXPECT_EQ(row.D(), 0.0);
    EXPECT_EQ(column.D(), 0.0);
    const Found again = Find(picture, older, 0.8);
    ASSERT_EQ(again.rows.Length(), 1);
    // Compared with the match found before the origin was set: the older file's model reports the
    // centre again.
    EXPECT_NEAR(again.rows[0].D(), centre.rows[0].D(), 1e-9);
}

TEST(ShapeModelTest, RigidTransformTurnsCounterClockwiseOnTheScreen) {
    HTuple transform;
    vector_angle_to_rigid(10, 20, 0, 110, 220, kPi / 2, &transform);
    HTuple rows, columns;
    // The reference goes to the target; a point to its right (larger column) goes up (smaller row).
    affine_trans_point_2d(transform, HTuple{10.0, 10.0}, HTuple{20.0, 30.0}, &rows, &columns);
    // The second point lies 10 columns right of the reference. After the quarter turn it lies 10
    // rows above the target: row 110 - 10 = 100, column 220.
    EXPECT_NEAR(rows[0].D(), 110, 1e-9);
    EXPECT_NEAR(columns[0].D(), 220, 1e-9);
    EXPECT_NEAR(rows[1].D(), 100, 1e-9);
    EXPECT_NEAR(columns[1].D(), 220, 1e-9);
    // Two numbers don't make a transform, so the tuple has to be refused.
    EXPECT_THROW(affine_trans_point_2d(HTuple{1.0, 2.0}, 1.0, 1.0, &rows, &columns), HException);
}

// The model registry and the searches may be used from several threads at once.
TEST(ShapeModelTest, ConcurrentSearchesOnOneModel) {
    const Template part = MakeTemplate(LShape(22, 22));
    cv::Mat picture(500, 500, CV_8U, cv::Scalar(kBackground));
    Fill(picture, Placed(part.shape, part.refX, part.refY, {250, 250, 1.0}), kForeground);
    const HObject image = ImageOf(picture);
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the vector isn't resized while they run, so no
    // lock is needed. The start value -1 can't be mistaken for a count.
    std::vector<Hlong> counts(4, -1);
    for (std::size_t i = 0; i < counts.size(); ++i)
        threads.emplace_back([&, i] {
            // Every thread creates and clears a model of its own around its search in the shared
            // one, so models come and go while other threads are searching.
            HTuple model, r, c, a, s;
            cv::Mat own(100, 100, CV_8U, cv::Scalar(kBackground));
            cv::rectangle(own, cv::Rect(30, 30, 40, 40), cv::Scalar(kForeground), cv::FILLED);
            create_shape_model(ImageOf(own), "auto", 0, kPi, "auto", "auto", "use_polarity", "auto", "auto",
                               &model);
            find_shape_model(image, part.model, 0, 2 * kPi, 0.8, 0, 0.5, "least_squares", 0, 0.9, &r, &c, &a,
                             &s);
            counts[i] = r.Length();
            clear_shape_model(model);
        });
    // The counts may be read only after all threads have been joined; a std::thread destroyed
    // while still joinable would end the program.
    for (std::thread& thread : threads)
        thread.join();
    for (Hlong count : counts)
        EXPECT_EQ(count, 1);
}

// Sub-pixel edges: a rendered step of height 100 at a known sub-pixel column.
TEST(EdgesSubPixTest, StepEdgesAtSubPixelPositionsWithAmplitudeScale) {
    for (const double edge : {50.0, 50.25, 50.5, 50.8}) {
        cv::Mat picture(60, 100, CV_8U, cv::Scalar(50));
        for (int r = 0; r < picture.rows; ++r)
            for (int c = 0; c < picture.cols; ++c) {
                // The share of pixel c, which reaches from c - 0.5 to c + 0.5, that lies right of
                // the edge. For an edge at 50.25, pixel 50 has 0.25 and gets grey 75, pixel 49
                // stays at 50 and pixel 51 is 150.
                const double cover = std::clamp(c + 0.5 - edge, 0.0, 1.0);
                picture.at<uchar>(r, c) = static_cast<uchar>(std::lround(50 + 100 * cover));
            }
        HObject edges;
        EdgesSubPix(ImageOf(picture), &edges, "canny", 1.5, 25, 70);
        ASSERT_EQ(edges.CountObj(), 1) << edge;
        const HXld& contour = edges.Xlds().front();
        // The contour must run along most of the 60 rows; a short piece at the right column would
        // not do.
        EXPECT_GT(contour.points.size(), 50u);
        for (const cv::Point2d& p : contour.points)
            EXPECT_NEAR(p.x, edge, 0.1) << edge;
        // A step of 100 is above the high threshold 70, one of 60 is not (amplitude = step height).
        HObject weak;
        // The high threshold 105 lies just above the step of 100. The low one is still passed, but
        // an edge needs a point above the high threshold to be kept.
        EdgesSubPix(ImageOf(picture), &weak, "canny", 1.5, 25, 105);
        EXPECT_EQ(weak.CountObj(), 0);
    }
    HObject none;
    // Refused are a filter name that isn't supported and, in the call after it, a low threshold of
    // 30 above the high one of 20.
    EXPECT_THROW(EdgesSubPix(ImageOf(cv::Mat(10, 10, CV_8U, cv::Scalar(0))), &none, "deriche2", 1, 2, 3),
                 HException);
    EXPECT_THROW(EdgesSubPix(ImageOf(cv::Mat(10, 10, CV_8U, cv::Scalar(0))), &none, "canny", 1, 30, 20),
                 HException);
}

TEST(EdgesSubPixTest, RectangleGivesClosedContourAndCrossingSplitsAtJunction) {
    cv::Mat picture(200, 200, CV_8U, cv::Scalar(40));
    cv::rectangle(picture, cv::Rect(50, 60, 100, 80), cv::Scalar(200), cv::FILLED);
    HObject edges;
    EdgesSubPix(ImageOf(picture), &edges, "canny", 1.5, 25, 70);
    ASSERT_EQ(edges.CountObj(), 1);
    EXPECT_TRUE(edges.Xlds().front().closed);

    // Two touching squares of different grey: the outline of both is one loop, the edge between them
    // an open contour of its own.
    cv::Mat split(200, 200, CV_8U, cv::Scalar(40));
    // The squares meet between columns 99 and 100, at 99.5. The grey steps are 100 at the left,
    // 100 at the shared edge and 200 at the right, all above the high threshold of 70.
    cv::rectangle(split, cv::Rect(50, 50, 50, 100), cv::Scalar(140), cv::FILLED);
    cv::rectangle(split, cv::Rect(100, 50, 50, 100), cv::Scalar(240), cv::FILLED);
    HObject parts;
    EdgesSubPix(ImageOf(split), &parts, "canny", 1.5, 25, 70);
    ASSERT_GE(parts.CountObj(), 2);
    int open = 0;
    // Every open contour has to lie on the shared edge. If the outer outline broke open, its
    // points near column 49.5 or 149.5 would fail here.
    for (const HXld& contour : parts.Xlds())
        if (!contour.closed) {
            ++open;
            for (const cv::Point2d& p : contour.points)
                EXPECT_NEAR(p.x, 99.5, 0.6);
        }
    EXPECT_GE(open, 1);
}

// The edges of a domain of several parts, one of them cut by the picture's border, are those of each
// part on its own: where the parts are worked apart (at the same time, each filtered in its own box),
// every part sees the picture's pixels as the whole domain does. Kernels of 7 to 35 taps (OpenCV's
// filters of 3 and 5 taps compute a row's last columns their own way, so with those the values depend
// on where the filtered box ends).
TEST(EdgesSubPixTest, PartsOfTheDomainGiveTheEdgesEachGivesAlone) {
    std::mt19937 random(4);
    cv::Mat picture(480, 640, CV_8U, cv::Scalar(30));
    cv::circle(picture, {140, 160}, 90, cv::Scalar(210), cv::FILLED, cv::LINE_AA);
    cv::ellipse(picture, {440, 300}, {140, 80}, 20, 0, 360, cv::Scalar(190), cv::FILLED, cv::LINE_AA);
    // Reaches to column 680 in a picture 640 wide, so this part is the one cut by the border.
    cv::rectangle(picture, cv::Rect(560, 20, 120, 100), cv::Scalar(170), cv::FILLED);
    cv::circle(picture, {120, 400}, 24, cv::Scalar(230), cv::FILLED, cv::LINE_AA);
    AddNoise(picture, 4.0, random);
    HObject bright, blobs, grown, shrunk, bands, band, domainImage;
    Threshold(ImageOf(picture), &bright, 100, 255);
    Connection(bright, &blobs);
    // The difference of the grown and the shrunk blobs leaves a band from about 3 px outside to 12
    // px inside each outline. Union1 makes one region of them for the whole domain, and Connection
    // splits it into the parts searched alone.
    DilationCircle(blobs, &grown, 3);
    ErosionCircle(blobs, &shrunk, 12);
    Difference(grown, shrunk, &bands);
    Union1(bands, &band);
    HObject parts;
    Connection(band, &parts);
    ASSERT_GE(parts.CountObj(), 4);
    ASSERT_GE(band.Regions().front().Area(), 20000);  // enough to be worked part by part
    // Brings the contours into an order that doesn't depend on which part was finished first. The
    // points inside a contour keep their order and are compared exactly, together with the closed
    // flag.
    const auto sorted = [](const HObject& edges) {
        std::vector<std::pair<bool, std::vector<cv::Point2d>>> contours;
        for (const HXld& xld : edges.Xlds())
            contours.emplace_back(xld.closed, xld.points);
        std::sort(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
            return std::lexicographical_compare(a.second.begin(), a.second.end(), b.second.begin(),
                                                b.second.end(),
                                                [](const cv::Point2d& p, const cv::Point2d& q) {
                                                    return p.y != q.y ? p.y < q.y : p.x < q.x;
                                                });
        });
        return contours;
    };
    for (const double alpha : {1.0, 1.4, 2.5, 5.5}) {
        HObject whole;
        ReduceDomain(ImageOf(picture), band, &domainImage);
        EdgesSubPix(domainImage, &whole, "canny", alpha, 20, 40);
        std::vector<HXld> alone;
        for (const HRegion& part : parts.Regions()) {
            HObject partImage, edges;
            ReduceDomain(ImageOf(picture), HObject::FromRegions({part}), &partImage);
            EdgesSubPix(partImage, &edges, "canny", alpha, 20, 40);
            alone.insert(alone.end(), edges.Xlds().begin(), edges.Xlds().end());
        }
        // Guards the comparison below, which would also hold if both sides had found nothing.
        EXPECT_GE(whole.CountObj(), parts.CountObj()) << alpha;
        EXPECT_TRUE(sorted(whole) == sorted(HObject::FromXlds(alone))) << "alpha " << alpha;
    }
}

// Not run by CI: the search beside OpenCV's template matching on the same picture.
TEST(ShapeModelTest, DISABLED_Benchmark) {
    std::mt19937 random(9);
    cv::Mat templatePicture(300, 300, CV_8U, cv::Scalar(kBackground));
    Fill(templatePicture, LShape(22, 22), kForeground);
    HTuple model;
    create_shape_model(ImageOf(templatePicture), "auto", -kPi, 2 * kPi, "auto", "auto", "use_polarity",
                       "auto", "auto", &model);
    cv::Mat picture(1500, 2000, CV_8U, cv::Scalar(kBackground));
    Fill(picture, Placed(LShape(22, 22), 150, 150, {800, 700, 0}), kForeground);
    AddClutter(picture, cv::Rect(0, 0, 2000, 1500), 60, random);
    AddNoise(picture, 5.0, random);
    const HObject image = ImageOf(picture);
    // Mean wall time of three runs in milliseconds, on a clock that is never set back.
    const auto milliseconds = [](auto run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i)
            run();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
               3;
    };
    HTuple r, c, a, s;
    // An extent of 0 searches a single angle. That is the fair counterpart to matchTemplate, which
    // doesn't turn its template, so the printed ratio uses this run and not the full turn.
    const double zero = milliseconds(
        [&] { find_shape_model(image, model, 0, 0, 0.7, 0, 0.5, "least_squares", 0, 0.9, &r, &c, &a, &s); });
    const double full = milliseconds([&] {
        find_shape_model(image, model, 0, 2 * kPi, 0.7, 0, 0.5, "least_squares", 0, 0.9, &r, &c, &a, &s);
    });
    cv::Mat result;
    const double opencv =
        milliseconds([&] { cv::matchTemplate(picture, templatePicture, result, cv::TM_CCOEFF_NORMED); });
    std::printf(
        "find_shape_model 0 deg: %.1f ms, full turn: %.1f ms; matchTemplate TM_CCOEFF_NORMED 0 deg: %.1f ms; "
        "ratio at 0 deg %.2f\n",
        zero, full, opencv, zero / opencv);
}

}  // namespace
}  // namespace ruviri::halcon::test

// Failures of the operator layer: wrong inputs throw HException naming the operator, empty inputs give
// empty outputs without an exception.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/platform/halcon/Pictures.h"

namespace ruviri::halcon::test {
namespace {

// One wrong call. name labels the trace, and procName is what the exception must report, spelled
// as the operator spells itself: "read_image" is lower case while "Threshold" is not.
struct ThrowCase {
    std::string name;
    std::string procName;
    std::function<void()> call;
};

// Rows and columns run from 0 to 7, so GetGrayval at row 8 asks for the first row outside, and a
// crop that starts at 20, 20 misses the image altogether.
HObject SomeImage() {
    return ImageOf(cv::Mat(8, 8, CV_8UC1, cv::Scalar(50)));
}

// One object of 3 × 3 pixels. SelectObj counts from 1, so index 1 is the last valid one and both 0
// and 2 must throw.
HObject SomeRegion() {
    HObject rectangle;
    gen_rectangle1(&rectangle, 1, 1, 3, 3);
    return rectangle;
}

TEST(FailureTest, WrongInputsThrowWithTheOperatorName) {
    const HObject image = SomeImage();
    const HObject region = SomeRegion();
    HObject out;
    HTuple a, b, c;
    // The lambdas capture the locals above by reference, so the list must not outlive this test
    // body. They share out, a, b and c, whose contents are not looked at.
    const std::vector<ThrowCase> cases = {
        {"region given to Threshold", "Threshold", [&] { Threshold(region, &out, 0, 10); }},
        {"image given to Connection", "Connection", [&] { Connection(image, &out); }},
        {"image given to SmallestCircle", "SmallestCircle", [&] { SmallestCircle(image, &a, &b, &c); }},
        {"region given to SmoothContoursXld", "SmoothContoursXld",
         [&] { SmoothContoursXld(region, &out, 5); }},
        {"image given to GenContourRegionXld", "GenContourRegionXld",
         [&] { GenContourRegionXld(image, &out, "border"); }},
        {"SelectObj index 0", "SelectObj", [&] { SelectObj(region, &out, 0); }},
        {"SelectObj one past the count", "SelectObj", [&] { SelectObj(region, &out, 2); }},
        {"GaussFilter size 7", "GaussFilter", [&] { GaussFilter(image, &out, 7); }},
        {"unknown SelectShape feature", "SelectShape",
         [&] { SelectShape(region, &out, "roundness", "and", 0, 1); }},
        {"SelectShape operation or", "SelectShape", [&] { SelectShape(region, &out, "area", "or", 0, 1); }},
        {"Boundary outer", "Boundary", [&] { Boundary(region, &out, "outer"); }},
        {"GenImage1 of another pixel type", "GenImage1",
         [&] {
             // Size and pointer fit together here, which leaves the type name as the reason to
             // throw.
             const std::uint8_t pixel = 0;
             GenImage1(&out, "uint2", 1, 1, &pixel);
         }},
        {"CropPart outside the image", "CropPart", [&] { CropPart(image, &out, 20, 20, 5, 5); }},
        {"GetGrayval outside the image", "GetGrayval", [&] { GetGrayval(image, 8, 0, &a); }},
        {"even smoothing window", "SmoothContoursXld",
         [&] {
             SmoothContoursXld(ContourOf({{0, 0}, {1, 1}, {2, 2}}), &out, 4);
         }},
        {"line fit of one point", "FitLineContourXld",
         [&] {
             // The fit has seven outputs: a, b and c come from the test body, the other four are
             // declared here.
             HTuple d, e, f, g;
             FitLineContourXld(ContourOf({{0, 0}}), "tukey", -1, 0, 10, 3, &a, &b, &c, &d, &e, &f, &g);
         }},
        {"line fit with another algorithm", "FitLineContourXld",
         [&] {
             // Two distinct points do define a line, so the refusal must come from the algorithm
             // name and not from the number of points.
             HTuple d, e, f, g;
             FitLineContourXld(ContourOf({{0, 0}, {1, 1}}), "huber", -1, 0, 10, 3, &a, &b, &c, &d, &e, &f,
                               &g);
         }},
        {"missing image file", "read_image", [&] { read_image(&out, "/nonexistent/picture.png"); }},
    };
    for (const ThrowCase& test : cases) {
        SCOPED_TRACE(test.name);
        try {
            test.call();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const HException& error) {
            EXPECT_EQ(error.ProcName(), test.procName);
            EXPECT_NE(std::string(error.what()).find(test.procName), std::string::npos);
        }
    }
}

TEST(FailureTest, EmptyInputsGiveEmptyOutputs) {
    HObject empty;  // no object at all
    HObject emptyRegion;
    gen_rectangle1(&emptyRegion, 5, 5, 4, 4);  // row2 < row1: a region without pixels
    HTuple count;
    // One object with area 0: this sets emptyRegion apart from empty, which holds no object.
    // Operators have to cope with both.
    CountObj(emptyRegion, &count);
    EXPECT_EQ(count.I(), 1);
    EXPECT_EQ(emptyRegion.Regions().front().Area(), 0);

    for (const HObject* input : {&empty, &emptyRegion}) {
        HObject connected;
        EXPECT_NO_THROW(Connection(*input, &connected));
        // For emptyRegion one object goes in and none comes out, because a region without pixels
        // has no component.
        CountObj(connected, &count);
        EXPECT_EQ(count.I(), 0);
        HTuple row, column, radius;
        EXPECT_NO_THROW(SmallestCircle(*input, &row, &column, &radius));
        // A region without pixels adds no entry to the tuples, so callers must check the length
        // before they read a radius.
        EXPECT_EQ(row.Length(), 0);
        EXPECT_EQ(radius.Length(), 0);
        HTuple rowFromConnected, columnFromConnected, radiusFromConnected;
        SmallestCircle(connected, &rowFromConnected, &columnFromConnected, &radiusFromConnected);
        EXPECT_EQ(radiusFromConnected.Length(), 0);
        HObject selected, contours, skeleton;
        EXPECT_NO_THROW(SelectShape(connected, &selected, "area", "and", 1, 100));
        EXPECT_NO_THROW(GenContourRegionXld(*input, &contours, "border"));
        EXPECT_EQ(contours.CountObj(), 0);
        EXPECT_NO_THROW(Skeleton(*input, &skeleton));
    }
    HObject out;
    // Image and contour operators get just the object without entries, since a region is a kind
    // that Threshold and SmoothContoursXld refuse in the test above.
    EXPECT_NO_THROW(Threshold(empty, &out, 0, 10));
    EXPECT_EQ(out.CountObj(), 0);
    EXPECT_NO_THROW(GaussFilter(empty, &out, 5));
    EXPECT_NO_THROW(SmoothContoursXld(empty, &out, 5));
    HTuple rows, columns;
    EXPECT_NO_THROW(IntersectionLineContourXld(empty, 0, 0, 1, 1, &rows, &columns));
    EXPECT_EQ(rows.Length(), 0);
}

TEST(FailureTest, ExceptionFromATupleCarriesTheMessage) {
    // A message alone leaves the operator name empty, and what() is then the bare message.
    const HException error(HTuple("edge fit failed"));
    EXPECT_EQ(error.ErrorMessage(), "edge fit failed");
    EXPECT_EQ(error.ProcName(), "");
    EXPECT_STREQ(error.what(), "edge fit failed");
    try {
        // A number in the tuple becomes its text, so 42 is reported as "42".
        throw HException(HTuple(42));
    } catch (const HException& caught) {
        EXPECT_EQ(caught.ErrorMessage(), "42");
    }
}

}  // namespace
}  // namespace ruviri::halcon::test

/*
 * Checks the tuple type and the elementwise operations on it: mixed element types and their
 * conversions, minimum, degrees to radians, search and point distance. The operations write their
 * result through a pointer, and the tests read it back element by element or as one value. Wrong
 * types, indices and lengths must throw HException instead of giving a value.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "platform/halcon/Halcon.h"

namespace ruviri::halcon {
namespace {

TEST(TupleTest, ElementsKeepTheirTypeAndConvert) {
    HTuple tuple{3, 2.5, "text"};
    EXPECT_EQ(tuple.Length(), 3);
    EXPECT_EQ(tuple[0].GetType(), HTupleElement::Type::Integer);
    EXPECT_EQ(tuple[1].GetType(), HTupleElement::Type::Real);
    EXPECT_EQ(tuple[1].I(), 2);  // truncated
    EXPECT_DOUBLE_EQ(tuple[0].D(), 3.0);
    EXPECT_EQ(tuple[2].S(), "text");
    EXPECT_THROW(tuple[2].D(), HException);
    EXPECT_THROW(tuple[0].S(), HException);
    EXPECT_THROW(tuple[3], HException);
    EXPECT_THROW(HTuple().D(), HException);
    tuple.Append(HTuple{7, 8});
    EXPECT_EQ(tuple.Length(), 5);
    EXPECT_TRUE(HTupleElement(1) == HTupleElement(1.0));
    EXPECT_FALSE(HTupleElement(1) == HTupleElement("1"));
}

TEST(TupleTest, Min2RadAndFind) {
    struct Case {
        HTuple a, b, expected;
    };
    const std::vector<Case> cases = {
        {HTuple{3, 7}, HTuple{5, 2}, HTuple{3, 2}},
        {HTuple{395}, HTuple{495}, HTuple{395}},
        {HTuple{1.5, 4.0}, HTuple{2}, HTuple{1.5, 2.0}},  // a single value against every element
        {HTuple(), HTuple{1}, HTuple()},
    };
    for (const Case& test : cases) {
        HTuple min;
        TupleMin2(test.a, test.b, &min);
        EXPECT_EQ(min, test.expected);
    }
    // Elements compare by value whatever their type, so the table above cannot tell 3 from 3.0;
    // the type of the result is asked for here.
    HTuple min;
    TupleMin2(HTuple{3, 7}, HTuple{5, 2}, &min);
    EXPECT_EQ(min[0].GetType(), HTupleElement::Type::Integer);
    EXPECT_THROW(TupleMin2(HTuple{1, 2, 3}, HTuple{1, 2}, &min), HException);

    HTuple radians;
    TupleRad(HTuple{180, 90.0, -45}, &radians);
    EXPECT_DOUBLE_EQ(radians[0].D(), std::numbers::pi);
    EXPECT_DOUBLE_EQ(radians[1].D(), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(radians[2].D(), -std::numbers::pi / 4);

    HTuple index;
    // The index counts from 0 and names the first match: 20.0 stands at 1 and 2, and 1 is
    // returned.
    TupleFind(HTuple{10.5, 20.0, 20.0}, 20.0, &index);
    EXPECT_EQ(index.I(), 1);
    TupleFind(HTuple{10.5, 20.0}, 30.0, &index);
    EXPECT_EQ(index.I(), -1);
    TupleFind(HTuple(), 1, &index);
    EXPECT_EQ(index.I(), -1);
    TupleFind(HTuple{"a", 2}, 2.0, &index);
    EXPECT_EQ(index.I(), 1);
}

TEST(TupleTest, DistancePpIsElementwise) {
    HTuple distance;
    // The first pair runs from (0, 0) to (3, 4), so sqrt(9 + 16) = 5; the second pair is one point
    // twice.
    DistancePp(HTuple{0.0, 1.0}, HTuple{0.0, 1.0}, HTuple{3.0, 1.0}, HTuple{4.0, 1.0}, &distance);
    ASSERT_EQ(distance.Length(), 2);
    EXPECT_DOUBLE_EQ(distance[0].D(), 5.0);
    EXPECT_DOUBLE_EQ(distance[1].D(), 0.0);
    EXPECT_THROW(DistancePp(HTuple{0.0}, HTuple{0.0, 1.0}, HTuple{0.0}, HTuple{0.0}, &distance), HException);
}

}  // namespace
}  // namespace ruviri::halcon

/*
 * Checks the two- and three-coordinate points dpt and dpt3: their arithmetic, exact comparison,
 * rounding, vector operations, attached data blocks and archive format. Plain values are compared
 * directly, while the storage tests write through Stored into a byte vector, check its layout, and
 * read it back through Loader. Several tests fix unusual results, such as NaN instead of an error,
 * because code using the points sees exactly these values. No state is shared between the tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/mfc/Mfc.h"
#include "view/Ruler/dpt.h"

namespace {

// Runs fill on a storing archive and returns the bytes it wrote. The archive is closed before the
// bytes are taken, since until then output may still sit in its buffer.
template <typename Fill>
std::vector<BYTE> Stored(Fill fill) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    fill(ar);
    ar.Close();
    return file.GetBytes();
}

// A loading archive over stored bytes. file must stay declared before ar: members are built in
// declaration order, and ar is given the address of file.
struct Loader {
    explicit Loader(const std::vector<BYTE>& bytes)
        : file(bytes.data(), static_cast<UINT>(bytes.size())), ar(&file, CArchive::load) {}
    CMemFile file;
    CArchive ar;
};

double Nan() {
    return std::numeric_limits<double>::quiet_NaN();
}

TEST(DptTest, ArithmeticMakesFreshPointsAndLeavesOperands) {
    const dpt a(1.5, -2.0);
    const dpt b(0.5, 4.0);
    const dpt sum = a + b;
    EXPECT_EQ(sum.x, 2.0);
    EXPECT_EQ(sum.y, 2.0);
    const dpt diff = a - b;
    EXPECT_EQ(diff.x, 1.0);
    EXPECT_EQ(diff.y, -6.0);
    const dpt twice = a * 2;
    EXPECT_EQ(twice.x, 3.0);
    EXPECT_EQ(twice.y, -4.0);
    const dpt scaled = a * 0.5;
    EXPECT_EQ(scaled.x, 0.75);
    const dpt product = a * b;
    EXPECT_EQ(product.x, 0.75);
    EXPECT_EQ(product.y, -8.0);
    const dpt quotient = a / 4.0;
    EXPECT_EQ(quotient.x, 1.5 * (1.0 / 4.0));
    EXPECT_EQ(a.x, 1.5);
    dpt c(1, 1);
    c += b;
    EXPECT_EQ(c.x, 1.5);
    EXPECT_EQ(c.y, 5.0);
    EXPECT_DOUBLE_EQ(dpt(3, 4).mo(), 5.0);
    EXPECT_DOUBLE_EQ(dpt(3, 4).mo2(), 25.0);
    const dpt fromPoint(CPoint(7, -3));
    EXPECT_EQ(fromPoint.x, 7.0);
    EXPECT_EQ(fromPoint.y, -3.0);
}

TEST(DptTest, DivisionByZeroGivesInfinityNotAnError) {
    const dpt q = dpt(1.0, 0.0) / 0.0;
    EXPECT_TRUE(std::isinf(q.x));
    EXPECT_TRUE(std::isnan(q.y));  // 0 times infinity
    const dpt3 r = dpt3(-1.0, 2.0, 0.0) / 0.0;
    EXPECT_TRUE(std::isinf(r.x) && r.x < 0);
}

TEST(DptTest, EqualityIsExact) {
    // In doubles 0.1 + 0.2 is slightly more than 0.3, so this pair would be equal only under a
    // tolerance.
    EXPECT_EQ(dpt(0.1 + 0.2, 1) == dpt(0.3, 1), 0);
    EXPECT_EQ(dpt(0.5, 1) == dpt(0.5, 1), 1);
    EXPECT_EQ(dpt(Nan(), 1) == dpt(Nan(), 1), 0);
    EXPECT_EQ(dpt3(1, 2, 3) == dpt3(1, 2, 3), 1);
    EXPECT_EQ(dpt3(1, 2, 3) != dpt3(1, 2, 3), 0);
    EXPECT_EQ(dpt3(1, 2, Nan()) == dpt3(1, 2, Nan()), 0);
    // With a NaN coordinate != answers 1 even for identical operands, so it stays the opposite of
    // ==.
    EXPECT_EQ(dpt3(1, 2, Nan()) != dpt3(1, 2, Nan()), 1);
}

TEST(DptTest, MycutAddsHalfAndTruncatesTowardZero) {
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    // With one decimal, 2.26 becomes 22.6, plus a half 23.1, cut to 23, giving 2.3. For negatives
    // the half also goes upward: -12.6 becomes -12.1 and is cut to -12, so -1.26 gives -1.2. A
    // negative count of decimals acts as 0: 1.234 becomes 1.734 and then 1.
    const Case cases[] = {
        {2.26, 1, 2.3},
        {-1.26, 1, -1.2},
        {2.5, 0, 3.0},
        {-2.5, 0, -2.0},
        {-2.7, 0, -2.0},
        {1.234, -3, 1.0},
        // Past the 32-bit range the same rule holds.
        {5e12 + 0.7, 0, 5e12 + 1.0},
    };
    for (const Case& c : cases) {
        dpt p(c.value, c.value);
        p.mycut(c.decimals);
        EXPECT_DOUBLE_EQ(p.x, c.expected) << c.value << " to " << c.decimals;
        EXPECT_DOUBLE_EQ(p.y, c.expected);
    }
}

TEST(DptTest, VectorOperationsOfDpt3) {
    const dpt3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // caltangle answers the cosine, not the angle: 0 for perpendicular vectors, 1 for the same
    // direction, and NaN against the default point.
    EXPECT_DOUBLE_EQ(x.caltangle(y), 0.0);
    EXPECT_DOUBLE_EQ(dpt3(2, 3, 4).caltangle(dpt3(2, 3, 4)), 1.0);
    EXPECT_TRUE(std::isnan(x.caltangle(dpt3())));
    const dpt3 n = x.mult(y);
    EXPECT_EQ(n == z, 1);
    // The cross product of parallel vectors is zero and has no direction, so all three coordinates
    // come back NaN; a caller has to test for that.
    const dpt3 parallel = dpt3(1, 2, 3).mult(dpt3(2, 4, 6));
    EXPECT_TRUE(std::isnan(parallel.x) && std::isnan(parallel.y) && std::isnan(parallel.z));
    // The form with three arguments takes one dot product per argument: 1, then 2 + 3 = 5, then 2
    // + 4 + 6 = 12.
    const dpt3 row = dpt3(1, 2, 3).mult(dpt3(1, 0, 0), dpt3(0, 1, 1), dpt3(2, 2, 2));
    EXPECT_EQ(row == dpt3(1, 5, 12), 1);
    EXPECT_DOUBLE_EQ(dpt3(1, 2, 3) * dpt3(4, 5, 6), 32.0);
    EXPECT_EQ(dpt3(1, 2, 3).devide(x, y, z) == dpt3(), 1);
    dpt3 out(9, 9, 9);
    EXPECT_EQ(dpt3(1, 2, 3).devide(&out, x, y, z), 0);
    EXPECT_EQ(out == dpt3(9, 9, 9), 1);
}

TEST(DptTest, CopiesCarryNoBlockAssignmentsCopyIt) {
    dpt a(1, 2);
    a.spareValue = 3.5;
    a.spareInt = 7;
    const std::int32_t values[3] = {10, -20, 30};
    EXPECT_EQ(a.adddata(values, 3, 4), 3);
    const dpt copy(a);
    EXPECT_EQ(copy.data, nullptr);
    EXPECT_EQ(copy.spareValue, 3.5);
    EXPECT_EQ(copy.spareInt, 7);

    dpt b;
    b = a;
    ASSERT_NE(b.data, nullptr);
    // Assignment gives the target a block of its own, so the two points never share memory; the
    // copy constructor above leaves data null but still carries the spare values.
    EXPECT_NE(b.data, a.data);
    EXPECT_EQ(b.datalen, 3);
    EXPECT_EQ(b.datatype, 4);
    EXPECT_EQ(std::memcmp(b.data, values, sizeof values), 0);
    EXPECT_EQ(b.spareInt, 7);

    b = dpt(5, 6);  // no elements: the block goes
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.datalen, 0);
    b = CPoint(8, 9);
    EXPECT_EQ(b.x, 8.0);
    EXPECT_EQ(b.spareInt, 0);

    dpt3 p(1, 2, 3);
    p.adddata(values, 2, 4);
    const dpt3 p2(p);
    EXPECT_EQ(p2.data, nullptr);
    dpt3 p3;
    p3 = p;
    EXPECT_EQ(p3.datalen, 2);
    ASSERT_NE(p3.data, nullptr);
    EXPECT_EQ(std::memcmp(p3.data, values, 8), 0);
}

TEST(DptTest, ArchiveOperatorsRoundTrip) {
    const std::vector<BYTE> bytes = Stored([](CArchive& ar) {
        ar << dpt(1.25, -3.5) << dpt3(4, 5, 6);
        dpt s(7, 8);
        s.serialize(ar);
    });
    // Coordinates are stored as bare 8-byte doubles with no header: two for a dpt, three for a
    // dpt3, and serialize writes the same 16 bytes as the operator.
    ASSERT_EQ(bytes.size(), 16u + 24u + 16u);
    double first = 0;
    std::memcpy(&first, bytes.data(), 8);
    EXPECT_EQ(first, 1.25);
    Loader loader(bytes);
    dpt a;
    dpt3 b;
    dpt c;
    loader.ar >> a >> b;
    // serialize follows the archive's direction, so the call that stored s now loads c. Reads must
    // keep the order of the writes, as nothing in the bytes marks where a point starts.
    c.serialize(loader.ar);
    EXPECT_EQ(a == dpt(1.25, -3.5), 1);
    EXPECT_EQ(b == dpt3(4, 5, 6), 1);
    EXPECT_EQ(c == dpt(7, 8), 1);
}

TEST(DptTest, AttachedDataRecordLayoutAndRoundTrip) {
    struct Case {
        int type;
        int count;
        std::size_t recordBytes;
    };
    const unsigned char source[24] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                      12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    // A record is a 4-byte count, a 4-byte type, then the elements: 4 bytes each for type 4, 1 for
    // type 0, 8 for type 7. Types 9 and -1 have no element size here, so just the 8 header bytes
    // are written.
    const Case cases[] = {{4, 3, 8 + 12}, {0, 5, 8 + 5}, {7, 2, 8 + 16}, {9, 3, 8}, {-1, 2, 8}};
    for (const Case& c : cases) {
        dpt p(1, 1);
        p.adddata(source, c.count, c.type);
        const std::vector<BYTE> bytes = Stored([&](CArchive& ar) { EXPECT_EQ(p.savedata(ar), 0); });
        ASSERT_EQ(bytes.size(), c.recordBytes) << "type " << c.type;
        std::int32_t count = 0, type = 0;
        std::memcpy(&count, bytes.data(), 4);
        std::memcpy(&type, bytes.data() + 4, 4);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(std::memcmp(bytes.data() + 8, source, c.recordBytes - 8), 0);

        Loader loader(bytes);
        dpt3 q;
        q.adddata(source, 1, 6);  // replaced by the load
        EXPECT_EQ(q.loaddata(loader.ar), 0);
        // The count is restored even when no elements were stored, so datalen can be 3 while data
        // is null; check data before reading elements.
        EXPECT_EQ(q.datalen, c.count);
        EXPECT_EQ(q.datatype, c.type);
        if (c.recordBytes > 8) {
            ASSERT_NE(q.data, nullptr);
            EXPECT_EQ(std::memcmp(q.data, source, c.recordBytes - 8), 0);
        } else {
            EXPECT_EQ(q.data, nullptr);
        }
    }
}

TEST(DptTest, BadAttachedDataIsRefusedWithoutCrash) {
    dpt p;
    EXPECT_EQ(p.adddata(nullptr, 4, 4), 0);
    EXPECT_EQ(p.data, nullptr);
    EXPECT_EQ(p.adddata("ab", -2, 0), 0);
    EXPECT_EQ(p.datalen, 0);

    // A record that claims more bytes than the file holds ends with the archive's error.
    const std::vector<BYTE> bytes = Stored([](CArchive& ar) { ar << 1000000000 << 7 << BYTE(1); });
    // The header claims 1000000000 elements of 8 bytes, 8000000000 bytes in all, which does not
    // fit in 32 bits, and a single byte follows it.
    Loader loader(bytes);
    EXPECT_THROW(p.loaddata(loader.ar), CArchiveException);
}

}  // namespace

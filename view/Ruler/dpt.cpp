/*
 * Implements the arithmetic, archive streaming and attached-block handling of the 2D and 3D
 * points. Both types send their block work through the same templates over data, datalen and
 * datatype, so one ownership rule covers both: AssignBlock allocates the bytes and ReleaseBlock
 * frees them. The archive operators, and serialize with them, carry the coordinates alone. The
 * block travels in a record of its own through savedata and loaddata, so code that stores both
 * must read them back in the order it wrote them.
 */
#include "view/Ruler/dpt.h"

#include <cmath>
#include <cstring>
#include <vector>

// A width of 0 makes BlockBytes give 0, so a point with an unknown type code keeps its count and
// code but holds no bytes.
int DptElementWidth(int datatype) {
    switch (datatype) {
        case 0:
        case 1:
            return 1;
        case 2:
        case 3:
            return 2;
        case 4:
        case 5:
            return 4;
        case 6:
        case 7:
            return 8;
        default:
            return 0;
    }
}

namespace {

// The attached block of both point types, as free operations on the point's three members.
template <typename Point>
std::size_t BlockBytes(const Point& p) {
    // Three elements of type 4 take 3 * 4 = 12 bytes. The count is widened before the product, so
    // on a 64-bit build 300,000,000 elements of 8 bytes do not overflow an int.
    return p.datalen > 0 ? static_cast<std::size_t>(p.datalen) * DptElementWidth(p.datatype) : 0;
}

template <typename Point>
void ReleaseBlock(Point& p) {
    // Leaves datalen as it is; the caller sets it. The null pointer makes a second release
    // harmless.
    delete[] p.data;
    p.data = nullptr;
}

// A fresh copy of the bytes, or no block for none.
template <typename Point>
void AssignBlock(Point& p, const unsigned char* bytes, std::size_t size) {
    // The old block goes first, so bytes must not point into the block of p itself.
    ReleaseBlock(p);
    if (size == 0 || !bytes)
        return;
    p.data = new unsigned char[size];
    std::memcpy(p.data, bytes, size);
}

template <typename Point>
void CopyBlock(Point& target, const Point& source) {
    ReleaseBlock(target);
    // The count is taken over even when it is 0, the type only with elements: an empty source
    // leaves the target's old type code in place. Both must be set before BlockBytes(target) is
    // asked for the size.
    target.datalen = source.datalen;
    if (source.datalen > 0) {
        target.datatype = source.datatype;
        AssignBlock(target, source.data, BlockBytes(target));
    }
}

template <typename Point>
int AddBlock(Point& p, const void* src, int count, int type) {
    ReleaseBlock(p);
    p.datatype = type;
    // A negative count or a missing source attaches nothing rather than reading past it.
    p.datalen = (count > 0 && src) ? count : 0;
    AssignBlock(p, static_cast<const unsigned char*>(src), BlockBytes(p));
    return p.datalen;
}

template <typename Point>
int SaveBlock(const Point& p, CArchive& ar) {
    // LoadBlock works out the number of bytes from these two values alone, so they come first and
    // in this order.
    ar << static_cast<int>(p.datalen) << static_cast<int>(p.datatype);
    const std::size_t size = BlockBytes(p);
    for (std::size_t i = 0; i < size; ++i)
        ar << static_cast<BYTE>(p.data[i]);
    return 0;
}

template <typename Point>
int LoadBlock(Point& p, CArchive& ar) {
    int count = 0;
    int type = 0;
    ar >> count >> type;
    ReleaseBlock(p);
    p.datalen = count > 0 ? count : 0;
    p.datatype = type;
    // Read into a growing buffer, so a corrupt count ends at the end of the file with the archive's
    // error instead of one huge allocation.
    std::vector<unsigned char> bytes;
    const std::size_t size = BlockBytes(p);
    for (std::size_t i = 0; i < size; ++i) {
        BYTE b = 0;
        ar >> b;
        bytes.push_back(b);
    }
    AssignBlock(p, bytes.data(), bytes.size());
    return 0;
}

template <typename Point>
void Serialize(Point& p, CArchive& ar) {
    if (ar.IsLoading())
        ar >> p;
    else
        ar << p;
}

// Rounding past the 32-bit range keeps the same rule (truncation toward zero) in double.
double CutTo(double value, double scale) {
    // With scale 100, 1.236 becomes 123.6 + 0.5 = 124.1, cut to 124, so 1.24. A negative value
    // leans toward zero: -1.236 becomes -123.1, cut to -123, so -1.23.
    return std::trunc(value * scale + 0.5) / scale;
}

}  // namespace

// ---- dpt ----

dpt::dpt(const dpt& p) : x(p.x), y(p.y), spareValue(p.spareValue), spareInt(p.spareInt) {}

dpt::~dpt() {
    releasedata();
    datalen = 0;
}

void dpt::releasedata() {
    ReleaseBlock(*this);
}

// Without the self test, CopyBlock would free the block that it is about to copy.
void dpt::operator=(const dpt& p) {
    if (&p == this)
        return;
    x = p.x;
    y = p.y;
    spareValue = p.spareValue;
    spareInt = p.spareInt;
    CopyBlock(*this, p);
}

void dpt::operator=(const CPoint& p) {
    x = p.x;
    y = p.y;
}

dpt dpt::operator+(const dpt& p) const {
    return dpt(x + p.x, y + p.y);
}
dpt dpt::operator-(const dpt& p) const {
    return dpt(x - p.x, y - p.y);
}
dpt dpt::operator*(double s) const {
    return dpt(x * s, y * s);
}
dpt dpt::operator*(int n) const {
    return dpt(x * n, y * n);
}
dpt dpt::operator*(const dpt& p) const {
    return dpt(x * p.x, y * p.y);
}

// A divisor of 0 raises no error: the components become infinite or NaN.
dpt dpt::operator/(double d) const {
    const double r = 1.0 / d;
    return *this * r;
}

void dpt::operator+=(const dpt& p) {
    x += p.x;
    y += p.y;
}

int dpt::operator==(const dpt& p) const {
    return (x == p.x && y == p.y) ? 1 : 0;
}

double dpt::mo2() const {
    return x * x + y * y;
}
double dpt::mo() const {
    return std::sqrt(mo2());
}

void dpt::mycut(int n) {
    // An n of 0 or less leaves the scale at 1 and rounds to whole numbers.
    double scale = 1.0;
    for (int i = 0; i < n; ++i)
        scale *= 10.0;
    x = CutTo(x, scale);
    y = CutTo(y, scale);
}

void dpt::serialize(CArchive& ar) {
    Serialize(*this, ar);
}

int dpt::adddata(const void* src, int count, int type) {
    return AddBlock(*this, src, count, type);
}

int dpt::savedata(CArchive& ar) const {
    return SaveBlock(*this, ar);
}

int dpt::loaddata(CArchive& ar) {
    return LoadBlock(*this, ar);
}

// ---- dpt3 ----

dpt3::dpt3(const dpt3& p) : x(p.x), y(p.y), z(p.z) {}

dpt3::~dpt3() {
    releasedata();
    datalen = 0;
}

void dpt3::releasedata() {
    ReleaseBlock(*this);
}

void dpt3::operator=(const dpt3& p) {
    if (&p == this)
        return;
    x = p.x;
    y = p.y;
    z = p.z;
    CopyBlock(*this, p);
}

dpt3 dpt3::operator+(const dpt3& p) const {
    return dpt3(x + p.x, y + p.y, z + p.z);
}
dpt3 dpt3::operator-(const dpt3& p) const {
    return dpt3(x - p.x, y - p.y, z - p.z);
}
dpt3 dpt3::operator*(double s) const {
    return dpt3(x * s, y * s, z * s);
}
double dpt3::operator*(const dpt3& p) const {
    return x * p.x + y * p.y + z * p.z;
}

dpt3 dpt3::operator/(const double& d) const {
    const double r = 1.0 / d;
    return *this * r;
}

void dpt3::operator+=(const dpt3& p) {
    x += p.x;
    y += p.y;
    z += p.z;
}

int dpt3::operator==(const dpt3& p) const {
    return (x == p.x && y == p.y && z == p.z) ? 1 : 0;
}
int dpt3::operator!=(const dpt3& p) const {
    return (x != p.x || y != p.y || z != p.z) ? 1 : 0;
}

double dpt3::mo2() const {
    return x * x + y * y + z * z;
}
double dpt3::mo() const {
    return std::sqrt(mo2());
}

dpt3 dpt3::mult(const dpt3& a, const dpt3& b, const dpt3& c) const {
    return dpt3(*this * a, *this * b, *this * c);
}

// The order sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapped it gives (0,0,-1).
// Parallel or zero vectors have a cross product of length 0, and the result is NaN.
dpt3 dpt3::mult(const dpt3& p) const {
    const dpt3 n(y * p.z - p.y * z, z * p.x - p.z * x, x * p.y - y * p.x);
    return n / n.mo();
}

// A zero vector on either side gives 0 / 0, a NaN.
double dpt3::caltangle(dpt3 p) const {
    return (p * *this) / (p.mo() * mo());
}

dpt3 dpt3::devide(const dpt3&, const dpt3&, const dpt3&) const {
    return dpt3();
}

int dpt3::devide(dpt3*, const dpt3&, const dpt3&, const dpt3&) const {
    return 0;
}

void dpt3::serialize(CArchive& ar) {
    Serialize(*this, ar);
}

int dpt3::adddata(const void* src, int count, int type) {
    return AddBlock(*this, src, count, type);
}

int dpt3::savedata(CArchive& ar) const {
    return SaveBlock(*this, ar);
}

int dpt3::loaddata(CArchive& ar) {
    return LoadBlock(*this, ar);
}

// ---- archive operators ----

CArchive& operator<<(CArchive& ar, const dpt& p) {
    return ar << p.x << p.y;
}
CArchive& operator>>(CArchive& ar, dpt& p) {
    return ar >> p.x >> p.y;
}
CArchive& operator<<(CArchive& ar, const dpt3& p) {
    return ar << p.x << p.y << p.z;
}
CArchive& operator>>(CArchive& ar, dpt3& p) {
    return ar >> p.x >> p.y >> p.z;
}

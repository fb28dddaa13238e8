#pragma once
// The small 2D and 3D point types of the ruler code. They form a published interface of the
// program: plain structures with public members, value operators, archive streaming and an
// optional attached block of raw data elements that the point owns.
#include <cstdint>

#include "platform/mfc/Mfc.h"

// Element type codes of an attached block: 0 and 1 one byte wide, 2 and 3 two, 4 and 5 four,
// 6 and 7 eight; any other code has width 0.
int DptElementWidth(int datatype);

struct dpt {
    double x = 0.0;
    double y = 0.0;
    double spareValue = 0.0;    // copied by assignment, read by nothing else
    std::int32_t spareInt = 0;  // copied by assignment, read by nothing else
    void* spareWords[2] = {nullptr, nullptr};
    unsigned char* data = nullptr;  // attached block, owned, or null
    std::int32_t datalen = 0;       // number of elements in the block
    std::int32_t datatype = 0;      // element type code of the block

    dpt() = default;
    dpt(double px, double py) : x(px), y(py) {}
    explicit dpt(const CPoint& p) : x(p.x), y(p.y) {}
    // Copies the coordinates and the spare members; the copy has no attached data.
    dpt(const dpt& p);
    ~dpt();

    // Copies x, y, the spare value and integer and the element count; the block is copied
    // byte for byte when the source has elements.
    void operator=(const dpt& p);
    // Sets x and y only.
    void operator=(const CPoint& p);

    dpt operator+(const dpt& p) const;
    dpt operator-(const dpt& p) const;
    dpt operator*(double s) const;
    dpt operator*(int n) const;
    dpt operator*(const dpt& p) const;  // componentwise product
    dpt operator/(double d) const;      // times the reciprocal
    void operator+=(const dpt& p);
    int operator==(const dpt& p) const;  // exact

    double mo2() const;
    double mo() const;
    // Rounds x and y to n decimals: scaled value plus 0.5, truncated toward zero, scaled back.
    void mycut(int n);

    void serialize(CArchive& ar);
    // Replaces the block by a copy of count elements of the given type; returns the count kept.
    int adddata(const void* src, int count, int type);
    // The attached-data record: count, type (4-byte signed integers), then the element bytes.
    int savedata(CArchive& ar) const;
    int loaddata(CArchive& ar);

protected:
    int getdatalth() const { return DptElementWidth(datatype); }
    void releasedata();
};

struct dpt3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    void* spareWords[2] = {nullptr, nullptr};
    unsigned char* data = nullptr;
    std::int32_t datalen = 0;
    std::int32_t datatype = 0;

    dpt3() = default;
    dpt3(double px, double py, double pz) : x(px), y(py), z(pz) {}
    // Copies x, y, z only; the copy has no attached data.
    dpt3(const dpt3& p);
    ~dpt3();

    void operator=(const dpt3& p);

    dpt3 operator+(const dpt3& p) const;
    dpt3 operator-(const dpt3& p) const;
    dpt3 operator*(double s) const;
    double operator*(const dpt3& p) const;  // dot product
    dpt3 operator/(const double& d) const;
    void operator+=(const dpt3& p);
    int operator==(const dpt3& p) const;
    int operator!=(const dpt3& p) const;

    double mo2() const;
    double mo() const;

    // This row vector times the matrix whose columns are a, b and c.
    dpt3 mult(const dpt3& a, const dpt3& b, const dpt3& c) const;
    // The unit normal of this vector and p (their cross product over its length).
    dpt3 mult(const dpt3& p) const;
    // The cosine of the angle between the two vectors.
    double caltangle(dpt3 p) const;
    // Computes nothing: the default point, and 0 without writing through out.
    dpt3 devide(const dpt3& a, const dpt3& b, const dpt3& c) const;
    int devide(dpt3* out, const dpt3& a, const dpt3& b, const dpt3& c) const;

    void serialize(CArchive& ar);
    int adddata(const void* src, int count, int type);
    int savedata(CArchive& ar) const;
    int loaddata(CArchive& ar);

protected:
    int getdatalth() const { return DptElementWidth(datatype); }
    void releasedata();
};

CArchive& operator<<(CArchive& ar, const dpt& p);
CArchive& operator>>(CArchive& ar, dpt& p);
CArchive& operator<<(CArchive& ar, const dpt3& p);
CArchive& operator>>(CArchive& ar, dpt3& p);

#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"

// Outside an unnamed namespace: the serial macros declare a friend operator at namespace scope.
class CTestDot : public CObject {
    DECLARE_SERIAL(CTestDot)
public:
    CTestDot() = default;
    CTestDot(double x, double y) : m_x(x), m_y(y) {}
    void Serialize(CArchive& ar) override {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar << m_x << m_y;
        } else {
            if (ar.GetObjectSchema() != 1)
                AfxThrowArchiveException(CArchiveException::badSchema);
            ar >> m_x >> m_y;
        }
    }
    double m_x = 0;
    double m_y = 0;
};
IMPLEMENT_SERIAL(CTestDot, CObject, VERSIONABLE_SCHEMA | 1)

TEST(CArchiveLayout, OneStoredObjectByteExact) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CTestDot dot(1.0, -2.0);
        ar << &dot;
        ar.Close();
    }
    const std::vector<BYTE> expected = {
        0xFF, 0xFF,                                            // new class
        0x01, 0x00,                                            // schema 1
        0x08, 0x00, 'C', 'T', 'e', 's', 't',  'D',  'o', 't',  // class name
        0,    0,    0,   0,   0,   0,   0xF0, 0x3F,            // 1.0
        0,    0,    0,   0,   0,   0,   0x00, 0xC0,            // -2.0
    };
    EXPECT_EQ(file.GetBytes(), expected);
}

/*
 * Builds 4 x 4 transforms and multiplies them. The default constructor yields the identity, and
 * the Make functions rely on that: they write just the elements that differ from it. A mirror is a
 * product of two rotations around a reflection, so its correctness depends on the order that
 * operator* gives to its factors.
 */
#include "geometry/math/Matrix3D.h"

#include <algorithm>
#include <cmath>

CMatrix3D::CMatrix3D() {
    SetIdentity();
}

CMatrix3D::CMatrix3D(const CMatrix3D& m) : CObject() {
    *this = m;
}

CMatrix3D& CMatrix3D::operator=(const CMatrix3D& m) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m_dElem[i][j] = m.m_dElem[i][j];
        }
    }
    return *this;
}

CMatrix3D CMatrix3D::operator*(const CMatrix3D& b) const {
    CMatrix3D product;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += m_dElem[i][k] * b.m_dElem[k][j];
            }
            product.m_dElem[i][j] = sum;
        }
    }
    return product;
}

// The product is complete before it is assigned, so m *= m also works.
void CMatrix3D::operator*=(const CMatrix3D& b) {
    *this = *this * b;
}

void CMatrix3D::SetIdentity() {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m_dElem[i][j] = i == j ? 1.0 : 0.0;
        }
    }
}

// Row i holds the image of axis i. For axis 3 and a quarter turn, c is 0 and s is 1, so (1, 0, 0)
// goes to (0, 1, 0).
CMatrix3D MakeRotationMatrix(const double& angle, int axis) {
    CMatrix3D m;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    auto& e = m.m_dElem;
    switch (axis) {
        case 1:
            e[1][1] = c;
            e[1][2] = s;
            e[2][1] = -s;
            e[2][2] = c;
            break;
        case 2:
            e[0][0] = c;
            e[0][2] = -s;
            e[2][0] = s;
            e[2][2] = c;
            break;
        case 3:
            e[0][0] = c;
            e[0][1] = s;
            e[1][0] = -s;
            e[1][1] = c;
            break;
        default:
            break;
    }
    return m;
}

CMatrix3D MakeAxisRotationMatrix(const double& angle, CVector3D axis) {
    CMatrix3D m;
    // Tested before Normalize, since a zero vector has no direction to bring to unit length.
    if (angle == 0.0 || axis.GetLength() == 0.0) {
        return m;
    }
    axis.Normalize();
    if (axis == CVector3D(1, 0, 0)) {
        return MakeRotationMatrix(angle, 1);
    }
    if (axis == CVector3D(0, 1, 0)) {
        return MakeRotationMatrix(angle, 2);
    }
    if (axis == CVector3D(0, 0, 1)) {
        return MakeRotationMatrix(angle, 3);
    }
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double d = 1.0 - c;
    const double x = axis.m_dX;
    const double y = axis.m_dY;
    const double z = axis.m_dZ;
    auto& e = m.m_dElem;
    // Rodrigues' rotation formula, laid out for row vectors. It holds for a unit axis only.
    e[0][0] = c + d * x * x;
    e[0][1] = d * x * y + z * s;
    e[0][2] = d * x * z - y * s;
    e[1][0] = d * x * y - z * s;
    e[1][1] = c + d * y * y;
    e[1][2] = d * y * z + x * s;
    e[2][0] = d * x * z + y * s;
    e[2][1] = d * y * z - x * s;
    e[2][2] = c + d * z * z;
    return m;
}

CMatrix3D MakeMirrorMatrix(CVector3D normal) {
    // Turn the normal onto +z, reflect z, turn back.
    normal.Normalize();
    const CVector3D zAxis(0, 0, 1);
    // Rounding can push the dot product of unit vectors just past 1, where acos would give NaN.
    const double theta = std::acos(std::clamp(normal.Dot(zAxis), -1.0, 1.0));
    // Zero when the normal lies along z in either sense; both rotations are then the identity and
    // reflecting z alone is the whole mirror.
    const CVector3D axis = normal.Cross(zAxis);
    CMatrix3D reflectZ;
    reflectZ.m_dElem[2][2] = -1.0;
    return MakeAxisRotationMatrix(theta, axis) * reflectZ * MakeAxisRotationMatrix(-theta, axis);
}

CMatrix3D MakeScaleMatrix(const double& k) {
    return MakeScaleMatrix(k, k, k);
}

CMatrix3D MakeScaleMatrix(const double& kx, const double& ky, const double& kz) {
    CMatrix3D m;
    m.m_dElem[0][0] = kx;
    m.m_dElem[1][1] = ky;
    m.m_dElem[2][2] = kz;
    return m;
}

// Order matters when combined: x = 1 scaled by 2 and then moved by 5 gives 7, moved first it gives
// 12.
CMatrix3D MakeTranslationMatrix(const CVector3D& v) {
    CMatrix3D m;
    m.m_dElem[3][0] = v.m_dX;
    m.m_dElem[3][1] = v.m_dY;
    m.m_dElem[3][2] = v.m_dZ;
    return m;
}

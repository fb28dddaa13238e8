#pragma once
// 4 x 4 homogeneous transform. Points are row vectors multiplied from the left,
// (x', y', z', w') = (x, y, z, 1) * M, so the translation lies in the fourth row
// and A * B applies A first and then B.
#include "geometry/math/Vector3D.h"
#include "platform/mfc/Mfc.h"

class CMatrix3D : public CObject {
public:
    double m_dElem[4][4];

    CMatrix3D();
    CMatrix3D(const CMatrix3D& m);
    CMatrix3D& operator=(const CMatrix3D& m);

    CMatrix3D operator*(const CMatrix3D& b) const;
    void operator*=(const CMatrix3D& b);
    void SetIdentity();
};

// Angles in radians. Each rotation turns counter-clockwise seen from the positive axis.
// axis: 1 x, 2 y, 3 z; any other value gives the identity.
CMatrix3D MakeRotationMatrix(const double& angle, int axis);
CMatrix3D MakeAxisRotationMatrix(const double& angle, CVector3D axis);
// Reflection in the plane through the origin with normal n.
CMatrix3D MakeMirrorMatrix(CVector3D normal);
CMatrix3D MakeScaleMatrix(const double& k);
CMatrix3D MakeScaleMatrix(const double& kx, const double& ky, const double& kz);
CMatrix3D MakeTranslationMatrix(const CVector3D& v);

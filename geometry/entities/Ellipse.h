#pragma once
// The ellipse curve entity: a full ellipse or an elliptic arc given by a centre, the major
// and minor semi-axes, the direction of the major axis and start and end angles, all angles
// in radians. Start and end are polar angles in the ellipse's own frame (counter-clockwise
// from the major axis) unless m_bParamAngles is set.
#include "geometry/entities/Entity.h"

// Result of the box fit: centre, full width and height, angle in degrees.
struct EllipseBox {
    float m_fCenterX = 0.0f;
    float m_fCenterY = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fAngle = 0.0f;
};

// Result of the conic fit: centre, semi-axes (major first) and angle in degrees.
struct EllipseConicFit {
    double m_dCenterX = 0.0;
    double m_dCenterY = 0.0;
    double m_dMajor = 0.0;
    double m_dMinor = 0.0;
    double m_dAngle = 0.0;
};

class CEllipse : public CEntity {
    DECLARE_SERIAL(CEllipse)

public:
    int m_bParamAngles = 0;
    CDot* m_pCenter = nullptr;  // owned
    double m_dRotation = 0.0;   // direction of the major axis, counter-clockwise from +x
    double m_dStartAngle = 0.0;
    double m_dEndAngle = 0.0;
    double m_dMajorRadius = 0.0;  // a; the creator sets both semi-axes
    double m_dMinorRadius = 0.0;  // b
    int m_bCircle = 0;
    CDot* m_pMidDot = nullptr;  // owned

    CEllipse();
    // The base part of the other is not copied.
    CEllipse(const CEllipse& other);
    CEllipse(CDot* centre, double radius);
    CEllipse& operator=(const CEllipse&) = delete;
    ~CEllipse() override;

    void CopyFrom(const CEllipse* other);
    // Axis point A, centre C, the second semi-axis and the angles; keeps a >= b.
    // 0 and no change for equal angles, A on C or b below 1e-20.
    int SetByCenterAxisPoint(CDot* axisPoint, CDot* centre, double b, double start, double end);
    int SetByAxisEnds(CDot* p, CDot* q, double b, double start, double end);
    // The full ellipse through five points, fitted in whole millimetres.
    int FitFivePoints(const CDot points[5]);
    double ToParamAngle(double polarAngle) const;
    void PointAtAngle(double polarAngle, CDot* out) const;
    // Samples between two polar angles at steps of at most 8 degrees of parameter and at most
    // the given step (radians).
    void SampleXY(double largestStep, double fromAngle, double toAngle, CArray<double, double>& xs,
                  CArray<double, double>& ys) const;
    CDot* CalcMidDot();
    int SpansMoreThanTurn() const;
    int IsEqual(const CEllipse* other) const;
    int TangentPoint(CDot* outside, CDot* inOut);
    int IntersectEntity(CDot* reference, CDot* out, CEntity* other);
    int IntersectEllipse(CDot* reference, CDot* out, CEllipse* other);

    static void FitEllipseBox(const int* xs, const int* ys, int n, EllipseBox* out);
    // x^2 + A xy + B y^2 + C x + D y + E = 0 through the points; 0 when the points do not
    // determine an ellipse.
    static int FitLeastSquares(const int* xs, const int* ys, int n, EllipseConicFit* out);
    // Gaussian elimination with partial pivoting on the n x n row-major matrix; 0 when singular.
    static int GaussSolve(double* matrix, double* rhs, double* x, int n);
    // Least squares x = A+ rhs for the m x n row-major matrix A (single precision). 1, or -1
    // when the singular value decomposition does not converge. A is overwritten.
    static int SolveLeastSquares(float* a, int m, int n, const float* rhs, float* x, float tolerance);
    static int SolveByPseudoInverse(float* a, int m, int n, const float* rhs, float* x, float* pinv, float* u,
                                    float* v, float tolerance);
    // pinv (n x m) = V S+ U^T.
    static int PseudoInverse(float* a, int m, int n, float* pinv, float* u, float* v, float tolerance);
    // Golub-Reinsch: A = U S V^T with U m x m, V n x n; the singular values, non-negative and
    // non-increasing, end on the diagonal of A and its other entries are cleared. -1 after 60
    // sweeps without convergence.
    static int SingularValueDecomposition(float* a, int m, int n, float* u, float* v, float tolerance);

    void Serialize(CArchive& ar) override;
    CDot* GetStartDot() override;
    CDot* GetEndDot() override;
    CBox3D GetExtents() override;
    void Discretize(double step, CDotArray* chain) override;
    void BuildPointArray() override;
    void Draw(int renderMode) override;
    void DrawRubberBand(int renderMode) override;
    CString GetPromptText() override;
    void Move(double dx, double dy, double dz) override;
    int IsPointOn(double x, double y) override;
    int HitTest(double x, double y, std::intptr_t unused) override;
    int Project(CDot* p, CDot* q) override;
    void CopyMoved(CEntity* target, double dx, double dy, double dz) override;
    void Scale(CDot* about, double factor) override;
    void Rotate(CDot* about, double angle) override;
    void Mirror(CDot* a, CDot* b) override;
    void GetNearestPoint(CDot* p, CDot* q) override;
    int Intersect(CEntity* other, int whichEnd, double* x, double* y) override;
    int IsPrimitiveCurve(std::intptr_t a, std::intptr_t b, std::intptr_t c) override;

    // The number of parameter steps minus one of the sampling operations: grows with the
    // square root of the larger semi-axis so that chords stay within about 0.005 mm.
    int SampleCount() const;
    // The point of parameter t (z 0).
    void PointAtParam(double t, double* x, double* y) const;

private:
    // Raises negative start and end angles by 2 pi and stores them back.
    void RaiseNegativeAngles();
    // The parameters of start and end, the end raised by 2 pi when below the start.
    void ParamRange(double* ta, double* tb) const;
    // Transforms the major-axis vertex, the centre and the end dots with op and recomputes
    // rotation and angles from them; swapEnds for a reflection.
    template <typename Op>
    void TransformShape(Op op, bool swapEnds);
};

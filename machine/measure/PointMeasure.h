#pragma once
// A plane transform from pairs of corresponding points: points measured in one plane (A, for
// example a camera image or the material) and the same marks in another (B, machine or drawing
// coordinates). Two pairs give a similarity, three an affine map, more a projective map.
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/math/Dot.h"
#include "machine/card/NewMotionCard.h"

// True when pairs of corresponding points (source[i] maps to target[i], x then y) leave a projective
// map open or fold it: fewer than four pairs, the source points on one line, or the targets on
// one line.
bool IsHomographyUndetermined(const std::vector<std::pair<double, double>>& source,
                              const std::vector<std::pair<double, double>>& target);

// One pair of corresponding points: the A point first, then the B point.
struct DotGroup {
    CDot m_dotA;
    CDot m_dotB;
};

class CPointMeasure {
public:
    // The card whose m_bEnablePulseStepFunction decides the three-point report; null shows none.
    explicit CPointMeasure(const CNewMotionCard* card);
    ~CPointMeasure();
    CPointMeasure(const CPointMeasure&) = delete;
    CPointMeasure& operator=(const CPointMeasure&) = delete;

    // Appends one pair per index (x and y of A[i] and B[i], z 0) and sets the mode from the total
    // number of pairs; with three pairs and the pulse-step function on, shows the B points and
    // their distances. Then deletes the dots of both lists and empties them. Lists of different
    // lengths, or holding a null dot, give false and change nothing.
    bool ReportPoints(CDotArray& listA, CDotArray& listB);
    // Computes the transform of the current mode. False when the mode is -1, the pair count does
    // not fit the mode, or the points do not determine a transform (coincident A points for two
    // pairs, collinear A points for three, A points in a degenerate layout or no homography from
    // OpenCV for more); the mode's solution is then dropped, so MapPoint answers false.
    bool Compute();
    // Replaces x and y of the point by its image in the B plane and sets z to 0. False (point
    // unchanged) without a solution of the current mode or on the projective vanishing line.
    bool MapPoint(CDot& point) const;
    // Deletes the pairs and every solution; the mode stays.
    void Clear();

    // -1 not enough pairs, 0 two pairs, 1 three pairs, 2 more than three pairs.
    int GetMode() const { return m_nMode; }
    int GetPairCount() const { return static_cast<int>(m_pairs.size()); }

    // The two-pair map X = a x - b y + tx, Y = b x + a y + ty, on exchanged x and y when the
    // two A points share their x.
    struct TwoPointSolution {
        bool m_bSwap = false;
        double m_a = 0.0;
        double m_b = 0.0;
        double m_tx = 0.0;
        double m_ty = 0.0;
    };
    const TwoPointSolution* GetTwoPointSolution() const { return m_pTwoPoint.get(); }
    const std::optional<std::array<double, 9>>& GetHomography() const { return m_homography; }

private:
    bool ComputeTwoPoint();
    bool ComputeAffine();
    bool ComputeHomography();
    void ShowThreePointReport() const;

    const CNewMotionCard* m_pCard;
    int m_nMode = -1;
    std::vector<std::unique_ptr<DotGroup>> m_pairs;
    std::unique_ptr<TwoPointSolution> m_pTwoPoint;
    // Row-major 2 x 3: m00 m01 m02 / m10 m11 m12.
    std::optional<std::array<double, 6>> m_affine;
    // Row-major 3 x 3: h00 .. h22.
    std::optional<std::array<double, 9>> m_homography;
};

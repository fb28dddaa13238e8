/*
 * Maps table millimetres to picture pixels and back for two simulated cameras. The head view is
 * one scale with quarter turns and mirroring about the picture centre; the top view projects the
 * table plane through a homography and then applies radial lens distortion. View copies the
 * model's values into a new map, so a later change of model, pose or size needs another view.
 */
#include "platform/camsim/CameraModel.h"

#include <cmath>

namespace ruviri::camsim {
namespace {

constexpr double kPi = 3.14159265358979323846;

class HeadView final : public PixelMap {
public:
    HeadView(const HeadCameraModel& m, const HeadPose& pose)
        : m_pose(pose), m_mmPerPx(m.MmPerPixel(pose.height)), m_centre(m.width / 2.0, m.height / 2.0) {
        size = {m.width, m.height};
        const int turn = ((m.mountRotation % 360) + 360) % 360;
        // Upright offset (dx, dy) -> raw offset, as a 2x2 matrix.
        double a = 1, b = 0, c = 0, d = 1;
        if (turn == 90)
            a = 0, b = -1, c = 1, d = 0;
        else if (turn == 180)
            a = -1, b = 0, c = 0, d = -1;
        else if (turn == 270)
            a = 0, b = 1, c = -1, d = 0;
        // Negating the first row flips raw x, after the turn has been applied.
        if (m.mirror)
            a = -a, b = -b;
        m_m = cv::Matx22d(a, b, c, d);
        // The sign acts on both table axes alike, which amounts to a half turn of the picture, not
        // a reflection.
        m_axes = m.mirroredCamera ? -1 : 1;
    }
    cv::Point2d ToPixel(cv::Point2d mm) const override {
        const double dx = m_axes * (mm.x - m_pose.x) / m_mmPerPx;
        // Table y runs up and pixel y down, hence the minus. At 0.1 mm per pixel, a point 1 mm
        // above the pose gives dy = -10 when m_axes is 1.
        const double dy = -m_axes * (mm.y - m_pose.y) / m_mmPerPx;
        const cv::Vec2d raw = m_m * cv::Vec2d(dx, dy);
        return m_centre + cv::Point2d(raw[0], raw[1]);
    }
    cv::Point2d ToTable(cv::Point2d px) const override {
        // The matrix only swaps axes and changes signs, so its transpose is its exact inverse.
        const cv::Vec2d up = m_m.t() * cv::Vec2d(px.x - m_centre.x, px.y - m_centre.y);
        return {m_pose.x + m_axes * up[0] * m_mmPerPx, m_pose.y - m_axes * up[1] * m_mmPerPx};
    }
    double PixelsPerMm(cv::Point2d) const override { return 1 / m_mmPerPx; }

private:
    HeadPose m_pose;
    double m_mmPerPx;
    cv::Point2d m_centre;
    cv::Matx22d m_m;
    double m_axes = 1;
};

class TopView final : public PixelMap {
public:
    TopView(const TopCameraModel& m, cv::Size s) : m_model(m) {
        size = s;
        m_h = m.Homography(s);
        m_hInv = m_h.inv();
        // The focal length holds for a picture referenceWidth wide and scales with the actual
        // width.
        m_f = m.focalPx * s.width / m.referenceWidth;
        m_c = {s.width / 2.0, s.height / 2.0};
    }
    cv::Point2d ToPixel(cv::Point2d mm) const override {
        const cv::Vec3d p = m_h * cv::Vec3d(mm.x, mm.y, 1);
        return Distort({p[0] / p[2], p[1] / p[2]});
    }
    cv::Point2d ToTable(cv::Point2d px) const override {
        // The reverse order of ToPixel: the lens distortion has to come off before the homography
        // is inverted.
        const cv::Point2d u = Undistort(px);
        const cv::Vec3d p = m_hInv * cv::Vec3d(u.x, u.y, 1);
        return {p[0] / p[2], p[1] / p[2]};
    }
    double PixelsPerMm(cv::Point2d mm) const override {
        const cv::Point2d a = ToPixel(mm), b = ToPixel(mm + cv::Point2d(1, 0)),
                          c = ToPixel(mm + cv::Point2d(0, 1));
        // The scale varies over the table when the camera is tilted, so 1 mm steps along x and y
        // are measured at the point itself and the larger one counts.
        return std::max(std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - a.x, c.y - a.y));
    }

private:
    cv::Point2d Distort(cv::Point2d px) const {
        if (m_model.k1 == 0 && m_model.k2 == 0)
            return px;
        // Dividing by the focal length makes k1 and k2 act alike at every picture size.
        const cv::Point2d n = (px - m_c) / m_f;
        const double r2 = n.dot(n);
        const double k = 1 + m_model.k1 * r2 + m_model.k2 * r2 * r2;
        return m_c + n * k * m_f;
    }
    cv::Point2d Undistort(cv::Point2d px) const {
        if (m_model.k1 == 0 && m_model.k2 == 0)
            return px;
        const cv::Point2d d = (px - m_c) / m_f;
        cv::Point2d n = d;
        // Distortion has no simple inverse, so n = d / k(n) is repeated from n = d. The 20 rounds
        // are fixed, with no convergence check; mild distortion settles well within them.
        for (int i = 0; i < 20; ++i) {
            const double r2 = n.dot(n);
            n = d / (1 + m_model.k1 * r2 + m_model.k2 * r2 * r2);
        }
        return m_c + n * m_f;
    }

    TopCameraModel m_model;
    cv::Matx33d m_h, m_hInv;
    double m_f = 1;
    cv::Point2d m_c;
};

}  // namespace

double HeadCameraModel::MmPerPixel(double workingHeight) const {
    const double k = mmPerPixelAtZero / lensDistanceMm;
    // The scale shrinks linearly as the surface nears the lens: 0.02 mm per pixel at zero and a
    // lens distance of 100 give 0.0002 * 90 = 0.018 at height 10.
    return k * (lensDistanceMm - workingHeight);
}

cv::Ptr<PixelMap> HeadCameraModel::View(const HeadPose& pose) const {
    return cv::makePtr<HeadView>(*this, pose);
}

cv::Ptr<PixelMap> TopCameraModel::View(cv::Size size) const {
    return cv::makePtr<TopView>(*this, size);
}

cv::Matx33d TopCameraModel::Homography(cv::Size s) const {
    const double f = focalPx * s.width / referenceWidth;
    // Camera axes before tilting: x along table X, y along table -Y, z down.
    const cv::Matx33d base(1, 0, 0, 0, -1, 0, 0, 0, -1);
    const double ax = tiltXDeg * kPi / 180, ay = tiltYDeg * kPi / 180;
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(ax), -std::sin(ax), 0, std::sin(ax), std::cos(ax));
    const cv::Matx33d ry(std::cos(ay), 0, std::sin(ay), 0, 1, 0, -std::sin(ay), 0, std::cos(ay));
    // Applied from right to left: base axes, then the x tilt, then the y tilt; another order gives
    // another view.
    const cv::Matx33d r = ry * rx * base;
    // A table point (x, y, 0) in camera coordinates: r * ((x, y, 0) - (cx, cy, H)).
    const cv::Vec3d t = -(r * cv::Vec3d(centre.x, centre.y, heightMm));
    // Table points have z = 0, so the third column of r drops out and t takes its place, leaving a
    // 3x3 matrix that can be inverted.
    const cv::Matx33d extr(r(0, 0), r(0, 1), t[0], r(1, 0), r(1, 1), t[1], r(2, 0), r(2, 1), t[2]);
    const cv::Matx33d k(f, 0, s.width / 2.0, 0, f, s.height / 2.0, 0, 0, 1);
    return k * extr;
}

}  // namespace ruviri::camsim

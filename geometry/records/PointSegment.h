#pragma once
// One motion of a machine program: a move to an end point, straight or along a circular arc,
// with its feed and flags. Ordered lists of block pointers pass between the code that makes
// programs (G-code reader, tool paths, compound curves) and the code that runs or shows them.
//
// The tool-path code's names for the flags map onto these by role: "in millimetres" is the
// metric flag, "mode" the absolute flag, "feed rate" the feed, "auxiliary value" the spindle
// speed, "final pass" the auxiliary flag (the cutting run then sends the move as segment mode
// 5), "vertical only" the Z-only flag.
#include "geometry/math/Point3D.h"

// The two coordinates of a block's arc plane (0 XY, 1 ZX, 2 YZ), as indices 0 X, 1 Y, 2 Z, ordered
// so that G3 turns from the first towards the second (counter-clockwise seen from the positive end
// of the plane's normal); and the third, the normal, along which a helix moves.
struct GCodePlaneAxes {
    int first;
    int second;
    int normal;
};
GCodePlaneAxes GCodePlaneAxesOf(int plane);
double GCodeAxisValue(const CPoint3D& point, int axis);
void SetGCodeAxisValue(CPoint3D& point, int axis, double value);

// The arc data of a block; owns its centre.
struct PointSegmentArc {
    bool m_bClockwise = false;  // true G2, false G3
    double m_dRadius = 0.0;
    CPoint3D* m_pCenter = nullptr;

    PointSegmentArc() = default;
    ~PointSegmentArc();
    PointSegmentArc(const PointSegmentArc&) = delete;
    PointSegmentArc& operator=(const PointSegmentArc&) = delete;
};

class PointSegment {
public:
    // No end point and no arc record.
    PointSegment() = default;
    // Owns a copy of the point as its end point; an arc record with radius 0, counter-clockwise
    // and a centre at the origin.
    PointSegment(const CPoint3D& point, int number);
    // A new end point at the other's coordinates; tag, feed and the metric, Z-only, rapid,
    // absolute and arc flags from the other; the arc data when the other is an arc. Number,
    // spindle speed, P value, auxiliary flag and the plane copy of the end point start afresh.
    PointSegment(const PointSegment& other);
    PointSegment& operator=(const PointSegment&) = delete;
    ~PointSegment();

    // The arc record's centre; null without an arc record.
    CPoint3D* GetCenterPoint() const;
    // Creates the arc record when needed; the centre becomes a copy of the point and the block
    // an arc.
    void SetCenterPoint(const CPoint3D& point);
    // 0 unless the arc record and its centre exist.
    double GetRadius() const;
    void SetRadius(double radius);
    // false unless the arc record and its centre exist.
    bool IsClockwise() const;
    void SetClockwise(bool clockwise);

    // The block's own point: callers may change it in place but never delete it.
    CPoint3D* GetEndPoint() const { return m_pEndPoint; }
    int GetNumber() const { return m_nNumber; }
    void SetNumber(int number) { m_nNumber = number; }
    double GetFeed() const { return m_dFeed; }
    void SetFeed(double feed) { m_dFeed = feed; }
    double GetSpindleSpeed() const { return m_dSpindleSpeed; }
    void SetSpindleSpeed(double speed) { m_dSpindleSpeed = speed; }
    double GetPValue() const { return m_dPValue; }
    void SetPValue(double value) { m_dPValue = value; }
    // A dwell of the program (G4): the block stands where the one before it ends and the program
    // waits there this many seconds; 0 for a move.
    double GetDwellSeconds() const { return m_dDwellSeconds; }
    void SetDwellSeconds(double seconds) { m_dDwellSeconds = seconds; }
    bool IsDwell() const { return m_dDwellSeconds > 0.0; }
    bool IsMetric() const { return m_bMetric; }
    void SetMetric(bool metric) { m_bMetric = metric; }
    bool IsZOnly() const { return m_bZOnly; }
    void SetZOnly(bool zOnly) { m_bZOnly = zOnly; }
    bool IsArc() const { return m_bArc; }
    void SetArc(bool arc) { m_bArc = arc; }
    bool IsRapid() const { return m_bRapid; }
    void SetRapid(bool rapid) { m_bRapid = rapid; }
    bool IsAbsolute() const { return m_bAbsolute; }
    void SetAbsolute(bool absolute) { m_bAbsolute = absolute; }
    bool GetAuxFlag() const { return m_bAuxFlag; }
    void SetAuxFlag(bool aux) { m_bAuxFlag = aux; }
    int GetPlane() const { return m_nPlane; }
    void SetPlane(int plane) { m_nPlane = plane; }
    // The G-code reader keeps here the line of the program the block was read from (from 1), so
    // that a run can name the line of a move it refuses; 0 for blocks made otherwise.
    int GetTag() const { return m_nTag; }
    void SetTag(int tag) { m_nTag = tag; }
    double GetEndX() const { return m_dEndX; }
    double GetEndY() const { return m_dEndY; }
    // The plane copy is the block's saved end point: a correction of the job maps the end point
    // and puts the drawn x and y back from here afterwards.
    void SaveEndPoint() {
        if (m_pEndPoint != nullptr) {
            m_dEndX = m_pEndPoint->m_dX;
            m_dEndY = m_pEndPoint->m_dY;
        }
    }
    void RestoreEndPoint() {
        if (m_pEndPoint != nullptr) {
            m_pEndPoint->m_dX = m_dEndX;
            m_pEndPoint->m_dY = m_dEndY;
        }
    }

    // Inches to millimetres, once: end point, and for arcs the centre and the radius, times
    // 25.4. Feed, spindle speed and the plane copy of the end point are left alone.
    void ToMillimetre();

private:
    PointSegmentArc& EnsureArc();

    PointSegmentArc* m_pArc = nullptr;
    int m_nTag = 0;  // the program line of a read block; copied with the block
    double m_dFeed = 0.0;
    double m_dSpindleSpeed = 0.0;
    double m_dPValue = 0.0;
    double m_dDwellSeconds = 0.0;
    CPoint3D* m_pEndPoint = nullptr;
    double m_dEndX = 0.0;
    double m_dEndY = 0.0;
    bool m_bMetric = true;
    bool m_bZOnly = false;
    bool m_bArc = false;
    bool m_bRapid = false;
    bool m_bAbsolute = true;
    bool m_bAuxFlag = false;
    int m_nNumber = -1;  // -1 for the start block of a G-code program
    int m_nPlane = 0;    // 0 XY, 1 XZ, 2 YZ
};

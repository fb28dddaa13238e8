#pragma once
// Helpers of the geometry tests: archive round trips in memory and point chains.
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/Dot.h"
#include "geometry/Ellipse.h"

#include "platform/mfc/Mfc.h"

namespace geometry_test {

inline std::vector<BYTE> StoreObject(const CObject* object) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << object;
    ar.Close();
    return file.GetBytes();
}

// Reads the first object of the bytes; the caller owns it.
template <class T>
std::unique_ptr<T> LoadObject(const std::vector<BYTE>& bytes) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CObject* object = nullptr;
    ar >> object;
    ar.Close();
    T* typed = dynamic_cast<T*>(object);
    if (typed == nullptr) {
        delete object;
    }
    return std::unique_ptr<T>(typed);
}

// The stored schema of the first object (the WORD after the new-class tag) set to another value.
inline std::vector<BYTE> WithFirstSchema(std::vector<BYTE> bytes, WORD schema) {
    bytes.at(2) = static_cast<BYTE>(schema & 0xFF);
    bytes.at(3) = static_cast<BYTE>(schema >> 8);
    return bytes;
}

// The cause of the archive exception that loading the bytes raises; -1 when none is raised.
template <class T>
int LoadFailureCause(const std::vector<BYTE>& bytes) {
    try {
        LoadObject<T>(bytes);
    } catch (const CArchiveException& error) {
        return error.m_cause;
    }
    return -1;
}

// A chain of dots owned for the duration of a test.
struct Chain {
    CDotArray dots;
    Chain() = default;
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    ~Chain() { DeleteDots(dots); }
    void Add(double x, double y) { dots.Add(new CDot(x, y, 0)); }
    std::vector<std::pair<double, double>> Points() const {
        std::vector<std::pair<double, double>> points;
        for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
            points.emplace_back(dots[i]->m_dX, dots[i]->m_dY);
        }
        return points;
    }
};

// An ellipse with the given semi-axes, span, centre and major-axis direction.
inline std::unique_ptr<CEllipse> MakeEllipse(double a, double b, double start = 0,
                                             double end = 2 * std::numbers::pi, double cx = 0, double cy = 0,
                                             double rotation = 0) {
    auto ellipse = std::make_unique<CEllipse>();
    ellipse->m_pCenter->SetXYZ(cx, cy, 0);
    ellipse->m_dMajorRadius = a;
    ellipse->m_dMinorRadius = b;
    ellipse->m_dStartAngle = start;
    ellipse->m_dEndAngle = end;
    ellipse->m_dRotation = rotation;
    return ellipse;
}

}  // namespace geometry_test

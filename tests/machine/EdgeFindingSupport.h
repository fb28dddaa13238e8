#pragma once
// The edge finding's test pieces: a homed card whose head 4 carries the distance sensor over
// simulated material of any outline, and a document that records what the edge finding did to it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/SemaphoreLock.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Arc.h"
#include "geometry/entities/Entity.h"
#include "geometry/records/MachinePosition.h"
#include "platform/gts/SimMachine.h"
#include "tests/machine/CardJobSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace edge_test {

using ruviri::gts::Material;
using ruviri::gts::Outline;
using ruviri::gts::OutlineMaterial;

constexpr double kThickness = 3.0;

// A curve the edge finding added: its segments' kind, the offset and circle arguments.
struct AddedCurve {
    int kind = 0;
    double offset = 0.0;
    bool circle = false;
    double radius = 0.0;
    // A full arc's centre and radius, as handed over.
    double centreX = 0.0;
    double centreY = 0.0;
    double arcRadius = 0.0;
    int segments = 0;
    CCompoundCurve* curve = nullptr;
};

class EdgeDocument : public job_test::JobDocument {
public:
    CSemaphore curveListLock;
    std::vector<std::pair<double, double>> viewShifts;
    std::vector<AddedCurve> added;
    // The lock was held while a vertex was read by the last check.
    CSemaphore* GetCurveListLock() override { return &curveListLock; }
    void ShiftView(double dx, double dy) override { viewShifts.emplace_back(dx, dy); }
    CCompoundCurve* AddMeasuredCurve(std::vector<CEntity*> segments, double offset, bool circle,
                                     double radius) override {
        AddedCurve record;
        record.offset = offset;
        record.circle = circle;
        record.radius = radius;
        record.segments = static_cast<int>(segments.size());
        auto curve = std::make_unique<CCompoundCurve>();
        CDotArray chain;
        for (CEntity* segment : segments) {
            record.kind = segment->m_nType;
            if (auto* arc = dynamic_cast<CArc*>(segment)) {
                record.centreX = arc->m_pCenter->m_dX;
                record.centreY = arc->m_pCenter->m_dY;
                record.arcRadius = arc->m_dRadius;
            }
            segment->Discretize(0.5, &chain);
            for (INT_PTR i = 0; i < chain.GetSize(); ++i)
                curve->m_aVertices.Add(chain[i]);
            chain.RemoveAll();
            delete segment;
        }
        curve->GetBoundingRect(true);
        record.curve = Add(std::move(curve));
        added.push_back(record);
        return record.curve;
    }
};

class EdgeFixture : public card_test::MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_iHeightPort = 2;
        p.m_dMaterialThickness = kThickness;
        // Slow enough that an edge is reported within a few hundredths of a millimetre.
        p.m_dSensorDetectVel = 0.5;
        ruviri::gts::DistanceSensor sensor;
        sensor.channel = 2;
        sensor.pulsesPerMmX = 1000.0;
        sensor.pulsesPerMmY = 1000.0;
        sim.SetDistanceSensor(sensor);
        card.m_bAxisHomed[0] = card.m_bAxisHomed[1] = 1;
        card.m_pDoc = &doc;
    }
    void TearDown() override {
        card.m_pDoc = nullptr;
        MotionFixture::TearDown();
    }
    void Lay(const Material& material) { sim.AddMaterial(material); }
    void LayRectangle(double minX, double minY, double maxX, double maxY) {
        sim.AddMaterial(Material{minX, minY, maxX, maxY, kThickness});
    }
    void LayOutlines(std::vector<Outline> outlines) {
        sim.AddMaterial(OutlineMaterial(std::move(outlines), kThickness));
    }
    void PlaceHead(double x, double y) {
        sim.SetPhysicalPosition(1, x * 1000.0);
        sim.SetPhysicalPosition(2, y * 1000.0);
        card.UpdatePositions();
        sim.ClearJournal();
    }
    CPoint3D Head() const {
        return CPoint3D(sim.ProfilePosition(1) / 1000.0, sim.ProfilePosition(2) / 1000.0, 0.0);
    }
    // Every point the head passed, from the journal's segment ends and moves (mm).
    bool StayedOnTable() const {
        const auto journal = sim.JournalCopy();
        for (const auto& s : journal.segments) {
            const double x = s.end[0] / 1000.0;
            const double y = s.end[1] / 1000.0;
            if (x < -1e-6 || y < -1e-6 || x > card.m_Para.m_dTableSizeX + 1e-6 ||
                y > card.m_Para.m_dTableSizeY + 1e-6)
                return false;
        }
        return true;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    EdgeDocument doc;
};

inline double Distance(const CPoint3D& a, double x, double y) {
    return std::hypot(a.m_dX - x, a.m_dY - y);
}

}  // namespace edge_test

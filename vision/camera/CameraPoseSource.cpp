/*
 * Gives the camera simulation a pose computed from the simulated card's journal, or a fixed
 * default pose when there is no card.
 */
#include "vision/camera/CameraPoseSource.h"

#include "machine/card/NewMotionCard.h"
#include "platform/camsim/Simulation.h"
#include "platform/gts/SimCard.h"

namespace {
constexpr int kCameraHead = 3;

// Axes count from 1, so the per-axis arrays are read at axis - 1, but the profile array at axis
// itself. Example: 20000 pulses at 1000 per mm with a negative direction give -20 mm.
double AxisMm(const CNewMotionCard& card, const ruviri::gts::Journal& journal, int axis,
              std::int64_t timeUs) {
    const short profile =
        card.m_nAxisProfile[axis] > 0 ? card.m_nAxisProfile[axis] : static_cast<short>(axis);
    const double perMm = card.m_dAxisPulsePerMm[axis - 1];
    if (perMm == 0.0)
        return 0.0;
    const int sign = card.m_iAxisDirSign[axis - 1] < 0 ? -1 : 1;
    return journal.PositionAt(profile, timeUs) / perMm * sign;
}
}  // namespace

void InstallCameraPoseSource(const CNewMotionCard* card) {
    if (card == nullptr) {
        ruviri::camsim::Simulation::Instance().SetFixedPose({});
        return;
    }
    // The card is captured by pointer and read at each query, so it must outlive this pose source.
    ruviri::camsim::Simulation::Instance().SetPoseSource([card](std::int64_t timeUs) {
        const ruviri::gts::Journal journal = ruviri::gts::SimCard::Current().JournalCopy();
        ruviri::camsim::HeadPose pose;
        pose.x = AxisMm(*card, journal, 1, timeUs) + card->m_Para.m_dDisToLightX[kCameraHead];
        pose.y = AxisMm(*card, journal, 2, timeUs) + card->m_Para.m_dDisToLightY[kCameraHead];
        pose.height = card->m_Para.m_dMaterialThickness;
        return pose;
    });
}

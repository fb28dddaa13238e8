// The I/O image and the simulated machine around it: switches, followers and the distance sensor.
#include <algorithm>
#include <cmath>

#include "platform/gts/Controller.h"

namespace ruviri::gts::detail {
namespace {

int BankOf(InputBank bank) {
    return static_cast<int>(bank);
}
int BankOf(OutputBank bank) {
    return static_cast<int>(bank);
}

}  // namespace

// Stuck bits override the commanded word: commanded 0xFFFF with mask 0x0001 and stuck value 0
// gives 0xFFFE. Bank 0 is the general word, and bank n above it reads extOutputs[n - 1].
unsigned short Controller::PhysicalOutputs(int bank) const {
    const unsigned short commanded = bank == 0 ? outputs : extOutputs[bank - 1];
    return static_cast<unsigned short>((commanded & ~stuckMask[bank]) | (stuckValue[bank] & stuckMask[bank]));
}

// Sources are tried in order of precedence: a bit in neverSwitches stays inactive whatever else
// holds, and after that one active source is enough. Bits count from 0 here, while the configured
// input numbers count from 1.
bool Controller::InputActive(int bank, int bit) const {
    const unsigned short mask = static_cast<unsigned short>(1u << bit);
    if (neverSwitches[bank] & mask)
        return false;
    if (manualInputs[bank] & mask)
        return true;
    if (bank == 0 && emergencyActive && emergencyInput == bit + 1)
        return true;
    for (const Follower& follower : followers)
        if (follower.active && BankOf(follower.definition.bank) == bank &&
            follower.definition.number == bit + 1)
            return true;
    for (const BoxSensor& box : boxes) {
        // all_of is true for an empty list, so a box without ranges has to be skipped or it would
        // read as permanently active.
        if (BankOf(box.bank) != bank || box.number != bit + 1 || box.ranges.empty())
            continue;
        const bool inside = std::all_of(box.ranges.begin(), box.ranges.end(), [&](const BoxSensor::Range& r) {
            if (!ValidProfile(r.profile))
                return false;
            const double physical = profiles[r.profile - 1].Physical();
            return physical >= r.min && physical <= r.max;
        });
        if (inside)
            return true;
    }
    return false;
}

unsigned short Controller::InputWord(int bank) const {
    // Inputs are active low: the word starts with all bits set and each active input clears its
    // own, so bits 0 and 3 active give 0xFFF6.
    unsigned short word = 0xFFFF;
    for (int bit = 0; bit < 16; ++bit)
        if (InputActive(bank, bit))
            word = static_cast<unsigned short>(word & ~(1u << bit));
    return word;
}

void Controller::WriteOutputs(int bank, unsigned short word, const EntrySource& source) {
    unsigned short& commanded = bank == 0 ? outputs : extOutputs[bank - 1];
    const unsigned short before = commanded;
    // The physical word must be taken before the new command is stored, because OutputsChanged
    // finds the switched bits by comparing the two. The journal records a change of the commanded
    // word even when a stuck bit hides it from the machine.
    const unsigned short physicalBefore = PhysicalOutputs(bank);
    commanded = word;
    if (word != before) {
        AppendOutput(journal.events,
                     OutputEvent{now, bank == 0 ? OutputKind::General : OutputKind::Extended,
                                 static_cast<short>(bank == 0 ? 0 : bank - 1), before, word, source});
    }
    OutputsChanged(bank, physicalBefore);
}

// Followers react to physical edges only, so a command on a stuck output moves none of them. A
// delayed follower takes the state computed at the edge, not the state of the output when the
// delay runs out.
void Controller::OutputsChanged(int bank, unsigned short physicalBefore) {
    const unsigned short physical = PhysicalOutputs(bank);
    const unsigned short changed = physical ^ physicalBefore;
    if (!changed)
        return;
    for (std::size_t i = 0; i < followers.size(); ++i) {
        const FollowerInput& d = followers[i].definition;
        if (BankOf(d.output) != bank || d.outputNumber < 1 || d.outputNumber > 16)
            continue;
        const unsigned short mask = static_cast<unsigned short>(1u << (d.outputNumber - 1));
        if (!(changed & mask))
            continue;
        const bool on = !(physical & mask);  // outputs are active low
        // An output bit going to 0 means on, which activates a normal follower and deactivates an
        // inverted one.
        const bool active = on != d.inverted;
        if (d.delayMs <= 0)
            followers[i].active = active;
        else
            ScheduleAt(now + std::int64_t{d.delayMs} * kTickUs, [this, i, active] {
                // The callback holds an index instead of a reference and checks it again, since
                // the follower list may have become shorter during the delay.
                if (i < followers.size())
                    followers[i].active = active;
            });
    }
}

bool Controller::HomeActive(const Profile& p) const {
    if (!p.hasHome || p.homeFault == HomeSwitchFault::NeverTriggers)
        return false;
    if (p.homeFault == HomeSwitchFault::NeverReleases)
        return true;
    const double physical = p.Physical();
    return physical >= p.homeFrom && physical <= p.homeTo;
}

bool Controller::PositiveLimitActive(const Profile& p) const {
    return p.forcedPositive || (p.positiveLimit && p.Physical() >= *p.positiveLimit);
}

bool Controller::NegativeLimitActive(const Profile& p) const {
    return p.forcedNegative || (p.negativeLimit && p.Physical() <= *p.negativeLimit);
}

// Bit i belongs to profile i + 1. Limit and alarm words are active high, but the home word is
// active low like the general inputs: only profile 2 on its home switch gives 0xFFFD. Types not
// listed fall back to the general input word.
long Controller::DiWord(short type) const {
    long word = 0;
    switch (type) {
        case kGtsDiPositiveLimit:
        case kGtsDiNegativeLimit:
        case kGtsDiServoAlarm:
            for (int i = 0; i < kProfiles; ++i) {
                const Profile& p = profiles[i];
                const bool active = type == kGtsDiPositiveLimit   ? PositiveLimitActive(p)
                                    : type == kGtsDiNegativeLimit ? NegativeLimitActive(p)
                                                                  : p.alarmInput;
                if (active)
                    word |= 1L << i;
            }
            return word;
        case kGtsDiHome:
            word = 0xFFFF;
            for (int i = 0; i < kProfiles; ++i)
                if (HomeActive(profiles[i]))
                    word &= ~(1L << i);
            return word;
        default:
            return InputWord(0);
    }
}

// Requires a configured sensor, as the optional is dereferenced unchecked. An invalid profile or a
// zero scale counts as 0 mm, leaving only the offsets.
double Controller::SensorDistance() const {
    const DistanceSensor& s = *sensor;
    auto physicalMm = [&](short profile, double pulsesPerMm) {
        if (!ValidProfile(profile) || pulsesPerMm == 0)
            return 0.0;
        return profiles[profile - 1].Physical() / pulsesPerMm;
    };
    const double x = physicalMm(s.xProfile, s.pulsesPerMmX) + s.offsetX;
    const double y = physicalMm(s.yProfile, s.pulsesPerMmY) + s.offsetY;
    const double height = s.height + s.zSign * physicalMm(s.zProfile, s.pulsesPerMmZ);
    double thickness = 0;
    // Where materials overlap, the thickest one counts; thicknesses are not added up.
    for (const Material& m : materials)
        if (m.Covers(x, y))
            thickness = std::max(thickness, m.thickness);
    const double surface = plane.z0 + plane.slopeX * x + plane.slopeY * y + thickness;
    return height - surface;
}

double Controller::AdcReading(int channel) {
    double volts = adcVolts[channel - 1];
    const bool sensed = sensor && sensor->channel == channel;
    // A distance of 50 reads 5 V and each unit changes it by half a volt, so 48 reads 4 V.
    if (sensed)
        volts = 5 + (SensorDistance() - 50) / 2;
    AdcNoise& noise = adcNoise[channel - 1];
    if (noise.sigma > 0)
        volts += std::normal_distribution<double>(0.0, noise.sigma)(noise.random);
    // Clamping comes after the noise so that a sensed channel stays within 0 to 10 V; other
    // channels are not clamped.
    if (sensed)
        volts = std::clamp(volts, 0.0, 10.0);
    return volts;
}

}  // namespace ruviri::gts::detail

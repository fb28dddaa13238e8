/*
 * Answers questions about a recorded journal without changing it. The event queries are linear
 * scans that return copies in recorded order, while the position lookup is a binary search and so
 * relies on each trajectory being sorted by time.
 */
#include "platform/gts/Journal.h"

#include <algorithm>

namespace ruviri::gts {

const char* CallName(GtsCall call) {
    static const char* const names[] = {
#define RUVIRI_GTS_NAME(name) "GT_" #name,
        RUVIRI_GTS_CALLS(RUVIRI_GTS_NAME)
#undef RUVIRI_GTS_NAME
    };
    const auto index = static_cast<std::size_t>(call);
    // The enum and the table expand from the same macro list, so value and index agree; Count and
    // anything above it give "GT_?".
    return index < std::size(names) ? names[index] : "GT_?";
}

std::vector<OutputEvent> Journal::OutputChangesBetween(std::int64_t from, std::int64_t to) const {
    std::vector<OutputEvent> found;
    for (const OutputEvent& e : outputs)
        if (e.time >= from && e.time <= to)
            found.push_back(e);
    return found;
}

std::vector<SegmentEvent> Journal::SegmentsWithUserNumber(long userSegment) const {
    std::vector<SegmentEvent> found;
    for (const SegmentEvent& e : segments)
        if (e.userSegment == userSegment)
            found.push_back(e);
    return found;
}

double Journal::PositionAt(short profile, std::int64_t time) const {
    if (profile < 1 || profile > 10)
        return 0;
    const std::vector<TrajectorySample>& trail = trajectory[profile - 1];
    if (trail.empty())
        return 0;
    // The last sample at or before the time, and the one after it.
    const auto after = std::upper_bound(trail.begin(), trail.end(), time,
                                        [](std::int64_t t, const TrajectorySample& s) { return t < s.time; });
    // Before the first sample the first position holds, and after the last sample the last one
    // does.
    if (after == trail.begin())
        return trail.front().position;
    const TrajectorySample& a = *(after - 1);
    if (after == trail.end() || after->time == a.time)
        return a.position;
    // With samples 10 at time 1000 and 30 at time 3000, time 1500 gives the fraction 0.25 and the
    // position 15.
    const double fraction = double(time - a.time) / double(after->time - a.time);
    return a.position + (after->position - a.position) * fraction;
}

double Journal::HighestVelocity(short profile) const {
    return profile >= 1 && profile <= 10 ? peakVelocity[profile - 1] : 0;
}

std::size_t Journal::CountCalls(GtsCall call) const {
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [call](const CallRecord& r) { return r.call == call; }));
}

}  // namespace ruviri::gts

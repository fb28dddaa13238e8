/*
 * Turns second counts into calendar fields and text, and calendar fields into second counts,
 * through the C library. The field getters and Format convert the stored time anew through
 * Local(), so nothing is cached. Format and FormatGmt differ just in the conversion and share
 * FormatParts.
 */
#include "platform/mfc/Time.h"

// The cast makes the sum run in time_t from the hours outwards. 1 day, 2 h, 3 min, 4 s gives 60 *
// (3 + 60 * 26) + 4 = 93784.
CTimeSpan::CTimeSpan(LONG days, int hours, int minutes, int seconds)
    : m_timeSpan(static_cast<std::time_t>(seconds) +
                 60 * (minutes + 60 * (hours + static_cast<std::time_t>(24) * days))) {}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = dst;
    // mktime rolls fields over, so 31 April becomes 1 May; its result -1 becomes 0.
    const std::time_t time = std::mktime(&parts);
    m_time = time == static_cast<std::time_t>(-1) ? 0 : time;
}

CTime CTime::GetCurrentTime() {
    return CTime(std::time(nullptr));
}

std::tm CTime::Local() const {
    std::tm parts{};
    localtime_r(&m_time, &parts);
    return parts;
}

int CTime::GetYear() const {
    return Local().tm_year + 1900;
}
int CTime::GetMonth() const {
    return Local().tm_mon + 1;
}
int CTime::GetDay() const {
    return Local().tm_mday;
}
int CTime::GetHour() const {
    return Local().tm_hour;
}
int CTime::GetMinute() const {
    return Local().tm_min;
}
int CTime::GetSecond() const {
    return Local().tm_sec;
}
int CTime::GetDayOfWeek() const {
    return Local().tm_wday + 1;
}

namespace {
CString FormatParts(const char* format, const std::tm& parts) {
    if (!format || !*format)
        return CString();
    char buffer[512];
    // Returns 0 when text and terminator exceed the buffer, whose content is then undefined, hence
    // the explicit length.
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &parts);
    return CString(buffer, static_cast<int>(length));
}
}  // namespace

CString CTime::Format(const char* format) const {
    return FormatParts(format, Local());
}

CString CTime::FormatGmt(const char* format) const {
    std::tm parts{};
    gmtime_r(&m_time, &parts);
    return FormatParts(format, parts);
}

/*
 * Holds a point in time and a duration as plain second counts, so comparison and arithmetic are
 * integer operations. Subtracting two times gives a span, and adding a span to a time gives a
 * time. The time zone matters just when a time is built from calendar fields, split into them or
 * formatted.
 */
#pragma once
// CTime and CTimeSpan: calendar time in whole seconds, local time zone, as MFC has them.
#include <ctime>

#include "platform/mfc/String.h"
#include "platform/mfc/Types.h"

// The GetTotal functions and GetDays count whole units in the span; GetHours, GetMinutes and
// GetSeconds give what is left after the next larger unit. 93784 s is 1 day, 2 h, 3 min, 4 s.
class CTimeSpan {
public:
    CTimeSpan() = default;
    explicit CTimeSpan(std::time_t seconds) : m_timeSpan(seconds) {}
    CTimeSpan(LONG days, int hours, int minutes, int seconds);

    LONGLONG GetDays() const { return m_timeSpan / (24 * 3600); }
    LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
    // 93784 s has 26 total hours, less 1 * 24 leaves 2. Division truncates towards zero, so a
    // negative span has negative parts: -90 s gives -1 minute and -30 seconds.
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return m_timeSpan; }
    LONG GetSeconds() const { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); }
    std::time_t GetTimeSpan() const { return m_timeSpan; }

    CTimeSpan operator+(CTimeSpan span) const { return CTimeSpan(m_timeSpan + span.m_timeSpan); }
    CTimeSpan operator-(CTimeSpan span) const { return CTimeSpan(m_timeSpan - span.m_timeSpan); }
    bool operator==(CTimeSpan span) const { return m_timeSpan == span.m_timeSpan; }
    bool operator!=(CTimeSpan span) const { return m_timeSpan != span.m_timeSpan; }
    bool operator<(CTimeSpan span) const { return m_timeSpan < span.m_timeSpan; }
    bool operator>(CTimeSpan span) const { return m_timeSpan > span.m_timeSpan; }
    bool operator<=(CTimeSpan span) const { return m_timeSpan <= span.m_timeSpan; }
    bool operator>=(CTimeSpan span) const { return m_timeSpan >= span.m_timeSpan; }

private:
    std::time_t m_timeSpan = 0;
};

class CTime {
public:
    CTime() = default;
    // Not explicit, so a time_t converts to CTime by itself, unlike a second count to CTimeSpan.
    CTime(std::time_t time) : m_time(time) {}
    // Local time; month 1 to 12. An invalid date gives time 0.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    static CTime GetCurrentTime();

    std::time_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;  // 1 to 12
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday
    // strftime format in local time, e.g. "%Y-%m-%d %H:%M:%S".
    CString Format(const char* format) const;
    // The same in UTC.
    CString FormatGmt(const char* format) const;

    CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
    // Adds elapsed seconds, not calendar days: a span of one day is 86400 s, so the local hour
    // shifts when a daylight saving change lies between.
    CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
    CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
    CTime& operator+=(CTimeSpan span) {
        m_time += span.GetTimeSpan();
        return *this;
    }
    CTime& operator-=(CTimeSpan span) {
        m_time -= span.GetTimeSpan();
        return *this;
    }
    bool operator==(CTime other) const { return m_time == other.m_time; }
    bool operator!=(CTime other) const { return m_time != other.m_time; }
    bool operator<(CTime other) const { return m_time < other.m_time; }
    bool operator>(CTime other) const { return m_time > other.m_time; }
    bool operator<=(CTime other) const { return m_time <= other.m_time; }
    bool operator>=(CTime other) const { return m_time >= other.m_time; }

private:
    // The breakdown in the process' local time zone that the getters and Format read.
    std::tm Local() const;
    std::time_t m_time = 0;
};

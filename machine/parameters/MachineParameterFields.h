#pragma once
// Every member of the machine parameter set by its section and key, in the order
// in which the machine parameter file holds them. The load and the save walk the
// same list, so the two cannot drift apart.
#include <string_view>

#include "machine/parameters/FieldRange.h"
#include "machine/parameters/MachineParameters.h"

class MachineParameterVisitor {
public:
    virtual ~MachineParameterVisitor() = default;

    // Written with "%d", read as an integer.
    virtual void Int(const char* section, const CString& key, int& value) = 0;
    // Written with "%d", read as a real number truncated toward zero.
    virtual void TruncatedInt(const char* section, const CString& key, int& value) {
        Int(section, key, value);
    }
    // A one-byte flag written with "%d"; any non-zero integer reads as true.
    virtual void Flag(const char* section, const CString& key, bool& value) = 0;
    // A one-byte flag written with "%e" (1.000000e+00); read as an integer like any flag.
    virtual void RealFlag(const char* section, const CString& key, bool& value) { Flag(section, key, value); }
    // Written with "%e", read as a real number.
    virtual void Real(const char* section, const CString& key, double& value) = 0;
    // Written with "%e" but never read back: a load clears it.
    virtual void SavedReal(const char* section, const CString& key, double& value) {
        Real(section, key, value);
    }
    virtual void Text(const char* section, const CString& key, CString& value) = 0;
    // Called after each number entry (flags and entries never read back aside) with its range: a
    // loader holds the value inside it before the next entry is visited, so a count is bounded
    // before it sizes its list.
    virtual void Bound(const char*, const CString&, int&, const ruviri::FieldRange&) {}
    virtual void Bound(const char*, const CString&, double&, const ruviri::FieldRange&) {}

    // Whether a list whose length the file gives (extra origins, area ports and
    // states) is resized to that length before its elements are visited. A writer
    // leaves the record alone; elements missing from a short list are visited as 0.
    virtual bool ResizesLists() const = 0;
};

// Visits every member with a key, in file order: the sections "AxisValue",
// "UserData", "TopCameraData", "CutterData", "ToolData", "PortData", "InfillData",
// "GeneralInfillData", the single-entry sections and last "ZZZZZ". A list's count
// is always visited before the list.
void VisitMachineParameters(MachineParameters& para, MachineParameterVisitor& visitor);

// The range of a member by its name ("m_dCuttingSpeedX" for every head's entry); null for a member
// that no table lists. MachineParameterRange asserts that the member is listed.
const ruviri::FieldRange* FindMachineParameterRange(std::string_view member);
const ruviri::FieldRange& MachineParameterRange(std::string_view member);

/*
 * Saves and loads the whole machine parameter record and checks that no member is missed, which
 * keys and formats the file has, and how damaged or partial files are handled.
 * VisitMachineParameters walks the record and calls a visitor for each member; the visitors here
 * fill a record with distinct values, collect it as a list of fields, or look for numbers outside
 * their range. Tests combine these with WriteMachineParameterFile and Load, often loading over a
 * record filled with other values, so that an untouched member stands out. The marker
 * kFileWriteOkMarker, written last, separates complete files from cut ones.
 */
#include "machine/parameters/MachineParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "machine/parameters/IniFile.h"
#include "machine/parameters/MachineParameterFields.h"
#include "machine/parameters/SystemPassword.h"
#include "tests/machine/DefaultMachineParameters.h"
#include "tests/machine/MachineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using ruviri::test::ReadFileBytes;
using ruviri::test::WriteFileBytes;

namespace {

// Gives every member a value of its own, different from 0, so that a member that
// the load or the save misses shows up. seed selects one of several such records.
class Filler : public MachineParameterVisitor {
public:
    // Records with seeds 1 and 2 differ in their numbers, flags and texts. Loading one over the
    // other therefore exposes a member that the load leaves alone.
    explicit Filler(int seed) : m_seed(seed) {}

    void Int(const char*, const CString& key, int& value) override {
        // The count goes up for each visited member and feeds its value, so two neighbours that
        // were swapped in the file would be noticed as well.
        ++m_count;
        // The list sizes stay small and positive, since the visit sizes the lists from them. Seed
        // 1 gives 3 extra origins and 2 + 2 = 4 areas.
        if (key == "m_iExtralOriginSize")
            value = 2 + m_seed;
        else if (key == "m_iFrontAreaNum")
            value = 2;
        else if (key == "m_iBackAreaNum")
            value = 1 + m_seed;
        else
            value = (m_count % 3 == 0 ? -1 : 1) * (m_count * 7 + m_seed);
    }
    // A flag has just two values, so the seed flips it: wherever seed 1 gives true, seed 2 gives
    // false.
    void Flag(const char*, const CString&, bool& value) override { value = (++m_count + m_seed) % 2 == 0; }
    void Real(const char*, const CString&, double& value) override {
        ++m_count;
        // The exponent runs from -3 to 3, which tests small and large numbers in the "%e" format.
        // With seed 1 the eighth member is negative, as 8 divides by 4, and has exponent 8 % 7 - 3
        // = -2: (9.876543128 + 1) * 0.01 gives -0.10876543128.
        value = (m_count % 4 == 0 ? -1.0 : 1.0) * (m_count * 1.234567891 + m_seed) *
                std::pow(10.0, m_count % 7 - 3);
    }
    void Text(const char*, const CString& key, CString& value) override {
        ++m_count;
        // The key is part of the text, so a value stored under the wrong key is easy to recognise.
        // Each fifth member that is a text also gets non-ASCII characters, to test the encoding.
        value.Format("%s-%d-%d", key.GetString(), m_seed, m_count);
        if (m_count % 5 == 0)
            value += " \xE4\xB8\xAD\xE6\x96\x87";  // a Chinese text
    }
    // Makes the visit give the lists the sizes that Int has just set. The visitors that merely
    // look at a record return false here.
    bool ResizesLists() const override { return true; }
    // A value outside its range is moved inside, still one of its own.
    void Bound(const char*, const CString&, int& value, const ruviri::FieldRange& range) override {
        if (!range.Contains(value))
            value = static_cast<int>(Inside(value, range));
    }
    void Bound(const char*, const CString&, double& value, const ruviri::FieldRange& range) override {
        if (!range.Contains(value))
            value = Inside(value, range);
    }

private:
    static double Inside(double value, const ruviri::FieldRange& range) {
        // Folds a value back into its range by the remainder of its size over the width. In a
        // range from 0 to 100, -250 leaves 50 and becomes 50. 200 leaves nothing and takes the
        // middle, also 50, so a folded value does not land exactly on the lower end.
        const double width = range.high - range.low;
        const double offset = std::fmod(std::fabs(value), width);
        return range.low + (offset > 0.0 ? offset : width / 2);
    }

    int m_seed;
    int m_count = 0;
};

MachineParameters FilledRecord(int seed) {
    MachineParameters p;
    Filler filler(seed);
    VisitMachineParameters(p, filler);
    // A save stores a password in hashed form, so a made-up text would not come back as it was
    // set. SystemPasswordIsSavedHashed covers that on its own.
    p.m_strSystemPassword = "";
    // Not one of the values that a load produces. A load must turn this into 4 and the offset
    // below into 0.0, while a missing file must leave the 12.5 in place.
    p.m_iSequencedCutterCount = 99;
    p.m_dToolSetterOffset = 12.5;
    return p;
}

// Every member with a key as (section, key, value), in file order.
struct Field {
    std::string section;
    std::string key;
    // The alternative keeps the member's own type, so a flag and a number do not compare equal
    // even when both mean 1.
    std::variant<int, bool, double, std::string> value;
    // Set for a member that is written to the file but not read back from it.
    bool savedOnly = false;
};

class Collector : public MachineParameterVisitor {
public:
    void Int(const char* section, const CString& key, int& value) override { Add(section, key, value); }
    void Flag(const char* section, const CString& key, bool& value) override { Add(section, key, value); }
    void Real(const char* section, const CString& key, double& value) override { Add(section, key, value); }
    // A member of this kind arrives through a call of its own. It is added like any real and then
    // marked, so Add has to come before the access to the last field.
    void SavedReal(const char* section, const CString& key, double& value) override {
        Add(section, key, value);
        fields.back().savedOnly = true;
    }
    void Text(const char* section, const CString& key, CString& value) override {
        Add(section, key, value.str());
    }
    // Collecting must not alter the record: the lists are reported at the size they have.
    bool ResizesLists() const override { return false; }

    std::vector<Field> fields;

private:
    template <class T>
    void Add(const char* section, const CString& key, const T& value) {
        // The type of the value picks the alternative of the variant, so a bool is stored as a
        // bool and not as an int.
        fields.push_back({section, key.str(), value});
    }
};

// Takes a copy because the visitor receives its members as writable references. Callers can
// therefore pass a const record.
std::vector<Field> Fields(MachineParameters p) {
    Collector collector;
    VisitMachineParameters(p, collector);
    return collector.fields;
}

// Whether loaded matches saved member by member, doubles to the seven significant
// digits that "%e" keeps; after a load a member that is saved but never loaded reads 0.
void ExpectSameRecord(const MachineParameters& saved, const MachineParameters& loaded,
                      bool wasLoaded = true) {
    const std::vector<Field> expected = Fields(saved);
    const std::vector<Field> actual = Fields(loaded);
    // The two field lists are compared by position, so different sizes would pair unrelated
    // members or run past the end. Two records whose lists differ in length already fail here.
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Field& e = expected[i];
        const Field& a = actual[i];
        SCOPED_TRACE(e.section + " " + e.key);
        ASSERT_EQ(e.key, a.key);
        // Without a load, as in the test of the missing file, a saved-only member is compared like
        // the others, because nothing has reset it.
        if (e.savedOnly && wasLoaded) {
            EXPECT_EQ(std::get<double>(a.value), 0.0);
        } else if (const double* d = std::get_if<double>(&e.value)) {
            // Six decimals in the mantissa leave an error of at most half a unit in the last
            // place, which is 5e-7 of a number close to 1 and relatively less for larger
            // mantissas. An expected 0 gets no tolerance and must match exactly.
            EXPECT_NEAR(std::get<double>(a.value), *d, std::fabs(*d) * 5e-7);
        } else {
            EXPECT_EQ(e.value, a.value);
        }
    }
}

std::map<std::string, int> EntriesPerSection(const fs::path& path,
                                             std::vector<std::string>* order = nullptr) {
    CIniFile ini(path.c_str());
    // An EXPECT and not an ASSERT, because a function that returns a value cannot be left by an
    // ASSERT.
    EXPECT_TRUE(ini.ReadFile());
    std::map<std::string, int> counts;
    for (int k = 0; k < ini.NumKeys(); ++k) {
        counts[ini.names[k].str()] = ini.NumValues(ini.names[k]);
        // The map sorts its sections by name, so the order in the file has to be handed out
        // separately.
        if (order)
            order->push_back(ini.names[k].str());
    }
    return counts;
}

// The start record is a copy, so the caller's own stays as it was. Whatever the file does not set
// is still there in the result.
MachineParameters Loaded(const fs::path& path, MachineParameters start = {}) {
    start.Load(path.c_str());
    return start;
}

}  // namespace

TEST(MachineParameterFile, SaveThenLoadGivesTheSameRecord) {
    MachineParameters saved = FilledRecord(1);
    const fs::path path = FileIn("params", "roundtrip.ini");
    WriteMachineParameterFile(saved, path.c_str());
    // The save also puts the marker into the caller's record, so saved and loaded agree on it in
    // the comparison below.
    EXPECT_EQ(saved.m_iFileWriteOKVar, kFileWriteOkMarker);

    // Load into a record that holds other values everywhere, so that every member must be overwritten.
    const MachineParameters loaded = Loaded(path, FilledRecord(2));
    ExpectSameRecord(saved, loaded);
    EXPECT_EQ(loaded.m_OriginCoords.GetSize(), 3);
    // The two area counts are added up: 2 at the front and 1 + 1 at the back with seed 1.
    EXPECT_EQ(loaded.m_iArea_nPort.GetSize(), 4);
    EXPECT_EQ(loaded.m_bArea_nPort_status.GetSize(), 4);
    EXPECT_EQ(loaded.m_iFileWriteOKVar, kFileWriteOkMarker);
    // The members a load sets itself.
    EXPECT_EQ(loaded.m_dbinThickness, 0.0);
    // The filled record held 99 here, and 12.5 in the offset below.
    EXPECT_EQ(loaded.m_iSequencedCutterCount, 4);
    EXPECT_EQ(loaded.m_dToolSetterOffset, 0.0);
}

TEST(MachineParameterFile, SectionsAndEntryCounts) {
    MachineParameters saved = FilledRecord(1);  // 3 extra origins, 4 vacuum areas
    const fs::path path = FileIn("params", "counts.ini");
    WriteMachineParameterFile(saved, path.c_str());
    std::vector<std::string> order;
    const std::map<std::string, int> counts = EntriesPerSection(path, &order);
    const std::vector<std::string> expectedOrder = {
        "AxisValue",  "UserData",          "TopCameraData",      "CutterData",  "ToolData", "PortData",
        "InfillData", "GeneralInfillData", "m_software_version", "m_iLanguage", "m_unit",   "SystemPassword",
        "ZZZZZ"};
    EXPECT_EQ(order, expectedOrder);
    // Sums show where a count depends on a list. UserData has two coordinates for each of the 3
    // origins, so 338 + 6 + 10 = 354. PortData has two entries for each of the 4 areas and for
    // each place in two fixed lists of 32 and 60, so 53 + 8 + 64 + 120 = 245. A new key that is
    // saved changes the number of its section here.
    const std::map<std::string, int> expectedCounts = {{"AxisValue", 210},
                                                       {"UserData", 338 + 2 * 3 + 10},
                                                       {"TopCameraData", 25},
                                                       {"CutterData", 81},
                                                       {"ToolData", 603},
                                                       {"PortData", 53 + 2 * 4 + 2 * 32 + 2 * 60},
                                                       {"InfillData", 18},
                                                       {"GeneralInfillData", 5},
                                                       {"m_software_version", 1},
                                                       {"m_iLanguage", 1},
                                                       {"m_unit", 2},
                                                       {"SystemPassword", 1},
                                                       {"ZZZZZ", 1}};
    EXPECT_EQ(counts, expectedCounts);

    const std::string bytes = ReadFileBytes(path);
    // The marker has to be the very last entry. A file cut short anywhere before it then loads
    // without the marker and can be recognised as incomplete.
    const std::string ending =
        "[ZZZZZ]\r\nm_iFileWriteOKVar=" + std::to_string(kFileWriteOkMarker) + "\r\n\r\n";
    ASSERT_GE(bytes.size(), ending.size());
    EXPECT_EQ(bytes.substr(bytes.size() - ending.size()), ending);
    // These three keys exist for heads 0 to 3 and not for head 4, although head 4 has other
    // entries in the same section.
    EXPECT_EQ(bytes.find("Cutter4m_iCutterSequence"), std::string::npos);
    EXPECT_EQ(bytes.find("Cutter4m_clrDisplay"), std::string::npos);
    EXPECT_EQ(bytes.find("Cutter4m_bActive"), std::string::npos);
    EXPECT_NE(bytes.find("Cutter3m_bActive"), std::string::npos);
}

TEST(MachineParameterFile, ListsWithoutEntriesAndShortLists) {
    MachineParameters p = FilledRecord(1);
    p.m_iExtralOriginSize = 0;
    p.m_iFrontAreaNum = 0;
    p.m_iBackAreaNum = 0;
    const fs::path empty = FileIn("params", "empty-lists.ini");
    WriteMachineParameterFile(p, empty.c_str());
    const std::string bytes = ReadFileBytes(empty);
    EXPECT_EQ(bytes.find("m_OriginCoords_"), std::string::npos);
    EXPECT_EQ(bytes.find("m_iArea_nPort"), std::string::npos);
    EXPECT_EQ(bytes.find("m_bArea_nPort_status"), std::string::npos);
    // The next key follows the count directly, so no origin entry stands between them. The second
    // check shows that the lists of fixed length are written even so.
    EXPECT_NE(bytes.find("m_iExtralOriginSize=0\r\nm_dLargeAngle="), std::string::npos);
    EXPECT_NE(bytes.find("Port59m_iMulti_Area_Port_New_status="), std::string::npos);

    // Two origins in order; a list shorter than its count is written with zeros, never read past its end.
    p.m_iExtralOriginSize = 3;
    p.m_OriginCoords.RemoveAll();
    p.m_OriginCoords.Add({1.5, 2.5});
    p.m_OriginCoords.Add({3.5, 4.5});
    p.m_iFrontAreaNum = 2;
    // The count now asks for 2 + 0 areas while both lists are empty, so the save must fill in
    // zeros.
    p.m_iArea_nPort.RemoveAll();
    p.m_bArea_nPort_status.RemoveAll();
    const fs::path shortLists = FileIn("params", "short-lists.ini");
    WriteMachineParameterFile(p, shortLists.c_str());
    EXPECT_NE(ReadFileBytes(shortLists)
                  .find("m_iExtralOriginSize=3\r\n"
                        "m_OriginCoords_0_0=1.500000e+00\r\nm_OriginCoords_0_1=2.500000e+00\r\n"
                        "m_OriginCoords_1_0=3.500000e+00\r\nm_OriginCoords_1_1=4.500000e+00\r\n"
                        "m_OriginCoords_2_0=0.000000e+00\r\nm_OriginCoords_2_1=0.000000e+00\r\n"
                        "m_dLargeAngle="),
              std::string::npos);
    const MachineParameters loaded = Loaded(shortLists);
    // The load takes the size from the counts in the file, so the two zeros that filled the gap
    // become real elements.
    ASSERT_EQ(loaded.m_iArea_nPort.GetSize(), 2);
    EXPECT_EQ(loaded.m_iArea_nPort[1], 0);
}

TEST(MachineParameterFile, FormatsOfSingleEntries) {
    MachineParameters p;
    p.m_bAvoidOverCutType = true;
    p.m_dContourOffsetDistance = 2.5;
    p.m_iDirFlag[0] = -1;
    p.m_bAutoHome = true;
    p.m_strOpenFilePath = "";
    const fs::path path = FileIn("params", "formats.ini");
    WriteMachineParameterFile(p, path.c_str());
    const std::string bytes = ReadFileBytes(path);
    // The format follows the way a member is visited, not its name or type: one bool is written as
    // a real and another as the integer 1, and two times come out as a plain 0. The line breaks on
    // both sides make sure that a whole line matches and not the tail of a longer key.
    for (const char* line :
         {"\r\nm_bAvoidOverCutType=1.000000e+00\r\n", "\r\nm_dContourOffsetDistance=2.500000e+00\r\n",
          "\r\nAxis0m_iDirFlag=-1\r\n", "\r\nm_bAutoHome=1\r\n", "\r\nm_strOpenFilePath=\r\n",
          "\r\nm_dCameraWaitTime=0\r\n", "\r\nm_airreversetime=0\r\n"}) {
        EXPECT_NE(bytes.find(line), std::string::npos) << line;
    }
    const MachineParameters loaded = Loaded(path);
    EXPECT_TRUE(loaded.m_bAvoidOverCutType);
    EXPECT_EQ(loaded.m_dContourOffsetDistance, 2.5);
}

TEST(MachineParameterFile, SavingTwiceGivesIdenticalFilesAndDropsForeignKeys) {
    const fs::path path = FileIn("params", "twice.ini");
    // An entry under a known section and a whole section of its own, neither of them part of the
    // record. The save must write the file anew and not merge into it.
    WriteFileBytes(path, "[UserData]\r\nm_dSomethingOld=1\r\n\r\n[Extra]\r\nx=1\r\n\r\n");
    MachineParameters p = FilledRecord(3);
    // The first save turns this text into its hash, also in p. The second save then meets a hash
    // and must leave it alone, or the two files would differ.
    p.m_strSystemPassword = "secret";
    WriteMachineParameterFile(p, path.c_str());
    const std::string first = ReadFileBytes(path);
    WriteMachineParameterFile(p, path.c_str());
    EXPECT_EQ(ReadFileBytes(path), first);
    EXPECT_EQ(first.find("m_dSomethingOld"), std::string::npos);
    EXPECT_EQ(first.find("[Extra]"), std::string::npos);
}

TEST(MachineParameterFile, SystemPasswordIsSavedHashed) {
    MachineParameters p;
    p.m_strSystemPassword = "1234";
    const fs::path path = FileIn("params", "password.ini");
    WriteMachineParameterFile(p, path.c_str());
    EXPECT_EQ(ReadFileBytes(path).find("m_strSystemPassword=1234"), std::string::npos);
    const MachineParameters loaded = Loaded(path);
    EXPECT_TRUE(IsHashedSystemPassword(loaded.m_strSystemPassword));
    // p itself holds the hash after the save, since the record is passed as writable and updated.
    EXPECT_EQ(loaded.m_strSystemPassword, p.m_strSystemPassword);
    EXPECT_TRUE(SystemPasswordMatches(loaded.m_strSystemPassword, "1234"));
    // The right password with one character added must fail, so the comparison covers the full
    // length.
    EXPECT_FALSE(SystemPasswordMatches(loaded.m_strSystemPassword, "12345"));

    // A file written before hashing keeps the password itself; it loads as it is and still matches.
    WriteFileBytes(path, "[SystemPassword]\r\nm_strSystemPassword=1234\r\n");
    const MachineParameters legacy = Loaded(path);
    EXPECT_STREQ(legacy.m_strSystemPassword, "1234");
    EXPECT_TRUE(SystemPasswordMatches(legacy.m_strSystemPassword, "1234"));
}

TEST(MachineParameterFile, AnInterruptedSaveLeavesTheOldFile) {
    const fs::path path = FileIn("params", "interrupted/VazovEduz.ini");
    fs::create_directories(path.parent_path());
    MachineParameters old = FilledRecord(1);
    WriteMachineParameterFile(old, path.c_str());
    const std::string before = ReadFileBytes(path);

    // From a write that fails on its first byte up to a limit 3 bytes below the old file's size.
    // Wherever the write stops, the old file must stay complete.
    for (std::size_t limit : {std::size_t(0), std::size_t(100), before.size() / 2, before.size() - 3}) {
        SCOPED_TRACE(limit);
        MachineParameters changed = FilledRecord(2);
        WithFileSizeLimit(limit, [&] { WriteMachineParameterFile(changed, path.c_str()); });
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(Loaded(path).m_iFileWriteOKVar, kFileWriteOkMarker);
        // Exactly one entry in the folder, so no helper file is left behind by the failed save.
        EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
    }
}

TEST(MachineParameterFileLoad, MissingFileChangesNothingButTheMarker) {
    MachineParameters p = FilledRecord(1);
    // Set to the good value so that the change to 0 after the failed load can be seen.
    p.m_iFileWriteOKVar = kFileWriteOkMarker;
    MachineParameters loaded = p;
    loaded.Load((ruviri::test::ProgramFolder() / "no-such-file.ini").c_str());
    EXPECT_EQ(loaded.m_iFileWriteOKVar, 0);
    // Put back because it is the one member allowed to change; the comparison below then covers
    // all the others.
    loaded.m_iFileWriteOKVar = p.m_iFileWriteOKVar;
    // The last argument says that nothing was loaded, so saved-only members are expected to keep
    // their values and not to read 0.
    ExpectSameRecord(p, loaded, false);
    EXPECT_EQ(loaded.m_dToolSetterOffset, 12.5);
}

TEST(MachineParameterFileLoad, EntriesOfAHandWrittenFile) {
    const fs::path path = FileIn("params", "hand.ini");
    // A partial file with the odd cases mixed in: indices at and just past the end of a list,
    // fractions for integer members, a key in the wrong section and no marker. The counts 3 and 2
    // make five areas, 0 to 4, so Port4 is the last one taken and Port5 lies beyond.
    WriteFileBytes(
        path,
        "[AxisValue]\r\n"
        "Axis3m_dPulseStep=250.5\r\nAxis14m_dPulseStep=9\r\nAxis0m_iDirFlag=-1\r\n"
        "Axis2m_dMachiningvMax=1.500000e+02\r\n"
        "[UserData]\r\n"
        "m_bAutoHome=5\r\nm_iAirRevserStartDelay=3.9\r\nm_airreversetime=-2.5\r\n"
        "m_dbinThickness=7\r\nm_iExtralOriginSize=2\r\nm_OriginCoords_0_0=12.5\r\n"
        "m_bUseFileName=1\r\n"
        "Pen2m_iTool4Pen=7\r\nm_bFeedwithoutBump=2.7\r\n"
        "[CutterData]\r\n"
        "Cutter4m_bActive=1\r\nCutter3m_bActive=1\r\nCutter4m_dCuttingSpeedX=8\r\n"
        "SlaveCutter1m_iUsingCutter=2\r\n"
        "[ToolData]\r\n"
        "Tool18m_strCurrentMaterial=\xE7\x9A\xAE\xE9\x9D\xA9\r\nTool19m_strCurrentMaterial=x\r\n"
        "[PortData]\r\n"
        "m_iFrontAreaNum=3\r\nm_iBackAreaNum=2\r\nPort4m_iArea_nPort=44\r\nPort5m_iArea_nPort=55\r\n"
        "Port0m_bArea_nPort_status=1\r\n"
        "Port32m_iMulti_Area_port_router=9\r\nPort31m_iMulti_Area_port_router=8\r\n"
        "Port59m_iMulti_Area_port_New=7\r\n"
        "[InfillData]\r\n"
        "m_bReverseDir=1\r\nm_bHoleAtCenter=0\r\n"
        "[m_unit]\r\nm_unit=1\r\n"
        "[SystemPassword]\r\nm_strSystemPassword=\r\n");
    // Every member starts with a filled value, so the checks can tell an entry that reads as 0
    // from one that is kept.
    MachineParameters p = FilledRecord(1);
    p.Load(path.c_str());

    EXPECT_EQ(p.m_iFileWriteOKVar, 0);  // no "ZZZZZ": an incomplete file
    EXPECT_EQ(p.m_dPulseStep[3], 250.5);
    // A missing entry reads as 0, unless 0 lies outside its range: a pulse step keeps the value in use.
    EXPECT_EQ(p.m_dPulseStep[13], FilledRecord(1).m_dPulseStep[13]);
    EXPECT_EQ(p.m_dMachiningSpeed[13], FilledRecord(1).m_dMachiningSpeed[13]);
    EXPECT_EQ(p.m_dHomeOffset[13], 0.0);
    EXPECT_EQ(p.m_iDirFlag[0], -1);
    EXPECT_EQ(p.m_dMachiningvMax[2], 150.0);
    // The file says 5: a flag is true for this as it is for 1.
    EXPECT_TRUE(p.m_bAutoHome);
    // The 3.9 of the file loses its fraction and is not rounded up to 4. In the same way 2.7
    // becomes 2 for m_bFeedwithoutBump below.
    EXPECT_EQ(p.m_iAirRevserStartDelay, 3);
    // Truncated toward zero, then held inside its range: a negative time is 0.
    EXPECT_EQ(p.m_airreversetime, 0);
    EXPECT_EQ(p.m_bFeedwithoutBump, 2);
    // The 7 in the file is ignored, since the load sets this member to 0 itself.
    EXPECT_EQ(p.m_dbinThickness, 0.0);
    ASSERT_EQ(p.m_OriginCoords.GetSize(), 2);
    EXPECT_EQ(p.m_OriginCoords[0].x, 12.5);
    // Half of an origin is enough: the coordinate without an entry reads 0, and so does the whole
    // second origin.
    EXPECT_EQ(p.m_OriginCoords[0].y, 0.0);
    EXPECT_EQ(p.m_OriginCoords[1].x, 0.0);
    EXPECT_EQ(p.m_OriginCoords[1].y, 0.0);
    EXPECT_EQ(p.m_bUseFileName, 0);  // read only from section "m_unit"
    EXPECT_EQ(p.m_unit, 1);
    EXPECT_EQ(p.m_iTool4Pen[2], 7);
    // Head 3 is the last one with this flag. The entry for head 4 in the file has no counterpart
    // in what a save writes.
    EXPECT_TRUE(p.m_bActive[3]);
    EXPECT_EQ(p.m_dCuttingSpeedX[4], 8.0);
    EXPECT_EQ(p.m_iUsingCutter[1], 2);
    EXPECT_STREQ(p.m_strCurrentMaterial[18], "\xE7\x9A\xAE\xE9\x9D\xA9");
    ASSERT_EQ(p.m_iArea_nPort.GetSize(), 5);
    EXPECT_EQ(p.m_iArea_nPort[4], 44);
    ASSERT_EQ(p.m_bArea_nPort_status.GetSize(), 5);
    EXPECT_EQ(p.m_bArea_nPort_status[0], 1);
    EXPECT_EQ(p.m_iMulti_Area_port_router[31], 8);
    EXPECT_EQ(p.m_iMulti_Area_port_New[59], 7);
    EXPECT_EQ(p.m_bReverseDir, 1);
    EXPECT_EQ(p.m_bHoleAtCenter, 0);
    EXPECT_EQ(p.m_iLanguage, 0);
    EXPECT_EQ(p.m_iSequencedCutterCount, 4);

    // A second load gives the same lists, not longer ones.
    p.Load(path.c_str());
    EXPECT_EQ(p.m_OriginCoords.GetSize(), 2);
    EXPECT_EQ(p.m_iArea_nPort.GetSize(), 5);
}

TEST(MachineParameterFileLoad, NonPositiveCountsGiveEmptyLists) {
    const fs::path path = FileIn("params", "negative.ini");
    WriteFileBytes(path,
                   "[UserData]\r\nm_iExtralOriginSize=-3\r\nm_OriginCoords_0_0=1\r\n"
                   "[PortData]\r\nm_iFrontAreaNum=2\r\nm_iBackAreaNum=-5\r\nPort0m_iArea_nPort=1\r\n");
    // Loaded over a record with 3 origins and 4 areas, so the lists really have to shrink.
    const MachineParameters p = Loaded(path, FilledRecord(1));
    EXPECT_EQ(p.m_OriginCoords.GetSize(), 0);
    // A negative area count is held at 0: the lists hold the other count's areas.
    EXPECT_EQ(p.m_iBackAreaNum, 0);
    // Adding the raw counts would give 2 - 5 = -3 and no list at all. With the second held at 0
    // the size is 2 + 0.
    EXPECT_EQ(p.m_iArea_nPort.GetSize(), 2);
    EXPECT_EQ(p.m_bArea_nPort_status.GetSize(), 2);
}

TEST(DefaultParameterFile, LoadsCompleteAndSavesBackByteIdentical) {
    ruviri::test::CopyDefaultData();
    const fs::path shipped = ruviri::test::ProgramFolder() / "KRVParameters" / "VazovEduz.ini";
    MachineParameters p;
    p.Load(shipped.c_str());
    EXPECT_EQ(p.m_iFileWriteOKVar, kFileWriteOkMarker);
    EXPECT_EQ(p.m_dTableSizeX, 2500.0);
    EXPECT_EQ(p.m_dTableSizeY, 1600.0);
    EXPECT_EQ(p.m_dAxisMaxTravel[0], 2500.0);
    EXPECT_EQ(p.m_dAxisMaxTravel[1], 1600.0);
    EXPECT_EQ(p.m_iCurrentTool[0], 0);
    EXPECT_TRUE(p.m_bActive[0]);
    // Head 0 starts with tool 0 and is active; the heads after it start at -1. The loops have
    // different limits because the active flag exists for fewer heads.
    for (int head = 1; head < kCutterCount; ++head)
        EXPECT_EQ(p.m_iCurrentTool[head], -1) << head;
    for (int head = 1; head < kSequencedCutterCount; ++head)
        EXPECT_FALSE(p.m_bActive[head]) << head;

    const fs::path again = FileIn("params", "default-again.ini");
    WriteMachineParameterFile(p, again.c_str());
    // Equal bytes mean that the load lost nothing that the save writes, and that each number
    // prints again as it was. An entry that is missing, added or moved would fail here.
    EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(shipped));

    // The shipped file is what the generator writes (run write_default_parameter_file to refresh it).
    MachineParameters defaults = DefaultMachineParameters();
    const fs::path generated = FileIn("params", "default-generated.ini");
    // A member added to the record changes the generated file, so this check fails until the
    // shipped file is refreshed as well.
    WriteMachineParameterFile(defaults, generated.c_str());
    EXPECT_EQ(ReadFileBytes(generated), ReadFileBytes(shipped));
}

// Whether every number of the record lies inside its range; the keys outside are listed.
class RangeCheck : public MachineParameterVisitor {
public:
    // The value calls do nothing, because the range arrives through Bound together with the value
    // it belongs to.
    void Int(const char*, const CString&, int&) override {}
    void Flag(const char*, const CString&, bool&) override {}
    void Real(const char*, const CString&, double&) override {}
    void Text(const char*, const CString&, CString&) override {}
    bool ResizesLists() const override { return false; }
    // Bound receives a writable reference, but this visitor just notes the key and changes
    // nothing. Filler uses the same call to move the value.
    void Bound(const char*, const CString& key, int& value, const ruviri::FieldRange& range) override {
        if (!range.Contains(value))
            outside.push_back(key.str());
    }
    void Bound(const char*, const CString& key, double& value, const ruviri::FieldRange& range) override {
        if (!range.Contains(value))
            outside.push_back(key.str());
    }
    std::vector<std::string> outside;
};

std::vector<std::string> KeysOutOfRange(MachineParameters p) {
    // The record is a copy, as the visit needs writable members and the callers want theirs
    // unchanged.
    RangeCheck check;
    VisitMachineParameters(p, check);
    return check.outside;
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    // Where the line cannot be found both measurements are 0, and the memory check passes without
    // saying anything.
    return 0;
}

TEST(DefaultParameterFile, EveryNumberLiesInsideItsRange) {
    EXPECT_TRUE(KeysOutOfRange(DefaultMachineParameters()).empty())
        << ::testing::PrintToString(KeysOutOfRange(DefaultMachineParameters()));
}

// Every number of the shipped file at 2e9, -2e9, 1e308 or -1: the load returns in bounded memory
// with every value inside its range, and lists each key outside exactly once.
TEST(MachineParameterFileLoad, EveryNumberOutOfRangeIsHeldInsideAndListedOnce) {
    ruviri::test::CopyDefaultData();
    const fs::path shipped = ruviri::test::ProgramFolder() / "KRVParameters" / "VazovEduz.ini";
    const std::string text = ReadFileBytes(shipped);
    // Two whole numbers near the int limits, one far beyond them but still a finite double, and
    // the smallest step below zero, which catches counts and sizes.
    for (const char* value : {"2000000000", "-2000000000", "1e308", "-1"}) {
        SCOPED_TRACE(value);
        std::string damaged;
        std::istringstream lines(text);
        std::string line;
        int numbers = 0;
        while (std::getline(lines, line)) {
            // The text is split at "\n", so each line still ends in "\r". The value is therefore
            // two characters shorter than what follows the position of "=": for "a=12\r" it is 5 -
            // 1 - 2 = 2 long. The test for a missing "=" comes first and keeps that subtraction
            // from being used on headers and blank lines.
            const std::size_t equals = line.find('=');
            const std::string key = line.substr(0, equals);
            // The marker stays as it is, so the file still counts as complete and the load sees
            // nothing but numbers that are too large or too small.
            if (equals != std::string::npos && key != "m_iFileWriteOKVar" &&
                ruviri::IsNumberText(line.substr(equals + 1, line.size() - equals - 2).c_str())) {
                line = key + "=" + value + "\r";
                ++numbers;
            }
            damaged += line + "\n";
        }
        // Makes sure that the loop really replaced something: without it a change in the file's
        // format could leave the text undamaged and the test without effect.
        ASSERT_GT(numbers, 500);
        const fs::path path = FileIn("params", "out-of-range.ini");
        WriteFileBytes(path, damaged);
        // Taken just before the load, so the growth measured below does not include the test's own
        // strings. A size of 2000000000 taken literally would go far beyond 50 MB.
        const long before = ResidentKilobytes();
        MachineParameters p;
        const MachineParameterFileFaults faults = LoadMachineParameterFileChecked(p, path.c_str(), "");
        EXPECT_LT(ResidentKilobytes() - before, 50 * 1024);
        // The replaced texts are still numbers, so they must not be reported as faulty entries.
        // They belong in outOfRange.
        EXPECT_TRUE(faults.entries.empty());
        EXPECT_TRUE(KeysOutOfRange(p).empty()) << ::testing::PrintToString(KeysOutOfRange(p));
        // Upper limits of the lists after both counts were held: a huge count may not give more
        // than 1000 origins or 6 areas.
        EXPECT_LE(p.m_OriginCoords.GetSize(), 1000);
        EXPECT_LE(p.m_iArea_nPort.GetSize(), 6);
        std::set<std::string> named;
        for (const MachineParameterFileFaults::OutOfRange& entry : faults.outOfRange) {
            // The second part of the result is false for a key that is already in the set, so a
            // key listed twice fails here.
            EXPECT_TRUE(named.insert(entry.key.str()).second) << entry.key.str();
            EXPECT_TRUE(entry.range.Contains(entry.taken)) << entry.key.str();
            // The report keeps the text as it stood in the file, next to the value that was taken
            // instead.
            EXPECT_EQ(entry.text.str(), value);
        }
        // Every key whose range excludes the value is named.
        for (const char* key : {"m_iExtralOriginSize", "m_dTableSizeX", "Cutter0m_dCuttingSpeedX",
                                "Tool0m_dCutterUpSpeed", "Axis0m_dMachiningSpeed"})
            EXPECT_EQ(named.count(key), 1u) << key;
    }
}

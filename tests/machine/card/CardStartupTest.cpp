// The card object's start-up, parameter load and save, axis enabling and shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "machine/card/CardHooks.h"
#include "machine/card/RunFlags.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/win/ThreadMessages.h"
#include "tests/machine/CardTestSupport.h"

namespace fs = std::filesystem;

namespace {

using card_test::CardFixture;
using card_test::Text;
using ruviri::gts::GtsCall;

// Runs a card from its parameter files through opening, configuration and axis enabling to
// shut-down, against a simulated motion card. SetUp lays out fresh parameter and backup folders,
// and a test then damages files, scripts return codes or queues answers to message boxes before it
// calls the card. The outcome is read from the simulator's journal of calls, the boxes shown, the
// exit codes asked for, the log and the files on disk. Journal and log grow during a test, so the
// expected counts depend on the order of steps and on where the journal is cleared.
class CardStartup : public CardFixture {
protected:
    // Set in the constructor because it must be in place before SetUp runs: the tests here open
    // the card themselves.
    CardStartup() { openCard = false; }

    // Both folders go first, since files that an earlier test damaged, added or deleted would
    // otherwise decide this one. The exit hook records the code, so a test can go on after the
    // program was asked to end.
    void SetUp() override {
        fs::remove_all(ruviri::test::ProgramFolder() / "KRVParameters");
        fs::remove_all(ruviri::test::ProgramFolder() / "Backup");
        ruviri::test::CopyDefaultData();
        CardFixture::SetUp();
        ruviri::SetProgramExitHook([this](int code) { exitCodes.push_back(code); });
    }
    // The exit hook holds this fixture and a library loader can hold a test's local variables, so
    // both are removed before those objects are gone. The thread ids are zeroed because the
    // shut-down test stores this thread's own id there, and a later shut-down would post its stop
    // messages to it.
    void TearDown() override {
        ruviri::SetProgramExitHook({});
        ruviri::SetCardLibraryLoaders({});
        g_dwCutThreadId[0] = g_dwCutThreadId[1] = 0;
        CardFixture::TearDown();
    }

    static fs::path Parameters(const char* name) {
        return ruviri::test::ProgramFolder() / "KRVParameters" / name;
    }
    static fs::path Backup(const char* name) { return ruviri::test::ProgramFolder() / "Backup" / name; }

    // A parameter file whose save stopped before its end: no completeness marker.
    static void WriteIncompleteFile(const fs::path& path, double pulseStep) {
        // The number arrives in m_dPulseStep[0], so a test can tell by it whether this file or
        // another one was loaded.
        ruviri::test::WriteFileBytes(
            path, "[AxisValue]\r\nAxis0m_dPulseStep=" + std::to_string(pulseStep) + "\r\n");
    }

    std::vector<int> exitCodes;
};

TEST_F(CardStartup, OpensTheLowestCardNumberAndSetsItUp) {
    ASSERT_EQ(card.OpenCards(), 1);
    const auto numbers = Calls(GtsCall::SetCardNo);
    // Four attempts, beginning at 3 and ending at 0, and then one more call to select the card
    // that was found.
    ASSERT_EQ(numbers.size(), 5u);
    EXPECT_EQ(numbers[0][0], 3);
    EXPECT_EQ(numbers[3][0], 0);
    EXPECT_EQ(numbers[4][0], 0);  // the one found is selected again
    EXPECT_EQ(Calls(GtsCall::Reset).size(), 1u);
    // All off, but the idle lamp that the axis enabling switched on.
    const int yellow = card.m_Para.m_iAlarmLightPort_Yellow;
    // Ports count from 1. A port of 0 would make the shift below negative, which is undefined.
    ASSERT_GE(yellow, 1);
    // A cleared bit is an output that is on: port 3, for example, clears bit 2 and leaves 0xFFFB.
    EXPECT_EQ(card.m_wOutputs[0], 0xFFFF & ~(1 << (yellow - 1)));
    EXPECT_EQ(card.m_wOutputs[1], 0xFFFF);
    EXPECT_EQ(card.m_bStopMotion[0], 1);
    EXPECT_EQ(card.m_bStopMotion[1], 1);
    EXPECT_EQ(Calls(GtsCall::LoadConfig).size(), 1u);
    EXPECT_TRUE(Calls(GtsCall::OpenExtMdl).empty());  // the shipped machine has no module

    // Every axis gets its trapezoid with the manual acceleration and deceleration.
    const auto traps = Calls(GtsCall::SetTrapPrm);
    ASSERT_EQ(traps.size(), 8u);
    for (const auto& trap : traps) {
        // The card counts axes from 1 and the parameter arrays from 0, hence axis - 1.
        const int axis = static_cast<int>(trap[0]);
        EXPECT_DOUBLE_EQ(trap[1], card.m_Para.m_dManualAcc[axis - 1]) << axis;
        EXPECT_DOUBLE_EQ(trap[2], card.m_Para.m_dManualDec[axis - 1]) << axis;
        EXPECT_DOUBLE_EQ(trap[3], 0.0) << axis;
        EXPECT_DOUBLE_EQ(trap[4], 25.0) << axis;
    }
    const auto velocities = Calls(GtsCall::SetVel);
    ASSERT_EQ(velocities.size(), 8u);
    for (const auto& velocity : velocities)
        EXPECT_DOUBLE_EQ(velocity[1], 10.0);
    EXPECT_EQ(Calls(GtsCall::PrfTrap).size(), 8u);
    EXPECT_TRUE(boxes.empty());
}

// Each of the four numbers costs three calls: the selection, the opening and a clock read that is
// made even after a refused opening. 4 * 3 = 12, so no reset or other call follows.
TEST_F(CardStartup, WithoutACardOnlyTheFourOpenAttemptsAreMade) {
    sim.SetCardPresent(false);
    EXPECT_EQ(card.OpenCards(), 0);
    const auto calls = sim.JournalCopy().calls;
    ASSERT_EQ(calls.size(), 12u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const GtsCall expected[] = {GtsCall::SetCardNo, GtsCall::Open, GtsCall::GetClock};
        EXPECT_EQ(calls[i].call, expected[i % 3]) << i;
    }
    // The parameters were loaded all the same.
    EXPECT_EQ(card.m_Para.m_iFileWriteOKVar, kFileWriteOkMarker);
}

TEST_F(CardStartup, TheLowestOpeningNumberWins) {
    // Numbers 1 and 2 both open while 3 and 0 do not. The last selection must be 1, so a success
    // at 2 does not end the search.
    sim.SetOpenableCardNumbers({1, 2});
    ASSERT_EQ(card.OpenCards(), 1);
    EXPECT_EQ(Calls(GtsCall::SetCardNo).back()[0], 1.0);
}

TEST_F(CardStartup, CodesThatOnlyAddUpToZeroDoNotOpenACard) {
    // Number 3: a communication failure, a refused open and a clock read: -1 + 1 + 0.
    sim.SetOpenableCardNumbers({});
    // The codes add up to 0, the value of success, although two of the three calls failed. Each
    // code has to be judged by itself.
    sim.ScriptResult(GtsCall::SetCardNo, 1, -1);
    sim.ScriptResult(GtsCall::GetClock, 1, 0);
    EXPECT_EQ(card.OpenCards(), 0);
    EXPECT_TRUE(Calls(GtsCall::Reset).empty());
}

// A failed reset ends the start before the configuration is sent to the card.
TEST_F(CardStartup, AFailingFirstResetFailsTheStart) {
    sim.ScriptResult(GtsCall::Reset, 1, -1);
    EXPECT_EQ(card.OpenCards(), 0);
    EXPECT_TRUE(Calls(GtsCall::LoadConfig).empty());
}

TEST_F(CardStartup, MachineType3ResetsBothCards) {
    card.m_Para.m_iMachineType = 3;
    MachineParameters para = card.m_Para;
    para.Load(card.GetParameterFilePath());
    // Load has just put the file's machine type over the one set above. It is set again and
    // written to the file, because OpenCards loads the parameters itself and would lose a type
    // held only in memory.
    para.m_iMachineType = 3;
    WriteMachineParameterFile(para, card.GetParameterFilePath());
    ASSERT_EQ(card.OpenCards(), 1);
    EXPECT_EQ(Calls(GtsCall::Reset).size(), 2u);
}

TEST_F(CardStartup, ARejectedConfigurationIsReportedAndTheStartGoesOn) {
    // The file is there but the card answers 7. That gives a question and a log line with the
    // code, and the start still returns 1; a file that is absent stops the start, as the next test
    // shows.
    sim.ScriptResult(GtsCall::LoadConfig, 1, 7);
    EXPECT_EQ(card.OpenCards(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(1207) + "\n" + Parameters("MorvaneVazovEduz.cfg").string());
    EXPECT_EQ(boxes[0].flags, MB_YESNO);
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_EQ(LogCount("card configuration refused (7): " + Parameters("MorvaneVazovEduz.cfg").string()), 1);
}

TEST_F(CardStartup, AMissingConfigurationEndsTheProgram) {
    fs::remove(Parameters("MorvaneVazovEduz.cfg"));
    EXPECT_EQ(card.OpenCards(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    // A text of its own (the table here ends before it: the built-in English one) and the file.
    const std::string text = ruviri::TextOrBuiltin(2832) + "\n" + Parameters("MorvaneVazovEduz.cfg").string();
    // An empty text would let the comparison below pass with nothing but the file name in the box.
    EXPECT_FALSE(ruviri::TextOrBuiltin(2832).empty());
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(LogCount(Parameters("MorvaneVazovEduz.cfg").string()), 1);
    EXPECT_EQ(boxes[0].flags, MB_OK);
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    // The file is looked for before the card is given its name, so the card sees no LoadConfig
    // call.
    EXPECT_TRUE(Calls(GtsCall::LoadConfig).empty());
}

TEST_F(CardStartup, AnIncompleteFileAsksAndNoEndsTheProgram) {
    WriteIncompleteFile(Parameters("VazovEduz.ini"), 42);
    const std::string before = ruviri::test::ReadFileBytes(Parameters("VazovEduz.ini"));
    answers = {IDNO};
    EXPECT_EQ(card.OpenCards(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests how the text begins and
    // leaves the rest open.
    EXPECT_EQ(boxes[0].text.rfind(Text(1207) + "\n" + Parameters("VazovEduz.ini").string(), 0), 0u)
        << boxes[0].text;
    EXPECT_EQ(boxes[0].flags, MB_YESNO);
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    // The parameters are loaded before the first card call, so a No leaves the card untouched.
    EXPECT_TRUE(sim.JournalCopy().calls.empty());
}

TEST_F(CardStartup, YesRestoresTheBackupAndLoadsIt) {
    MachineParameters backup;
    backup.Load(Parameters("VazovEduz.ini").c_str());
    // The backup says 321 and the damaged file 42, so the value found after the load tells which
    // of them was read.
    backup.m_dPulseStep[0] = 321.0;
    WriteMachineParameterFile(backup, Backup("VazovEduz.ini").c_str());
    WriteIncompleteFile(Parameters("VazovEduz.ini"), 42);
    answers = {IDYES};
    const std::int64_t start = sim.Now();
    EXPECT_EQ(card.LoadParameters(), 1);
    // The restore includes a wait, measured on the simulator's clock.
    EXPECT_GE(sim.Now() - start, 100'000);
    EXPECT_DOUBLE_EQ(card.m_Para.m_dPulseStep[0], 321.0);
    // The load also refreshes the pulses per mm that the card derives from the parameters.
    EXPECT_DOUBLE_EQ(card.m_dAxisPulsePerMm[0], 321.0);
    EXPECT_EQ(ruviri::test::ReadFileBytes(Parameters("VazovEduz.ini")),
              ruviri::test::ReadFileBytes(Backup("VazovEduz.ini")));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(exitCodes.empty());
}

// Later tests restore from this backup and compare the result with the shipped file, which holds
// only while the two are equal byte for byte.
TEST_F(CardStartup, TheShippedBackupCopyIsTheShippedParameterFile) {
    ASSERT_TRUE(fs::exists(Backup("VazovEduz.ini")));
    EXPECT_EQ(ruviri::test::ReadFileBytes(Backup("VazovEduz.ini")),
              ruviri::test::ReadFileBytes(Parameters("VazovEduz.ini")));
}

// Yes is answered, but there is nothing complete to restore. A second box follows the question,
// the load still returns 1, and the file on disk stays as it was.
TEST_F(CardStartup, ARestoreFromAMissingOrIncompleteBackupIsRefused) {
    for (const bool missing : {true, false}) {
        boxes.clear();
        if (missing)
            fs::remove(Backup("VazovEduz.ini"));
        else
            WriteIncompleteFile(Backup("VazovEduz.ini"), 7);
        // Written anew in each round. It holds 42 and the incomplete backup 7, so reading 42 shows
        // that the refused backup gave no value.
        WriteIncompleteFile(Parameters("VazovEduz.ini"), 42);
        const std::string before = ruviri::test::ReadFileBytes(Parameters("VazovEduz.ini"));
        answers = {IDYES};
        CNewMotionCard fresh;
        EXPECT_EQ(fresh.LoadParameters(), 1);
        ASSERT_EQ(boxes.size(), 2u) << missing;
        EXPECT_EQ(boxes[1].text, Text(1720) + "\n" + Parameters("VazovEduz.ini").string()) << missing;
        // What the file held is kept, not a set of zeros.
        EXPECT_DOUBLE_EQ(fresh.m_Para.m_dPulseStep[0], 42.0) << missing;
        EXPECT_EQ(ruviri::test::ReadFileBytes(Parameters("VazovEduz.ini")), before) << missing;
        // The log runs on through both rounds: one line after the first, two after the second.
        EXPECT_EQ(LogCount("error - " + Text(1720)), missing ? 1 : 2);
    }
}

// The copies "VazovEduz.ini.damaged-<date>-<time>" beside the parameter file.
std::vector<fs::path> DamagedCopies(const fs::path& folder) {
    // The paths are collected before they are returned, so a caller can delete the files while it
    // walks the list. A directory is listed in no fixed order, so the callers use copies[0] only
    // after checking that there is exactly one.
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("VazovEduz.ini.damaged-", 0) == 0)
            copies.push_back(entry.path());
    return copies;
}

// A parameter file that did not survive (a save cut short, a file emptied or deleted): the question
// names the file, is logged, and the file as found is kept as a dated copy before the restore.
TEST_F(CardStartup, AnIncompleteFileIsNamedAndKeptBeforeTheRestore) {
    const fs::path file = Parameters("VazovEduz.ini");
    const std::string shipped = ruviri::test::ReadFileBytes(file);
    struct Case {
        const char* name;
        std::function<void()> damage;
        // False for the deleted file, where nothing is left to copy.
        bool copyKept;
    };
    const Case cases[] = {
        {"truncated", [&] { ruviri::test::WriteFileBytes(file, shipped.substr(0, shipped.size() / 2)); },
         true},
        {"empty", [&] { ruviri::test::WriteFileBytes(file, ""); }, true},
        {"deleted", [&] { fs::remove(file); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies from an earlier round would spoil the count below.
        for (const fs::path& copy : DamagedCopies(file.parent_path()))
            fs::remove(copy);
        ruviri::test::WriteFileBytes(file, shipped);
        c.damage();
        // Read before the load, which replaces the file. The deleted case has no bytes to read and
        // gives an empty string.
        const std::string damaged = fs::exists(file) ? ruviri::test::ReadFileBytes(file) : std::string();
        boxes.clear();
        answers = {IDYES};
        CNewMotionCard fresh;
        EXPECT_EQ(fresh.LoadParameters(), 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].flags, MB_YESNO);
        EXPECT_EQ(boxes[0].text.rfind(Text(1207) + "\n" + file.string(), 0), 0u) << boxes[0].text;
        // At least one, because the same line is logged again in every round.
        EXPECT_GE(LogCount("error - " + Text(1207) + " " + file.string()), 1);
        const std::vector<fs::path> copies = DamagedCopies(file.parent_path());
        ASSERT_EQ(copies.size(), c.copyKept ? 1u : 0u);
        if (c.copyKept) {
            EXPECT_EQ(ruviri::test::ReadFileBytes(copies[0]), damaged);
            // The question already gives the name of the copy, so the copy has to exist before the
            // box is shown.
            EXPECT_NE(boxes[0].text.find(copies[0].string()), std::string::npos) << boxes[0].text;
        }
        // Restored from the backup copy, which is the shipped file.
        EXPECT_EQ(ruviri::test::ReadFileBytes(file), shipped);
        EXPECT_EQ(fresh.m_Para.m_iFileWriteOKVar, kFileWriteOkMarker);
    }
}

// A complete file with entries that do not read as numbers: no question, but a message naming the
// file and each entry with its line; the entries take the backup copy's values where it has them
// (else keep the value in use) instead of 0, and the file as found is kept before it is rewritten.
TEST_F(CardStartup, AGarbledFileReportsItsUnreadableEntries) {
    const fs::path file = Parameters("VazovEduz.ini");
    std::string garbled = ruviri::test::ReadFileBytes(file);
    // Changes the first match only. ASSERT_NE leaves just this lambda, which therefore must return
    // void.
    auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = garbled.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        garbled.replace(at, from.size(), to);
    };
    replace("Tool0m_dAxisXYAirSpeed=3.000000e+01", "Tool0m_dAxisXYAirSpeed=3.0\x01\x02e+0#");
    replace("Tool0m_dArcSpeed=1.000000e+00", "Tool0m_dArcSpeed=#@!");
    // A line with no key at all, added below an entry that stays valid.
    replace("Axis0m_dPulseStep=1.000000e+03\r\n", "Axis0m_dPulseStep=1.000000e+03\r\n%%garbage\r\n");
    // Counts the line breaks before the text and adds 1, so text in the first line gives 1. The
    // text must occur in garbled, and calls are made only after all replacements, since the added
    // line moves those below it.
    auto lineOf = [&](const std::string& text) {
        return 1 + std::count(garbled.begin(), garbled.begin() + garbled.find(text), '\n');
    };
    // The round with the backup has to come first, because the other deletes it and does not bring
    // it back.
    for (const bool withBackup : {true, false}) {
        SCOPED_TRACE(withBackup);
        for (const fs::path& copy : DamagedCopies(file.parent_path()))
            fs::remove(copy);
        if (!withBackup)
            fs::remove(Backup("VazovEduz.ini"));
        ruviri::test::WriteFileBytes(file, garbled);
        boxes.clear();
        CNewMotionCard fresh;
        // A value in use before the load. 7 differs from the backup's 1 and from the 0 of an
        // unread number, so the three outcomes can be told apart.
        fresh.m_Para.m_dArcSpeed[0] = 7.0;
        EXPECT_EQ(fresh.LoadParameters(), 1);
        // One box lists all three bad lines.
        ASSERT_EQ(boxes.size(), 1u);
        const std::string& text = boxes[0].text;
        EXPECT_EQ(text.rfind(ruviri::TextOrBuiltin(2831) + "\n" + file.string(), 0), 0u) << text;
        EXPECT_NE(text.find("line " + std::to_string(lineOf("Tool0m_dArcSpeed=")) +
                            ": [ToolData] Tool0m_dArcSpeed=#@!"),
                  std::string::npos)
            << text;
        // This value contains a control character, so the check stops at the equals sign.
        EXPECT_NE(text.find("line " + std::to_string(lineOf("Tool0m_dAxisXYAirSpeed=")) +
                            ": [ToolData] Tool0m_dAxisXYAirSpeed="),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("line " + std::to_string(lineOf("%%garbage")) + ": %%garbage"), std::string::npos)
            << text;
        // Counted over both rounds, so the second expects 2.
        EXPECT_EQ(LogCount("Tool0m_dArcSpeed=#@!"), withBackup ? 1 : 2);
        if (withBackup) {
            // Both come from the backup: 3.000000e+01 is 30 and 1.000000e+00 is 1. Without a
            // backup the arc speed stays at the 7 set above.
            EXPECT_DOUBLE_EQ(fresh.m_Para.m_dAxisXYAirSpeed[0], 30.0);
            EXPECT_DOUBLE_EQ(fresh.m_Para.m_dArcSpeed[0], 1.0);
        } else {
            EXPECT_DOUBLE_EQ(fresh.m_Para.m_dArcSpeed[0], 7.0);
        }
        const std::vector<fs::path> copies = DamagedCopies(file.parent_path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ruviri::test::ReadFileBytes(copies[0]), garbled);
        EXPECT_NE(text.find(copies[0].string()), std::string::npos);
        // A later load of the same card (the card opened again) only logs.
        EXPECT_EQ(fresh.LoadParameters(), 1);
        EXPECT_EQ(boxes.size(), 1u);
        // The second load makes no further copy of the file.
        EXPECT_EQ(DamagedCopies(file.parent_path()).size(), 1u);
        // The next save writes what is in use, not 0.
        ASSERT_TRUE(fresh.SaveParameters());
        MachineParameters saved;
        saved.Load(file.c_str());
        EXPECT_DOUBLE_EQ(saved.m_dArcSpeed[0], withBackup ? 1.0 : 7.0);
    }
}

// Numbers of a complete file outside their ranges (counts of 2e9 and -2e9, sizes and speeds of 1e308
// and -1): the load returns with every value inside its range and no list longer than its bound, the
// message names each such key once, and the file as found is kept. A value takes the backup copy's
// where that lies inside, else the nearest value inside (or a safe one where there is none).
TEST_F(CardStartup, NumbersOutOfTheirRangesAreHeldInsideAndNamedOnce) {
    const fs::path file = Parameters("VazovEduz.ini");
    const std::string shipped = ruviri::test::ReadFileBytes(file);
    struct Case {
        const char* entry;  // as the shipped file has it
        const char* value;  // what the damaged file gives
        // For a count of 2000000000 in m_iExtralOriginSize this is 0, as the backup has it, while
        // withoutBackup is the upper bound 1000.
        double withBackup;  // what the load takes instead
        double withoutBackup;
    };
    const Case cases[] = {
        {"m_iExtralOriginSize=0", "2000000000", 0, 1000},
        {"m_iFrontAreaNum=0", "2000000000", 0, 4},
        {"m_iBackAreaNum=0", "-2000000000", 0, 0},
        {"m_iPartTotalSz=0", "-2000000000", 0, 0},
        {"m_dTableSizeX=2.500000e+03", "1e308", 2500, 1e5},
        {"m_dTableSizeY=1.600000e+03", "-1", 1600, 1000},
        {"Cutter0m_dCuttingSpeedX=1.000000e+01", "1e308", 10, 1000},
        {"Axis0m_dMachiningSpeed=1.000000e+01", "-1", 10, 1},
        {"Tool0m_dCutterUpSpeed=5.000000e+00", "1e308", 5, 1000},
        {"Tool0m_dCutterUpHeight=1.000000e+01", "-1", 10, 0},
        {"Tool0m_dAxisXYAirSpeed=3.000000e+01", "0", 30, 1},
    };
    // Cuts the entry at its equals sign: "m_iFrontAreaNum=0" gives "m_iFrontAreaNum".
    auto keyOf = [](const Case& c) { return std::string(c.entry).substr(0, std::string(c.entry).find('=')); };
    std::string damaged = shipped;
    for (const Case& c : cases) {
        // The line break in front and the carriage return behind make the entry match a whole
        // line, not the tail of a longer key or the start of a longer value. at + 1 steps over the
        // line break, so both line end characters survive the replacement.
        const std::size_t at = damaged.find("\n" + std::string(c.entry) + "\r");
        ASSERT_NE(at, std::string::npos) << c.entry;
        damaged.replace(at + 1, std::string(c.entry).size(), keyOf(c) + "=" + c.value);
    }
    for (const bool withBackup : {true, false}) {
        SCOPED_TRACE(withBackup);
        for (const fs::path& copy : DamagedCopies(file.parent_path()))
            fs::remove(copy);
        if (!withBackup)
            fs::remove(Backup("VazovEduz.ini"));
        ruviri::test::WriteFileBytes(file, damaged);
        boxes.clear();
        CNewMotionCard fresh;
        EXPECT_EQ(fresh.LoadParameters(), 1);
        // Eleven bad numbers share one box.
        ASSERT_EQ(boxes.size(), 1u);
        const std::string& text = boxes[0].text;
        EXPECT_EQ(text.rfind(ruviri::TextOrBuiltin(2910) + "\n" + file.string(), 0), 0u) << text;
        for (const Case& c : cases) {
            // The bracket that closes the section name and the space after the value fence the
            // entry in, so a longer key or number cannot match by accident.
            const std::string named = "] " + keyOf(c) + "=" + c.value + " ";
            const std::size_t first = text.find(named);
            EXPECT_NE(first, std::string::npos) << keyOf(c) << "\n" << text;
            // Searching on from just behind the first match must find nothing, otherwise the entry
            // was named twice.
            EXPECT_EQ(text.find(named, first + 1), std::string::npos) << keyOf(c);
        }
        // What the load took, read back from the record through the file the next save writes.
        ASSERT_TRUE(fresh.SaveParameters());
        CIniFile saved(file.c_str());
        ASSERT_TRUE(saved.ReadFile());
        for (const Case& c : cases) {
            const std::string key = keyOf(c);
            // The table gives no sections, so the section is worked out from the key: by its
            // prefix, or by AreaNum for the two area counts. The other keys stay in UserData.
            std::string section = "UserData";
            if (key.rfind("Cutter", 0) == 0)
                section = "CutterData";
            else if (key.rfind("Axis", 0) == 0)
                section = "AxisValue";
            else if (key.rfind("Tool", 0) == 0)
                section = "ToolData";
            else if (key.find("AreaNum") != std::string::npos)
                section = "PortData";
            EXPECT_DOUBLE_EQ(saved.GetValueF(section.c_str(), key.c_str()),
                             withBackup ? c.withBackup : c.withoutBackup)
                << key;
        }
        // The lists must follow the corrected counts, not those in the file. Without a backup this
        // means 1000 origins and 4 + 0 = 4 area ports; with it both lists are empty.
        EXPECT_EQ(fresh.m_Para.m_OriginCoords.GetSize(), fresh.m_Para.m_iExtralOriginSize);
        EXPECT_EQ(fresh.m_Para.m_iArea_nPort.GetSize(),
                  fresh.m_Para.m_iFrontAreaNum + fresh.m_Para.m_iBackAreaNum);
        const std::vector<fs::path> copies = DamagedCopies(file.parent_path());
        ASSERT_EQ(copies.size(), 1u);
        // The copy still holds the damaged bytes although the parameter file has been saved since.
        EXPECT_EQ(ruviri::test::ReadFileBytes(copies[0]), damaged);
        EXPECT_NE(text.find(copies[0].string()), std::string::npos);
    }
}

TEST_F(CardStartup, LibrariesLoadInOrderBeforeTheMillToolLibrary) {
    ruviri::test::WriteFileBytes(Parameters("MillToolLib.ini"),
                                 "[MillToolLibPara]\r\nm_CurrentToolIndex=2\r\nm_CurrentToolName=flat 6\r\n"
                                 "m_iFileWriteOKVar=" +
                                     std::to_string(kFileWriteOkMarker) + "\r\n");
    // The material library comes first: the files it writes are the ones then read.
    std::vector<std::string> loads;
    ruviri::CardLibraryLoaders loaders;
    loaders.loadMaterialLibrary = [&](CNewMotionCard& c) {
        // Both lists are still empty only if no other library was loaded before this call, so the
        // recorded word shows the order.
        loads.push_back(c.m_arrCutterInfo[7].GetSize() == 0 && c.m_arrMillToolInfo[1].GetSize() == 0
                            ? "material"
                            : "material after the others");
        ruviri::test::WriteFileBytes(Parameters("ToolInfo.lib"),
                                     "FILESTART\nTOOLINFOBEGIN\nName:ball 3\nm_dToolIndex:7 \n"
                                     "m_dToolHeight:31.500000\nTOOLINFOEND\n\nFILEEND\n");
        ruviri::test::WriteFileBytes(Parameters("MillToolInfo.lib"),
                                     "FILESTART\nTOOLINFOBEGIN\nName:ball 6\nm_iType:1 \n"
                                     "m_dPara1:6.000000 \nTOOLINFOEND\n\nFILEEND\n");
    };
    ruviri::SetCardLibraryLoaders(loaders);
    EXPECT_EQ(card.LoadParameters(), 1);
    // A single entry also shows that the loader was called once.
    EXPECT_EQ(loads, (std::vector<std::string>{"material"}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(card.m_MillToolLib.m_CurrentToolIndex, 2);
    EXPECT_EQ(std::string(card.m_MillToolLib.m_CurrentToolName.GetString()), "flat 6");
    // Every cutter list holds an entry after the load, the file's in list 7.
    for (int type = 0; type < kCutterListCount; ++type)
        EXPECT_GE(card.m_arrCutterInfo[type].GetSize(), 1) << type;
    // The entry's m_dToolIndex of 7 puts it in list 7, just as m_iType 1 puts the mill tool below
    // in list 1.
    EXPECT_STREQ(card.m_arrCutterInfo[7][0].m_strName, "ball 3");
    ASSERT_EQ(card.m_arrMillToolInfo[1].GetSize(), 1);
    EXPECT_STREQ(card.m_arrMillToolInfo[1][0].m_strName, "ball 6");
    EXPECT_EQ(card.m_arrMillToolInfo[1][0].m_dPara1, 6.0);
    // The log of loads: the mill-tool information library before the mill tool library.
    const std::string log = ruviri::test::ReadFileBytes(ruviri::LogFilePath());
    const std::size_t info = log.find("Loaded " + Parameters("MillToolInfo.lib").string());
    const std::size_t magazine = log.find("Loaded " + Parameters("MillToolLib.ini").string());
    // Both positions are checked before they are compared: npos is the largest value, so a missing
    // second line would pass the comparison.
    ASSERT_NE(info, std::string::npos);
    ASSERT_NE(magazine, std::string::npos);
    EXPECT_LT(info, magazine);
}

// Missing library files are no reason for a box. Each gives a log line, and the card starts with
// one default tool per type, no current tool (-1) and empty stations.
TEST_F(CardStartup, OnlyTheMachineParameterFileStartsWithTheLibraryDefaults) {
    fs::remove(Parameters("MillToolLib.ini"));
    fs::remove(Parameters("MillToolInfo.lib"));
    EXPECT_EQ(card.LoadParameters(), 1);
    EXPECT_TRUE(boxes.empty());
    for (int type = 0; type < kMillToolTypeCount; ++type) {
        ASSERT_EQ(card.m_arrMillToolInfo[type].GetSize(), 1) << type;
        EXPECT_STREQ(card.m_arrMillToolInfo[type][0].m_strName, "default");
        EXPECT_EQ(card.m_arrMillToolInfo[type][0].m_iType, type);
    }
    const MillToolLibParameters set = card.CopyMillToolLib();
    EXPECT_EQ(set.m_CurrentToolIndex, -1);
    for (int n = 0; n < kToolStationCount; ++n) {
        EXPECT_EQ(set.m_toolStationToolIndex[n], -1) << n;
        EXPECT_STREQ(set.m_toolStationToolName[n], "") << n;
    }
    EXPECT_EQ(LogCount("MillToolLib.ini does not exist"), 1);
    EXPECT_EQ(LogCount("MillToolInfo.lib does not exist"), 1);
}

TEST_F(CardStartup, AMillToolLibraryWithoutItsMarkerIsToldOnce) {
    // What has already been told is remembered outside the card object, so it is cleared here for
    // this test and again at the end for those that follow.
    ruviri::ResetLibraryFileNotes();
    ruviri::test::WriteFileBytes(Parameters("MillToolLib.ini"),
                                 "[MillToolLibPara]\r\nm_CurrentToolIndex=1\r\n");
    EXPECT_EQ(card.LoadParameters(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(Parameters("MillToolLib.ini").string()), std::string::npos) << boxes[0].text;
    // The file is used in spite of the missing marker: its index 1 arrives, not the -1 of an
    // absent file.
    EXPECT_EQ(card.CopyMillToolLib().m_CurrentToolIndex, 1);
    ruviri::ResetLibraryFileNotes();
}

TEST_F(CardStartup, LoadBuildsTheProfileMapAndSaveRefreshes) {
    // Set so that the check below shows the load clearing it: no axis counts as homed after new
    // parameters.
    card.m_bAxisHomed[0] = 1;
    ASSERT_EQ(card.LoadParameters(), 1);
    EXPECT_EQ(card.m_bAxisHomed[0], 0);
    EXPECT_EQ(card.m_nAxisProfile[1], 1);
    EXPECT_EQ(card.m_nAxisProfile[5], 0);  // machine type 0
    // Changed only in memory. The save has to carry 555 both into the file and into the card's own
    // pulses per mm.
    card.m_Para.m_dPulseStep[2] = 555.0;
    card.SaveParameters();
    EXPECT_DOUBLE_EQ(card.m_dAxisPulsePerMm[2], 555.0);
    MachineParameters saved;
    saved.Load(card.GetParameterFilePath());
    EXPECT_EQ(saved.m_iFileWriteOKVar, kFileWriteOkMarker);
    EXPECT_DOUBLE_EQ(saved.m_dPulseStep[2], 555.0);
}

TEST_F(CardStartup, ResetAndCloseStopsTheWorkersAndClosesTheCard) {
    ASSERT_EQ(card.OpenCards(), 1);
    // Both workers are given this thread's id, so their stop messages land in the queue read
    // below.
    g_dwCutThreadId[0] = ruviri::win::CurrentThreadId();
    g_dwCutThreadId[1] = ruviri::win::CurrentThreadId();
    g_bCardRunning[0] = 1;
    g_bCardPaused[1] = 1;
    card.m_bAxisHomed[1] = 1;
    card.m_Para.m_dPulseStep[3] = 777.0;
    // One output is switched on first, so that the all-off word after the shut-down shows a
    // change.
    card.SetOutputOn(1, 9);
    // Drops the calls of the opening; the counts below belong to the shut-down alone.
    sim.ClearJournal();
    // One reset fails with 5. It is shown and logged once, and the shut-down still goes on to
    // close the card.
    sim.ScriptResult(GtsCall::Reset, 1, 5);
    const std::int64_t start = sim.Now();
    card.ResetAndCloseCards();
    EXPECT_GE(sim.Now() - start, 150'000);

    ruviri::win::ThreadMessage message;
    ASSERT_TRUE(ruviri::win::PeekThreadMessage(message));
    // The first worker's message is 1127, the second's 1137. The second peek finds a different
    // message, so each peek takes its message out of the queue.
    EXPECT_EQ(message.message, 1127u);
    ASSERT_TRUE(ruviri::win::PeekThreadMessage(message));
    EXPECT_EQ(message.message, 1137u);
    EXPECT_EQ(g_bCardRunning[0], 0);
    EXPECT_EQ(g_bCardPaused[1], 0);
    EXPECT_EQ(card.m_bStopMotion[0], 1);
    EXPECT_EQ(card.m_bStopMotion[1], 1);
    // The emergency reset: outputs off, nothing homed.
    EXPECT_EQ(card.m_bAxisHomed[1], 0);
    EXPECT_EQ(GeneralOutputWords().front(), 0xFFFF);

    // The reset enables the axes again (with the X and Y limits) before the closing's 16.
    auto limits = Calls(GtsCall::LmtsOn);
    if (limits.size() > 16)
        limits.erase(limits.begin(), limits.end() - 16);
    const auto offs = Calls(GtsCall::AxisOff);
    ASSERT_EQ(limits.size(), 16u);
    ASSERT_EQ(offs.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        // Two passes over axes 1 to 8: i = 0 and i = 8 both give axis 1.
        EXPECT_EQ(limits[i][0], double(i % 8 + 1));
        EXPECT_EQ(limits[i][1], -1.0);
        EXPECT_EQ(offs[i][0], double(i % 8 + 1));
    }
    EXPECT_EQ(Calls(GtsCall::Reset).size(), 2u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Reset Error5");
    EXPECT_EQ(LogCount("error - Reset Error5"), 1);
    EXPECT_EQ(Calls(GtsCall::Close).size(), 1u);
    EXPECT_FALSE(sim.IsOpen());

    MachineParameters saved;
    saved.Load(card.GetParameterFilePath());
    // The value was changed only in memory after the opening, so the shut-down itself saved the
    // parameters.
    EXPECT_DOUBLE_EQ(saved.m_dPulseStep[3], 777.0);
}

// A card that never loaded holds no settings worth keeping. If its destructor saved them, they
// would overwrite the good file.
TEST_F(CardStartup, DestructionSavesAndLogsOnlyAfterALoad) {
    const std::string before = ruviri::test::ReadFileBytes(Parameters("VazovEduz.ini"));
    { CNewMotionCard unused; }
    EXPECT_EQ(ruviri::test::ReadFileBytes(Parameters("VazovEduz.ini")), before);
    EXPECT_EQ(LogCount(Text(1301)), 0);
    {
        // The inner scope ends the card before the checks. 999 exists only in memory until then,
        // so finding it in the file shows that the destructor saved it.
        CNewMotionCard opened;
        ASSERT_EQ(opened.OpenCards(), 1);
        opened.m_Para.m_dPulseStep[4] = 999.0;
    }
    MachineParameters saved;
    saved.Load(Parameters("VazovEduz.ini").c_str());
    EXPECT_DOUBLE_EQ(saved.m_dPulseStep[4], 999.0);
    EXPECT_EQ(LogCount(Text(1301)), 1);
    EXPECT_FALSE(sim.IsOpen());
}

TEST_F(CardStartup, ExtendedModuleStart) {
    // The card is opened directly: OpenCards would load the parameters and replace the settings
    // made below.
    GT_SetCardNo(0);
    GT_Open(0, 1);
    card.m_Para.m_bUsingExtendIO = 1;
    // A leftover output state, which opening the module has to clear.
    card.m_bExtOutput[20] = 1;
    EXPECT_EQ(card.OpenExtModule(), 1);
    const auto bits = Calls(GtsCall::SetExtIoBit);
    // Module 0 gets a 1 on each of its bits 0 to 15, in order.
    ASSERT_EQ(bits.size(), 16u);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(bits[k], (std::vector<double>{0, double(k), 1}));
    EXPECT_EQ(card.m_bExtOutput[20], 0);
    EXPECT_TRUE(boxes.empty());

    struct Case {
        GtsCall failing;
        bool removeFile;
        const char* text;
    };
    // Count stands for no failing call: that row takes the configuration file away instead. It
    // comes last because the file is not put back.
    const Case cases[] = {
        {GtsCall::OpenExtMdl, false, "GT_OpenExtMdl error,error code = 7"},
        {GtsCall::LoadExtConfig, false, "GT_LoadExtMdlConfig error,error code = 7"},
        {GtsCall::Count, true, "Extend IO File Error"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        if (c.failing != GtsCall::Count)
            sim.ScriptResult(c.failing, 1, 7);
        if (c.removeFile)
            fs::remove(Parameters("krv_extmdl.cfg"));
        EXPECT_EQ(card.OpenExtModule(), 0) << c.text;
        ASSERT_EQ(boxes.size(), 1u) << c.text;
        EXPECT_EQ(boxes[0].text, c.text);
    }
    card.m_Para.m_bUsingExtendIO = 0;
    // With the module switched off the answer is 1, although its configuration file is still gone.
    EXPECT_EQ(card.OpenExtModule(), 1);
}

TEST_F(CardStartup, EnableAxesByMachineType) {
    GT_SetCardNo(0);
    GT_Open(0, 1);
    card.m_Para.m_iAlarmLightPort_Yellow = 3;
    card.m_Para.m_dAxisBackLash[1] = -0.05;
    card.m_Para.m_dPulseStep[1] = 200.0;
    card.m_Para.m_iMachineType = 4;
    // The profile map depends on the machine type, and no parameter load has built it here, so it
    // is built after the type is set.
    card.BuildProfileMap();
    card.EnableAxes(1);
    EXPECT_EQ(Calls(GtsCall::AxisOn).size(), 4u);
    const auto backlash = Calls(GtsCall::SetBacklash);
    ASSERT_EQ(backlash.size(), 1u);
    // Axis 2: -0.05 * 200 = -10 pulses, handed over without the sign. The card counts from 1, so
    // index 1 of the parameters is axis 2.
    EXPECT_EQ(backlash[0], (std::vector<double>{2, 10, 0, 0}));
    const auto limits = Calls(GtsCall::LmtsOn);
    ASSERT_EQ(limits.size(), 2u);
    EXPECT_EQ(limits[0][0], 1.0);
    EXPECT_EQ(limits[1][0], 2.0);
    // Port 3 is bit 2: 0xFFFF without 4 is 0xFFFB.
    EXPECT_EQ(sim.OutputWord(), 0xFFFB);  // idle lamp

    // The special machine's lift axis gets no trapezoid here.
    sim.ClearJournal();
    card.m_Para.m_bSpecialMachine = 1;
    // Keeps the lamps as they are, so enabling the axes must write no output at all.
    card.m_bKeepLamps = 1;
    card.EnableAxes(1);
    EXPECT_EQ(Calls(GtsCall::SetTrapPrm).size(), 3u);
    EXPECT_TRUE(Calls(GtsCall::SetDo).empty());

    // Machine type 3: limits only on the X and Y profiles, no status read.
    sim.ClearJournal();
    card.m_Para.m_iMachineType = 3;
    card.EnableAxes(1);
    EXPECT_EQ(Calls(GtsCall::AxisOn).size(), 8u);
    EXPECT_EQ(Calls(GtsCall::LmtsOn).size(), 2u);
    EXPECT_TRUE(Calls(GtsCall::GetSts).empty());
    // Axis 2 still has its backlash of -0.05 from above, yet type 3 passes none on.
    EXPECT_TRUE(Calls(GtsCall::SetBacklash).empty());

    // Clearing the status: none on type 3, 4 on type 4, 8 on the others.
    const std::pair<int, std::size_t> clears[] = {{3, 0}, {4, 4}, {2, 8}};
    for (const auto& [type, count] : clears) {
        sim.ClearJournal();
        card.m_Para.m_iMachineType = type;
        card.ClearAxisStatus(1);
        EXPECT_EQ(Calls(GtsCall::ClrSts).size(), count) << type;
    }
}

// SetSoftLimit is given the axis, the upper limit and the lower limit, all in pulses. The last
// argument of SetAxisSoftLimits switches the limits on or off.
TEST_F(CardStartup, SoftLimitsInPulses) {
    GT_SetCardNo(0);
    GT_Open(0, 1);
    MachineParameters& p = card.m_Para;
    p.m_iMachineType = 2;
    card.BuildProfileMap();
    p.m_dPulseStep[2] = 100.0;  // axis 3, the lift of head 0
    p.m_MaximalCutterDepthX[0] = 5.0;
    p.m_CutterDepthAdd[0] = 2.0;
    p.m_iDirFlag[2] = -1;
    p.m_dAxisMinTrave[2] = -5.0;
    EXPECT_EQ(card.SetAxisSoftLimits(1, 3, 1), 1);
    // Upper: (5 + 2 + 3) * 100 = 1000, where the 3 is added by the card. Lower: the least travel
    // -5 turned by the direction -1 and times 100 gives 500.
    EXPECT_EQ(Calls(GtsCall::SetSoftLimit).back(), (std::vector<double>{3, 1000, 500}));

    // Axis 7 takes head 1's depth with head 2's addition, or the first slave head's on type 3.
    p.m_dPulseStep[6] = 10.0;
    p.m_MaximalCutterDepthX[1] = 4.0;
    p.m_CutterDepthAdd[2] = 1.5;
    p.m_MaximalCutterDepthX_X[0] = 8.0;
    p.m_CutterDepthAdd_X[0] = 1.0;
    card.SetAxisSoftLimits(1, 7, 1);
    // (4 + 1.5 + 3) * 10 = 85. On type 3 the same sum is (8 + 1 + 3) * 10 = 120.
    EXPECT_EQ(Calls(GtsCall::SetSoftLimit).back()[1], 85.0);
    p.m_iMachineType = 3;
    card.SetAxisSoftLimits(1, 7, 1);
    EXPECT_EQ(Calls(GtsCall::SetSoftLimit).back()[1], 120.0);
    p.m_iMachineType = 2;

    // An ordinary axis: its travel, signed by its direction.
    p.m_dPulseStep[1] = 200.0;
    p.m_iDirFlag[1] = 1;
    p.m_dAxisMaxTravel[1] = 1600.0;
    p.m_dAxisMinTrave[1] = -5.0;
    sim.ClearJournal();
    card.SetAxisSoftLimits(1, 2, 1);
    auto limits = Calls(GtsCall::SetSoftLimit);
    ASSERT_EQ(limits.size(), 2u);
    // The limits are first opened to the full 32-bit range and then set: 1600 * 200 = 320000 and
    // -5 * 200 = -1000.
    EXPECT_EQ(limits[0], (std::vector<double>{2, 2147483647.0, -2147483648.0}));
    EXPECT_EQ(limits[1], (std::vector<double>{2, 320000, -1000}));
    EXPECT_EQ(Calls(GtsCall::ClrSts).size(), 1u);

    // Axis 1 of the S3-T machine stays open.
    p.m_bisS3_T = 1;
    p.m_dPulseStep[0] = 200.0;
    // The travel alone would give 2500 * 200 = 500000, so the single call with the full range
    // comes from the S3-T option and not from a missing travel.
    p.m_dAxisMaxTravel[0] = 2500.0;
    sim.ClearJournal();
    card.SetAxisSoftLimits(1, 1, 1);
    limits = Calls(GtsCall::SetSoftLimit);
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0], (std::vector<double>{1, 2147483647.0, -2147483648.0}));

    // Disabled: no limits at all.
    sim.ClearJournal();
    card.SetAxisSoftLimits(1, 3, 0);
    EXPECT_EQ(Calls(GtsCall::SetSoftLimit).back(), (std::vector<double>{3, 2147483647.0, -2147483648.0}));
}

}  // namespace

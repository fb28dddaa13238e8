// The card object's start-up and shut-down: the parameter load and save, opening and configuring
// the cards and the extended module, enabling the axes with their limits, and closing everything.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/ParameterBounds.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/ThreadMessages.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kTextFileNotComplete = 1207;
constexpr int kTextCardClosed = 1301;
constexpr int kTextBackupNotUsable = 1720;
constexpr int kTextDamagedFileKept = 2830;
constexpr int kTextEntriesNotRead = 2831;
constexpr int kTextConfigMissing = 2832;
constexpr int kTextValueKept = 2833;
constexpr int kTextValueFromBackup = 2834;
constexpr int kTextLine = 2840;
constexpr int kTextMoreInTheLog = 2841;
constexpr int kTextEntriesOutOfRange = 2910;
// Entries named in the box; the log names all.
constexpr int kListedEntries = 12;

// The bounds are those of a 32-bit integer, whatever the width of long. As a pair of soft limits
// they leave the whole pulse range open, which is how SetAxisSoftLimits lifts a limit.
constexpr long kNoLimitPositive = std::numeric_limits<std::int32_t>::max();
constexpr long kNoLimitNegative = std::numeric_limits<std::int32_t>::min();

std::string ParameterFile(const char* name) {
    return ruviri::ProgramFolder() + g_strParameterFolder + name;
}

std::string BackupParameterFile() {
    return ruviri::ProgramFolder() + g_strBackupFolder + "VazovEduz.ini";
}

// Tells only that the file opens for reading; an empty file passes too, so its content has to be
// checked by whoever loads it.
bool CanRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// A length in pulses as the card takes it: truncated, held inside the card's 32-bit range.
long ToPulses(double value) {
    // True for NaN alone, which is unequal to itself. It would pass both range tests below and
    // reach the cast, whose result is undefined for it.
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(kNoLimitPositive))
        return kNoLimitPositive;
    if (value <= static_cast<double>(kNoLimitNegative))
        return kNoLimitNegative;
    // Truncates toward zero: 1234.9 gives 1234 and -1234.9 gives -1234. The tests above keep out
    // values that the cast could not represent.
    return static_cast<long>(value);
}

// A box text as one log line.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

void ShowAndLog(const std::string& text) {
    AfxMessageBox(text.c_str(), MB_SYSTEMMODAL);
    WriteLog(("error - " + OneLine(text)).c_str());
}

}  // namespace

// Loads the backup into a scratch object, so m_Para stays untouched while the operator's file is
// still in question. The backup counts as complete when it carries the same end marker that
// LoadParameters asks of the main file.
bool CNewMotionCard::BackupCopyIsComplete() {
    const std::string backup = BackupParameterFile();
    if (!CanRead(backup))
        return false;
    MachineParameters trial;
    trial.Load(backup.c_str());
    return trial.m_iFileWriteOKVar == kFileWriteOkMarker;
}

// Fills m_Para, then the libraries, then the tables derived from them. The result is 0 only when
// the operator declines to restore an incomplete file; unreadable entries or an unusable backup
// are reported and the load goes on with the values at hand.
int CNewMotionCard::LoadParameters() {
    ResetAxisState();
    const CString path = GetParameterFilePath();
    const std::string file = path.GetString();
    const MachineParameterFileFaults faults =
        LoadMachineParameterFileChecked(m_Para, path, BackupParameterFile().c_str());
    if (m_Para.m_iFileWriteOKVar != kFileWriteOkMarker) {
        // The last save did not finish (or the file is gone or empty): the operator restores the
        // backup copy or ends the program. The file as found is kept first, so that what its
        // readable part held is not lost with the restore or the next save.
        const std::string kept = ruviri::KeepDamagedParameterFile(file);
        std::string question = ruviri::TextOrBuiltin(kTextFileNotComplete) + "\n" + file;
        if (!kept.empty())
            question += "\n" + ruviri::TextOrBuiltin(kTextDamagedFileKept) + "\n" + kept;
        // Logged before the box opens, so the log has the question even if the program is ended
        // while the box waits.
        WriteLog(("error - " + OneLine(question)).c_str());
        if (AfxMessageBox(question.c_str(), MB_YESNO) != IDYES) {
            WriteLog(" the program ends: the parameter file was not restored");
            // Set before EndProgram because that call can return when an exit hook is installed.
            // The 0 returned below then stops OpenCards before it touches a card.
            m_bEnding = true;
            ruviri::EndProgram(0);
            return 0;
        }
        // A missing or itself incomplete backup copy would replace the file with a worse one (or
        // with nothing at all); keep what the file gave instead and say so.
        if (BackupCopyIsComplete() && RestoreMachineParameters()) {
            WriteLog((" restored " + file + " from " + BackupParameterFile()).c_str());
            Sleep(100);
            m_Para.Load(path);
        } else {
            ShowAndLog(ruviri::TextOrBuiltin(kTextBackupNotUsable) + "\n" + file);
        }
    } else if (faults.Any() && m_bParameterFaultsTold) {
        WriteLog(("error - entries of " + file + " could not be read; the values in use are kept").c_str());
    } else if (faults.Any()) {
        // Stays set for the life of the object, so the box comes once. A later load, such as the
        // one EmergencyReset causes through OpenCards while no card is open, writes a log line
        // instead of stopping the operator again.
        m_bParameterFaultsTold = true;
        // A complete file with entries that do not read: the operator learns which, and the file
        // as found is kept before the next save rewrites it.
        const std::string kept = ruviri::KeepDamagedParameterFile(file);
        std::string text;
        // Counts across all three fault lists together. With 2 stray lines, 9 unreadable entries
        // and 4 out of range, all 15 are logged, the box names the first 12, one of them out of
        // range, and its closing line gives 3 more.
        int listed = 0;
        auto add = [&](const std::string& line) {
            WriteLog(("error - " + file + " " + line).c_str());
            if (++listed <= kListedEntries)
                text += "\n" + line;
        };
        if (!faults.strayLines.empty() || !faults.entries.empty())
            text = ruviri::TextOrBuiltin(kTextEntriesNotRead) + "\n" + file;
        for (const auto& [line, content] : faults.strayLines)
            add(ruviri::TextOrBuiltin(kTextLine) + " " + std::to_string(line) + ": " + content.GetString());
        for (const MachineParameterFileFaults::Entry& fault : faults.entries) {
            std::string line = ruviri::TextOrBuiltin(kTextLine) + " " + std::to_string(fault.entry.line) +
                               ": [" + fault.entry.section.GetString() + "] " + fault.entry.key.GetString() +
                               "=" + fault.entry.text.GetString() + " -> ";
            // An empty replacement means the backup had no value to offer, so the text says that
            // the value in use stays; otherwise it shows the value that was taken.
            line += fault.replacement.IsEmpty()
                        ? ruviri::TextOrBuiltin(kTextValueKept)
                        : ruviri::TextOrBuiltin(kTextValueFromBackup) + " " + fault.replacement.GetString();
            add(line);
        }
        if (!faults.outOfRange.empty()) {
            // The blank line parts this group from the unreadable entries; when there were none,
            // text is still empty and the box begins with this heading.
            if (!text.empty())
                text += "\n";
            text += ruviri::TextOrBuiltin(kTextEntriesOutOfRange) + "\n" + file;
        }
        for (const MachineParameterFileFaults::OutOfRange& fault : faults.outOfRange) {
            const std::string entry = "[" + std::string(fault.section.GetString()) + "] " +
                                      fault.key.GetString() + "=" + fault.text.GetString();
            add(ruviri::TextOrBuiltin(kTextLine) + " " + std::to_string(fault.line) + ": " +
                ruviri::OutOfRangeLine(entry, fault.range, fault.taken));
        }
        if (listed > kListedEntries)
            text += "\n" + ruviri::TextOrBuiltin(kTextMoreInTheLog) + " " +
                    std::to_string(listed - kListedEntries);
        if (!kept.empty())
            text += "\n" + ruviri::TextOrBuiltin(kTextDamagedFileKept) + "\n" + kept;
        AfxMessageBox(text.c_str(), MB_ICONWARNING);
    }

    // The libraries, in this order, then the mill tool library.
    const ruviri::CardLibraryLoaders& loaders = ruviri::GetCardLibraryLoaders();
    if (loaders.loadMaterialLibrary)
        loaders.loadMaterialLibrary(*this);
    LoadToolInfoFile(m_arrCutterInfo, ParameterFile("ToolInfo.lib"));
    LoadMillToolInfoLib(m_arrMillToolInfo, ParameterFile("MillToolInfo.lib"));
    {
        // Must be declared before the lock: locals are destroyed in reverse order, so the mutex is
        // released first and the notes go after it. Swapped, a message box could hold the mutex
        // for as long as it stays open.
        ruviri::DeferredLibraryNotes notes;  // a box only after the lock is released
        std::lock_guard lock(m_hMillToolLibMutex);
        LoadMillToolLibPara(m_MillToolLib, ParameterFile("MillToolLib.ini").c_str());
    }

    BuildProfileMap();
    RefreshWorkingTables();
    // Set last, because ResetAndCloseCards and ShutDown save only with this flag. A first load
    // that was given up above therefore does not lead to a save over the file the operator may
    // still want to repair.
    m_bParametersLoaded = true;
    return 1;
}

// The working tables are refreshed even when the write fails, since they follow m_Para in memory
// and not the file; the result tells about the write alone.
bool CNewMotionCard::SaveParameters() {
    const bool saved = WriteMachineParameterFile(m_Para, GetParameterFilePath());
    RefreshWorkingTables();
    return saved;
}

int CNewMotionCard::OpenCards() {
    if (!LoadParameters())
        return 0;
    // The lowest card number that opens wins. Each of the three calls must succeed: a sum of the
    // codes could come to 0 from a failure and a refusal.
    int found = -1;
    // Runs from high to low without stopping, and each success overwrites found. If numbers 2 and
    // 0 both answer, found becomes 2 and then 0, so 0 is used.
    for (short number : {3, 2, 1, 0}) {
        unsigned long clock = 0;
        const short selected = CardSetCardNo(1, number);
        const short opened = CardOpen(1, 0, 1);
        const short clocked = CardGetClock(1, &clock);
        if (selected == 0 && opened == 0 && clocked == 0)
            found = number;
    }
    if (found < 0) {
        m_iCardOpenResult = 0;
        return 0;
    }
    unsigned long clock = 0;
    // The loop leaves number 0 selected whatever it found, so the number that answered has to be
    // selected again before the reset below.
    CardSetCardNo(1, static_cast<short>(found));
    CardGetClock(1, &clock);

    const short reset = CardReset(1);
    if (m_Para.m_iMachineType == 3)
        CardReset(2);
    if (reset != 0) {
        m_iCardOpenResult = 0;
        return 0;
    }
    m_bCardOpened = true;

    // These set the object's own record of the outputs and its stop flags; nothing is sent to the
    // card here.
    m_wOutputs[0] = m_wOutputs[1] = kAllOutputsOff;
    m_bStopMotion[0] = m_bStopMotion[1] = 1;
    LoadCardConfig();
    // Reached when the configuration file is missing and an exit hook let EndProgram return. The
    // axes are not enabled then, but m_bCardOpened is already set, so ShutDown still closes the
    // card.
    if (m_bEnding)
        return 0;
    OpenExtModule();
    m_iCardOpenResult = 1;
    return 1;
}

int CNewMotionCard::LoadCardConfig() {
    const std::string path = ParameterFile("MorvaneVazovEduz.cfg");
    if (!CanRead(path)) {
        const std::string text = ruviri::TextOrBuiltin(kTextConfigMissing) + "\n" + path;
        WriteLog(("error - " + OneLine(text)).c_str());
        AfxMessageBox(text.c_str());
        m_bEnding = true;
        ruviri::EndProgram(0);
        return 0;
    }
    if (const short code = CardLoadConfig(1, path.c_str()); code != 0) {
        const std::string text = ruviri::TextOrBuiltin(kTextFileNotComplete) + "\n" + path;
        WriteLog(("error - card configuration refused (" + std::to_string(code) + "): " + path).c_str());
        AfxMessageBox(text.c_str(), MB_YESNO);
        return 0;
    }
    return 1;
}

// Enables the axes of card 1 before anything else, whether or not an extension module is used, so
// this call belongs to every start. A result of 0 concerns the module alone: OpenCards does not
// ask for it and leaves the card open.
int CNewMotionCard::OpenExtModule() {
    EnableAxes(1);
    if (!m_Para.m_bUsingExtendIO)
        return 1;
    char text[96];
    short code = CardOpenExtMdl(1, "gts.dll");
    if (code != 0) {
        std::snprintf(text, sizeof text, "GT_OpenExtMdl error,error code = %d", code);
        ShowAndLog(text);
        return 0;
    }
    const std::string path = ParameterFile("krv_extmdl.cfg");
    if (!CanRead(path)) {
        ShowAndLog("Extend IO File Error");
        return 0;
    }
    code = CardLoadExtConfig(1, path.c_str());
    if (code != 0) {
        std::snprintf(text, sizeof text, "GT_LoadExtMdlConfig error,error code = %d", code);
        ShowAndLog(text);
        return 0;
    }
    // A port bit of 1 goes with a recorded state of 0 in m_bExtOutput. The two have opposite
    // senses and are set together here, in EmergencyReset and in ResetAndCloseCards.
    for (short bit = 0; bit < 16; ++bit)
        CardSetExtIoBit(1, 0, bit, 1);
    for (int& state : m_bExtOutput)
        state = 0;
    return 1;
}

// Saves first, while the parameters are still as the operator left them, then stops the workers
// and the motion, switches the axes off and closes the card last. EmergencyReset can change table
// sizes in m_Para, and such a change is not in this save.
void CNewMotionCard::ResetAndCloseCards() {
    if (m_bParametersLoaded)
        SaveParameters();
    if (const ruviri::win::ThreadId cutting = g_dwCutThreadId[0]; cutting != 0)
        ruviri::win::PostThreadMessage(cutting, kMsgStop);
    if (const ruviri::win::ThreadId second = g_dwCutThreadId[1]; second != 0)
        ruviri::win::PostThreadMessage(second, kMsgStopSecondWorker);
    g_bCardRunning[0] = g_bCardRunning[1] = 0;
    g_bCardPaused[0] = g_bCardPaused[1] = 0;
    m_bStopMotion[0] = m_bStopMotion[1] = 1;
    // Gives the workers time to see the messages and flags; it does not wait for them to end.
    Sleep(100);

    EmergencyReset();
    // Has to follow EmergencyReset, which ends by enabling the axes; done before it, this loop
    // would be undone.
    for (short card = 1; card <= 2; ++card) {
        for (short axis = 1; axis <= 8; ++axis) {
            CardLmtsOn(card, axis, -1);
            CardAxisOff(card, axis);
        }
    }
    const short reset = CardReset(1);
    if (reset != 0) {
        char text[48];
        std::snprintf(text, sizeof text, "Reset Error%d", reset);
        ShowAndLog(text);
        CardReset(1);
    }
    if (m_Para.m_bUsingExtendIO) {
        for (short bit = 0; bit < 16; ++bit)
            CardSetExtIoBit(1, 0, bit, 1);
        for (int& state : m_bExtOutput)
            state = 0;
        CardCloseExtMdl(1);
    }
    Sleep(50);
    CardClose(1);
    m_bCardOpened = false;
}

// The trapezoid mode is selected first, and the parameters are then read, changed and written
// back, so that fields not set here keep the card's values. Manual acceleration and deceleration
// are looked up by profile number, profile 3 using element 2; a profile outside the table keeps
// what the card reported.
void CNewMotionCard::TrapezoidSetUp(int card, short profile) {
    const short c = static_cast<short>(card);
    CardPrfTrap(c, profile);
    GtsTrapParameters trap;
    CardGetTrapPrm(c, profile, &trap);
    if (profile >= 1 && profile <= kAxisCount) {
        trap.acceleration = m_Para.m_dManualAcc[profile - 1];
        trap.deceleration = m_Para.m_dManualDec[profile - 1];
    }
    trap.smoothTime = 25;
    trap.startVelocity = 0;
    CardSetTrapPrm(c, profile, &trap);
    CardSetVel(c, profile, 10);
}

void CNewMotionCard::EnableAxes(int card) {
    const MachineParameters& p = m_Para;
    const short c = static_cast<short>(card);
    const bool fourAxes = (p.m_bIsGearMachine && p.m_bNewCard4Router) || p.m_iMachineType == 4;
    const short count = fourAxes ? 4 : 8;
    for (short axis = 1; axis <= count; ++axis) {
        const bool isXOrY = axis == m_nAxisProfile[1] || axis == m_nAxisProfile[2];
        if (p.m_iMachineType == 3) {
            if (isXOrY)
                CardLmtsOn(c, axis, -1);
            CardClrSts(c, axis, 1);
            CardAxisOn(c, axis);
            TrapezoidSetUp(card, axis);
            continue;
        }
        CardClrSts(c, axis, 1);
        CardAxisOn(c, axis);
        long status = 0;
        CardGetSts(c, axis, &status, 1);
        // The lift axis of this machine is driven from outside the trapezoid mode.
        if (p.m_iMachineType == 4 && !p.m_bisS3 && p.m_bSpecialMachine && axis == m_nAxisProfile[3])
            continue;
        if (axis == m_nAxisProfile[2]) {
            const double backlash = p.m_dAxisBackLash[1];
            // The card takes the size and the direction apart: -0.25 mm at 400 pulses per mm gives
            // 100 pulses with direction 0, and +0.25 mm gives 100 with direction 1. Only the
            // second axis is compensated, which is element 1 of the parameter arrays.
            CardSetBacklash(c, axis, ToPulses(std::fabs(backlash * p.m_dPulseStep[1])), 0,
                            backlash > 0 ? 1 : 0);
        }
        if (isXOrY)
            CardLmtsOn(c, axis, -1);
        TrapezoidSetUp(card, axis);
    }
    if (!m_bKeepLamps)
        SetStatusLamps(0);
}

void CNewMotionCard::ClearAxisStatus(int card) {
    const MachineParameters& p = m_Para;
    const bool fourAxes = p.m_iMachineType == 4 || (p.m_bIsGearMachine && p.m_bNewCard4Router);
    // Machine type 3 gets a count of 0, so no axis status is cleared for it and only the lamps are
    // handled.
    const short count = p.m_iMachineType == 3 ? 0 : (fourAxes ? 4 : 8);
    for (short axis = 1; axis <= count; ++axis)
        CardClrSts(static_cast<short>(card), axis, 1);
    if (!m_bKeepLamps)
        SetStatusLamps(0);
}

// The axis counts from 1: the parameter arrays use axis - 1, while the card is addressed by the
// profile mapped to that axis. The result is 1 on every path, also for an axis out of range, so it
// does not tell whether a limit was set.
int CNewMotionCard::SetAxisSoftLimits(int card, int axis, int enable) {
    if (axis < 1 || axis > kAxisCount)
        return 1;
    const MachineParameters& p = m_Para;
    const short c = static_cast<short>(card);
    const short profile = m_nAxisProfile[axis];
    const double pulsesPerMm = p.m_dPulseStep[axis - 1];
    if (enable != 1) {
        CardClrSts(c, profile, 1);
        CardSetSoftLimit(c, profile, kNoLimitPositive, kNoLimitNegative);
        return 1;
    }
    if (axis == 3 || axis == 5 || axis == 7 || axis == 9) {
        // The lift may travel down by the head's depth and its depth addition, plus 3 mm.
        double depth = 0.0;
        if (axis == 3) {
            depth = p.m_MaximalCutterDepthX[0] + p.m_CutterDepthAdd[0];
        } else if (axis == 5) {
            depth = p.m_MaximalCutterDepthX[1] + p.m_CutterDepthAdd[1];
        } else if (axis == 7) {
            depth = p.m_iMachineType == 3 ? p.m_MaximalCutterDepthX_X[0] + p.m_CutterDepthAdd_X[0]
                                          : p.m_MaximalCutterDepthX[1] + p.m_CutterDepthAdd[2];
        } else {
            depth = p.m_iMachineType == 3 ? p.m_MaximalCutterDepthX_X[1] + p.m_CutterDepthAdd_X[1]
                                          : p.m_MaximalCutterDepthX[1] + p.m_CutterDepthAdd[1];
        }
        // With a depth of 20 mm, an addition of 2 mm and 400 pulses per mm, the upper limit is 400
        // * 25 = 10000 pulses. The lower one comes from the axis's minimum travel and its
        // direction flag.
        CardSetSoftLimit(c, profile, ToPulses(pulsesPerMm * (depth + 3.0)),
                         ToPulses(p.m_iDirFlag[axis - 1] * pulsesPerMm * p.m_dAxisMinTrave[axis - 1]));
        return 1;
    }
    // The limits are opened before the travel limits are set, and an axis that leaves early below
    // stays open. With flag 1, 400 pulses per mm and a travel from -5 to 1300 mm, the final pair
    // is 520000 and -2000.
    CardClrSts(c, profile, 1);
    CardSetSoftLimit(c, profile, kNoLimitPositive, kNoLimitNegative);
    if (p.m_bisS3_T && profile == m_nAxisProfile[1])
        return 1;
    CardSetSoftLimit(c, profile,
                     ToPulses(p.m_iDirFlag[axis - 1] * pulsesPerMm * p.m_dAxisMaxTravel[axis - 1]),
                     ToPulses(p.m_iDirFlag[axis - 1] * pulsesPerMm * p.m_dAxisMinTrave[axis - 1]));
    return 1;
}

// Stops everything and brings the object back to its state after start-up: outputs off, latches
// cleared, axes enabled but no longer homed, so positions have to be established again before work
// goes on. The stop flags come first so that other threads give up before the card is halted under
// them.
int CNewMotionCard::EmergencyReset() {
    MachineParameters& p = m_Para;
    // Every waiting loop of the other threads ends on these before the card is stopped.
    m_bBusy = 0;
    m_bStopMotion[0] = 1;
    m_bAbortHeightMap = 1;
    m_bRunAborted = 1;
    g_bRunStopped = 1;
    g_bCardBusy = 0;
    g_bStopRequest = 1;

    // A card that is not open is opened again; its open state is 1 only once that succeeded.
    if (m_iCardOpenResult == 0) {
        CardOpen(1, 0, 1);
        CardReset(1);
        m_iCardOpenResult = OpenCards() == 1 ? 1 : 0;
    }
    StopCard(1);
    Sleep(50);
    // Also halts a motion that another thread started during the pause, before it saw the flags.
    StopCard(1);
    // Entered only with an open card; otherwise there is no motion to wait for. The positions are
    // updated after the idle test and before the break, so the stored ones are those of the
    // standstill.
    while (m_iCardOpenResult == 1) {
        Sleep(10);
        m_wInputs[0] = ReadInputWord(1);
        const bool idle = IsXYIdle(1);
        UpdatePositions();
        if (idle)
            break;
    }
    m_wOutputs[0] = m_wOutputs[1] = kAllOutputsOff;
    if (p.m_bUsingExtendIO) {
        CardResetExtMdl(1);
        for (short bit = 0; bit < 16; ++bit)
            CardSetExtIoBit(1, 0, bit, 1);
        for (int bit = 0; bit < 16; ++bit)
            m_bExtOutput[bit] = 0;
    }
    for (short axis = 1; axis <= 8; ++axis)
        CardClrSts(1, axis, 1);
    CardSetGpo(1, m_wOutputs[0]);
    m_wInputs[0] = ReadInputWord(1);

    for (int i = 0; i < kAxisCount; ++i) {
        m_bAxisHomed[i] = 0;
        m_dAxisPulseResidue[i] = 0.0;
        m_dAxisScale[i] = 1.0;
    }
    m_bBusy = 0;
    m_bCollisionLatched = m_bEmergencyLatched = m_bServoAlarmLatched = 0;
    m_bPressureLatched = m_bPotLatched = m_bSpindleAlarmLatched = 0;
    m_bLimitXLatched = m_bLimitYLatched = 0;
    m_bWatchStopped[0] = m_bWatchStopped[1] = 0;
    m_bWatchPaused[0] = m_bWatchPaused[1] = 0;
    m_bCrdStarted[0] = m_bCrdStarted[1] = 0;
    m_bTopCameraLocated = 0;
    m_bPrinterSwitched = m_bSecondHeadSwitched = m_bTapeHeadSwitched = m_bThirdCutterSwitched = 0;
    m_bAxisSwitched = 0;
    EnableAxes(1);

    if (p.m_iMachineType == 4 && p.m_combo_roller_material_check > 0) {
        const int before = p.m_bSmallMachine_roller_material ? 1 : 0;
        const int now = ReadInput(1, p.m_combo_roller_material_check) ? 1 : 0;
        p.m_bSmallMachine_roller_material = now;
        // Acts only when the input changed, so repeated resets do not shrink the table again. With
        // a roller 200 mm wide and a table of 1300 mm, the input coming on gives 1100 and going
        // off gives 1300 again; the axis's maximum travel moves by the same amount.
        if (now != before && p.m_dRollerWidth != 0.0) {
            const double change = now ? -p.m_dRollerWidth : p.m_dRollerWidth;
            const bool alongX = p.m_bisS3 && !p.m_bM83050;
            (alongX ? p.m_dTableSizeX : p.m_dTableSizeY) += change;
            p.m_dAxisMaxTravel[alongX ? 0 : 1] += change;
        }
    }
    return 1;
}

// Both branches save the parameters. A second call finds both flags cleared and returns at once.
void CNewMotionCard::ShutDown() {
    if (!m_bParametersLoaded && !m_bCardOpened)
        return;
    if (m_bCardOpened)
        ResetAndCloseCards();  // saves the parameters first
    else
        SaveParameters();
    WriteLog(GetLangText(kTextCardClosed));
    // Cleared only now, because ResetAndCloseCards saves the parameters only while it is set.
    m_bParametersLoaded = false;
}

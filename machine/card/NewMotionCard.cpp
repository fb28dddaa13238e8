#include "machine/card/NewMotionCard.h"

#include <modbus.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <system_error>

#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/CardCalls.h"
#include "machine/card/RunFlags.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr const char* kMachineParameterFile = "VazovEduz.ini";
constexpr const char* kProjectorParameterFile = "ProjectorPara.ini";

// The files of the full backup, the machine parameter file first.
constexpr const char* kBackupFiles[] = {
    kMachineParameterFile,
    "CaliPara.cal",
    "CameraPara.ini",
    "HeightMap.ini",
    "LocalHeightMap.ini",
    "MaterialInfo.lib",
    "PictureRecognitionPara.ini",
    "SealPartPara.ini",
    "SealPartPrintInfo.ini",
    "ToolInfo.lib",
};

enum class Direction { ToBackup, FromBackup };

std::string FolderPath(const char* folder) {
    return ruviri::ProgramFolder() + folder;
}

constexpr int kTextBackupFailed = 2836;
constexpr int kTextRestoreFailed = 2837;

// Copies one parameter file over its counterpart. The target is replaced through
// a temporary file and a rename, so a failed copy leaves the old target whole.
// The target folder is created when it is missing; a missing source is skipped.
// Returns why the copy failed, empty when it was made or skipped.
std::string CopyParameterFile(const char* name, Direction direction) {
    const std::string parameterFolder = FolderPath(g_strParameterFolder);
    const std::string backupFolder = FolderPath(g_strBackupFolder);
    const std::string source = (direction == Direction::ToBackup ? parameterFolder : backupFolder) + name;
    const std::string target = (direction == Direction::ToBackup ? backupFolder : parameterFolder) + name;

    std::error_code missing;
    if (!std::filesystem::exists(source, missing))
        return {};
    std::ifstream in(source, std::ios::binary);
    if (!in)
        return "cannot open " + source;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return "cannot read " + source;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ignored);
    return ruviri::WriteFileAtomically(target, bytes).error;
}

// Copies the files one after the other (a failed one does not stop the rest) and tells the
// operator, once, every file that was not copied and why, with a log line for each.
bool CopyParameterFiles(std::span<const char* const> names, Direction direction) {
    std::string failures;
    for (const char* name : names) {
        const std::string error = CopyParameterFile(name, direction);
        if (error.empty())
            continue;
        WriteLog(("error - " + std::string(name) + ": " + error).c_str());
        failures += "\n";
        failures += error;
    }
    if (failures.empty())
        return true;
    const int text = direction == Direction::ToBackup ? kTextBackupFailed : kTextRestoreFailed;
    AfxMessageBox((ruviri::TextOrBuiltin(text) + failures).c_str(), MB_ICONWARNING);
    return false;
}

}  // namespace

CNewMotionCard* g_pMotionCard = nullptr;

CNewMotionCard::CNewMotionCard() : m_pLastPoint(std::make_unique<CPoint3D>()) {
    ResetAxisState();
}

CNewMotionCard::~CNewMotionCard() {
    Close();
    if (m_pModbus != nullptr) {
        modbus_close(m_pModbus);
        modbus_free(m_pModbus);
        m_pModbus = nullptr;
    }
}

void CNewMotionCard::Close() {
    // A page run may be waiting for the window thread, which waits here for the run: it is stopped
    // before any join, by a stop that the run cannot clear at its start.
    const bool pageRun = PageRunClaimed();
    if (pageRun) {
        g_bCardClosing = 1;
        m_bRunIdle = 1;
    }
    // A worker's message box waits for the window thread, which joins the workers here: the boxes
    // of this card's workers stop waiting and answer as closed boxes, and those not yet shown
    // are not shown.
    for (ruviri::win::Thread& thread : g_hCutThread)
        thread.AskStop();
    m_hSnapshotThread.AskStop();
    for (auto& worker : m_workers)
        worker->AskStop();
    // The cutting thread and the job snapshot use the object too: a running job is stopped, and
    // both end before it goes.
    for (ruviri::win::Thread& thread : g_hCutThread) {
        if (thread.Joinable() && !thread.Finished())
            StopCutting();
        thread.Join();
    }
    m_hSnapshotThread.Join();
    // The command and homing workers use the object: they end before it goes.
    EndHomeAll();
    for (auto& worker : m_workers)
        worker->Join();
    m_workers.clear();
    if (pageRun)
        g_bCardClosing = 0;
    ShutDown();
}

int CNewMotionCard::GetAxisCardNo(int axis) const {
    switch (axis) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 7:
        case 8:
        case 12:
            return 1;
        case 5:
        case 6:
            return m_Para.m_iMachineType == 3 ? 2 : 1;
        default:
            return 2;
    }
}

void CNewMotionCard::BuildProfileMap() {
    const MachineParameters& p = m_Para;
    m_bCardPair[0] = m_bCardPair[1] = 0;
    if (p.m_iMachineType == 3) {
        // Axes 1 to 8 keep the profiles they have on this machine type.
        for (int axis = 9; axis <= kAxisCount; ++axis)
            m_nAxisProfile[axis] = 0;
        for (int cutter = 0; cutter < 2; ++cutter)
            m_bCardPair[cutter] = p.m_iUsingCutter[cutter] != 0 ? 1 : 0;
        return;
    }
    for (int axis = 1; axis <= kAxisCount; ++axis)
        m_nAxisProfile[axis] = 0;
    for (int axis = 1; axis <= 4; ++axis)
        m_nAxisProfile[axis] = static_cast<short>(axis);
    if (p.m_iMachineType == 2) {
        for (int axis = 5; axis <= 8; ++axis)
            m_nAxisProfile[axis] = static_cast<short>(axis);
    } else if (p.m_iMachineType != 0) {
        m_nAxisProfile[5] = 5;
        m_nAxisProfile[6] = 6;
        m_nAxisProfile[7] = p.m_bX8AssistFeed ? 7 : 0;
    }
    if (p.m_bIsGearMachine && p.m_bNewCard4Router) {
        for (int axis = 5; axis <= 8; ++axis)
            m_nAxisProfile[axis] = 0;
        if (p.m_bUsePrinterFun || p.m_iPort4Cutter3 > 0)
            m_nAxisProfile[8] = 10;
    }
}

void CNewMotionCard::ResetAxisState() {
    for (int i = 0; i < kAxisCount; ++i) {
        m_bAxisHomed[i] = 0;
        m_dAxisPulseResidue[i] = 0.0;
        m_dAxisScale[i] = 1.0;
    }
    m_bBusy = 0;
    m_dPendingDistance = 0.0;
    m_dPendingSpeedScale = 1.0;
    for (int k = 0; k < 16; ++k)
        m_wBitMask[k] = static_cast<std::uint16_t>(1u << k);
}

void CNewMotionCard::RefreshWorkingTables() {
    for (int i = 0; i < kAxisCount; ++i) {
        m_dAxisPulsePerMm[i] = m_Para.m_dPulseStep[i];
        m_iAxisDirSign[i] = m_Para.m_iDirFlag[i];
    }
    m_iCurrentHead = g_iCurrentHead.load();
}

double CNewMotionCard::GetAxisPosPulses(int axis) {
    if (axis < 1 || axis > kAxisCount)
        return 0.0;
    double pulses = 0.0;
    CardGetPrfPos(static_cast<short>(GetAxisCardNo(axis)), m_nAxisProfile[axis], &pulses, 1);
    return pulses;
}

double CNewMotionCard::GetAxisPos(int axis) {
    const double pulses = GetAxisPosPulses(axis);
    if (axis < 1 || axis > kAxisCount || m_Para.m_dPulseStep[axis - 1] == 0.0)
        return 0.0;
    return pulses / m_Para.m_dPulseStep[axis - 1];
}

void CNewMotionCard::ReadAxisProfilePos(int axis) {
    if (axis < 1 || axis > kAxisCount)
        return;
    const MachineParameters& p = m_Para;
    short profile = m_nAxisProfile[axis];
    // The printer, tape head and second head ride on the shared profile 4.
    if (axis == 8 && (p.m_bUsePrinterFun || (p.m_bTapeFun && p.m_iMachineType == 4)))
        profile = 4;
    if (axis == 6 && p.m_bisS3_T && p.m_bisS3)
        profile = 4;
    double pulses = 0.0;
    CardGetPrfPos(static_cast<short>(GetAxisCardNo(axis)), profile, &pulses, 1);
    m_dAxisProfilePos[axis] = pulses;
}

void CNewMotionCard::ZeroAxisPos(int axis) {
    if (axis < 1 || axis > kAxisCount)
        return;
    CardZeroPos(static_cast<short>(GetAxisCardNo(axis)), m_nAxisProfile[axis], 1);
}

bool CNewMotionCard::IsReady() const {
    return m_bBusy == 0 && g_bCardBusy == 0;
}

int CNewMotionCard::CheckToolCode(int code) {
    return (code >= 0 && code <= 12) || code == 17 ? code : -1;
}

double CNewMotionCard::DistanceTo(const CPoint3D& point, double x, double y, double z) {
    return point.DistanceTo(CPoint3D(x, y, z));
}

bool CNewMotionCard::GreaterMinX(CCompoundCurve* a, CCompoundCurve* b) {
    return a->GetBoundingRect(false).m_dMinX > b->GetBoundingRect(false).m_dMinX;
}
bool CNewMotionCard::GreaterMaxX(CCompoundCurve* a, CCompoundCurve* b) {
    return a->GetBoundingRect(false).m_dMaxX > b->GetBoundingRect(false).m_dMaxX;
}
bool CNewMotionCard::GreaterMinY(CCompoundCurve* a, CCompoundCurve* b) {
    return a->GetBoundingRect(false).m_dMinY > b->GetBoundingRect(false).m_dMinY;
}
bool CNewMotionCard::GreaterMaxY(CCompoundCurve* a, CCompoundCurve* b) {
    return a->GetBoundingRect(false).m_dMaxY > b->GetBoundingRect(false).m_dMaxY;
}

CString CNewMotionCard::GetParameterFilePath() {
    return CString(FolderPath(g_strParameterFolder) + kMachineParameterFile);
}

CString CNewMotionCard::GetParameterFileName() {
    return kMachineParameterFile;
}

bool CNewMotionCard::BackupAllParameters() {
    return CopyParameterFiles(kBackupFiles, Direction::ToBackup);
}

bool CNewMotionCard::RestoreAllParameters() {
    return CopyParameterFiles(kBackupFiles, Direction::FromBackup);
}

bool CNewMotionCard::BackupMachineParameters() {
    return CopyParameterFiles(std::span(&kMachineParameterFile, 1), Direction::ToBackup);
}

bool CNewMotionCard::RestoreMachineParameters() {
    return CopyParameterFiles(std::span(&kMachineParameterFile, 1), Direction::FromBackup);
}

bool CNewMotionCard::BackupProjectorParameters() {
    return CopyParameterFiles(std::span(&kProjectorParameterFile, 1), Direction::ToBackup);
}

bool CNewMotionCard::RestoreProjectorParameters() {
    return CopyParameterFiles(std::span(&kProjectorParameterFile, 1), Direction::FromBackup);
}

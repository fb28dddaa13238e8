#pragma once
// The motion card object: the one object through which the program drives its
// motion cards. It holds the machine parameter set as its first member and owns
// the parameter file's path and the backup and restore of the parameter folder.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "geometry/math/Box3D.h"
#include "geometry/math/Point3D.h"
#include "geometry/records/PointSegment.h"
#include "machine/card/CardDocument.h"
#include "machine/card/CuttingJobDescription.h"
#include "machine/parameters/CutterInfo.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/MachineParameters.h"
#include "machine/parameters/MaterialInfo.h"
#include "machine/parameters/MillToolInfo.h"
#include "machine/parameters/MillToolLibParameters.h"
#include "platform/mfc/Mfc.h"
#include "platform/win/Thread.h"

class CCompoundCurve;
class CDialogReverseCut;
class CMachinePathPasses;
typedef struct _modbus modbus_t;

// Outputs of a card's general output word; a bit of 0 is an output that is on.
inline constexpr std::uint16_t kAllOutputsOff = 0xFFFF;
// The extended module remembers 16 outputs of module 0, then 16 per module for modules 0 to 3.
inline constexpr int kExtOutputCount = 16 + 64;
// The profile-map entries, index 1 to 14 used.
inline constexpr int kProfileMapSize = kAxisCount + 1;
// The per-axis position table of the shared-axis switching and the position read-back.
inline constexpr int kAxisPositionCount = 16;

// Logical axes are 1 to 14, heads 0 to 4 (head 4 the reference head), cards 1 and 2; output and
// input numbers are 1 to 16. Operations answer 1 for done and 0 for a failure or a refusal.
class CNewMotionCard {
public:
    // Nothing touches the cards.
    CNewMotionCard();
    // Once the parameters were loaded: saves them, resets the machine, closes the cards and writes
    // text 1301 to the log; then closes the Modbus context.
    virtual ~CNewMotionCard();
    // What the destruction does before the object goes: ends the workers, then saves the
    // parameters and closes the card (ShutDown). The program calls it at its end while it still
    // holds the single-instance lock, so that a later copy reads the files only once they are
    // written. A second call does nothing more.
    void Close();
    CNewMotionCard(const CNewMotionCard&) = delete;
    CNewMotionCard& operator=(const CNewMotionCard&) = delete;

    // The machine parameter set, loaded from and saved to GetParameterFilePath().
    // Readers take its members at the moment of use.
    MachineParameters m_Para;

    // The document whose jobs the card's worker routines run; null until the main view's first
    // update, and again when that document goes.
    CCardDocument* m_pDoc = nullptr;

    // The routines of the document's long edits: each answers 0 while the card holds no document,
    // else runs the document's edit of its name on the calling thread and answers 1. The program
    // starts these edits on the document's own worker (CRuviRIDoc::StartBackgroundOperation), not
    // through the card. In the order of the document's large edits:
    int CopySelectionTask();    // CopySelectionToClipboard
    int CopyMirroredTask();     // CopySelectionMirrored
    int PasteTask();            // PasteClipboard
    int FinishDragMoveTask();   // FinishDragMove
    int MoveSelectionTask();    // MoveSelection
    int RotateSelectionTask();  // RotateSelection
    int ScaleSelectionTask();   // ScaleSelection
    int MirrorSelectionTask();  // MirrorSelection
    int ArrayCopiesTask();      // MakeArrayCopies
    int NestPartsTask();        // BuildNestPartsInBackground
    // The page split at m_Para.m_dPageLength; also 0 while another split runs.
    int SplitPagesTask();
    // The array job, the sheet job and the recognition pass of the camera image.
    int ArrayPartsTask();
    int NestPartsOnSheetsTask();
    int RecognizeCameraImageTask();

    // Working values that the parameter file does not hold.
    // Per head 1 to 5 (index 0 to 4): the loaded job keeps its own cutting order for that head.
    unsigned char m_bManualOrder[kCutterCount]{};
    // Where the interactive shapes place a new shape, mm.
    double m_dRefPointX = 0.0;
    double m_dRefPointY = 0.0;
    // Per axis (index axis - 1): 1 once the axis has been homed since the last reset.
    int m_bAxisHomed[kAxisCount]{};
    // Set while Shift, respectively Ctrl, is held, as the keyboard router last saw it; the jog
    // reads them on its own thread.
    std::atomic<int> m_bShiftDown{0};
    std::atomic<int> m_bCtrlDown{0};
    // The numeric-keypad key 1 to 4 held down, 0 for none, as the application's key filter saw it.
    int m_nKeypadKeyDown = 0;
    // The customised path settings of the cutter assignment that the parameter file has no key
    // for; they are not written to the file. The tool diameter is in mm (0: keep the infill
    // cutter radius).
    double m_dPathToolDia = 0.0;
    int m_nPathCount = 0;
    int m_nPathCreaseValue = 0;
    int m_nPathMode = 0;

    // The mill tool library "MillToolLib.ini", loaded with the parameters. The dialogs, the tool
    // change and the tool-setting worker share it: copy and change it through the two accessors,
    // which hold m_hMillToolLibMutex (a change is saved under it, so no save writes half of one).
    MillToolLibParameters m_MillToolLib;
    std::mutex m_hMillToolLibMutex;
    MillToolLibParameters CopyMillToolLib();
    bool ChangeMillToolLib(const std::function<void(MillToolLibParameters&)>& change);
    // The mill-tool information library "MillToolInfo.lib", one list per tool type 0 to 3.
    CMillToolInfoList m_arrMillToolInfo[kMillToolTypeCount];
    // The cutter information lists "ToolInfo.lib", one per cutter type, loaded with the parameters.
    CCutterInfoList m_arrCutterInfo[kCutterListCount];
    // The material library "MaterialInfo.lib", one list per tool type; the layer panel edits it.
    MaterialInfoList m_arrMaterialInfo[kMaterialListCount];

    // --- Axis model -------------------------------------------------------------------------
    // Working copies of the per-axis parameters (index axis - 1), refreshed after every load.
    double m_dAxisPulsePerMm[kAxisCount]{};
    int m_iAxisDirSign[kAxisCount]{};
    // The card profile that drives logical axis i (index 1 to 14); 0: the axis does not exist.
    short m_nAxisProfile[kProfileMapSize]{};
    // Machine type 3: whether each of the two cutters is in use.
    int m_bCardPair[2]{};
    // The fraction of a pulse left over by the last relative move of each axis.
    double m_dAxisPulseResidue[kAxisCount]{};
    // Speed scale of each axis's moves.
    double m_dAxisScale[kAxisCount]{};
    // The last profile position read per logical axis, pulses (index = axis); the shared axis 4
    // keeps the position of the mechanism it does not drive here.
    double m_dAxisProfilePos[kAxisPositionCount]{};
    // 1 << k for k 0 to 15.
    std::uint16_t m_wBitMask[16]{};
    // The output word last written to each card and the input word last read.
    std::uint16_t m_wOutputs[2]{kAllOutputsOff, kAllOutputsOff};
    // Each change of an output word is read, changed and written under this lock: the cutting
    // thread and the view's safety poll switch outputs at the same time.
    std::mutex m_hOutputMutex;
    // Written by the card's threads and the view's safety poll alike.
    std::atomic<std::uint16_t> m_wInputs[2]{0xFFFF, 0xFFFF};
    // Remembered extended outputs: module 0's 16, then index 16 + module * 16 + bit - 1.
    int m_bExtOutput[kExtOutputCount]{};
    // Set while a motion command of the dispatcher runs.
    std::atomic<int> m_bBusy{0};
    // Per card: the stop commands end every wait loop of a motion.
    std::atomic<int> m_bStopMotion[2]{};
    // Per card: set once the coordinate system's motion started; the run's thread, the position
    // poll and the window's commands read and write it.
    std::atomic<int> m_bCrdStarted[2]{};
    // The pending motion command's distance (mm) and speed scale.
    double m_dPendingDistance = 0.0;
    double m_dPendingSpeedScale = 1.0;
    // Set: the axis enabling leaves the status lamps as they are.
    int m_bKeepLamps = 0;
    // 1 while the card is open (OpenCards and the emergency reset's reopening set it), else 0.
    int m_iCardOpenResult = 1;
    // Sheets loaded by the suction cups since the paper stack was last raised; the sheet loader
    // adds to it on the cutting thread while the stack follower resets it on its own.
    std::atomic<double> m_dSheetCount{0.0};
    // The switched states of the shared axis 4: which second mechanism profile 4 drives.
    int m_bPrinterSwitched = 0;
    int m_bSecondHeadSwitched = 0;
    int m_bTapeHeadSwitched = 0;
    int m_bThirdCutterSwitched = 0;
    int m_bAxisSwitched = 0;

    // The curves of the running page in sending order and the index of the one executing (-1
    // before the first), guarded by m_hRunListMutex.
    std::vector<CCompoundCurve*> m_RunCurves;
    int m_iCurrentCurveIndex = -1;
    std::mutex m_hRunListMutex;
    std::mutex m_hProfileTraceMutex;
    std::mutex m_hCutTraceMutex;
    // The area whose suction zones were last switched on.
    CBox3D m_boxActiveZone;
    // The sheet that a reverse-side run cuts: its lower-left corner is the job's reference point.
    // The run sets it before it locates the sheet; the re-registration moves it with the sheet.
    CBox3D m_rcSheet;
    // The last point sent to the look-ahead buffer.
    std::unique_ptr<CPoint3D> m_pLastPoint;
    // The Modbus I/O device, owned; null while none is open.
    modbus_t* m_pModbus = nullptr;

    int GetCurrentHead() const { return m_iCurrentHead; }
    void SetCurrentHead(int head) { m_iCurrentHead = head; }

    // 1 or 2.
    int GetAxisCardNo(int axis) const;
    // Fills m_nAxisProfile and m_bCardPair from the machine type and options.
    void BuildProfileMap();
    // Forgets every homing and pulse residue, scale 1, not busy, no pending jog; the bit masks.
    void ResetAxisState();
    // Copies the per-axis parameters into the working tables and takes the current head.
    void RefreshWorkingTables();
    // The axis's profile position, mm and pulses.
    double GetAxisPos(int axis);
    double GetAxisPosPulses(int axis);
    // Reads the profile that now drives the axis's mechanism into m_dAxisProfilePos.
    void ReadAxisProfilePos(int axis);
    void ZeroAxisPos(int axis);
    bool IsReady() const;
    // The tool code for 0 to 12 and 17, -1 for any other.
    static int CheckToolCode(int code);
    void IncrementSheetCount() { m_dSheetCount.fetch_add(1.0); }
    static double DistanceTo(const CPoint3D& point, double x, double y, double z);
    // Sort predicates: a before b when a's bound is greater.
    static bool GreaterMinX(CCompoundCurve* a, CCompoundCurve* b);
    static bool GreaterMaxX(CCompoundCurve* a, CCompoundCurve* b);
    static bool GreaterMinY(CCompoundCurve* a, CCompoundCurve* b);
    static bool GreaterMaxY(CCompoundCurve* a, CCompoundCurve* b);

    // --- Start-up, configuration, reset and parameter files ----------------------------------
    // Loads the parameter set and the libraries; 0 when the operator chose to end the program.
    int LoadParameters();
    // Writes the parameter set, then refreshes the working tables. False when the file was not
    // written (shown and logged; the set in memory stays as it is).
    bool SaveParameters();
    // 1 when a card is open and configured.
    int OpenCards();
    int LoadCardConfig();
    int OpenExtModule();
    void ResetAndCloseCards();
    void EnableAxes(int card);
    void ClearAxisStatus(int card);
    int SetAxisSoftLimits(int card, int axis, int enable);
    // Stops everything, switches every output off and forgets every homing; always 1.
    int EmergencyReset();
    // Shows the card library's error code to the operator (nothing for 0, 1, 7 and -1).
    void ReportCardError(int code);

    // --- Digital inputs and outputs -----------------------------------------------------------
    int SetOutputOn(int card, int bit);
    int SetOutputOff(int card, int bit);
    bool IsOutputOn(int card, int bit);
    int OutputOnWait(int card, int bit, int ms);
    int OutputOffWait(int card, int bit, int ms);
    int AllOutputsOff(int card);
    bool ReadInput(int card, int bit);
    std::uint16_t ReadInputWord(int card);
    int IsHomeSwitch(int card, int profile);
    bool IsLimitSwitch(int card, int profile, bool negative);
    bool IsAxisAlarm(int card, int axis);
    bool IsAxisAlarmByProfile(int card, int axis);
    int IsAxisHomed(int axis) const;

    int SetExtOutputOn(int bit);
    int SetExtOutputOff(int bit);
    int ExtOutputOnWait(int bit, int ms);
    int ExtOutputOffWait(int bit, int ms);
    int GetExtOutputState(int bit) const;
    int SetModuleOutputOn(int module, int bit);
    int SetModuleOutputOff(int module, int bit);
    int ModuleOutputOnWait(int module, int bit, int ms);
    int ModuleOutputOffWait(int module, int bit, int ms);
    int GetModuleOutputState(int module, int bit) const;
    bool ReadExtInput(int module, int bit, int* value);

    int ModbusWriteBits(const std::vector<std::uint8_t>& values, int ms);
    // Opens a Modbus RTU context on the serial port (9600 baud, 8N1, slave 1, 500 ms answer
    // time-out) and makes it the card's Modbus link, closing the one before. 0 and the library's
    // error text when the port cannot be opened; the card then has no Modbus link.
    int ConnectModbus(const CString& port, CString* error = nullptr);
    // Hands the card a context opened elsewhere (owned from now on); null disconnects.
    void SetModbusContext(modbus_t* context);
    // A failed request (no answer, or a garbled or over-long one) fails alone: what is left of its
    // answer is flushed from the link, so the next request reads its own answer.
    int ModbusSetBit(int bit, int ms);
    int ModbusClearBit(int bit, int ms);
    // 1 for an input that is on, 0 for one that is off, kModbusReadFailed when it could not be read
    // (no link, no answer, or an answer that is not one); a failure is never read as "off".
    static constexpr int kModbusReadFailed = -1;
    int ModbusReadBit(int bit);

    // The three status lamps: 0 idle, 1 running, 2 paused, 3 alarm.
    void SetStatusLamps(int state);

    // --- Position read-back and progress --------------------------------------------------------
    // Publishes the machine position, marks the run curves cut, being cut and next, follows the
    // cut area with the suction zones and samples the real-time traces.
    void UpdatePositions();
    // The published position as one copy; the position read-back publishes it under the same lock.
    CPoint3D ReadMachinePosition();
    std::mutex m_hPositionMutex;
    // The real-time traces: encoder entries beside the profile dots, under m_hProfileTraceMutex.
    // The head tracks (one list of point lists per head) under m_hTrackMutex.
    std::vector<std::vector<CPoint3D>> m_vecHeadTracks[kCutterCount];
    std::mutex m_hTrackMutex;
    // Set while the machine carries material (paper stack ready), read by the jog.
    int m_bPaperStackReady = 0;

    // --- Buffer room, deferred start, two-axis heads, knife angle ------------------------------
    // crd: the coordinate system (1 unless named) in these and the look-ahead stream's calls.
    int GetCrdSpace(int card, short crd = 1);
    // 0 when the coordinate system runs or already ran, 1 when its start failed (text 637).
    int StartCrdOnce(int card, short crd = 1);
    bool IsTwoAxisHead(int head) const;
    int WrapKnifeAngle();

    // --- Look-ahead segment sending -------------------------------------------------------------
    // The optional speed of a segment in place of the head's speed (m per minute).
    struct SegmentSpeed {
        double speed = 0.0;
    };
    void SetupLookAhead(int card, int headKind, short crd = 1);
    // One straight segment from the last sent point to the target (mm); 1 sent or not needed, 0
    // the run must end.
    int SendMoveSegments(int card, int headKind, int moveFlags, const CPoint3D& target, long segmentNumber,
                         int moveKind, void* stopContext, int toolDown, const SegmentSpeed* speed,
                         short crd = 1);
    // One arc through the look-ahead buffer from the start point over the middle point to the end
    // point (mm, the reference point's coordinates); a start equal to the end is a full circle.
    // 1 sent, 0 the run must end.
    int SendArcSegment(int card, int headKind, const CPoint3D& start, const CPoint3D& middle,
                       const CPoint3D& end, long segmentNumber, double speed, double acceleration);
    // The dimension of coordinate system 1 as the last look-ahead set-up made it.
    int m_iCrdDimension = 2;
    int m_iLookAheadHeadKind = 0;
    // The lift axis of coordinate system 1 as the last look-ahead set-up made it.
    int m_iLiftAxisOfCrd = 3;
    long m_lSegmentCounter[2]{};

    // --- Coordinate-system start and wait --------------------------------------------------------
    void StartCrdAndWait(int card, short crd = 1);
    void WaitCrdDone(int card);
    // True (and the job stopped, with its message) when the card stopped the system on a limit
    // switch, a servo alarm or the emergency stop rather than at its end.
    bool EndStoppedByMachine(int card);
    // False (the run stopped, with the axis and its limit in the message) when the arc from a to b
    // about (cx, cy) would leave the travel of X or Y; machine coordinates, mm.
    bool ArcInsideTravel(const CPoint3D& a, const CPoint3D& b, double cx, double cy, bool ccw, bool full);
    // The run bodies of the cutting thread.
    int RunCuttingJob(int card, void* parameter);
    int RunBufferedIoJob(int card, void* parameter);
    // The same bodies on the job their start gave the thread when it made it: a job handed later
    // by another start is not theirs.
    int RunCuttingJob(int card, void* parameter, const CuttingJobDescription& job);
    int RunBufferedIoJob(int card, void* parameter, const CuttingJobDescription& job);

    // --- G-code program runs --------------------------------------------------------------------
    // The router program's blocks from the second on (the first is the program's start) at the
    // table origin, program Z mapped to machine Z as depth + depth addition - z - thickness; the
    // list is the caller's copy, the blocks are converted to mm in place. The program's first move
    // is approached at the travel speed with the head raised (a cut at its start, a rapid above
    // its end), then run as programmed; each block runs at its own feed, rapids at the head's
    // travel speeds, dwells as the card's buffered delay in their place; arcs the card cannot cut
    // (other planes, helices) go as chords. 0 empty, 1 sent, -1 failed or stopped (text 1055
    // shown and logged).
    int SendGCodeBlocks(int card, int head, std::vector<PointSegment*> blocks, void* stopContext,
                        bool secondCutter, short crd = 1);
    // Whether every move of the router program stays within the travel of X and Y and no deeper
    // than the head may go; otherwise false, with the first such move's line, axis and limit shown
    // and logged. Nothing is sent. The blocks are converted to mm in place. aboveHeadLine, when
    // given, receives the line of the first point above the raised head (held at the top when
    // run), 0 when there is none.
    bool CheckGCodeExtent(int head, std::vector<PointSegment*> blocks, bool secondCutter,
                          int* aboveHeadLine = nullptr);
    // The blocks a curve carries, with the lift-axis tool moves between them: 0 empty or a block
    // refused (no message), 1 sent or ended by the operator.
    int SendGCodeCurve(int card, int head, std::vector<PointSegment*> blocks, CCompoundCurve* curve,
                       void* stopContext, bool secondCutter, short crd = 1);
    // One straight program move to the point (mm, the reference point's coordinates). kind: 0
    // rapid, 1 feed, 2 Z rising, 3 Z falling; the speed is the feed rate (mm/min) unless the
    // head's speeds are chosen for programs; the spindle speed is not used. 1 sent, 0 refused.
    int SendGCodeLine(int card, int head, int extra, const CPoint3D& point, int kind, bool fast,
                      double feedRate, double spindle, int fifo, void* stopContext, short crd = 1);
    // One arc in the XY plane at the height of the last sent point, from that point to the end
    // about the centre: by the centre when centreForm is set (a full circle), else by the radius.
    // The arc keeps the height: a helix is not for this sender. An arc of another plane (arcMode
    // not 0) is refused (0); the block sender cuts those and helices as chords.
    int SendGCodeArc(int card, int head, int extra, const CPoint3D& end, const CPoint3D& centre,
                     double radius, bool clockwise, bool centreForm, int arcMode, int kind, double feedRate,
                     double spindle, int fifo, void* stopContext, short crd = 1);

    // --- Single-axis moves, stops, move to a point ----------------------------------------------
    int MoveAxisBy(int card, int axis, double distance);
    int MoveAxisTo(int card, int axis, double position);
    int MoveAxisRelative(int card, int axis, double distance);
    int MoveAxisPulses(int card, int axis, long pulses);
    int StartAxisPulses(int card, int axis, long pulses);
    int StartAxisPulsesAtSpeed(int card, int axis, long pulses, double velocity);
    void StopCard(int card);
    double ClampXTarget(double& x);
    double ClampYTarget(double& y);
    double ClampLiftTarget(int head, double& z, const CPoint3D& point, int toolDown);
    // The deepest lift target of the head that the clamp lets through, where it puts a deeper
    // one, and whether the height map's compensation is added to a target first (then a target
    // above the raised head is put at 0).
    struct LiftLimit {
        double deepest;
        double clampTo;
        bool compensated;
    };
    LiftLimit LiftLimitOf(int head, int toolDown) const;
    // The height map's compensation at the point, 0 while no map is in use.
    double HeightCompensation(const CPoint3D& point) const;
    int MoveToPoint(int card, int headKind, int moveFlags, const CPoint3D& target, int moveKind);
    int MoveToPointPlain(int card, int headKind, int moveFlags, const CPoint3D& target, int moveKind);
    int MoveToCommandPoint(int headKind, int moveFlags);
    int MoveToCommandPointPlain(int headKind, int moveFlags);
    int MoveToCommandPointCard2(int headKind, int moveFlags);
    int AxesStatusClear(int card);
    int MoveAxis1By(double d) { return MoveAxisBy(GetAxisCardNo(1), 1, d); }
    int MoveAxis2By(double d) { return MoveAxisBy(GetAxisCardNo(2), 2, d); }
    int MoveAxis3By(double d) { return MoveAxisBy(GetAxisCardNo(3), 3, d); }
    int MoveAxis4By(double d) { return MoveAxisBy(GetAxisCardNo(4), 4, d); }
    int MoveAxis9By(double d) { return MoveAxisBy(GetAxisCardNo(9), 9, d); }
    int MoveAxis10By(double d) { return MoveAxisBy(GetAxisCardNo(10), 10, d); }
    int MoveAxis11By(double d) { return MoveAxisBy(GetAxisCardNo(11), 11, d); }
    int MoveAxis12By(double d) { return MoveAxisBy(GetAxisCardNo(12), 12, d); }
    int MoveHead1LiftBy(double d);
    int MoveHead2LiftBy(double d);
    int MoveHead1RotaryBy(double d);
    int MoveAxis8By(double d);
    int MoveAxis3To(double x) { return MoveAxisTo(1, 3, x); }
    int MoveAxis4To(double x) { return MoveAxisTo(1, 4, x); }
    int MoveAxis5To(double x) { return MoveAxisTo(1, 5, x); }
    int MoveAxis6To(double x) { return MoveAxisTo(1, 6, x); }
    int MoveAxis7To(double x) { return MoveAxisTo(1, 7, x); }
    int MoveAxis8To(double x) { return MoveAxisTo(1, 8, x); }
    int MoveAxis13To(double x) { return MoveAxisTo(1, 13, x); }
    int MoveAxis14To(double x) { return MoveAxisTo(1, 14, x); }
    int NoOpFalse() { return 0; }
    int ReturnReady() { return 1; }
    // The target point of the pending motion command, mm.
    CPoint3D m_ptPendingTarget;

    // --- Continuous jog --------------------------------------------------------------------------
    bool JogAxis(int axis);
    int StopJog(int axis);
    bool JogAxis1() { return JogAxis(1); }
    bool JogAxis2() { return JogAxis(2); }
    bool JogAxis3() { return JogAxis(3); }
    bool JogAxis4() { return JogAxis(4); }
    bool JogAxis8() { return JogAxis(8); }
    bool JogAxis9() { return JogAxis(9); }
    bool JogAxis10() { return JogAxis(10); }
    bool JogAxis11() { return JogAxis(11); }
    bool JogAxis12() { return JogAxis(12); }
    bool JogHead1Lift();
    bool JogHead2Lift();
    bool JogHead1Rotary();
    // The latches of the safety watch: a set latch refuses the jog.
    std::atomic<int> m_bCollisionLatched{0};
    std::atomic<int> m_bEmergencyLatched{0};
    std::atomic<int> m_bServoAlarmLatched{0};
    // Stops one profile of a card (mask of its bit, option 0).
    void StopAxis(int card, int profile);
    // Returns the head's lift axis to 0 (head 3: axis 9 of machine type 3); true when it is there
    // or the head has none; an unhomed lift axis is homed and the answer is false.
    // The pause of a run raises without homing (homeUnhomed false): it leaves an unhomed axis be.
    bool RaiseHead(int head, bool homeUnhomed = true);
    bool RaiseHead1() { return RaiseHead(0); }
    bool RaiseHead2() { return RaiseHead(1); }
    bool RaiseHead3() { return RaiseHead(2); }
    bool RaiseHead4() { return RaiseHead(3); }
    // The lift axis of a head (0 none).
    int HeadLiftAxis(int head) const;

    // --- Pause, resume and stop --------------------------------------------------------------------
    // Set while a manual operation (homing, jog) runs in its own thread; read under m_hRunMutex.
    int m_bManualOperation = 0;
    std::mutex m_hRunMutex;
    // Each set flag adds one question to the pause (texts 677, 676, 675, 1477).
    int m_bPauseQuestion[4]{};
    // The steps of the run-message poll on card 1; each answers what the poll answers.
    int PauseRun();
    int StopRunByMessage();
    // Switches off the outputs of every tool type, each with a 10 ms wait.
    void HeadOutputsOff();
    // The lift and rotary axes that the pause reads and moves for a head (0: none).
    void PauseHeadAxes(int head, int& lift, int& rotary) const;

    // --- Head offsets and predicates ------------------------------------------------------------
    void ApplyHeadOffset(int head, CPoint3D& point, int useToolExtra);
    void RemoveHeadOffset(int head, bool mirrored, CPoint3D& point, int useToolExtra);
    bool HeadUsesLiftAxis(int head) const;
    bool HeadUsesRotaryAxis(int head) const;
    bool HeadUseCodeIs2Or3(int head) const;
    int GetToolOutputPort(int toolType, bool second, bool punch) const;

    // --- Shared axis 4 ---------------------------------------------------------------------------
    bool SwitchToPrinter(bool toSecond);
    bool SwitchToSecondHead(bool toSecond);
    bool SwitchToTapeHead(bool toSecond);
    bool SwitchGearMachineCutter(bool toSecond);
    bool PrinterHeadDown(bool toSecond);
    bool SaveAxisForSwitch(int axis, bool toSecond);
    bool SetA1Switch(int axis, bool on);

    // --- Spindle, analog outputs, suction ----------------------------------------------------------
    void ToolOn(int card, int output);
    void ToolOff(int card, int output, int wait);
    int SetAnalogOutput(int channel, double fraction);
    int ClearAnalogOutput(int channel);
    int SetFanSpeed();
    int ClearFanSpeed();
    void StartSuction();
    void StopSuction();
    void SwitchZonesForArea(int card, const CBox3D& box);
    // The fan's start and stop are logged once per change of its state: the zones that follow
    // the cut switch it on again many times a second. -1 before the first, 0 stopped, 1 started.
    void LogFanState(bool on);
    std::atomic<int> m_iLoggedFanState{-1};
    void ZoneOff(int n);
    int ZoneOnExclusive(int n);
    void RouterZoneOff(int n);
    void RouterZoneOn(int n);
    void ModuleZoneOff(int n);
    void ModuleZoneOn(int n);
    // Fan area n (1 .. front + back areas) opened (its output off) or closed (its output on);
    // closing is refused with 0 while no other area is open, so the table never loses all suction.
    int OpenFanArea(int n);
    int CloseFanArea(int n);
    void BlowOffOn();
    void BlowOffOff();
    // The job's zone selection: one flag per zone.
    std::vector<bool> m_bZoneSelected;

    // --- Buffered outputs, delays, knife turns and tool moves in the segment stream ---------------
    // Each queues one command in coordinate system 1's buffer (FIFO as given, 0 in every run), to
    // be executed between two segments: 1 queued (or nothing to queue), 0 the run must end.
    // Dwells are milliseconds, truncated to whole milliseconds.
    int BufferDelay(int card, double ms, int fifo);
    // which 1: the punch down valve, else the punch up valve.
    int BufferPunchValveOff(int card, int which, int fifo);
    int BufferPunchValveOn(int card, int which, int fifo);
    int BufferPrinterTrigger(int card, bool on, int fifo);
    // Output 1 to 16 (below 1: not fitted, nothing is queued).
    int BufferOutput(int card, int output, bool on, int fifo);
    // These first wait until the buffer has at least 201 free places.
    int BufferOutputOnWhenRoom(int card, int output, int fifo);
    int BufferOutputOffWhenRoom(int card, int output, int fifo);
    // Turns the head's rotary (tangential knife) axis: to the angle (degrees) as a buffered move
    // that the stream waits for, or with gearForm by the angle during the next segment.
    int SendKnifeAngle(int card, int head, int mirrored, double angle, int gearForm, int fifo,
                       void* stopContext, int useToolSpeed);
    // Lowers (down) or raises the head's tool at the target (mm, the reference point's x and y).
    int SendToolMove(int card, int head, int mirrored, const CPoint3D& target, bool down, int fifo,
                     void* stopContext, bool fast, int useToolExtra);
    // The logical rotary axis of a head's knife (0 none).
    int HeadRotaryAxis(int head) const;

    // --- Curve passes and the point-tool runs --------------------------------------------------------
    // One depth pass of a curve by the head's tool type: 1 sent or ended by a stop, -1 failed.
    int SendCurvePass(int card, int head, CCompoundCurve* curve, double z, void* stopContext);
    int SendKnifeCurve(int card, int head, int mirrored, CCompoundCurve* curve, double z, void* stopContext);
    int RunPunchPoints(int card, int head, CCompoundCurve* curve, double depth, void* stopContext);
    int RunKissCut2Points(int card, int head, CCompoundCurve* curve, double depth, void* stopContext);
    int RunRotaryPunch(int card, int head, int variant, CCompoundCurve* curve, double depth,
                       void* stopContext);
    int RunVCutCurve(int card, int head, int mirrored, CCompoundCurve* curve, double depth,
                     void* stopContext);
    // The contour list runs. Each contour is a list of points (mm); the print run prints texts[i]
    // along contours[i] with the inkjet head (head index 2), the taping run lays tape along every
    // contour of exactly two points with the given head. z is the print or tape height. 1 when every
    // contour was sent (the print run also when a stop ended it), 0 otherwise.
    int RunPrintContours(const std::vector<std::vector<CDot*>>& contours, const std::vector<CString>& texts,
                         double z, void* stopContext);
    int RunLineContours(int head, const std::vector<std::vector<CDot*>>& contours, double z,
                        void* stopContext);
    // Brings the print head into place (on) or releases it; nonzero on success.
    int PreparePrintHead(int on);
    // The head's current tool angle, degrees.
    double GetToolAngle(int head) { return GetHeadRotaryPosition(head); }
    // The tape cutter output (m_comboTapeCutPort) in the segment stream.
    int BufferTapeOutput(int card, bool on, int fifo);
    // Set by the page run before a taping run: press at the down height, lift after the cut.
    int m_bTapeLowPress = 0;
    int m_bTapeFinalLift = 0;
    // Set by the page run: this pass is the first of the head's first curve, the last of its last.
    unsigned char m_bFirstPass = 0;
    unsigned char m_bLastPass = 0;
    // The V-cut run found a lead-in chain longer than 10 mm.
    unsigned char m_bLongLeadIn = 0;
    // The last sender result of the run per card (0 failed or stopped).
    int m_iSendResult[2]{};
    // Times the rotary punch run was entered; only grows.
    int m_iPunchRunCount = 0;
    // The previous and the unwrapped knife angle, degrees; the page run sets both to the head's
    // rotary position before the head's first curve.
    double m_dLastPointAngle = 0.0;
    double m_dKnifeAngle = 0.0;
    // The last raw cutting-point angle and the end of the last curve, mm.
    double m_dLastRawAngle = 0.0;
    double m_dLastCurveEndX = 0.0;
    double m_dLastCurveEndY = 0.0;
    // --- Tool-setting searches, probes, axis stops and position helpers ---------------------------
    // Heights in mm of the lift axis, -1 when refused, failed or stopped.
    double SearchSensorTwoPass(int axis, int sensor, int guard);
    double ScrapeToolSetting(int liftAxis);
    double ProbeSurfaceHeight();
    // The analog height sensor: after 300 ms of settling, and at once.
    double ReadAnalogSensor();
    double ReadAnalogSensorFast();
    // Smooth stop of profiles 1 to 10, then of each of profiles 1 to 8 of card 1 that still moves.
    void StopAllAxes();
    double ReadAdcAverage(int card, int channel);
    double ReadAdcAverage10(int card, int channel);
    int MeasureMaterialThickness(int mode);
    void SampleProfileTrace();
    // Sets the tick of the last trace sample (for the wrap of the tick count).
    static void SetTraceLastTickForTest(std::uint32_t tick);
    double GetHeadRotaryPosition(int head);
    void SetXYPosition(double x, double y);
    // Set while the printer head, respectively the tape head, is the one in use.
    int m_bPrinterHeadActive = 0;
    int m_bTapeHeadActive = 0;
    // The coarse steps of the last scraping search: lift target (mm) and stroke amplitude (mm).
    struct ScrapeStep {
        double depth = 0.0;
        double amplitude = 0.0;
    };
    std::vector<ScrapeStep> m_vecScrapeSteps;
    // General input n is active while its bit is 0; n below 1 is never active.
    bool IsGeneralInputActive(int input);

    // --- Safety watch, head raise and motion command dispatch -----------------------------------
    void WatchSafetyInputs(int card);
    void WatchLimitSwitches(int card);
    int ReturnAxisToZero(int axis);
    // Runs m_iPendingCommand with m_dPendingDistance, then clears m_bBusy.
    void RunPendingCommand();
    // Stores a pending command (code and target point) for the command thread.
    void SetPendingCommand(int code, const CPoint3D& target);
    bool StartHomingThreads();
    int MoveHeadByOffset(int head, double dx, double& x, double dy, double& y);
    // The body of the path preparation's worker thread: 1 when every list was prepared.
    int PathPreparationWorker();
    // Which axis a jog (codes 0 to 13 and 35 to 42) moves and a homing code (14 to 27) homes; 0 none.
    static int CommandAxis(int code);
    int m_iPendingCommand = -1;
    // The latches of the pressure, pot, spindle-alarm and limit watches.
    std::atomic<int> m_bPressureLatched{0};
    std::atomic<int> m_bPotLatched{0};
    std::atomic<int> m_bSpindleAlarmLatched{0};
    std::atomic<int> m_bLimitXLatched{0};
    std::atomic<int> m_bLimitYLatched{0};
    // Per card: the watch stopped the machine; the watch paused the job.
    int m_bWatchStopped[2]{};
    int m_bWatchPaused[2]{};
    // The worker threads of the dispatcher and of the homing start.
    std::vector<std::unique_ptr<ruviri::win::Thread>> m_workers;
    // The emergency reset's stop of the height-map probing and mark of an aborted run.
    std::atomic<int> m_bAbortHeightMap{0};
    std::atomic<int> m_bRunAborted{0};

    // --- Axis homing ------------------------------------------------------------------------------
    int HomeAxis(int card, int axis);
    int HomeAxis1() { return HomeAxis(GetAxisCardNo(1), 1); }
    int HomeAxis2() { return HomeAxis(GetAxisCardNo(2), 2); }
    int HomeAxis3() { return HomeAxis(GetAxisCardNo(3), 3); }
    int HomeAxis4() { return HomeAxis(GetAxisCardNo(4), 4); }
    int HomeAxis5();
    int HomeAxis6();
    int HomeAxis7();
    int HomeAxis8() { return HomeAxis(GetAxisCardNo(8), 8); }
    int HomeAxis9() { return HomeAxis(GetAxisCardNo(9), 9); }
    int HomeAxis10() { return HomeAxis(GetAxisCardNo(10), 10); }
    int HomeAxis11() { return HomeAxis(GetAxisCardNo(11), 11); }
    int HomeAxis12() { return HomeAxis(GetAxisCardNo(12), 12); }
    int HomeAxis13() { return HomeAxis(1, 13); }
    int HomeAxis14() { return HomeAxis(1, 14); }
    // 0 homed, 1 the motion ended without a capture, -1 stopped.
    int HomeAxisCapture(int axis, long target, long homePulses, double speed);
    int HomeAxisBySwitch(int axis, long target, long homePulses, double speed);
    // 1 homed, 0 refused, failed or a search found no switch (logged), -1 stopped.
    int HomeGantryY();
    int HomeSecondHeadAxis();
    int HomePrinterAxis();
    int HomeThirdCutterAxis();
    int HomeTapeHeadAxis();

    // --- Home-all workers (the home button: heads in parallel, then X and Y, then the park) -----
    // The workers, each run on its own thread by StartHomeAll and answering 1 done or 0 failed or
    // given up. The head workers home their head's axes and set its gate flag (CardHomeAll.h); X
    // and Y wait until every head is up and homed, Y then parks at the home offsets and makes that
    // point the origin of X and Y. They belong to a home-all: once g_bHomingAll is cleared (a stop)
    // they start no further motion and end with 0.
    int HomeXAfterHeads();
    int HomeYAfterHeads();
    int HomeHead1Axes();
    int HomeHead2Axes();
    int HomeHead3Axes();
    // The home button: clears the gate flags, marks the home-all in progress and starts the workers
    // of the axes not homed yet; the home-all is over when its last worker has ended. Refused while
    // a job, a machine operation or another home-all runs (-1); else the number of workers started.
    int StartHomeAll();
    enum class HomeAllWorker { X, Y, Head1, Head2, Head3, Park };
    // A worker of the home-all and its result (-1 while it runs) with the time it ended (us).
    struct HomeAllWorkerResult {
        HomeAllWorker worker;
        int result;
        std::int64_t endedUs;
    };
    // The workers of the home-alls since the card was made, in starting order.
    std::vector<HomeAllWorkerResult> HomeAllWorkerResults();
    // True while a worker of the home-all runs.
    bool HomeAllWorkersRunning() const { return m_iHomeAllRunning.load() > 0; }
    // Waits until every worker (the park too) has ended.
    void WaitForHomeAll();
    struct HomeAllThread {
        HomeAllWorker worker = HomeAllWorker::X;
        std::atomic<int> result{-1};
        std::atomic<std::int64_t> endedUs{0};
        ruviri::win::Thread thread;
    };
    std::vector<std::unique_ptr<HomeAllThread>> m_homeAllThreads;
    std::mutex m_hHomeAllMutex;
    std::atomic<int> m_iHomeAllRunning{0};
    void StartHomeAllWorker(HomeAllWorker worker);
    int RunHomeAllWorker(HomeAllWorker worker);
    // Ends a running home-all for the card's end and joins its workers.
    void EndHomeAll();
    bool HomeAllGateOpen() const;
    // 1 once the gate opens, 0 when the home-all gave up meanwhile.
    int WaitAtHomeAllGate(bool sleepFirst);
    int ParkAfterHomeAll();
    // X and Y stand where the last look-ahead move was sent.
    bool ParkReached();
    // The head's lift axis raised (homed first when it was not): false when it is not homed.
    bool RaiseHeadForHomeAll(int head);
    // Returns a mechanism on the shared profile 4 to its home position.
    void ReturnSharedMechanismHome(int axis);
    CPoint3D m_ptHomeAllPark;

    // --- Sheet loading, material feed, paper stack --------------------------------------------------
    // 1 loaded or nothing to do, 0 refused or failed.
    int LoadSheet();
    int LoadSheetSequence(int cupOutput, int tableOutput, int tableRearOutput, int suctionOutput,
                          double pickPosition, double fastSpeed, int delayBeforeSuction,
                          int delayAfterSuction, int pushOutput, int delayAfterPush, double carrySpeed,
                          int delayBeforeRelease, int delayAfterRelease, double dropPosition);
    bool IsPaperPresent(int input);
    // Distance 0 or less: the default distance; a pulse time below 2: the default pulse time.
    int FeedMaterial(double distance, int pulseTime);
    int FeedByOutputPulse(int output, int ms);
    int FeedByAxis(int axis, double distance);
    int FeedByAxisKeepPosition(double distance);
    bool PositionPaperStack();
    // Runs beside the cutting thread; false when it ended because the job ended or was stopped.
    bool FollowPaperStack();
    bool PulseUntilLimit(int output, int ms, int limitInput);
    // The small-table home button: homes axis 3 when needed, then positions the paper stack.
    int HomePaperStack();
    // Advances the material by the length (the pending feed length unless useGiven) with axis 1
    // and its clamp, a conveyor axis following by gearing when that option is set. True when no
    // stop was requested during the feed.
    bool FeedMaterialByAxis1(double length, bool useGiven);
    // 0 while a material feed runs; the sheet loader waits for it.
    std::atomic<int> m_bFeedDone{1};
    // Per card: a feed move of the material runs (its speed is m_Para.m_dMaterialFeedVel): a
    // pause then stops the feed axis (axis 4) and the resume sends it on.
    std::atomic<int> m_bFeedMove[2]{};
    // Set while the axis-1 feed runs.
    std::atomic<int> m_bFeeding{0};
    // The feed length the bottom panel asks for (typed length + feed compensation), mm.
    double m_dPendingFeedLength = 0.0;
    // The feed distance of roller material mode, mm.
    double m_dRollerFeedLength = 0.0;

    // --- Machine panel buttons and run-state reset ------------------------------------------------
    // The view's timer polls the push buttons: each press acts once, however long it is held.
    void PollPanelButtons();
    // What the view's timer polls, idle or during a job: the push buttons and the safety watch.
    void PollMachineInputs();
    void StopAndResetCard();
    // The flag part of the emergency reset, without any card call.
    void ResetRunState();
    // The view's job monitor: the stop input is being reported (tower light in alarm), and the two
    // oil valves as it switched them; the reset of the run state clears them.
    std::atomic<int> m_bStopAlarmOn{0};
    bool m_abOilOutputOn[2]{};
    bool AlwaysReady() const { return true; }
    // The latches of the start, pause, stop, reset, small-table up, down and home buttons.
    unsigned char m_bPanelLatch[7]{};
    // The cutting thread's handle slot (0 none); the run start fills it, the stops clear it.
    std::atomic<std::uintptr_t> m_hCuttingThread{0};
    // The operator's pause of the running job (or of the manual operation), from the user-interface
    // thread: the flags are set and the owning thread is posted the pause.
    void PauseCutting();
    // The operator's stop: the running job or manual operation is told to end; with neither, a
    // home-all in progress is stopped on the spot.
    void StopCutting();
    // Multiplies the current profile velocity of a moving axis of card 1 by the factor.
    void ScaleAxisVelocity(int axis, double factor);
    // A pause asked the running manual operation to stop.
    std::atomic<int> m_bManualOpStop{0};
    // Per coordinate system: a stop ended the home-all.
    std::atomic<int> m_bHomingStopped[2]{};

    // --- Tool magazine, tool-length measurement and mill tool change --------------------------------
    // The outcome of the last magazine opening, written by the opening's own thread and polled by
    // the tool change: the output read back on; the opening was refused.
    std::atomic<int> m_bMagazineOpened{0};
    std::atomic<int> m_bMagazineFailed{0};
    // Set by the opening once it has taken the head's distance to the magazine row.
    std::atomic<int> m_bMagazineRowChecked{0};
    // 1 when the magazine output was switched on (m_bMagazineOpened tells whether it reads on), 0
    // when the head's tool point is closer than 10 mm to the magazine row (text 1462).
    int OpenToolMagazine();
    // 1 when the magazine output reads off 200 ms after switching it off.
    int CloseToolMagazine();
    // Thread bodies that only run the two operations above.
    void OpenToolMagazineThread();
    void CloseToolMagazineThread();
    // The buttons of the tool-changer I/O settings: nothing to do, 1.
    int ToolHookA() { return 1; }
    int ToolHookB() { return 1; }
    int ToolHookC() { return 1; }
    // Lower the tool of head 0 to 2 onto its setter and turn the height into the depth limits of
    // every head with the same tool type; 1 measured and saved, 0 refused (shown and logged),
    // stopped or failed.
    int MeasureToolLength(int head);
    int MeasureMillToolLength(int head);
    // Makes the spindle hold the tool (index 0 to 3 and name): 1 when it does afterwards or the tool
    // is in no station, 0 when the change failed; changed is 1 when a change was made.
    int SelectMillTool(int toolIndex, const CString& toolName, int& changed);
    // Puts the spindle's tool into a free station and takes the tool of station 0 to 8: 1 when it
    // is in the spindle. The library file is written only at the end of a complete change.
    int ChangeMillTool(int headKind, int station);
    // Changes the mill tool library set in memory under m_hMillToolLibMutex, without saving.
    void EditMillToolLib(const std::function<void(MillToolLibParameters&)>& change);
    // The magazine opening that the tool change runs beside its moves.
    ruviri::win::Thread m_hMagazineThread;

    // --- Edge probing with the distance sensor of head 4 ------------------------------------------
    // Each answers true when the sensor reading jumped by more than 0.6 x the material thickness,
    // with the refreshed position after the stop in edge (z 0); head 4's speed parameter is
    // restored. Starts the queued motion of coordinate system 1 and watches it.
    bool WatchForEdge(CPoint3D& edge);
    // From start towards end and back; onMaterial: the reading 0.5 mm past the edge is not less
    // than the one at start.
    bool LineToEdgeAndBack(const CPoint3D& start, const CPoint3D& end, CPoint3D& edge, bool& onMaterial);
    // Around centre from start over 178 degrees counter-clockwise, then back.
    bool ArcToEdgeAndBack(const CPoint3D& centre, const CPoint3D& start, CPoint3D& edge);
    // Around centre from start by angle degrees to one side, then from start to the other.
    bool SweepForEdge(int head, const CPoint3D& centre, const CPoint3D& start, CPoint3D& edge, double angle,
                      double reference, bool expectChange);
    // Sweeps about the point (dx, dy) from the current position by a 100 mm arc (at most 40
    // degrees) each way, and comes back to that point.
    bool FindEdgeNear(const CPoint3D& centre, double dx, double dy, CPoint3D& edge, double reference,
                      bool expectChange);

    // --- Height-map probing -------------------------------------------------------------------------
    // Probes every grid point of the map in use (analog scan, or touch with the map's touch flag):
    // 1 when finished and the height range is acceptable (text 638), else 0.
    int ProbeHeightMap();
    int ProbeHeightMapByTouch();
    int ProbeGridPointByTouch(int column, int row, const CPoint3D& gridPoint, int mapIndex);
    bool ScanHeightMapRow(int row, int countX, bool forward, const CPoint3D& start, const CPoint3D& end,
                          int mapIndex);
    int MeasureRowWhileMoving(int row, int countX, bool forward, int mapIndex);

    // --- Job steps: curve lists, extents and frame trace, cut order, machine paths, end of run ---
    // The per-head curve lists of a run (not owning): 0 to 2 heads 1 to 3, 3 the registration
    // marks, 4 left empty, 5 the second beam of head 2 on dual-beam machines.
    static constexpr int kJobListCount = 6;
    std::vector<CCompoundCurve*> m_arrJobCurves[kJobListCount];
    // The job rectangle, mm (x and y bounds used).
    CBox3D m_JobBox;
    // The side search before a reverse-side page (true at once while m_bStartSearchSideFunction
    // is clear): after the operator confirms (text 658), the sheet from the table origin to the
    // job rectangle's far corner is located with the probe and the job moved onto it.
    bool ConfirmReverseCut(CDialogReverseCut& probe);
    // --- Camera registration before a run (CardCameraRegistration.cpp) ---------------------------
    // The page's marks found with the head camera and the job fitted to them: locateOnly (the job
    // dispatcher) only collects and evaluates; otherwise the camera is brought over the first
    // mark (by the stored or searched position, from where the head stands, or by the operator)
    // first. option is the camera's test fit. False ends the page.
    bool RegisterMarksWithCamera(int firstMarkMode, bool locateOnly, bool option);
    // The capture window of a reverse-side page: the operator places (or turns) the sheet and
    // confirms, the camera captures the sheet edges of the side; the reverse side fits and applies
    // the front-to-reverse transform, the front side moves the camera aside for the turn.
    bool WaitForCaptureDialog(bool reverse);
    // A reverse side without a front capture: the front points from the job rectangle's corner
    // at the stored distances from the sheet corner.
    bool MoveCameraToJobOrigin();
    // Set by the job options: the first-mark mode and the registration mode of the page run, the
    // previous page's marks may be reused, and (once) the first mark lies at the stored offset
    // from where the camera head stands.
    int m_iFirstMarkMode = 0;
    int m_iRegistrationMode = 0;
    int m_bReuseMarks = 0;
    int m_bStartFromCurrentPosition = 0;
    // Pages left uncut in a row because their marks were not found (machine type 4 goes on).
    int m_iRegistrationFailures = 0;
    // The job rectangle's corners that the registration maps with the marks.
    std::vector<CDot> m_vecRegistrationCorners;
    // Set once the registration has mapped the job onto the found marks, even if it then fails:
    // the page's end must put the drawn coordinates back.
    bool m_bMarksMappedJob = false;
    // The first mark's offset of each page after the first (index page - 2), once found.
    std::vector<CPoint3D> m_vecPageMarkOffsets;
    // The page run's registration: which way the page was registered, and whether the job's
    // drawn coordinates were kept (and so come back at the page's end).
    struct PageRegistration {
        bool used = false;
        bool byReverse = false;
    };
    // A page with marks or with the reverse capture needs the camera windows: without them it is
    // refused (text 660) before anything moves.
    bool CheckCameraRegistration();
    // The page's marks collected by the camera before the job extents are checked.
    bool LocatePageMarks();
    // Registration of the page before its curves are cut: 1 registered, 2 nothing to register,
    // 0 the page ends with a stop request, -1 the page stays uncut and the job goes on.
    int RegisterPageBeforeCut(PageRegistration& page);
    // The sheet corner of the front capture as its distances from the left and the bottom edge of
    // the registered job rectangle (m_dReverseCaptureDirDis_X and _Y).
    bool MeasureReverseCornerDistances();
    // The capture window closed and the job's drawn coordinates back.
    void EndPageRegistration(const PageRegistration& page);
    // The page (curve page number) that the run cuts.
    int m_iCurrentPage = 1;
    // Settings without a key in the parameter file: registration marks are also cut by a head,
    // the inner-contour value such a mark takes, dual-beam punch holes are attached to outlines.
    int m_bCutMarks = 0;
    int m_iMarkContour = 0;
    int m_bAttachPunchHoles = 0;
    // Set by a run that keeps the suction on at its end.
    unsigned char m_bKeepFanOn = 0;
    // The machine path preparation's shared flags, polled without a lock by the cutting run.
    std::atomic<int> m_bFirstPathReady{0};
    std::atomic<int> m_bPathsComplete{0};
    std::atomic<int> m_bPreparationEnded{0};
    // The path passes the preparation calls; null: the passes of the curve and tool-path code.
    CMachinePathPasses* m_pPathPasses = nullptr;

    bool CheckJobHasCurves();
    bool CollectJobCurves(bool allBeams);
    bool RemoveCurvesOutOfBounds();
    bool RemoveDuplicateCurves();
    bool AttachPunchHoles();
    bool ComputeJobExtents(bool& frameTraced);
    bool CheckJobExtents();
    // The message that CheckJobExtents shows for the job's extents (m_JobBox) that leave the
    // table: the extents, then the language text; empty while they lie on the table.
    CString JobOutsideTableMessage() const;
    void TraceJobFrame(CBox3D rect);
    bool ClearPointList(std::vector<PointSegment*>& list);
    bool NotifyRunStage(int stage, int value);
    void AutoOrderCurves();
    bool PrepareMachinePaths();
    bool ParkAfterJob();
    bool FinishJob(short card, bool keepCurves);
    void ResetJobCurves(bool keepCurves);
    // The list index whose head settings apply to list k (list 5 takes head 2's).
    static int JobListHead(int list) { return list > 4 ? list - 4 : list; }

    // --- The runs of a job: page run, part run, depth correction, path trace ---------------------
    // The cutting run (RunCuttingJob) calls the page run once for each page, repeat, origin copy
    // and curve type, and the part run once for each part of a part-list job. Both answer -1; a
    // stop or a failure is seen in g_bStopRequest, which they keep set past their end.
    int RunCuttingPage(int card, void* context);
    int RunPartCut(int card, void* context);
    // Starts a relative move of depth axis 4 (which 1) or 6 (which 2) by distance mm during a run
    // without waiting: 1 started, 0 no run or less than one pulse.
    int MoveDepthAxisBy(int which, double distance);
    // Cuts a tool path (the points of router, kiss-cut and pen curves, or of a part) with the
    // head: a travel at the lift height, the tool down, the points as segments at their own depth
    // below the material's top, the tool up; every segment carries the curve's user segment
    // number. 1 sent, 0 a segment was refused or the run must end.
    int SendToolPath(int card, int head, std::vector<PointSegment*> points, CCompoundCurve* curve,
                     void* context, int flag);
    // Draws the curve's path (its cutting points, else its vertices) into a new track of the head
    // at the machine's speeds, taking the time the motion would take; the position goes in as the
    // tool's and comes out as the path's end. Ends early when m_bRunIdle is set. Always -1.
    int AnimatePathTrace(int head, CCompoundCurve* curve, CPoint3D& position);
    // The heads in cutting order (1-based numbers, 0 after the last) by the cutter sequence.
    static std::array<int, kSequencedCutterCount> HeadVisitOrder(const int sequence[kSequencedCutterCount]);
    // The depth increments of a curve's passes in sending order, from the curve's total depth,
    // step depth and final-pass depth (mm).
    static std::vector<double> DepthPassIncrements(double total, double step, double last);
    // The card object's blocking flags: a motion command of the dispatcher, a tool-setting
    // measurement, a home-all or a manual operation runs. Any of them refuses a cutting run.
    bool IsBlockedForRun();

    // The progress of the cutting run. The job flags and the repeat counters are read by the
    // panels; the other fields are set before each call of the page run or the part run.
    std::atomic<int> m_bJobRunning{0};
    std::atomic<int> m_bJobDone{0};
    std::atomic<std::int64_t> m_dJobStartTime{0};  // seconds, as CTime holds them
    std::atomic<std::int64_t> m_dJobEndTime{0};
    // The job's time counts while it runs, not while it stands paused: the pauses of the current
    // or last run (ms) and the start of the one under way (ms of the job clock, 0 when none).
    std::atomic<std::int64_t> m_llJobPausedMs{0};
    std::atomic<std::int64_t> m_llJobPauseStartMs{0};
    // A run's start: its start time now, no pause counted yet.
    void StartJobClock();
    void BeginJobPause();
    void EndJobPause();
    // The seconds the current or last job has run, its pauses left out; 0 before any job.
    std::int64_t JobRunSeconds() const;
    std::atomic<int> m_bShowRepeat{0};
    std::atomic<int> m_iRepeatIndex{1};
    std::atomic<int> m_iRepeatCount{1};
    int m_bLastRepeat = 1;
    // The origin copy 1 to m_iExtralOriginSize + 1 and the page index being cut.
    int m_iCurOrigin = 1;
    int m_iCurPage = 0;
    // The curve type cut (-1 all) and whether it is the last enabled one.
    int m_iCurveType = -1;
    int m_bLastCurveType = 1;
    // The part of a part-list job cut (-1 after the run) and whether it is the last one.
    int m_iPartIndex = -1;
    int m_bLastPart = 0;
    // Small material is cut once, without feeding.
    int m_bSmallMaterial = 0;
    // The page run traced the job's frame instead of cutting.
    int m_bFrameTraced = 0;
    // The beam (0, 1) and the pass of the two-pass head 3 (0, 1) being cut.
    int m_iCurrentBeam = 0;
    int m_iHeadPass = 0;
    // Set while a tool-setting or mill-tool measurement owns the machine.
    std::atomic<int> m_bToolSettingBusy{0};
    // Set when the operator stopped an idle pass (the path trace ends at its next step).
    std::atomic<int> m_bRunIdle{0};
    // The path preparation's worker of a page with one head, and the paper stack's follower of a
    // job on machine type 4; each is joined by the run that started it.
    ruviri::win::Thread m_hPathThread;
    ruviri::win::Thread m_hPaperStackThread;

    // Program folder + "/KRVParameters/VazovEduz.ini".
    CString GetParameterFilePath();
    CString GetParameterFileName();

    // Copies the machine parameter file and the other parameter files of the full
    // backup list from the parameter folder into the backup folder, and back.
    // A file that cannot be copied is left out and the others are copied; false when
    // any was not, after one message naming each with its reason and a log line each.
    // A file missing from the source folder is skipped.
    bool BackupAllParameters();
    bool RestoreAllParameters();
    bool BackupMachineParameters();
    bool RestoreMachineParameters();
    bool BackupProjectorParameters();
    bool RestoreProjectorParameters();

    // --- What the head camera's locating routines use of the card (CardCameraLink.cpp) ----------
    // The run counters: the number the mark curves of the current pass carry, and the 1-based page
    // of the document that the run cuts (the page the job steps read).
    int m_iRunGroupNumber = 0;
    int GetRunGroupNumber() const { return m_iRunGroupNumber; }
    int GetRunPageNumber() const { return m_iCurrentPage; }
    // The speed factor of the camera head's moves, written by the camera window: head 3 moves at
    // the factor times axis 0's machining speed; a factor below 0.001 counts as 1.
    std::atomic<double> m_dCameraSpeedFactor{0.0};
    // The camera head's speed in m/min at the factor in force.
    double CameraMoveSpeed() const;
    // Stores a queued axis command: code (0 moves axis 1 by the distance, 2 axis 2; any other code
    // is a motion command of the dispatcher), distance, a
    // value, a speed factor, a point and a flag; RunQueuedCommand executes it. StartQueuedCommand
    // runs it on a worker thread of the card. Both refuse (false) while the card is not ready.
    bool QueueAxisCommand(int code, double distance, double value, double factor, const CPoint3D& point,
                          int flag);
    void RunQueuedCommand();
    bool StartQueuedCommand();
    double m_dQueuedValue = 0.0;
    int m_iQueuedFlag = 0;
    // Moves head 3 by (dx, dy) from where it stands; the places receive the target.
    int MoveHeadBy(int head, double dx, double& x, double dy, double& y) {
        return MoveHeadByOffset(head, dx, x, dy, y);
    }

    // --- Job start (CardJobStart.cpp) --------------------------------------------------------------
    // The operator's start, on the user-interface thread: resumes a paused job, refuses (the text
    // shown system-modal and logged), hands the job to the top-camera location, or starts the
    // cutting thread of coordinate system 1. 1 started, resumed or already running; 0 otherwise.
    int StartCutting();
    // The same start for the job as described, with the reason when it is refused: StartCutting
    // starts the job the windows show.
    JobStartResult StartJob(const CuttingJobDescription& job);
    // The job a start hands to its run (the cutting thread, the page run), read from the windows
    // on their thread, and the run's take of it: the handed job once, or for a run started
    // without one, an empty job (no pages, no program), which the run refuses as holding nothing.
    void HandJobToRun(const CuttingJobDescription& job);
    CuttingJobDescription TakeRunJob();
    // The left panel's page run of the job given here, on a worker of the card; ended runs on the
    // worker once the run has returned. From this call on until the run has returned card 1 is the
    // page run's: a start of the cutting thread is refused beside it, even before the worker runs.
    void StartPageRun(const CuttingJobDescription& job, std::function<void()> ended);
    // A page run started by StartPageRun has not returned yet.
    bool PageRunClaimed() const { return m_iPageRunClaims.load() != 0; }
    // The cutting thread of coordinate system crd (1 or 2) exists: its slot is taken or its body
    // has not returned yet.
    bool HasCuttingThread(int crd) const;
    // A job runs on the cutting thread of coordinate system 1 and is not paused.
    bool IsJobRunningUnpaused() const;
    // Waits until the cutting threads have ended (user-interface thread).
    void WaitForCuttingThread();
    // Waits until the job snapshot of the last start is written.
    void WaitForJobSnapshot();
    // Set by the top-camera worker once the location is done; the machine reset and the end of a
    // run clear it.
    unsigned char m_bTopCameraLocated = 0;
    // The worker that writes the job snapshot at a start.
    ruviri::win::Thread m_hSnapshotThread;
    // The job handed to the cutting thread, until its run takes it.
    std::optional<CuttingJobDescription> m_HandedJob;
    std::mutex m_HandedJobMutex;
    // The page runs started by StartPageRun that have not returned yet.
    std::atomic<int> m_iPageRunClaims{0};
    // A vision-placed job's marks for its run: the job's mark positions and the marks the top camera
    // located (mm), taken from the document at the start on the user-interface thread; the run
    // places the job on them (one use) and puts it back at its end.
    std::vector<CPoint3D> m_vecTopCameraJobMarks;
    std::vector<CPoint3D> m_vecTopCameraFoundMarks;
    CCurveGroup* m_pPlacedGroup = nullptr;
    void TakeLocatedMarks();
    // True when the job needs no placement or was placed; false after the message when the located
    // marks do not fit the job's (the flag is cleared, so the next start locates afresh).
    bool PlaceJobOnLocatedMarks();
    void RestoreJobFromLocatedMarks();
    // Where the top camera's located marks put the head camera's first mark (drawing mm) on the
    // table; the located marks are used up. False when they do not fit the job's marks.
    bool MatchFirstMarkWithTopCamera(const CPoint3D& firstMark, CPoint3D& onTable);

    // --- Job run by cutter sequence and the page run across the pages --------------------------
    // Cuts the current page once, head after head in the cutter sequence, each curve on its own
    // (CutSequenceCurve). Always -1: a stop or a failed step shows in m_bRunAborted.
    int RunJobByCutterSequence();
    // Cuts one curve of head 0 to 2 on card 1: its depth passes (the tool path of router, kiss-cut
    // and pen curves) with the head's tool outputs on, then the start and the wait for the card.
    // start: where the previous curve of the head ended (0, 0, 0 before the first). 1 cut, 0
    // failed or stopped, m_bRunAborted then set.
    virtual int CutSequenceCurve(int head, CCompoundCurve* curve, CPoint3D start, int option);
    // The page run across the document's pages: the feed question before every page but the first,
    // each page with curves cut once per origin copy. 0 without a document or pages, else 1.
    // The run of the job handed to the card (TakeRunJob), or of the job given.
    int RunJobOnSheets(void* parameter);
    int RunJobOnSheets(const CuttingJobDescription& job);
    // The curve cut is the first, respectively the last, of its head's list.
    unsigned char m_bFirstItem = 0;
    unsigned char m_bLastItem = 0;
    // The page cut is the last but one of the document.
    int m_bNextSheetLast = 0;
    // What the page run and the cutter-sequence run share: the depth passes of a curve of list
    // `list` (false when a pass failed) and the tool outputs of the list's head around its curves.
    bool SendDepthPasses(int card, int list, CCompoundCurve* curve, int beam, bool firstCurve, bool lastCurve,
                         void* context);
    void SwitchHeadOutputs(int card, int list, bool on);

    // --- Machine workers of the settings dialogs (CardMachineWorkers.cpp) ------------------------
    // Starts a worker thread of the card (joined when the card goes, or by JoinWorkers).
    void StartWorker(std::function<void()> body);
    void JoinWorkers();
    // The continuous jog of one axis by distance mm at the speed factor on a worker of the card;
    // StopJog ends it. False while the card is not ready.
    bool StartAxisJog(int axis, double distance, double factor);
    // Gear machines: stops the card axis and switches the X drive output on (remembering the
    // axis's profile position) or off (restoring it); 0 and nothing done on other machines.
    int SwitchXDrive(int axis, int on);
    double m_dXDriveSavedPos = 0.0;
    // The tool setting of the current head (measured is called on success, from the worker's
    // thread); the mill-tool length of head 0; each with m_bToolSettingBusy set, logging 1291.
    int ToolSettingWorker(std::function<void()> measured);
    int MillToolMeasureWorker();
    // The edge-detection run of the kind (0 circle, 1 polygon, 2 ellipse, 3 flange), logging its
    // end (text 1292); the run's result, 0 for another kind.
    int EdgeDetectionWorker(int kind);
    // The shapes measured on the table with the distance sensor, from where the head stands,
    // after the operator confirms: each adds its outline to the document, offset by
    // m_dContourOffsetDistance as it was when the command began (the circle, ellipse and flange
    // also set the table origin and move the head there). 1 when a shape was measured, else 0.
    int MeasureCircle();
    int MeasurePolygon();
    int MeasureEllipse();
    int MeasureFlange();
    // The head offset test, the line-offset pattern, the X eccentricity square and the Y
    // eccentricity line with the current head; each logs its end.
    int OffsetTestWorker();
    int TestCut2Worker();
    int TestCut3Worker();
    int TestCut4Worker();
    int CutTest2();
    int CutTest3();
    int CutTest4();
    int CutTestSensor();
    // The head's offset measured with a circle cut where the machine stands and found with the
    // head camera (CardHeadOffsetTest.cpp); 1 when the offset was stored.
    int CutTestCircle(int head);
    // The lift axis homed when needed and the paper stack positioned; the plot hand-over.
    int PaperHeightWorker();
    int PlotWorker();
    // The bottom panel's feed by length (RunPanelOperation), then its start button back to idle.
    int PanelOperationWorker();
    // The move a settings dialog queued (RunDialogMove).
    int DialogMoveWorker();
    // The plain cutting run's material feed by the configured distance (FeedMaterial (0, 0)) and
    // its paper stack brought to the height sensor (PositionPaperStack).
    int PaperFeedWorker();
    int PaperLiftWorker();
    // The bottom panel's feed of the material by a length with axis 1 and its clamp (0: the
    // pending feed length, the panel's typed length), run as the card's manual operation so that
    // the panel's pause and stop end it; nonzero when it fed without a stop.
    int RunPanelOperation(double length, int useGiven);
    // The move request a settings dialog stored (QueueAxisCommand); 0 when none is stored.
    int RunDialogMove();

private:
    // The head that the current motion uses (0 to 4). The cutting thread switches it while the
    // paper stack's follower and the view read it in their position read-back.
    std::atomic<int> m_iCurrentHead{0};
    // LoadParameters ran: the destructor saves the set and closes the cards only then, so that an
    // object that never loaded cannot overwrite the file with an empty set.
    bool m_bParametersLoaded = false;
    bool m_bCardOpened = false;
    // The operator chose to end the program (or a file the program cannot run without is missing).
    bool m_bEnding = false;
    // The unreadable entries of the parameter file were shown once; a later load (the card
    // opened again) only logs them.
    bool m_bParameterFaultsTold = false;
    // The destructor's shut-down: the parameter save and, when a card was opened, its closing.
    void ShutDown();
    // 1 when the trial load of the backup copy shows a complete file.
    bool BackupCopyIsComplete();
    void TrapezoidSetUp(int card, short profile);
    int SwitchOutputOnWait(bool extended, int bit, int ms);
    int SwitchOutputOffWait(bool extended, int bit, int ms);
    void StopAxis4AndWait();
    bool SwitchSharedAxis(int& switched, bool toSecond, int output, bool extendedOnly, int extra, int entry,
                          long mask);
    // The zones of the machine's form (listed, router or all module outputs), index from 0.
    int ZoneCount() const;
    void SwitchZone(int index, bool on);
    void SwitchZonesAllOff();
    void SwitchZonesBySelection();
    bool ZoneSelected(int index) const;
    // A table output of machine type 4, on the module or on card 1.
    void SwitchTableOutput(int port, bool on);
    // The send-and-retry rule of the buffered commands: 1 sent, 0 the run must end.
    int SendWithRetry(int card, const std::function<short()>& send, short crd = 1);
    // After a segment was queued: starts the system once the buffer holds enough; 0 on a failed start.
    int StartWhenFilled(int card, short crd = 1);
    // Waits until the buffer has more than 200 free places; 0 when the run must end meanwhile.
    int WaitForRoom(int card, short crd = 1);
    // Sets the user segment number of the segments sent from now on, when it changes.
    void SetSegmentNumber(int card, long number, short crd = 1);
    // The axis's direction sign (+1 or -1).
    int AxisSign(int axis) const;
    // The pulses per mm of X (1 when not set).
    double PulsesPerMmX() const;
    // The tool-type index of the head's current tool for the per-tool parameter tables.
    int ToolIndex(int head) const;
    // The buffered-command helpers: at least 201 free places (0 when the run must end meanwhile),
    // the user segment number of a cutting point, and the failure tail of the runs.
    int WaitForRoomToBuffer(int card);
    void SetRunSegmentNumber(int card);
    int RunFailed(int card, bool report);
    // After a sender answered 0: polls the run messages and tells whether the operator stopped
    // the run (a stop in a pause, or one that came while a sender waited for room). A stop is no
    // failure: the pass ends without the failure's message.
    bool SendEndedByStop(int card);
    // The searches' pieces: stop test, profile read, trapezoid record, a started move, a wait.
    bool SearchStopped(bool stopRequestToo);
    double ProfilePulses(short profile);
    void SetSearchTrap(short profile, double acceleration, double deceleration);
    void StartSearchMove(short profile, double target, double velocity);
    int WaitSearchRest(short profile, bool stopRequestToo);
    // One scraping stroke of Y: 1 contact, 0 none, -1 stopped.
    int ScrapeStroke(double target, bool updating, double& reference);
    // The watch's stop of card 1 without a job; the pause of a running job.
    void WatchStop(int card);
    void WatchPause(int card, int text);
    bool JobRuns(int card) const;
    void EnableAxesKeepingLamps(int card);
    // Homing pieces.
    int HomeWait(int card, short profile, bool& stopped);
    int HomeSharedAxis(int which);
    // Tool change, measurement and probing pieces.
    CPoint3D CurrentPointOfHead(int head);
    bool ToolChangeStopped();
    int MoveAndPoll(int headKind, const CPoint3D& target, int moveKind);
    int WaitForMagazine();
    bool ToolHeight(int type, int index, double& height) const;
    bool QueueEdgeLine(int head, const CPoint3D& target, double speed);
    bool QueueEdgeArc(int head, const CPoint3D& centre, double radius, double fromDegrees, double toDegrees,
                      double speed);
    void MoveLiftAxisTo(int axis, double position);
    // Test cut pieces: the homing check (text 652), the start point (where the machine stands),
    // the tool-type condition of the eccentricity tests and one cut through the points.
    bool TestCutHeadReady(int head, bool withXY);
    CPoint3D TestCutStart(int head);
    bool EccentricTestAllowed(int head) const;
    int CutTestPath(int head, const std::vector<CPoint3D>& points);
};

// An entry of the real-time traces: a dot and three values beside it (the encoder entries carry
// the profile positions of axes 1, 2 and 4 in mm).
struct TraceEntry {
    CPoint3D dot;
    double values[3]{};
};
// The real-time traces, guarded by the card object's m_hProfileTraceMutex.
extern std::vector<TraceEntry> g_vecEncoderTrace;
extern std::vector<TraceEntry> g_vecProfileTrace;
// The encoder positions that homing stores as the references of the encoder trace, per axis.
extern double g_dHomeEncPos[kAxisCount];
// The second head's mechanism on profile 4 was homed; the printer, third cutter or tape head was.
extern std::atomic<int> g_bSecondHeadHomed;
extern std::atomic<int> g_bAxis8MechanismHomed;
// A stop or reset happened; the emergency stop input tripped; limit watching is suppressed.
extern std::atomic<int> g_bRunStopped;
extern std::atomic<int> g_bEmergencyStop;
extern std::atomic<int> g_bSuppressLimitWatch;
// Set while the I/O setting window is open: its output tests may trip the limit inputs, so the
// limit watch stands aside.
extern std::atomic<int> g_bIOSettingOpen;
// Ends the homing of the mechanisms on the shared profile 4.
extern std::atomic<int> g_bStopMarker;
// Set by the height-map dialog when it starts a probing; every end of the probing clears it.
extern std::atomic<int> g_bHeightMapChecking;

// The cut-trace lists of the buffered cutting run, one per head: point lists that the main view
// draws while g_bDrawCutTrace is set; guarded by the card object's m_hCutTraceMutex.
inline constexpr int kCutTraceListCount = 5;
extern std::vector<std::vector<CPoint3D>> g_aCutTraceLists[kCutTraceListCount];
extern std::atomic<int> g_bDrawCutTrace;

// The process-wide card object. The main view creates it at start-up and deletes it at the end;
// null before and after. Code that can take a card as an argument takes it that way.
extern CNewMotionCard* g_pMotionCard;

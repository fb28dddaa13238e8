/*
 * Walks the machine parameter record in one fixed order and hands each value, with its section and
 * key, to a visitor, so that loading and saving share one description of the file. Constant tables
 * pair a member's name with a pointer to it; VisitFields and VisitElements run through them, and
 * VisitValue picks the visitor call from the member's type and passes on the range of a number.
 * VisitMachineParameters goes section by section, and a count has to be visited before the list
 * whose length it gives. The same tables answer range lookups by member name, without a record or
 * a visitor.
 */
#include "machine/parameters/MachineParameterFields.h"

#include "machine/parameters/ParameterFileIo.h"

#include <algorithm>
#include <cassert>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

namespace {

constexpr const char* kAxisValue = "AxisValue";
constexpr const char* kUserData = "UserData";
constexpr const char* kTopCameraData = "TopCameraData";
constexpr const char* kCutterData = "CutterData";
constexpr const char* kToolData = "ToolData";
constexpr const char* kPortData = "PortData";
constexpr const char* kInfillData = "InfillData";
constexpr const char* kGeneralInfillData = "GeneralInfillData";

using namespace ruviri;
using P = MachineParameters;

// Further table origins a table can have.
constexpr int kMaxExtraOrigins = 1000;
// Vacuum zones before and behind the table's middle, as the zone window and the view lay them out.
constexpr int kMaxFrontAreas = 4;
// With the four in front this allows six areas, so the list bound below is the larger of 1000 and
// 6, which is 1000.
constexpr int kMaxBackAreas = 2;
// Parts and sheets of one nesting.
constexpr int kMaxNestCount = 100000;
// The longest list a file gives the length of (the area lists are as long as both area counts).
constexpr int kMaxListLength = std::max(kMaxExtraOrigins, kMaxFrontAreas + kMaxBackAreas);

// How the file holds a member where its type alone does not say it: an int is read with Int, a
// bool with Flag, a double with Real and a CString with Text unless the field names another way.
enum class Held { AsTyped, TruncatedInt, RealFlag, SavedReal };

// A member of the record under its own name as key, with the range of its value (flags and texts
// have none).
struct Field {
    const char* name;
    // The alternative held here decides which VisitValue overload runs, so a member's type in the
    // record also decides how the file holds it. A member of a type outside these four needs a new
    // alternative and an overload before its row compiles.
    std::variant<int P::*, bool P::*, double P::*, CString P::*> member;
    // Each value but AsTyped suits one member type: TruncatedInt an int, RealFlag a bool,
    // SavedReal a double. The overloads for the other types do not look for it, so on a member of
    // another type it has no effect.
    Held held = Held::AsTyped;
    // A row that names no range still carries kAnyNumber, so a lookup of a listed flag finds a
    // range; a null result means that the name is in no table.
    FieldRange range = kAnyNumber;
};

// A member array of count entries; an entry's key carries its index ("Axis0m_dPulseStep").
template <int count>
struct ElementField {
    const char* name;
    // The array length is part of the pointer's type, so a row for an array of another length does
    // not compile. That ties each table to the count its visiting loop runs to.
    std::variant<int (P::*)[count], bool (P::*)[count], double (P::*)[count], CString (P::*)[count]> member;
    Held held = Held::AsTyped;
    FieldRange range = kAnyNumber;
};

// The key is the member's name, written once so that the two cannot differ.
#define FIELD(member, ...) \
    { #member, &MachineParameters::member __VA_OPT__(, ) __VA_ARGS__ }
// Puts Held::AsTyped in the third place so that a row can go straight from the member to its
// range; a row with another Held needs FIELD and gives the range fourth. The macro takes variable
// arguments because braces do not shield a comma: FieldRange{0.0, 1e7} arrives as two arguments,
// and __VA_ARGS__ joins them again.
#define RANGED(member, ...) \
    { #member, &MachineParameters::member, Held::AsTyped, __VA_ARGS__ }

// Passes one int to the visitor, first for the transfer and then for the range check. The value is
// taken by reference, so what a loader stores goes straight into the record.
void VisitValue(MachineParameterVisitor& v, const char* section, const CString& key, int& value, Held held,
                const FieldRange& range) {
    if (held == Held::TruncatedInt)
        v.TruncatedInt(section, key, value);
    else
        v.Int(section, key, value);
    // Bound comes after the transfer because it has to see the value just read. Called earlier, it
    // would test the old content of the record and the number from the file would go unchecked.
    v.Bound(section, key, value, range);
}

// The range parameter has no name and is not used, as true and false have no limits; it is there
// so that the generic call in VisitFields fits every member type.
void VisitValue(MachineParameterVisitor& v, const char* section, const CString& key, bool& value, Held held,
                const FieldRange&) {
    if (held == Held::RealFlag)
        v.RealFlag(section, key, value);
    else
        v.Flag(section, key, value);
}

void VisitValue(MachineParameterVisitor& v, const char* section, const CString& key, double& value, Held held,
                const FieldRange& range) {
    // A SavedReal value goes to the visitor without its range, so Bound is not called for it here.
    // The range in the table row, kThickness for m_dbinThickness, is still what a lookup by name
    // returns.
    if (held == Held::SavedReal) {
        v.SavedReal(section, key, value);
        return;
    }
    v.Real(section, key, value);
    v.Bound(section, key, value, range);
}

void VisitValue(MachineParameterVisitor& v, const char* section, const CString& key, CString& value, Held,
                const FieldRange&) {
    v.Text(section, key, value);
}

// A number that no table lists, checked against its range as the tables' are.
template <class Number>
void VisitNumber(MachineParameterVisitor& v, const char* section, const CString& key, Number& value,
                 const FieldRange& range = kAnyNumber) {
    // Number is deduced from the argument, so the call lands in the same overloads as a table row:
    // an int goes to Int, a bool to Flag. When the caller gives no range for a number, Bound
    // receives kAnyNumber.
    VisitValue(v, section, key, value, Held::AsTyped, range);
}

void VisitFields(MachineParameters& p, MachineParameterVisitor& v, const char* section,
                 std::span<const Field> fields) {
    // Table order is visiting order, so moving a row moves its value in the sequence the visitor
    // sees. m_iExtralOriginSize must stay in a table that is visited before the origins, and the
    // area counts in one visited before the area lists.
    for (const Field& field : fields) {
        // std::visit calls the lambda with the pointer the row holds, and the lambda is compiled
        // once for each of the four pointer types. For an int row, p.*member is an int& into the
        // record, so the int overload of VisitValue is chosen.
        std::visit(
            [&](auto member) { VisitValue(v, section, field.name, p.*member, field.held, field.range); },
            field.member);
    }
}

// The entries of one index of every array in the table, in table order.
template <int count>
void VisitElements(MachineParameters& p, MachineParameterVisitor& v, const char* section, const char* prefix,
                   int index, std::span<const ElementField<count>> fields) {
    // The index is not checked here; the caller's loop must keep it below count, the length of
    // every array in the table.
    for (const ElementField<count>& field : fields) {
        std::visit(
            [&](auto member) {
                // The parentheses are needed because [] binds tighter than .*; the array is picked
                // from the record first and indexed afterwards. With prefix "Tool", index 2 and
                // the row m_dArcSpeed the key is "Tool2m_dArcSpeed".
                VisitValue(v, section, NumberedKey(prefix, index, field.name), (p.*member)[index], field.held,
                           field.range);
            },
            field.member);
    }
}

// One field a line: the tables read as the file does.
// clang-format off
constexpr ElementField<kAxisCount> kAxisFields[] = {
    RANGED(m_dPulseStep, kPulseStep),
    RANGED(m_dPulseEncodeStep, FieldRange{0.0, 1e7}),
    RANGED(m_dAxisBackLash, kDepth),
    RANGED(m_dHomeOffset, kTravel),
    RANGED(m_dAxisMaxTravel, kTravel),
    RANGED(m_dAxisMinTrave, kTravel),
    RANGED(m_dHomingSpeed, kSpeed),
    RANGED(m_dMachiningSpeed, kSpeed),
    RANGED(m_iDirFlag, Count(-1, 1)),
    RANGED(m_iHomeDir, Count(-1, 1)),
    RANGED(m_dManualAcc, kAccelerationOrOff),
    RANGED(m_dManualDec, kAccelerationOrOff),
    RANGED(m_dMachiningvMax, kSpeedOrOff),
    RANGED(m_dMachiningaMax, kAccelerationOrOff),
    RANGED(m_dMachiningdvMax, FieldRange{0.0, 1e6}),
};

// The user data up to the count of the extra origins, which the origins' list follows.
constexpr Field kUserDataBeforeOrigins[] = {
    RANGED(m_dMaterialThickness, kThickness),
    RANGED(m_dMaterialFeedVel, kSpeed),
    RANGED(m_dMaterialFeedCompensation, kTableLength),
    RANGED(m_dGapBetweenrepepeatTimes, kTableSizeOrOff),
    FIELD(m_bFeedCurrentLen),
    FIELD(m_bSetGapDistance),
    RANGED(m_dPageLength, kTableSizeOrOff),
    RANGED(m_dSensorDetectVel, kSpeedOrOff),
    FIELD(m_airreversetime, Held::TruncatedInt, kDelay),
    FIELD(m_iAirRevserStartDelay, Held::TruncatedInt, kDelay),
    RANGED(m_dBridgeLength, kStepOrOff),
    FIELD(m_bFeedwithoutBump, Held::TruncatedInt),
    FIELD(m_dbinThickness, Held::SavedReal, kThickness),
    RANGED(m_dCameraSpeedRatio, kRatio),
    RANGED(m_dCameraWaitTime, kDelay),
    FIELD(m_iUseTwoLocationFun),
    RANGED(m_dAutoDuidaoPtX, kTravel),
    RANGED(m_dAutoDuidaoPtY, kTravel),
    RANGED(m_dAutoDuidaoPtX2, kTravel),
    RANGED(m_dAutoDuidaoPtY2, kTravel),
    FIELD(m_bUsingDuidao2),
    FIELD(m_combox_Down_port),
    FIELD(m_combox_Up_port),
    FIELD(m_combox_XHome_Port),
    FIELD(m_combox_ASwitch_port),
    FIELD(m_combox_A1Switch_port),
    RANGED(m_dGap4XAxis, kTableLength),
    RANGED(m_dAngle4RationOneLarge, kAngle),
    RANGED(m_dMinimalVel4Large, kSpeedOrOff),
    RANGED(m_diameter4Punch, kStepOrOff),
    RANGED(m_diameter4Punch2, kStepOrOff),
    RANGED(m_dLocationPtRadius, kStepOrOff),
    RANGED(m_dChuxueValue, kDepth),
    RANGED(m_dSmoothStartValue, kDepth),
    RANGED(m_dSmoothStartLength, kDepth),
    RANGED(m_dGapBetween, kTableLength),
    RANGED(m_dInnerChuxueValue, kDepth),
    FIELD(m_bEnableInnerChuxueValue),
    FIELD(m_bEnableChuxueValue),
    FIELD(m_bEnableSmoothStart),
    FIELD(m_bMoveAxisWhenchangeCutter),
    FIELD(m_bAutoHome),
    FIELD(m_bChangeKeyArrowDirection),
    FIELD(m_bCLoseFileDlg),
    FIELD(m_bFeedReverse),
    FIELD(m_bContinue2Cut),
    FIELD(m_bToolUpToHighestDuringInterval),
    FIELD(m_bToolFollowDuringInterval),
    FIELD(m_bTipBetweenContinousCut),
    FIELD(m_bCustomizedPathParas),
    FIELD(m_iStopLocation),
    FIELD(m_bCheckLimitStatus),
    FIELD(m_bCheckUseCustomFeedrate),
    FIELD(m_bChcekUseGcodeDlg),
    FIELD(m_bGcodeTransfer2Curve),
    FIELD(m_bIntestMode),
    FIELD(m_bOpenCurveUniformDir),
    FIELD(m_bEnablePulseStepFunction),
    FIELD(m_bReversePotDirection),
    FIELD(m_bAutoOrderFunction),
    FIELD(m_bAutoOrderSingleDir),
    FIELD(m_bFirstCutOut),
    FIELD(m_iAutoOrderDir),
    FIELD(m_bChangeStPtOrder),
    FIELD(m_bClearConfigurationaftercutting),
    FIELD(m_bOnlyCutOutContour),
    FIELD(m_bRecoInoutPrecisely),
    FIELD(m_bIdentifyInoutIntersect),
    FIELD(m_bNotCutOutofBound),
    FIELD(m_bStartConfigurationSetRatio),
    FIELD(m_bNotSaveMachineFile),
    FIELD(m_bOriginPosition),
    FIELD(m_bChangeCutterIconPos),
    FIELD(m_iCurvesByType),
    FIELD(m_bLockOriginX),
    FIELD(m_bLockOriginY),
    RANGED(m_dTableSizeX, kTableSize),
    RANGED(m_dTableSizeY, kTableSize),
    RANGED(m_dTableOriginX, kTravel),
    RANGED(m_dTableOriginY, kTravel),
    RANGED(m_iExtralOriginSize, Count(0, kMaxExtraOrigins)),
};

// The user data after the extra origins up to the pens' tools.
constexpr Field kUserDataBeforePens[] = {
    RANGED(m_dLargeAngle, kTurnAngle),
    FIELD(m_bAvoidOverCut),
    RANGED(m_dAvoidOvercutDis, kDepth),
    FIELD(m_bAvoidOverCutType, Held::RealFlag),
    FIELD(m_bAutoStartFanchui),
    FIELD(m_bInProfileUseOutprofile),
    FIELD(m_bStartFanChuiAfterCut),
    RANGED(m_dHeightsetpforCrasingTool, kStepOrOff),
    FIELD(m_iDirectonnofBoard),
    RANGED(m_dClinedSingleCompensation, kDepth),
    FIELD(m_bDisplayMachinedPts),
    FIELD(m_bDisplayCuttingSequence),
    FIELD(m_bIsShowRuler),
    FIELD(m_bOpenKoreaFile),
    RANGED(m_dPublicAcc, kAcceleration),
    RANGED(m_dTurnTime, kDelay),
    RANGED(m_dHuanxiangDis, kDepth),
    RANGED(m_dFittingError, kStepOrOff),
    FIELD(m_iCircleFitDir),
    FIELD(m_bAutoCutAfterBarcode),
    RANGED(m_dFirstLocationPt_X, kTravel),
    RANGED(m_dFirstLocationPt_Y, kTravel),
    RANGED(m_dMaxLen4DecArc, kTableSizeOrOff),
    RANGED(m_dRefR4DecArc, kTableSizeOrOff),
    RANGED(m_dMinAcc4DecArc, kSpeed),
    FIELD(m_bAjustArcVel),
    FIELD(m_bAjustArcAcc),
    FIELD(m_bDisplyPrfVel),
    RANGED(m_dR14Acc, kTableSizeOrOff),
    RANGED(m_dA114Acc, kAccelerationOrOff),
    RANGED(m_dR24Acc, kTableSizeOrOff),
    RANGED(m_dA124Acc, kAccelerationOrOff),
    RANGED(m_dR34Acc, kTableSizeOrOff),
    RANGED(m_dA134Acc, kAccelerationOrOff),
    FIELD(m_bIsGearMachine),
    FIELD(m_bisGuoPanMachine),
    FIELD(m_iPort2CutterTwo),
    FIELD(m_iPort2Cutter2Oil),
    FIELD(m_iPort2Cutter1OilB),
    FIELD(m_iPort2Cutter2OilB),
    FIELD(m_bEnableOilPort),
    FIELD(m_iPort2Cutter1Oil),
    RANGED(m_iDelay4NextStep, kDelay),
    FIELD(m_iPortChech2CutterUp),
    RANGED(m_iCutterTwoDelayTime, kDelay),
    FIELD(m_iPort4CutterOne1),
    FIELD(m_iPort4CutterOne2),
    FIELD(m_iPort4CutterOneVac),
    FIELD(m_iPort4Cutter3),
    FIELD(m_iGearMachineA1A3SwitchPort),
    FIELD(m_iGearMachineA3HomePort),
    FIELD(m_bNewCard4Router),
    FIELD(m_bTrueM83050),
    FIELD(m_bM83050),
    FIELD(m_bK52080),
    FIELD(m_bNewCutter),
    FIELD(m_bisS3),
    FIELD(m_bisS3_T),
    FIELD(m_iMachineType),
    FIELD(m_bRouterSpeedSetting),
    FIELD(m_bX8AssistFeed),
    FIELD(m_bUsePrinterFun),
    FIELD(m_bTapeFun),
    FIELD(mbLightNoExtend),
    RANGED(m_dHuaxianSize_ymin, kTableLength),
    RANGED(m_dHuaxianSize_ymax, kTableLength),
    RANGED(m_dHuaxianOffset_x, kTableLength),
    RANGED(m_dHuaxianOffset_y, kTableLength),
    FIELD(m_combo_swithchCutter4Master),
    FIELD(m_bUsingExtendIO),
    RANGED(m_dMinimalVol4Router, kRatio),
    RANGED(m_dMaximalVol4Router, kRatio),
    RANGED(m_iMinimalrpm4Router, FieldRange{0.0, 1e6}),
    RANGED(m_iMaximalrpm4Router, FieldRange{0.0, 1e6}),
    RANGED(m_dRouterSpeedRatio, kRatio),
    RANGED(m_LinearBumpRatio, kRatio),
    FIELD(m_bisCheckLinearBump),
    FIELD(m_bSetStopPt),
    RANGED(m_dStopX, kTravel),
    RANGED(m_dStopY, kTravel),
    FIELD(m_bUseDualBump),
    FIELD(m_bIsAirAreaDivisionMode),
    RANGED(m_dContourOffsetDistance, kDepth),
    FIELD(m_bManualNestMode),
    FIELD(m_bStartSearchSideFunction),
    FIELD(m_bEnableReverseCaptureFun),
    FIELD(m_bCombineOnlyLine),
    RANGED(m_dReverseCaptureUnitLen_X, kTableSizeOrOff),
    RANGED(m_dReverseCaptureUnitLen_Y, kTableSizeOrOff),
    RANGED(m_dReverseCaptureCount_X, Count(0, 1000)),
    RANGED(m_dReverseCaptureCount_Y, Count(0, 1000)),
    RANGED(m_dReverCaptureAvoidDis, kTableLength),
    FIELD(m_bEnableReverCaptureDirFun),
    RANGED(m_dReverseCaptureDirDis_X, kTableLength),
    RANGED(m_dReverseCaptureDirDis_Y, kTableLength),
    FIELD(m_bOnlyShowOutContour),
    FIELD(m_bShowCurveName),
    FIELD(m_bDonotFeedMaterial4Small),
    FIELD(m_bFeedPaperFirst_Small),
    FIELD(m_bRouterParameterCusomized),
    FIELD(m_bArcInitalDir),
    FIELD(m_bOnlycutOnepage),
    FIELD(m_bNotCutPolyinPage),
    FIELD(m_bFeedNestPageLen),
    FIELD(m_bMarkCrossPages),
    FIELD(m_bLastPageFeed),
    FIELD(m_bCutFromCurrentPage),
    FIELD(m_bCollisionCheck),
    FIELD(m_font_dis_vertical),
    FIELD(m_font_gap),
    FIELD(m_font_width),
    FIELD(m_font_size),
    FIELD(m_font_direction),
    RANGED(m_dBinSize_len, kTableSize),
    RANGED(m_dBinSize_width, kTableSize),
    FIELD(m_bBinSize_len_Max),
    FIELD(m_bBinSize_width_Max),
    RANGED(m_iPartTotalSz, Count(0, kMaxNestCount)),
    RANGED(m_iMatTotalSz, Count(0, kMaxNestCount)),
    FIELD(m_bTotalSz_Max),
    FIELD(m_bAllowRotation),
    FIELD(m_bEnableCross),
    FIELD(m_iRotateType),
    RANGED(m_dNestGap, kStepOrOff),
    FIELD(m_bDirPreference),
    RANGED(m_iNestLayers, Count(0, 1000)),
    FIELD(m_bOffsetConfigurationFuncionUseSensor),
    RANGED(m_test_line_length, kTableSizeOrOff),
    RANGED(m_test_square_length, kTableSizeOrOff),
    RANGED(m_CutterDepthAdd_S3T_3, kDepth),
    RANGED(m_dCuttingSpeed_S3T_3, kSpeedOrOff),
    RANGED(m_MaximalCutterDepth_S3T_3, kDepth),
    FIELD(m_iSpindleCoverPort),
    FIELD(m_iVacumePortCover),
    RANGED(m_iVacumeDelayTime, kDelay),
    FIELD(m_bStartOnce),
    RANGED(m_iDelayTime, kDelay),
    RANGED(m_iFanDelayTime, kDelay),
    FIELD(m_iVacuum_Port),
    FIELD(m_iDuidaoExceed_Port),
    RANGED(m_dFoucusHeight, kDepth),
    RANGED(m_dPrinterHeight, kDepth),
    RANGED(m_dPrinterSpeed, kSpeedOrOff),
    FIELD(m_dAOffsetPrinter),
    FIELD(m_iCommuType),
    RANGED(m_dPrinter_PianxinX, kTableLength),
    RANGED(m_dPrinter_PianxinY, kTableLength),
    RANGED(m_dPrinter_OffsetX, kTableLength),
    RANGED(m_dPrinter_OffsetY, kTableLength),
    RANGED(m_PrinterCharCount, Count(0, 1000)),
    RANGED(m_dPrinterCharWidth, kStepOrOff),
    RANGED(m_dPrinterInnderDis, kStepOrOff),
    FIELD(m_combo_SunkPaper_Port),
    RANGED(m_iSuckPaperDelayBefore, kDelay),
    RANGED(m_iSuckPaperDelayAfter, kDelay),
    RANGED(m_iRealsePaperDelayBefore, kDelay),
    RANGED(m_dWaitTimeAfterCloseTable, kDelay),
    RANGED(m_iRealsePaperDelayAfter, kDelay),
    FIELD(m_combo_PushPaper_Port),
    RANGED(m_iPushPaperDelayAfter, kDelay),
    RANGED(m_iSuckBackTimes, Count(0, 1000)),
    RANGED(m_dSuckBackDis, kTableLength),
    FIELD(m_bSunckPort1),
    FIELD(m_bSunckPort2),
    FIELD(m_bSunckPort3),
    RANGED(m_dSuckPaperFastVel, kSpeedOrOff),
    RANGED(m_dSuckPaperVel, kSpeedOrOff),
    FIELD(m_combo_Feed_Port),
    FIELD(m_iCheckSuckerPort),
    FIELD(m_combo_xipan_Port),
    FIELD(m_combo_table_Port),
    FIELD(m_combo_table_port_rear),
    RANGED(m_iFeed_Period, kDelay),
    FIELD(m_combo_roller_material_check),
    FIELD(m_combo_paper_check_Port),
    FIELD(m_combo_Paper_Height_Port),
    RANGED(m_dPaperHeightCheckVel, kSpeedOrOff),
    RANGED(m_dPaperUpDownVel, kSpeedOrOff),
    RANGED(m_dOffsetHomeZ1, kTravel),
    RANGED(m_dPos4BackPaper, kTravel),
    RANGED(m_dSunkPaperPos, kTravel),
    RANGED(m_dPaperThickness, kThickness),
    RANGED(m_dPaperHeightEachTime, kThickness),
    FIELD(m_bOpenPaperSunckPort),
    FIELD(m_bSpecialMachine),
    FIELD(m_bSmallMachine_roller_material),
    FIELD(m_bAutoResetAfterFeed),
    FIELD(m_bNoPaperFeed),
    FIELD(m_bChangeMoveDir),
    FIELD(m_bContinueAfterFail),
    FIELD(m_bRobotArmPickUp),
    FIELD(m_iRotobotArmOutIO),
    FIELD(m_iRotobotArmInIO),
    FIELD(m_bisSmallMachineNewCamera),
    RANGED(m_dRollerWidth, kTableSizeOrOff),
    RANGED(m_dRollerFeedSpeed, kSpeedOrOff),
    RANGED(m_dCutLineDistance, kTableLength),
    FIELD(m_bAddCutLine),
    FIELD(m_iport4paperUp),
    FIELD(m_iport4paperDown),
    FIELD(m_iport4paperlimit_up),
    FIELD(m_iport4paperlimit_down),
    RANGED(m_iDelay4PutTool, kDelay),
    RANGED(m_iDelay4GetTool, kDelay),
    RANGED(m_dOffsetDis4SwithTool, kTableLength),
    RANGED(m_dDistance4Feed, kTableLength),
    FIELD(m_bUpBeforeHome4Special),
    RANGED(m_iTableSpeed, kSpeedOrOff),
    RANGED(m_dFeedSpeed4Special, kSpeedOrOff),
    RANGED(m_dLastDepthDis, kDepth),
    RANGED(m_dLastDepthFeed, kSpeedOrOff),
    FIELD(m_bMultiArea_router),
    FIELD(m_bMultiArea_router432),
    RANGED(m_dMini_depth, kDepth),
    RANGED(m_dMini_width_extra, kDepth),
    RANGED(m_dMini_tip_diameter, kDepth),
    RANGED(m_dMini_letter_depth, kDepth),
    RANGED(m_dMini_tool_angle, kAngle),
    FIELD(m_bConbineLayer),
    FIELD(m_bModifyCutterColor),
    RANGED(m_dSmallDis, kStepOrOff),
    RANGED(m_dStitchLen, kStepOrOff),
    RANGED(m_dRoundRadius, kStepOrOff),
    FIELD(m_bFilterSmall),
    FIELD(m_bEnableRotate),
    RANGED(m_iRotateAngle, kAngle),
    FIELD(m_bEnableScale),
    RANGED(m_dScaleRatio, kRatio),
    FIELD(m_bRoundCurves),
    FIELD(m_bStitchCurves),
    FIELD(m_bDonotChangeOriginalPos),
    FIELD(m_bAutoGroup),
    FIELD(m_bImportPart),
    FIELD(m_bImportMirrorPart),
    FIELD(m_bNeglectIntersect),
    FIELD(m_bProcessSegments),
    FIELD(m_bExpandFilebyLayer),
    FIELD(m_bAutoRecognizeMARK),
};

constexpr Field kUserDataAfterPens[] = {
    FIELD(m_bCustiomDir),
    FIELD(m_bOutDir),
    FIELD(m_bInDir),
    FIELD(m_iStartPtType),
    FIELD(m_nFilterType),
    FIELD(m_strOpenFilePath),
    FIELD(m_str_File_fold),
    FIELD(m_bUpdataCurvePara),
    RANGED(m_dDownHeight_tape, kDepth),
    RANGED(m_dStartCompensate_tape, kDepth),
    RANGED(m_dUpHeight_tape, kDepth),
    RANGED(m_dDownReverseDis_tape, kDepth),
    RANGED(m_dEndCompensate_tape, kDepth),
    RANGED(m_dUpForwaredDis_tape, kDepth),
    RANGED(m_dDisAfterCutTape, kTableLength),
    FIELD(m_bCutLocationPt),
    FIELD(m_bAutoWatch),
    RANGED(m_iAutoBumpTime_vision, kDelay),
    FIELD(m_color_bg),
};

// The corner rows do not keep one order of x and y: the left top gives y first, the left bottom x
// first. Each key carries its member's name, so go by the name and not by the position.
constexpr Field kTopCameraFields[] = {
    FIELD(m_bStartTopCameraLocation),
    RANGED(m_dExternalCalidRadius, kStepOrOff),
    RANGED(m_dCamera_size_x, kTableLength),
    RANGED(m_dCamera_size_x_offset, kTableLength),
    RANGED(m_dCamera_size_y, kTableLength),
    RANGED(m_dCamera_size_y_offset, kTableLength),
    FIELD(m_iLeftTop_y),
    FIELD(m_iLeftTop_x),
    FIELD(m_iRightTop_y),
    FIELD(m_iRightTop_x),
    FIELD(m_iLeftBottom_x),
    FIELD(m_iLeftBottom_y),
    FIELD(m_iRightBottom_y),
    FIELD(m_iRightBottom_x),
    RANGED(m_iImageRotateAngle, kAngle),
    FIELD(m_bisUsbCamera),
};

// m_iCurrentTool may run from -1 to kToolCount - 1: the upper end is the last index of the tool
// arrays, and -1 is the one whole number below their indexes that the range admits. Code that uses
// the value as an index has to deal with -1 first.
constexpr ElementField<kCutterCount> kCutterFields[] = {
    RANGED(m_iCurrentTool, Count(-1, kToolCount - 1)),
    FIELD(m_iCurrentExtra),
    RANGED(m_dDisToLightX, kTableLength),
    FIELD(m_iCurrentToolIndex),
    RANGED(m_dDisToLightY, kTableLength),
    RANGED(m_dCuttingSpeedX, kSpeed),
    RANGED(m_MaximalCutterDepthX, kDepth),
    RANGED(m_CutterDepthAdd, kDepth),
    RANGED(m_deccentricDis_XX, kDepth),
    RANGED(m_deccentricDis_YX, kDepth),
    RANGED(m_dClinedAngle, kAngle),
};

// The cutters that take part in the cutting sequence have these after their other members.
constexpr ElementField<kSequencedCutterCount> kSequencedCutterFields[] = {
    FIELD(m_iCutterSequence),
    FIELD(m_clrDisplay),
    FIELD(m_bActive),
};

// These arrays have a length of their own, kSlaveCutterCount, and their keys use the prefix
// "SlaveCutter", so SlaveCutter0 and Cutter0 are separate entries although both go into the
// CutterData section.
constexpr ElementField<kSlaveCutterCount> kSlaveCutterFields[] = {
    RANGED(m_dDisToLightX_X, kTableLength),
    RANGED(m_dDisToLightY_X, kTableLength),
    RANGED(m_MaximalCutterDepthX_X, kDepth),
    RANGED(m_CutterDepthAdd_X, kDepth),
    RANGED(m_deccentricDis_XX_X, kDepth),
    RANGED(m_deccentricDis_YX_X, kDepth),
    FIELD(m_iUsingCutter),
};

constexpr ElementField<kToolCount> kToolFields[] = {
    FIELD(m_strCurrentMaterial),
    RANGED(m_dAngletoX, kAngle),
    FIELD(m_color_assign),
    FIELD(m_color_assign1),
    FIELD(m_color_assign2),
    FIELD(m_color_assign3),
    RANGED(m_color_depth1, kDepth),
    RANGED(m_color_depth2, kDepth),
    RANGED(m_color_depth3, kDepth),
    RANGED(m_dCutterUpCompensation, kDepth),
    RANGED(m_dCutterDownCompensation, kDepth),
    RANGED(m_dCutterUpSpeed, kSpeed),
    RANGED(m_dCutterDownSpeed, kSpeed),
    RANGED(m_dCUtterAcc, kAcceleration),
    RANGED(m_dCutterFastSpeed, kSpeed),
    RANGED(m_dCUttingAcc, kAcceleration),
    RANGED(m_MaximalCutterDepth_base, kDepth),
    RANGED(m_dAutoDuidaoDepthCompensation, kDepth),
    RANGED(m_dConnectCompensationValueX, kDepth),
    FIELD(m_bRotationEnable),
    RANGED(m_dCutterUpWaitTimeBefore, kDelay),
    RANGED(m_dCutterDownWaitTimeBefore, kDelay),
    RANGED(m_dCutterUpWaitTimeAfter, kDelay),
    RANGED(m_dCutterDownWaitTimeAfter, kDelay),
    RANGED(m_dCutterUpHeight, kHeight),
    RANGED(m_dAxisXYAirSpeed, kSpeed),
    RANGED(m_dAxisAAirSpeed, kSpeed),
    RANGED(m_dLargeAngleT, kTurnAngle),
    RANGED(m_dArcSpeed, kSpeedOrOff),
    RANGED(m_dOverCutDis, kDepth),
    FIELD(m_bDoubleBlade),
};

// The tool data after the tools' own members.
constexpr Field kToolDataFields[] = {
    FIELD(m_bSpindelReversal),
    RANGED(m_deccentricDis_X_router, kDepth),
    RANGED(m_deccentricDis_Y_router, kDepth),
    RANGED(m_deccentricDis_X_punch, kDepth),
    RANGED(m_deccentricDis_Y_punch, kDepth),
    RANGED(m_deccentricDis_X_kiss, kDepth),
    RANGED(m_deccentricDis_Y_kiss, kDepth),
    RANGED(m_dPunchSpeed, kSpeedOrOff),
    FIELD(m_bPunchAtcenter),
    FIELD(m_bEnablePianxinProcess),
    FIELD(m_bClinedAngleMode),
    RANGED(m_dClinedAngleDepth, kDepth),
    RANGED(m_dClinedAngleGuoqieValue, kDepth),
    RANGED(m_dVCutToolWidth, kStepOrOff),
};

// The port data up to the area counts, which the area lists follow.
constexpr Field kPortFields[] = {
    FIELD(m_iA1StopPort),
    FIELD(m_iPOTPort),
    FIELD(m_iPOTDetectPort),
    FIELD(m_iPreissureDetectPort),
    FIELD(m_iA3HomePort),
    FIELD(m_iA4HomePort),
    FIELD(m_iCheckAlarmEx1),
    FIELD(m_iCheckAlarmEx2),
    FIELD(m_iCheckAlarmEx3),
    FIELD(m_iSpindleAlarmPort),
    FIELD(m_combo_Cutter3Port),
    FIELD(m_comboTapeCutPort),
    FIELD(m_comboTapeCheckPort),
    FIELD(m_iCollisionAvoidancePort),
    FIELD(m_iPausePort),
    FIELD(m_iStopPort),
    FIELD(m_iDuidaoPort),
    FIELD(m_iHeightPort),
    FIELD(m_iPowerPort),
    FIELD(m_combox_StartB_port),
    FIELD(m_combox_PauseB_port),
    FIELD(m_combox_StopB_port),
    FIELD(m_combox_ResetB_port),
    FIELD(m_combox_SmallTableUpB_port),
    FIELD(m_combox_SmallTableDownB_port),
    FIELD(m_combox_SmallTableHomeB_port),
    FIELD(m_iVCutPort),
    FIELD(m_i5VoltPort),
    FIELD(m_iSpindlePort),
    FIELD(m_iJialiaoPort),
    FIELD(m_iBackCylinderPort),
    FIELD(m_iFanchuiCylinderPort),
    FIELD(m_iFanPort),
    FIELD(m_iDualFanPort),
    FIELD(m_iswitchPort),
    FIELD(m_iswitchPort2),
    FIELD(m_iswitchPort0),
    FIELD(m_iPrinterHeadPort),
    FIELD(m_iPinterHeadCheckPort),
    FIELD(m_iPrinterIntrigerPort),
    FIELD(m_iPunchUpPort),
    FIELD(m_iPunchDownPort),
    FIELD(m_iPunchOnOffPort),
    FIELD(m_portHoleX),
    FIELD(m_iPenPort),
    FIELD(m_iSpindelReversePort),
};

// The limits 4 and 2 are applied before VisitPorts adds the two counts. Within their ranges the
// sum lies between 0 and 6, far below the list limit of 1000.
constexpr Field kAreaCountFields[] = {
    RANGED(m_iFrontAreaNum, Count(0, kMaxFrontAreas)),
    RANGED(m_iBackAreaNum, Count(0, kMaxBackAreas)),
};

constexpr Field kAlarmLightFields[] = {
    FIELD(m_iAlarmLightPort_Red),
    FIELD(m_iAlarmLightPort_Green),
    FIELD(m_iAlarmLightPort_Yellow),
    FIELD(m_iFacAreaCtrlMode),
};

constexpr Field kInfillFields[] = {
    RANGED(m_dInfillInclination, kAngle),
    RANGED(m_iContourLaps, Count(0, 1000)),
    FIELD(m_bInfillModeandBound),
    FIELD(m_bEnableLastDepth),
    FIELD(m_bEnableOvershootOpt),
    FIELD(m_bAllThickness),
    RANGED(m_dTotalDepth, kThickness),
    RANGED(m_dStepDepth, kStepOrOff),
    RANGED(m_dLastDepth, kThickness),
    RANGED(m_dOvershootOptDistance, kDepth),
    RANGED(m_dCutterradius, kStepOrOff),
    FIELD(m_iCurrentContourProcess),
    FIELD(m_bHoleAtCenter),
    FIELD(m_bReverseDir),
    FIELD(m_iContourType),
    FIELD(m_iScanType),
    RANGED(m_iOverlapRate, kPercent),
    FIELD(m_bLimitTimes),
};

// These are members separate from those of kInfillFields and go to a section of their own.
// Changing a range in one table leaves its counterpart in the other as it was, for example
// kStepOrOff for m_dStepDepth and m_dStepDepth_general.
constexpr Field kGeneralInfillFields[] = {
    FIELD(m_bEnableLastDepth_general),
    FIELD(m_bAllThickness_general),
    RANGED(m_dTotalDepth_general, kThickness),
    RANGED(m_dStepDepth_general, kStepOrOff),
    RANGED(m_dLastDepth_general, kThickness),
};

// clang-format on
#undef FIELD
#undef RANGED

// NumberedKey places one index before the member name; an origin has two numbers behind it.
// Coordinate 0 is x and 1 is y, as VisitUserData passes them, so OriginKey(2, 1) gives
// "m_OriginCoords_2_1", the y of the third further origin.
CString OriginKey(int origin, int coordinate) {
    CString key;
    key.Format("m_OriginCoords_%d_%d", origin, coordinate);
    return key;
}

// Visits the first count elements of a list whose length the file gives. A loader
// resizes the list to exactly that many zero elements first; a writer never reads
// past the end of a list shorter than its count, it sees zeros there instead.
template <class List, class VisitElement>
void VisitList(MachineParameterVisitor& v, List& list, int count, VisitElement visitElement) {
    using T = std::remove_cvref_t<decltype(list[0])>;
    // The count is bounded by its range when it is read; the bound here keeps a record filled in
    // by other code from sizing a list past what a file can hold.
    const int length = std::clamp(count, 0, kMaxListLength);
    // The old entries go first, so a shorter list in the file leaves none of them behind, and the
    // fill makes every index below length a real element for the visitor to store into. With a
    // count of 3, a list of 5 ends up with 3 zero elements; with a count of 0 or -2 it ends up
    // empty.
    if (v.ResizesLists()) {
        list.RemoveAll();
        for (int i = 0; i < length; ++i)
            list.Add(T{});
    }
    // The loop runs to the clamped count and not to the list's own size. A writer with a count of
    // 3 and a list of 5 visits indexes 0 to 2 and leaves the other two out.
    for (int i = 0; i < length; ++i) {
        // Made anew for each index, so nothing a visitor stored in it for one entry shows up in
        // the next. visitElement takes a reference, and where the list has the entry it binds to
        // that element itself, so a loaded value lands in the list and not in a copy.
        T missing{};
        visitElement(i, i < list.GetSize() ? list[i] : missing);
    }
}

void VisitAxes(MachineParameters& p, MachineParameterVisitor& v) {
    // All rows of one axis are visited before the next axis begins: Axis0m_dPulseStep is followed
    // by Axis0m_dPulseEncodeStep, not by Axis1m_dPulseStep. The count is written out as a template
    // argument because it cannot be deduced from an array that has yet to be converted to a span.
    for (int i = 0; i < kAxisCount; ++i)
        VisitElements<kAxisCount>(p, v, kAxisValue, "Axis", i, kAxisFields);
}

void VisitUserData(MachineParameters& p, MachineParameterVisitor& v) {
    // Has to run before the origins: its last row is m_iExtralOriginSize, and a loader fills that
    // count here. VisitList takes the count by value, so a call placed earlier would size the list
    // from what the record held before.
    VisitFields(p, v, kUserData, kUserDataBeforeOrigins);
    // A count of 2 gives four visits in the order m_OriginCoords_0_0, m_OriginCoords_0_1,
    // m_OriginCoords_1_0 and m_OriginCoords_1_1. A writer whose list holds only one origin passes
    // zeros for the last two.
    VisitList(v, p.m_OriginCoords, p.m_iExtralOriginSize, [&](int i, OriginCoord& origin) {
        VisitNumber(v, kUserData, OriginKey(i, 0), origin.x, kTravel);
        VisitNumber(v, kUserData, OriginKey(i, 1), origin.y, kTravel);
    });
    VisitFields(p, v, kUserData, kUserDataBeforePens);
    // Pens are numbered from 0 in the key, so the first is Pen0m_iTool4Pen. The member is in no
    // table, so it has no range of its own and the range lookups do not know its name.
    for (int pen = 0; pen < kPenCount; ++pen)
        VisitNumber(v, kUserData, NumberedKey("Pen", pen, "m_iTool4Pen"), p.m_iTool4Pen[pen]);
    VisitFields(p, v, kUserData, kUserDataAfterPens);
}

void VisitTopCamera(MachineParameters& p, MachineParameterVisitor& v) {
    VisitFields(p, v, kTopCameraData, kTopCameraFields);
    // One flat array is visited in index order, starting with the key
    // Para0m_dHomographyData_topCamera. No range is given, so the entries have no limits of their
    // own.
    for (int k = 0; k < kHomographySize; ++k) {
        VisitNumber(v, kTopCameraData, NumberedKey("Para", k, "m_dHomographyData_topCamera"),
                    p.m_dHomographyData_topCamera[k]);
    }
}

void VisitCutters(MachineParameters& p, MachineParameterVisitor& v) {
    // A cutter's entries stay together: the rows of kCutterFields and then, for the cutters below
    // kSequencedCutterCount, the rows of kSequencedCutterFields under the same prefix and index.
    for (int i = 0; i < kCutterCount; ++i) {
        VisitElements<kCutterCount>(p, v, kCutterData, "Cutter", i, kCutterFields);
        // The arrays in that table are only kSequencedCutterCount long; without this test a higher
        // cutter index would reach past their end.
        if (i < kSequencedCutterCount)
            VisitElements<kSequencedCutterCount>(p, v, kCutterData, "Cutter", i, kSequencedCutterFields);
    }
    for (int j = 0; j < kSlaveCutterCount; ++j)
        VisitElements<kSlaveCutterCount>(p, v, kCutterData, "SlaveCutter", j, kSlaveCutterFields);
}

void VisitTools(MachineParameters& p, MachineParameterVisitor& v) {
    for (int t = 0; t < kToolCount; ++t)
        VisitElements<kToolCount>(p, v, kToolData, "Tool", t, kToolFields);
    // Visited once, after the last tool, with keys that have no Tool prefix. A member that needs a
    // value for each tool belongs in kToolFields instead.
    VisitFields(p, v, kToolData, kToolDataFields);
}

void VisitPorts(MachineParameters& p, MachineParameterVisitor& v) {
    VisitFields(p, v, kPortData, kPortFields);

    // Both counts must be visited before the sum is taken. Otherwise a loader would build the area
    // lists from the counts the record held before the file was read.
    VisitFields(p, v, kPortData, kAreaCountFields);
    // The two lists share this one length, front and back areas together: 3 in front and 2 behind
    // give 5 entries, Port0m_iArea_nPort to Port4m_iArea_nPort.
    const int areaCount = p.m_iFrontAreaNum + p.m_iBackAreaNum;
    VisitList(v, p.m_iArea_nPort, areaCount, [&](int a, int& port) {
        VisitNumber(v, kPortData, NumberedKey("Port", a, "m_iArea_nPort"), port);
    });
    // A second pass over the same indexes, so all ports are visited first and then all states. The
    // elements are ints in spite of the member's prefix and go through Int, not Flag.
    VisitList(v, p.m_bArea_nPort_status, areaCount, [&](int a, int& state) {
        VisitNumber(v, kPortData, NumberedKey("Port", a, "m_bArea_nPort_status"), state);
    });
    VisitNumber(v, kPortData, "m_bDisplayArea", p.m_bDisplayArea);

    // For member arrays of fixed length, which are not resized here. A bare int pointer does not
    // carry its length, so the count passed with it must not exceed the array, and the member name
    // passed as text has to be kept equal to the member by hand.
    auto visitArray = [&](int* values, int count, const char* member) {
        for (int a = 0; a < count; ++a)
            VisitNumber(v, kPortData, NumberedKey("Port", a, member), values[a]);
    };
    visitArray(p.m_iMulti_Area_port_router, kRouterAreaPortCount, "m_iMulti_Area_port_router");
    visitArray(p.m_iMulti_Area_Port_router_status, kRouterAreaPortCount, "m_iMulti_Area_Port_router_status");
    visitArray(p.m_iMulti_Area_port_New, kNewAreaPortCount, "m_iMulti_Area_port_New");
    visitArray(p.m_iMulti_Area_Port_New_status, kNewAreaPortCount, "m_iMulti_Area_Port_New_status");

    // These rows close the PortData section, behind the area lists and the port arrays. A row
    // added to kPortFields would come before the area counts instead.
    VisitFields(p, v, kPortData, kAlarmLightFields);
}

void VisitInfill(MachineParameters& p, MachineParameterVisitor& v) {
    VisitFields(p, v, kInfillData, kInfillFields);
    VisitFields(p, v, kGeneralInfillData, kGeneralInfillFields);
}

// Searches one table from the top and compares the text of the names, so case and spelling have to
// match. It takes Field and ElementField tables alike, as both have a name and a range. The
// pointer it returns leads into a constant table and stays valid as long as the program runs.
template <class Table>
const FieldRange* FindIn(const Table& table, std::string_view name) {
    for (const auto& field : table)
        if (name == field.name)
            return &field.range;
    return nullptr;
}

}  // namespace

// Returns null only for a name that is in none of the tables. That includes members visited
// outside them, such as m_iTool4Pen, m_unit and m_OriginCoords. For an array member the name is
// given without prefix or index, as in "m_dPulseStep".
const FieldRange* FindMachineParameterRange(std::string_view member) {
    // All the searches are done before the loop starts, since the braces build the whole list
    // first; the loop then takes the first hit. A new table has to be added here as well as to its
    // visit function, or its members are visited but their ranges are not found.
    for (const FieldRange* range :
         {FindIn(kAxisFields, member), FindIn(kUserDataBeforeOrigins, member),
          FindIn(kUserDataBeforePens, member), FindIn(kUserDataAfterPens, member),
          FindIn(kTopCameraFields, member), FindIn(kCutterFields, member),
          FindIn(kSequencedCutterFields, member), FindIn(kSlaveCutterFields, member),
          FindIn(kToolFields, member), FindIn(kToolDataFields, member), FindIn(kPortFields, member),
          FindIn(kAreaCountFields, member), FindIn(kAlarmLightFields, member), FindIn(kInfillFields, member),
          FindIn(kGeneralInfillFields, member)})
        if (range != nullptr)
            return range;
    return nullptr;
}

const FieldRange& MachineParameterRange(std::string_view member) {
    const FieldRange* range = FindMachineParameterRange(member);
    assert(range != nullptr && "a member of the parameter tables");
    // With NDEBUG defined the assert is gone, and a misspelt name yields kAnyNumber, so the caller
    // still gets a valid reference.
    return range != nullptr ? *range : kAnyNumber;
}

void VisitMachineParameters(MachineParameters& para, MachineParameterVisitor& visitor) {
    VisitAxes(para, visitor);
    VisitUserData(para, visitor);
    VisitTopCamera(para, visitor);
    VisitCutters(para, visitor);
    VisitTools(para, visitor);
    VisitPorts(para, visitor);
    VisitInfill(para, visitor);
    // The first three of these values use the member name both as section and as key;
    // m_bUseFileName is filed under the section m_unit with its own key.
    VisitNumber(visitor, "m_software_version", "m_software_version", para.m_software_version);
    VisitNumber(visitor, "m_iLanguage", "m_iLanguage", para.m_iLanguage);
    VisitNumber(visitor, "m_unit", "m_unit", para.m_unit);
    VisitNumber(visitor, "m_unit", "m_bUseFileName", para.m_bUseFileName);
    visitor.Text("SystemPassword", "m_strSystemPassword", para.m_strSystemPassword);
    // Comes last, after the other values of the record. It goes to Int directly and so, unlike a
    // number visited through VisitNumber, gets no Bound call. A new value has to be visited above
    // this line if this one is to stay last.
    visitor.Int("ZZZZZ", "m_iFileWriteOKVar", para.m_iFileWriteOKVar);
}

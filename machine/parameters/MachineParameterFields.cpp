#include "machine/parameters/MachineParameterFields.h"

#include "machine/parameters/ParameterFileIo.h"

#include <algorithm>
#include <span>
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

using ruviri::NumberedKey;
using P = MachineParameters;

// How the file holds a member where its type alone does not say it: an int is read with Int, a
// bool with Flag, a double with Real and a CString with Text unless the field names another way.
enum class Held { AsTyped, TruncatedInt, RealFlag, SavedReal };

// A member of the record under its own name as key.
struct Field {
    const char* name;
    std::variant<int P::*, bool P::*, double P::*, CString P::*> member;
    Held held = Held::AsTyped;
};

// A member array of count entries; an entry's key carries its index ("Axis0m_dPulseStep").
template <int count>
struct ElementField {
    const char* name;
    std::variant<int (P::*)[count], bool (P::*)[count], double (P::*)[count], CString (P::*)[count]> member;
    Held held = Held::AsTyped;
};

// The key is the member's name, written once so that the two cannot differ.
#define FIELD(member, ...) \
    { #member, &MachineParameters::member __VA_OPT__(, ) __VA_ARGS__ }

void VisitValue(MachineParameterVisitor& v, const char* section, const CString& key, int& value, Held held) {
    if (held == Held::TruncatedInt)
        v.TruncatedInt(section, key, value);
    else
        v.Int(section, key, value);
}

void VisitValue(MachineParameterVisitor& v, const char* section, const CString& key, bool& value, Held held) {
    if (held == Held::RealFlag)
        v.RealFlag(section, key, value);
    else
        v.Flag(section, key, value);
}

void VisitValue(MachineParameterVisitor& v, const char* section, const CString& key, double& value,
                Held held) {
    if (held == Held::SavedReal)
        v.SavedReal(section, key, value);
    else
        v.Real(section, key, value);
}

void VisitValue(MachineParameterVisitor& v, const char* section, const CString& key, CString& value, Held) {
    v.Text(section, key, value);
}

void VisitFields(MachineParameters& p, MachineParameterVisitor& v, const char* section,
                 std::span<const Field> fields) {
    for (const Field& field : fields) {
        std::visit([&](auto member) { VisitValue(v, section, field.name, p.*member, field.held); },
                   field.member);
    }
}

// The entries of one index of every array in the table, in table order.
template <int count>
void VisitElements(MachineParameters& p, MachineParameterVisitor& v, const char* section, const char* prefix,
                   int index, std::span<const ElementField<count>> fields) {
    for (const ElementField<count>& field : fields) {
        std::visit(
            [&](auto member) {
                VisitValue(v, section, NumberedKey(prefix, index, field.name), (p.*member)[index],
                           field.held);
            },
            field.member);
    }
}

// One field a line: the tables read as the file does.
// clang-format off
constexpr ElementField<kAxisCount> kAxisFields[] = {
    FIELD(m_dPulseStep),
    FIELD(m_dPulseEncodeStep),
    FIELD(m_dAxisBackLash),
    FIELD(m_dHomeOffset),
    FIELD(m_dAxisMaxTravel),
    FIELD(m_dAxisMinTrave),
    FIELD(m_dHomingSpeed),
    FIELD(m_dMachiningSpeed),
    FIELD(m_iDirFlag),
    FIELD(m_iHomeDir),
    FIELD(m_dManualAcc),
    FIELD(m_dManualDec),
    FIELD(m_dMachiningvMax),
    FIELD(m_dMachiningaMax),
    FIELD(m_dMachiningdvMax),
};

// The user data up to the count of the extra origins, which the origins' list follows.
constexpr Field kUserDataBeforeOrigins[] = {
    FIELD(m_dMaterialThickness),
    FIELD(m_dMaterialFeedVel),
    FIELD(m_dMaterialFeedCompensation),
    FIELD(m_dGapBetweenrepepeatTimes),
    FIELD(m_bFeedCurrentLen),
    FIELD(m_bSetGapDistance),
    FIELD(m_dPageLength),
    FIELD(m_dSensorDetectVel),
    FIELD(m_airreversetime, Held::TruncatedInt),
    FIELD(m_iAirRevserStartDelay, Held::TruncatedInt),
    FIELD(m_dBridgeLength),
    FIELD(m_bFeedwithoutBump, Held::TruncatedInt),
    FIELD(m_dbinThickness, Held::SavedReal),
    FIELD(m_dCameraSpeedRatio),
    FIELD(m_dCameraWaitTime),
    FIELD(m_iUseTwoLocationFun),
    FIELD(m_dAutoDuidaoPtX),
    FIELD(m_dAutoDuidaoPtY),
    FIELD(m_dAutoDuidaoPtX2),
    FIELD(m_dAutoDuidaoPtY2),
    FIELD(m_bUsingDuidao2),
    FIELD(m_combox_Down_port),
    FIELD(m_combox_Up_port),
    FIELD(m_combox_XHome_Port),
    FIELD(m_combox_ASwitch_port),
    FIELD(m_combox_A1Switch_port),
    FIELD(m_dGap4XAxis),
    FIELD(m_dAngle4RationOneLarge),
    FIELD(m_dMinimalVel4Large),
    FIELD(m_diameter4Punch),
    FIELD(m_diameter4Punch2),
    FIELD(m_dLocationPtRadius),
    FIELD(m_dChuxueValue),
    FIELD(m_dSmoothStartValue),
    FIELD(m_dSmoothStartLength),
    FIELD(m_dGapBetween),
    FIELD(m_dInnerChuxueValue),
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
    FIELD(m_dTableSizeX),
    FIELD(m_dTableSizeY),
    FIELD(m_dTableOriginX),
    FIELD(m_dTableOriginY),
    FIELD(m_iExtralOriginSize),
};

// The user data after the extra origins up to the pens' tools.
constexpr Field kUserDataBeforePens[] = {
    FIELD(m_dLargeAngle),
    FIELD(m_bAvoidOverCut),
    FIELD(m_dAvoidOvercutDis),
    FIELD(m_bAvoidOverCutType, Held::RealFlag),
    FIELD(m_bAutoStartFanchui),
    FIELD(m_bInProfileUseOutprofile),
    FIELD(m_bStartFanChuiAfterCut),
    FIELD(m_dHeightsetpforCrasingTool),
    FIELD(m_iDirectonnofBoard),
    FIELD(m_dClinedSingleCompensation),
    FIELD(m_bDisplayMachinedPts),
    FIELD(m_bDisplayCuttingSequence),
    FIELD(m_bIsShowRuler),
    FIELD(m_bOpenKoreaFile),
    FIELD(m_dPublicAcc),
    FIELD(m_dTurnTime),
    FIELD(m_dHuanxiangDis),
    FIELD(m_dFittingError),
    FIELD(m_iCircleFitDir),
    FIELD(m_bAutoCutAfterBarcode),
    FIELD(m_dFirstLocationPt_X),
    FIELD(m_dFirstLocationPt_Y),
    FIELD(m_dMaxLen4DecArc),
    FIELD(m_dRefR4DecArc),
    FIELD(m_dMinAcc4DecArc),
    FIELD(m_bAjustArcVel),
    FIELD(m_bAjustArcAcc),
    FIELD(m_bDisplyPrfVel),
    FIELD(m_dR14Acc),
    FIELD(m_dA114Acc),
    FIELD(m_dR24Acc),
    FIELD(m_dA124Acc),
    FIELD(m_dR34Acc),
    FIELD(m_dA134Acc),
    FIELD(m_bIsGearMachine),
    FIELD(m_bisGuoPanMachine),
    FIELD(m_iPort2CutterTwo),
    FIELD(m_iPort2Cutter2Oil),
    FIELD(m_iPort2Cutter1OilB),
    FIELD(m_iPort2Cutter2OilB),
    FIELD(m_bEnableOilPort),
    FIELD(m_iPort2Cutter1Oil),
    FIELD(m_iDelay4NextStep),
    FIELD(m_iPortChech2CutterUp),
    FIELD(m_iCutterTwoDelayTime),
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
    FIELD(m_dHuaxianSize_ymin),
    FIELD(m_dHuaxianSize_ymax),
    FIELD(m_dHuaxianOffset_x),
    FIELD(m_dHuaxianOffset_y),
    FIELD(m_combo_swithchCutter4Master),
    FIELD(m_bUsingExtendIO),
    FIELD(m_dMinimalVol4Router),
    FIELD(m_dMaximalVol4Router),
    FIELD(m_iMinimalrpm4Router),
    FIELD(m_iMaximalrpm4Router),
    FIELD(m_dRouterSpeedRatio),
    FIELD(m_LinearBumpRatio),
    FIELD(m_bisCheckLinearBump),
    FIELD(m_bSetStopPt),
    FIELD(m_dStopX),
    FIELD(m_dStopY),
    FIELD(m_bUseDualBump),
    FIELD(m_bIsAirAreaDivisionMode),
    FIELD(m_dContourOffsetDistance),
    FIELD(m_bManualNestMode),
    FIELD(m_bStartSearchSideFunction),
    FIELD(m_bEnableReverseCaptureFun),
    FIELD(m_bCombineOnlyLine),
    FIELD(m_dReverseCaptureUnitLen_X),
    FIELD(m_dReverseCaptureUnitLen_Y),
    FIELD(m_dReverseCaptureCount_X),
    FIELD(m_dReverseCaptureCount_Y),
    FIELD(m_dReverCaptureAvoidDis),
    FIELD(m_bEnableReverCaptureDirFun),
    FIELD(m_dReverseCaptureDirDis_X),
    FIELD(m_dReverseCaptureDirDis_Y),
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
    FIELD(m_dBinSize_len),
    FIELD(m_dBinSize_width),
    FIELD(m_bBinSize_len_Max),
    FIELD(m_bBinSize_width_Max),
    FIELD(m_iPartTotalSz),
    FIELD(m_iMatTotalSz),
    FIELD(m_bTotalSz_Max),
    FIELD(m_bAllowRotation),
    FIELD(m_bEnableCross),
    FIELD(m_iRotateType),
    FIELD(m_dNestGap),
    FIELD(m_bDirPreference),
    FIELD(m_iNestLayers),
    FIELD(m_bOffsetConfigurationFuncionUseSensor),
    FIELD(m_test_line_length),
    FIELD(m_test_square_length),
    FIELD(m_CutterDepthAdd_S3T_3),
    FIELD(m_dCuttingSpeed_S3T_3),
    FIELD(m_MaximalCutterDepth_S3T_3),
    FIELD(m_iSpindleCoverPort),
    FIELD(m_iVacumePortCover),
    FIELD(m_iVacumeDelayTime),
    FIELD(m_bStartOnce),
    FIELD(m_iDelayTime),
    FIELD(m_iFanDelayTime),
    FIELD(m_iVacuum_Port),
    FIELD(m_iDuidaoExceed_Port),
    FIELD(m_dFoucusHeight),
    FIELD(m_dPrinterHeight),
    FIELD(m_dPrinterSpeed),
    FIELD(m_dAOffsetPrinter),
    FIELD(m_iCommuType),
    FIELD(m_dPrinter_PianxinX),
    FIELD(m_dPrinter_PianxinY),
    FIELD(m_dPrinter_OffsetX),
    FIELD(m_dPrinter_OffsetY),
    FIELD(m_PrinterCharCount),
    FIELD(m_dPrinterCharWidth),
    FIELD(m_dPrinterInnderDis),
    FIELD(m_combo_SunkPaper_Port),
    FIELD(m_iSuckPaperDelayBefore),
    FIELD(m_iSuckPaperDelayAfter),
    FIELD(m_iRealsePaperDelayBefore),
    FIELD(m_dWaitTimeAfterCloseTable),
    FIELD(m_iRealsePaperDelayAfter),
    FIELD(m_combo_PushPaper_Port),
    FIELD(m_iPushPaperDelayAfter),
    FIELD(m_iSuckBackTimes),
    FIELD(m_dSuckBackDis),
    FIELD(m_bSunckPort1),
    FIELD(m_bSunckPort2),
    FIELD(m_bSunckPort3),
    FIELD(m_dSuckPaperFastVel),
    FIELD(m_dSuckPaperVel),
    FIELD(m_combo_Feed_Port),
    FIELD(m_iCheckSuckerPort),
    FIELD(m_combo_xipan_Port),
    FIELD(m_combo_table_Port),
    FIELD(m_combo_table_port_rear),
    FIELD(m_iFeed_Period),
    FIELD(m_combo_roller_material_check),
    FIELD(m_combo_paper_check_Port),
    FIELD(m_combo_Paper_Height_Port),
    FIELD(m_dPaperHeightCheckVel),
    FIELD(m_dPaperUpDownVel),
    FIELD(m_dOffsetHomeZ1),
    FIELD(m_dPos4BackPaper),
    FIELD(m_dSunkPaperPos),
    FIELD(m_dPaperThickness),
    FIELD(m_dPaperHeightEachTime),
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
    FIELD(m_dRollerWidth),
    FIELD(m_dRollerFeedSpeed),
    FIELD(m_dCutLineDistance),
    FIELD(m_bAddCutLine),
    FIELD(m_iport4paperUp),
    FIELD(m_iport4paperDown),
    FIELD(m_iport4paperlimit_up),
    FIELD(m_iport4paperlimit_down),
    FIELD(m_iDelay4PutTool),
    FIELD(m_iDelay4GetTool),
    FIELD(m_dOffsetDis4SwithTool),
    FIELD(m_dDistance4Feed),
    FIELD(m_bUpBeforeHome4Special),
    FIELD(m_iTableSpeed),
    FIELD(m_dFeedSpeed4Special),
    FIELD(m_dLastDepthDis),
    FIELD(m_dLastDepthFeed),
    FIELD(m_bMultiArea_router),
    FIELD(m_bMultiArea_router432),
    FIELD(m_dMini_depth),
    FIELD(m_dMini_width_extra),
    FIELD(m_dMini_tip_diameter),
    FIELD(m_dMini_letter_depth),
    FIELD(m_dMini_tool_angle),
    FIELD(m_bConbineLayer),
    FIELD(m_bModifyCutterColor),
    FIELD(m_dSmallDis),
    FIELD(m_dStitchLen),
    FIELD(m_dRoundRadius),
    FIELD(m_bFilterSmall),
    FIELD(m_bEnableRotate),
    FIELD(m_iRotateAngle),
    FIELD(m_bEnableScale),
    FIELD(m_dScaleRatio),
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
    FIELD(m_dDownHeight_tape),
    FIELD(m_dStartCompensate_tape),
    FIELD(m_dUpHeight_tape),
    FIELD(m_dDownReverseDis_tape),
    FIELD(m_dEndCompensate_tape),
    FIELD(m_dUpForwaredDis_tape),
    FIELD(m_dDisAfterCutTape),
    FIELD(m_bCutLocationPt),
    FIELD(m_bAutoWatch),
    FIELD(m_iAutoBumpTime_vision),
    FIELD(m_color_bg),
};

constexpr Field kTopCameraFields[] = {
    FIELD(m_bStartTopCameraLocation),
    FIELD(m_dExternalCalidRadius),
    FIELD(m_dCamera_size_x),
    FIELD(m_dCamera_size_x_offset),
    FIELD(m_dCamera_size_y),
    FIELD(m_dCamera_size_y_offset),
    FIELD(m_iLeftTop_y),
    FIELD(m_iLeftTop_x),
    FIELD(m_iRightTop_y),
    FIELD(m_iRightTop_x),
    FIELD(m_iLeftBottom_x),
    FIELD(m_iLeftBottom_y),
    FIELD(m_iRightBottom_y),
    FIELD(m_iRightBottom_x),
    FIELD(m_iImageRotateAngle),
    FIELD(m_bisUsbCamera),
};

constexpr ElementField<kCutterCount> kCutterFields[] = {
    FIELD(m_iCurrentTool),
    FIELD(m_iCurrentExtra),
    FIELD(m_dDisToLightX),
    FIELD(m_iCurrentToolIndex),
    FIELD(m_dDisToLightY),
    FIELD(m_dCuttingSpeedX),
    FIELD(m_MaximalCutterDepthX),
    FIELD(m_CutterDepthAdd),
    FIELD(m_deccentricDis_XX),
    FIELD(m_deccentricDis_YX),
    FIELD(m_dClinedAngle),
};

// The cutters that take part in the cutting sequence have these after their other members.
constexpr ElementField<kSequencedCutterCount> kSequencedCutterFields[] = {
    FIELD(m_iCutterSequence),
    FIELD(m_clrDisplay),
    FIELD(m_bActive),
};

constexpr ElementField<kSlaveCutterCount> kSlaveCutterFields[] = {
    FIELD(m_dDisToLightX_X),
    FIELD(m_dDisToLightY_X),
    FIELD(m_MaximalCutterDepthX_X),
    FIELD(m_CutterDepthAdd_X),
    FIELD(m_deccentricDis_XX_X),
    FIELD(m_deccentricDis_YX_X),
    FIELD(m_iUsingCutter),
};

constexpr ElementField<kToolCount> kToolFields[] = {
    FIELD(m_strCurrentMaterial),
    FIELD(m_dAngletoX),
    FIELD(m_color_assign),
    FIELD(m_color_assign1),
    FIELD(m_color_assign2),
    FIELD(m_color_assign3),
    FIELD(m_color_depth1),
    FIELD(m_color_depth2),
    FIELD(m_color_depth3),
    FIELD(m_dCutterUpCompensation),
    FIELD(m_dCutterDownCompensation),
    FIELD(m_dCutterUpSpeed),
    FIELD(m_dCutterDownSpeed),
    FIELD(m_dCUtterAcc),
    FIELD(m_dCutterFastSpeed),
    FIELD(m_dCUttingAcc),
    FIELD(m_MaximalCutterDepth_base),
    FIELD(m_dAutoDuidaoDepthCompensation),
    FIELD(m_dConnectCompensationValueX),
    FIELD(m_bRotationEnable),
    FIELD(m_dCutterUpWaitTimeBefore),
    FIELD(m_dCutterDownWaitTimeBefore),
    FIELD(m_dCutterUpWaitTimeAfter),
    FIELD(m_dCutterDownWaitTimeAfter),
    FIELD(m_dCutterUpHeight),
    FIELD(m_dAxisXYAirSpeed),
    FIELD(m_dAxisAAirSpeed),
    FIELD(m_dLargeAngleT),
    FIELD(m_dArcSpeed),
    FIELD(m_dOverCutDis),
    FIELD(m_bDoubleBlade),
};

// The tool data after the tools' own members.
constexpr Field kToolDataFields[] = {
    FIELD(m_bSpindelReversal),
    FIELD(m_deccentricDis_X_router),
    FIELD(m_deccentricDis_Y_router),
    FIELD(m_deccentricDis_X_punch),
    FIELD(m_deccentricDis_Y_punch),
    FIELD(m_deccentricDis_X_kiss),
    FIELD(m_deccentricDis_Y_kiss),
    FIELD(m_dPunchSpeed),
    FIELD(m_bPunchAtcenter),
    FIELD(m_bEnablePianxinProcess),
    FIELD(m_bClinedAngleMode),
    FIELD(m_dClinedAngleDepth),
    FIELD(m_dClinedAngleGuoqieValue),
    FIELD(m_dVCutToolWidth),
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

constexpr Field kAreaCountFields[] = {
    FIELD(m_iFrontAreaNum),
    FIELD(m_iBackAreaNum),
};

constexpr Field kAlarmLightFields[] = {
    FIELD(m_iAlarmLightPort_Red),
    FIELD(m_iAlarmLightPort_Green),
    FIELD(m_iAlarmLightPort_Yellow),
    FIELD(m_iFacAreaCtrlMode),
};

constexpr Field kInfillFields[] = {
    FIELD(m_dInfillInclination),
    FIELD(m_iContourLaps),
    FIELD(m_bInfillModeandBound),
    FIELD(m_bEnableLastDepth),
    FIELD(m_bEnableOvershootOpt),
    FIELD(m_bAllThickness),
    FIELD(m_dTotalDepth),
    FIELD(m_dStepDepth),
    FIELD(m_dLastDepth),
    FIELD(m_dOvershootOptDistance),
    FIELD(m_dCutterradius),
    FIELD(m_iCurrentContourProcess),
    FIELD(m_bHoleAtCenter),
    FIELD(m_bReverseDir),
    FIELD(m_iContourType),
    FIELD(m_iScanType),
    FIELD(m_iOverlapRate),
    FIELD(m_bLimitTimes),
};

constexpr Field kGeneralInfillFields[] = {
    FIELD(m_bEnableLastDepth_general),
    FIELD(m_bAllThickness_general),
    FIELD(m_dTotalDepth_general),
    FIELD(m_dStepDepth_general),
    FIELD(m_dLastDepth_general),
};

// clang-format on
#undef FIELD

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
    const int length = std::max(count, 0);
    if (v.ResizesLists()) {
        list.RemoveAll();
        for (int i = 0; i < length; ++i)
            list.Add(T{});
    }
    for (int i = 0; i < length; ++i) {
        T missing{};
        visitElement(i, i < list.GetSize() ? list[i] : missing);
    }
}

void VisitAxes(MachineParameters& p, MachineParameterVisitor& v) {
    for (int i = 0; i < kAxisCount; ++i)
        VisitElements<kAxisCount>(p, v, kAxisValue, "Axis", i, kAxisFields);
}

void VisitUserData(MachineParameters& p, MachineParameterVisitor& v) {
    VisitFields(p, v, kUserData, kUserDataBeforeOrigins);
    VisitList(v, p.m_OriginCoords, p.m_iExtralOriginSize, [&](int i, OriginCoord& origin) {
        v.Real(kUserData, OriginKey(i, 0), origin.x);
        v.Real(kUserData, OriginKey(i, 1), origin.y);
    });
    VisitFields(p, v, kUserData, kUserDataBeforePens);
    for (int pen = 0; pen < kPenCount; ++pen)
        v.Int(kUserData, NumberedKey("Pen", pen, "m_iTool4Pen"), p.m_iTool4Pen[pen]);
    VisitFields(p, v, kUserData, kUserDataAfterPens);
}

void VisitTopCamera(MachineParameters& p, MachineParameterVisitor& v) {
    VisitFields(p, v, kTopCameraData, kTopCameraFields);
    for (int k = 0; k < kHomographySize; ++k) {
        v.Real(kTopCameraData, NumberedKey("Para", k, "m_dHomographyData_topCamera"),
               p.m_dHomographyData_topCamera[k]);
    }
}

void VisitCutters(MachineParameters& p, MachineParameterVisitor& v) {
    for (int i = 0; i < kCutterCount; ++i) {
        VisitElements<kCutterCount>(p, v, kCutterData, "Cutter", i, kCutterFields);
        if (i < kSequencedCutterCount)
            VisitElements<kSequencedCutterCount>(p, v, kCutterData, "Cutter", i, kSequencedCutterFields);
    }
    for (int j = 0; j < kSlaveCutterCount; ++j)
        VisitElements<kSlaveCutterCount>(p, v, kCutterData, "SlaveCutter", j, kSlaveCutterFields);
}

void VisitTools(MachineParameters& p, MachineParameterVisitor& v) {
    for (int t = 0; t < kToolCount; ++t)
        VisitElements<kToolCount>(p, v, kToolData, "Tool", t, kToolFields);
    VisitFields(p, v, kToolData, kToolDataFields);
}

void VisitPorts(MachineParameters& p, MachineParameterVisitor& v) {
    VisitFields(p, v, kPortData, kPortFields);

    VisitFields(p, v, kPortData, kAreaCountFields);
    const int areaCount = p.m_iFrontAreaNum + p.m_iBackAreaNum;
    VisitList(v, p.m_iArea_nPort, areaCount,
              [&](int a, int& port) { v.Int(kPortData, NumberedKey("Port", a, "m_iArea_nPort"), port); });
    VisitList(v, p.m_bArea_nPort_status, areaCount, [&](int a, int& state) {
        v.Int(kPortData, NumberedKey("Port", a, "m_bArea_nPort_status"), state);
    });
    v.Int(kPortData, "m_bDisplayArea", p.m_bDisplayArea);

    auto visitArray = [&](int* values, int count, const char* member) {
        for (int a = 0; a < count; ++a)
            v.Int(kPortData, NumberedKey("Port", a, member), values[a]);
    };
    visitArray(p.m_iMulti_Area_port_router, kRouterAreaPortCount, "m_iMulti_Area_port_router");
    visitArray(p.m_iMulti_Area_Port_router_status, kRouterAreaPortCount, "m_iMulti_Area_Port_router_status");
    visitArray(p.m_iMulti_Area_port_New, kNewAreaPortCount, "m_iMulti_Area_port_New");
    visitArray(p.m_iMulti_Area_Port_New_status, kNewAreaPortCount, "m_iMulti_Area_Port_New_status");

    VisitFields(p, v, kPortData, kAlarmLightFields);
}

void VisitInfill(MachineParameters& p, MachineParameterVisitor& v) {
    VisitFields(p, v, kInfillData, kInfillFields);
    VisitFields(p, v, kGeneralInfillData, kGeneralInfillFields);
}

}  // namespace

void VisitMachineParameters(MachineParameters& para, MachineParameterVisitor& visitor) {
    VisitAxes(para, visitor);
    VisitUserData(para, visitor);
    VisitTopCamera(para, visitor);
    VisitCutters(para, visitor);
    VisitTools(para, visitor);
    VisitPorts(para, visitor);
    VisitInfill(para, visitor);
    visitor.Int("m_software_version", "m_software_version", para.m_software_version);
    visitor.Int("m_iLanguage", "m_iLanguage", para.m_iLanguage);
    visitor.Int("m_unit", "m_unit", para.m_unit);
    visitor.Int("m_unit", "m_bUseFileName", para.m_bUseFileName);
    visitor.Text("SystemPassword", "m_strSystemPassword", para.m_strSystemPassword);
    visitor.Int("ZZZZZ", "m_iFileWriteOKVar", para.m_iFileWriteOKVar);
}

#pragma once
// The machine parameter set: every setting of the machine, held by value in the
// motion card object and read by every subsystem at the moment of use. Members are
// named like their keys in "VazovEduz.ini"; per-axis, per-cutter, per-tool, pen,
// matrix and port members are arrays whose keys carry the index (Axis0m_dPulseStep).
// The record is plain data: copying it copies every setting. Members lie in the
// order in which the load meets them.
#include <utility>
#include <vector>

#include "machine/parameters/FieldRange.h"
#include "machine/parameters/ParameterFileIo.h"
#include "platform/mfc/Mfc.h"

inline constexpr int kAxisCount = 14;
inline constexpr int kCutterCount = 5;
// Heads 0 to 3 have a cutting sequence, a display colour and an active flag; head 4 has none.
inline constexpr int kSequencedCutterCount = 4;
inline constexpr int kSlaveCutterCount = 2;
inline constexpr int kToolCount = 19;
inline constexpr int kPenCount = 10;
inline constexpr int kHomographySize = 9;
inline constexpr int kRouterAreaPortCount = 32;
inline constexpr int kNewAreaPortCount = 60;

// One further origin of the table, in millimetres.
struct OriginCoord {
    double x = 0.0;
    double y = 0.0;
};

struct MachineParameters {
    // Reads the machine parameter file at path into the record. When the file
    // cannot be read nothing changes but m_iFileWriteOKVar, which becomes 0.
    // A number entry whose text is not a number keeps the record's value.
    void Load(const CString& path);

    // Section "AxisValue", one element per axis.
    double m_dPulseStep[kAxisCount]{};
    double m_dPulseEncodeStep[kAxisCount]{};
    double m_dAxisBackLash[kAxisCount]{};
    double m_dHomeOffset[kAxisCount]{};
    double m_dAxisMaxTravel[kAxisCount]{};
    double m_dAxisMinTrave[kAxisCount]{};
    double m_dHomingSpeed[kAxisCount]{};
    double m_dMachiningSpeed[kAxisCount]{};
    int m_iDirFlag[kAxisCount]{};
    int m_iHomeDir[kAxisCount]{};
    double m_dManualAcc[kAxisCount]{};
    double m_dManualDec[kAxisCount]{};
    double m_dMachiningvMax[kAxisCount]{};
    double m_dMachiningaMax[kAxisCount]{};
    double m_dMachiningdvMax[kAxisCount]{};

    // Section "UserData".
    // Material feed, air and camera timing
    double m_dMaterialThickness{};
    double m_dMaterialFeedVel{};
    double m_dMaterialFeedCompensation{};
    double m_dGapBetweenrepepeatTimes{};
    int m_bFeedCurrentLen{};
    int m_bSetGapDistance{};
    double m_dPageLength{};
    double m_dSensorDetectVel{};
    int m_iAirRevserStartDelay{};
    int m_airreversetime{};
    double m_dBridgeLength{};
    int m_bFeedwithoutBump{};
    double m_dbinThickness{};  // saved but never loaded: every load clears it
    double m_dCameraSpeedRatio{};
    int m_dCameraWaitTime{};
    int m_iUseTwoLocationFun{};
    // Tool-setting points and operating options
    double m_dAutoDuidaoPtX{};
    double m_dAutoDuidaoPtY{};
    double m_dAutoDuidaoPtX2{};
    double m_dAutoDuidaoPtY2{};
    int m_bUsingDuidao2{};
    int m_bChangeKeyArrowDirection{};
    int m_bCLoseFileDlg{};
    int m_bFeedReverse{};
    int m_bContinue2Cut{};
    int m_bToolUpToHighestDuringInterval{};
    int m_bToolFollowDuringInterval{};
    int m_bTipBetweenContinousCut{};
    int m_bCustomizedPathParas{};
    bool m_bAutoHome{};
    bool m_bMoveAxisWhenchangeCutter{};
    int m_bCheckLimitStatus{};
    int m_bCheckUseCustomFeedrate{};
    int m_bChcekUseGcodeDlg{};
    int m_bGcodeTransfer2Curve{};
    // Cutting order and contour options
    int m_bIntestMode{};
    int m_bOpenCurveUniformDir{};
    int m_bEnablePulseStepFunction{};
    int m_bReversePotDirection{};
    int m_bAutoOrderFunction{};
    int m_bAutoOrderSingleDir{};
    int m_bChangeStPtOrder{};
    int m_bFirstCutOut{};
    int m_iAutoOrderDir{};
    int m_bClearConfigurationaftercutting{};
    int m_bOnlyCutOutContour{};
    int m_bRecoInoutPrecisely{};
    int m_bIdentifyInoutIntersect{};
    int m_bNotCutOutofBound{};
    // Head switch ports
    int m_combox_Down_port{};
    int m_combox_Up_port{};
    int m_combox_XHome_Port{};
    int m_combox_ASwitch_port{};
    int m_combox_A1Switch_port{};
    // Large machine, origin, punch and cut-edge options
    double m_dGap4XAxis{};
    double m_dAngle4RationOneLarge{};
    double m_dMinimalVel4Large{};
    int m_bStartConfigurationSetRatio{};
    int m_bNotSaveMachineFile{};
    int m_bOriginPosition{};
    bool m_bChangeCutterIconPos{};
    int m_iCurvesByType{};
    int m_bLockOriginX{};
    int m_bLockOriginY{};
    double m_diameter4Punch{};
    double m_diameter4Punch2{};
    double m_dLocationPtRadius{};
    int m_iStopLocation{};
    double m_dLargeAngle{};
    double m_dChuxueValue{};
    int m_bEnableChuxueValue{};
    double m_dInnerChuxueValue{};
    int m_bEnableInnerChuxueValue{};
    double m_dGapBetween{};
    double m_dSmoothStartValue{};
    double m_dSmoothStartLength{};
    int m_bEnableSmoothStart{};
    int m_bAvoidOverCut{};
    double m_dAvoidOvercutDis{};
    bool m_bAvoidOverCutType{};
    int m_bAutoStartFanchui{};
    int m_bStartFanChuiAfterCut{};
    int m_bInProfileUseOutprofile{};
    // Table and extra origins
    double m_dTableSizeX{};
    double m_dTableSizeY{};
    double m_dTableOriginX{};
    double m_dTableOriginY{};
    int m_iExtralOriginSize{};
    CArray<OriginCoord, const OriginCoord&> m_OriginCoords;  // m_iExtralOriginSize entries after a load
    // Compensation, reverse capture, display and page options
    double m_dClinedSingleCompensation{};
    double m_dHeightsetpforCrasingTool{};
    int m_iDirectonnofBoard{};
    int m_bManualNestMode{};
    int m_bEnableReverseCaptureFun{};
    int m_bStartSearchSideFunction{};
    double m_dReverseCaptureUnitLen_X{};
    double m_dReverseCaptureUnitLen_Y{};
    double m_dReverseCaptureCount_X{};
    double m_dReverseCaptureCount_Y{};
    double m_dReverCaptureAvoidDis{};
    int m_bEnableReverCaptureDirFun{};
    double m_dReverseCaptureDirDis_X{};
    double m_dReverseCaptureDirDis_Y{};
    int m_bCombineOnlyLine{};
    int m_bOnlyShowOutContour{};
    int m_bShowCurveName{};
    int m_bDonotFeedMaterial4Small{};
    int m_bFeedPaperFirst_Small{};
    int m_bRouterParameterCusomized{};
    int m_bArcInitalDir{};
    int m_bOnlycutOnepage{};
    int m_bNotCutPolyinPage{};
    int m_bFeedNestPageLen{};
    int m_bMarkCrossPages{};
    int m_bLastPageFeed{};
    int m_bCutFromCurrentPage{};
    int m_bCollisionCheck{};

    // Section "TopCameraData"; the eight image corner offsets lie together in this order.
    int m_iLeftTop_y{};
    int m_iLeftTop_x{};
    int m_iRightTop_y{};
    int m_iRightTop_x{};
    int m_iLeftBottom_x{};
    int m_iLeftBottom_y{};
    int m_iRightBottom_y{};
    int m_iRightBottom_x{};
    int m_iImageRotateAngle{};
    int m_bisUsbCamera{};
    int m_bStartTopCameraLocation{};
    double m_dExternalCalidRadius{};
    double m_dCamera_size_x{};
    double m_dCamera_size_x_offset{};
    double m_dCamera_size_y{};
    double m_dCamera_size_y_offset{};
    double m_dHomographyData_topCamera[kHomographySize]{};

    // Section "UserData", continued.
    // Lettering font and test shapes
    double m_font_dis_vertical{};
    double m_font_gap{};
    double m_font_width{};
    double m_font_size{};
    int m_font_direction{};
    int m_bOffsetConfigurationFuncionUseSensor{};
    double m_test_line_length{};
    double m_test_square_length{};
    // Machine kind flags and head ports
    int m_bisGuoPanMachine{};
    int m_bNewCard4Router{};
    int m_iPort2CutterTwo{};
    int m_iPort2Cutter2Oil{};
    int m_iPort2Cutter1OilB{};
    int m_iPort2Cutter2OilB{};
    int m_bEnableOilPort{};
    int m_iPort2Cutter1Oil{};
    int m_iDelay4NextStep{};
    int m_iPortChech2CutterUp{};
    int m_iPort4CutterOne1{};
    int m_iPort4CutterOneVac{};
    int m_iPort4CutterOne2{};
    int m_iCutterTwoDelayTime{};
    int m_iPort4Cutter3{};
    int m_iGearMachineA1A3SwitchPort{};
    int m_iGearMachineA3HomePort{};
    int m_bIsGearMachine{};
    int m_bRouterSpeedSetting{};
    int m_bUsingExtendIO{};
    int m_bX8AssistFeed{};
    int m_bUsePrinterFun{};
    int m_bTapeFun{};
    int mbLightNoExtend{};
    // Scribing area, router speed, machine model and stop point
    double m_dHuaxianSize_ymin{};
    double m_dHuaxianSize_ymax{};
    double m_dHuaxianOffset_x{};
    double m_dHuaxianOffset_y{};
    int m_combo_swithchCutter4Master{};
    double m_dMinimalVol4Router{};
    double m_dMaximalVol4Router{};
    int m_iMinimalrpm4Router{};
    int m_iMaximalrpm4Router{};
    double m_dRouterSpeedRatio{};
    double m_LinearBumpRatio{};
    bool m_bisCheckLinearBump{};
    int m_bTrueM83050{};
    int m_bM83050{};
    int m_bK52080{};
    int m_bNewCutter{};
    int m_bisS3{};
    int m_bisS3_T{};
    int m_iMachineType{};
    int m_bUseDualBump{};
    int m_bIsAirAreaDivisionMode{};
    double m_dContourOffsetDistance{};
    int m_bSetStopPt{};
    double m_dStopX{};
    double m_dStopY{};
    // Nesting defaults
    double m_dBinSize_len{};
    double m_dBinSize_width{};
    int m_bBinSize_len_Max{};
    int m_bBinSize_width_Max{};
    int m_iPartTotalSz{};
    int m_iMatTotalSz{};
    int m_bTotalSz_Max{};
    int m_bAllowRotation{};
    int m_bEnableCross{};
    int m_iRotateType{};
    double m_dNestGap{};
    int m_bDirPreference{};
    int m_iNestLayers{};
    // Third head of the S3-T model
    double m_CutterDepthAdd_S3T_3{};
    double m_dCuttingSpeed_S3T_3{};
    double m_MaximalCutterDepth_S3T_3{};

    // The number of heads that carry a cutting sequence; not in the file, every load sets it to 4.
    int m_iSequencedCutterCount{};

    // Section "CutterData", one element per head.
    int m_iCurrentTool[kCutterCount]{};
    bool m_iCurrentExtra[kCutterCount]{};
    int m_iCurrentToolIndex[kCutterCount]{};
    double m_dDisToLightX[kCutterCount]{};
    double m_dDisToLightY[kCutterCount]{};
    double m_dCuttingSpeedX[kCutterCount]{};
    double m_MaximalCutterDepthX[kCutterCount]{};
    double m_CutterDepthAdd[kCutterCount]{};
    double m_deccentricDis_XX[kCutterCount]{};
    double m_deccentricDis_YX[kCutterCount]{};
    double m_dClinedAngle[kCutterCount]{};
    int m_iCutterSequence[kSequencedCutterCount]{};
    int m_clrDisplay[kSequencedCutterCount]{};
    bool m_bActive[kSequencedCutterCount]{};
    // Section "CutterData", one element per slave cutter.
    double m_dDisToLightX_X[kSlaveCutterCount]{};
    double m_dDisToLightY_X[kSlaveCutterCount]{};
    double m_MaximalCutterDepthX_X[kSlaveCutterCount]{};
    double m_CutterDepthAdd_X[kSlaveCutterCount]{};
    double m_deccentricDis_XX_X[kSlaveCutterCount]{};
    double m_deccentricDis_YX_X[kSlaveCutterCount]{};
    int m_iUsingCutter[kSlaveCutterCount]{};

    // Section "UserData", continued.
    // Spindle cover, vacuum, delays and communication
    int m_iSpindleCoverPort{};
    int m_iVacumePortCover{};
    int m_iVacumeDelayTime{};
    int m_bStartOnce{};
    int m_iDelayTime{};
    int m_iFanDelayTime{};
    int m_iCommuType{};
    // Printer head
    double m_dPrinterHeight{};
    double m_dPrinterSpeed{};
    double m_dAOffsetPrinter{};
    double m_dPrinter_PianxinX{};
    double m_dPrinter_PianxinY{};
    double m_dPrinter_OffsetX{};
    double m_dPrinter_OffsetY{};
    int m_PrinterCharCount{};
    double m_dPrinterCharWidth{};
    double m_dPrinterInnderDis{};
    // Paper and sheet handling, rollers, robot arm, tool change
    int m_combo_SunkPaper_Port{};
    int m_iSuckPaperDelayBefore{};
    int m_iSuckPaperDelayAfter{};
    int m_iRealsePaperDelayBefore{};
    int m_dWaitTimeAfterCloseTable{};
    int m_iRealsePaperDelayAfter{};
    int m_combo_PushPaper_Port{};
    int m_iPushPaperDelayAfter{};
    double m_dSuckBackDis{};
    int m_iSuckBackTimes{};
    int m_bSunckPort1{};
    int m_bSunckPort2{};
    int m_bSunckPort3{};
    double m_dSuckPaperFastVel{};
    double m_dSuckPaperVel{};
    int m_combo_Feed_Port{};
    int m_iCheckSuckerPort{};
    int m_combo_xipan_Port{};
    int m_combo_table_Port{};
    int m_combo_table_port_rear{};
    int m_iFeed_Period{};
    int m_combo_roller_material_check{};
    int m_combo_paper_check_Port{};
    int m_combo_Paper_Height_Port{};
    double m_dPaperHeightCheckVel{};
    double m_dPaperUpDownVel{};
    double m_dOffsetHomeZ1{};
    double m_dPos4BackPaper{};
    double m_dSunkPaperPos{};
    double m_dPaperThickness{};
    double m_dPaperHeightEachTime{};
    int m_bOpenPaperSunckPort{};
    int m_bSpecialMachine{};
    int m_bSmallMachine_roller_material{};
    int m_bAutoResetAfterFeed{};
    int m_bNoPaperFeed{};
    int m_bChangeMoveDir{};
    int m_bContinueAfterFail{};
    int m_bRobotArmPickUp{};
    int m_iRotobotArmOutIO{};
    int m_iRotobotArmInIO{};
    int m_bisSmallMachineNewCamera{};
    double m_dRollerWidth{};
    double m_dRollerFeedSpeed{};
    int m_bAddCutLine{};
    double m_dCutLineDistance{};
    int m_iport4paperUp{};
    int m_iport4paperDown{};
    int m_iport4paperlimit_up{};
    int m_iport4paperlimit_down{};
    int m_iDelay4PutTool{};
    int m_iDelay4GetTool{};
    double m_dOffsetDis4SwithTool{};
    double m_dDistance4Feed{};
    int m_iTableSpeed{};
    double m_dFeedSpeed4Special{};
    int m_bUpBeforeHome4Special{};
    // Small engraving, router areas, vacuum and last-depth values
    double m_dMini_depth{};
    double m_dMini_width_extra{};
    double m_dMini_tip_diameter{};
    double m_dMini_letter_depth{};
    double m_dMini_tool_angle{};
    int m_bMultiArea_router{};
    int m_bMultiArea_router432{};
    int m_iVacuum_Port{};
    int m_iDuidaoExceed_Port{};
    double m_dFoucusHeight{};
    double m_dLastDepthDis{};
    int m_dLastDepthFeed{};
    // Import and curve preparation options
    int m_bConbineLayer{};
    int m_bModifyCutterColor{};
    double m_dSmallDis{};
    double m_dStitchLen{};
    double m_dRoundRadius{};
    int m_bFilterSmall{};
    int m_bEnableRotate{};
    int m_iRotateAngle{};
    int m_bEnableScale{};
    double m_dScaleRatio{};
    int m_bRoundCurves{};
    int m_bStitchCurves{};
    int m_bDonotChangeOriginalPos{};
    int m_bAutoGroup{};
    int m_bImportPart{};
    int m_bImportMirrorPart{};
    int m_bNeglectIntersect{};
    int m_bProcessSegments{};
    int m_bExpandFilebyLayer{};
    int m_bAutoRecognizeMARK{};
    int m_bCustiomDir{};
    int m_bOutDir{};
    int m_bInDir{};
    int m_iTool4Pen[kPenCount]{};
    int m_iStartPtType{};
    int m_nFilterType{};
    // Display, arc and acceleration tuning
    int m_bDisplayMachinedPts{};
    bool m_bOpenKoreaFile{};
    int m_bDisplayCuttingSequence{};
    int m_bIsShowRuler{};
    double m_dPublicAcc{};
    double m_dTurnTime{};
    double m_dHuanxiangDis{};
    double m_dFittingError{};
    int m_iCircleFitDir{};
    int m_bAutoCutAfterBarcode{};
    double m_dFirstLocationPt_X{};
    double m_dFirstLocationPt_Y{};
    double m_dMaxLen4DecArc{};
    double m_dRefR4DecArc{};
    double m_dMinAcc4DecArc{};
    int m_bAjustArcVel{};
    int m_bAjustArcAcc{};
    int m_bDisplyPrfVel{};
    double m_dR14Acc{};
    double m_dA114Acc{};
    double m_dR24Acc{};
    double m_dA124Acc{};
    double m_dR34Acc{};
    double m_dA134Acc{};

    // Section "ToolData", one element per tool type.
    CString m_strCurrentMaterial[kToolCount];
    double m_dAngletoX[kToolCount]{};
    int m_color_assign[kToolCount]{};
    int m_color_assign1[kToolCount]{};
    int m_color_assign2[kToolCount]{};
    int m_color_assign3[kToolCount]{};
    double m_color_depth1[kToolCount]{};
    double m_color_depth2[kToolCount]{};
    double m_color_depth3[kToolCount]{};
    double m_dCutterUpCompensation[kToolCount]{};
    double m_dCutterDownCompensation[kToolCount]{};
    double m_dCutterUpSpeed[kToolCount]{};
    double m_dCutterDownSpeed[kToolCount]{};
    double m_dCUtterAcc[kToolCount]{};
    double m_dCutterFastSpeed[kToolCount]{};
    double m_dCUttingAcc[kToolCount]{};
    double m_MaximalCutterDepth_base[kToolCount]{};
    double m_dAutoDuidaoDepthCompensation[kToolCount]{};
    double m_dConnectCompensationValueX[kToolCount]{};
    int m_bRotationEnable[kToolCount]{};
    double m_dCutterUpWaitTimeBefore[kToolCount]{};
    double m_dCutterDownWaitTimeBefore[kToolCount]{};
    double m_dCutterUpWaitTimeAfter[kToolCount]{};
    double m_dCutterDownWaitTimeAfter[kToolCount]{};
    double m_dCutterUpHeight[kToolCount]{};
    double m_dAxisXYAirSpeed[kToolCount]{};
    double m_dArcSpeed[kToolCount]{};
    double m_dLargeAngleT[kToolCount]{};
    int m_bDoubleBlade[kToolCount]{};
    double m_dAxisAAirSpeed[kToolCount]{};
    double m_dOverCutDis[kToolCount]{};

    // Section "ToolData", single entries.
    int m_bSpindelReversal{};
    double m_deccentricDis_X_router{};
    double m_deccentricDis_Y_router{};
    double m_deccentricDis_X_punch{};
    double m_deccentricDis_Y_punch{};
    double m_deccentricDis_X_kiss{};
    double m_deccentricDis_Y_kiss{};
    double m_dPunchSpeed{};
    int m_bPunchAtcenter{};
    int m_bEnablePianxinProcess{};
    int m_bClinedAngleMode{};
    double m_dClinedAngleDepth{};
    double m_dClinedAngleGuoqieValue{};
    double m_dVCutToolWidth{};

    // Section "UserData", continued: location point, file places and watching.
    int m_bCutLocationPt{};
    CString m_strOpenFilePath;
    CString m_str_File_fold;
    int m_bUpdataCurvePara{};
    int m_color_bg{};
    int m_bAutoWatch{};
    int m_iAutoBumpTime_vision{};

    // Section "PortData": input and output numbers of the card.
    int m_iA1StopPort{};
    int m_iPOTPort{};
    int m_iPOTDetectPort{};
    int m_iPreissureDetectPort{};
    int m_iA3HomePort{};
    int m_iA4HomePort{};
    int m_iCheckAlarmEx1{};
    int m_iCheckAlarmEx2{};
    int m_iCheckAlarmEx3{};
    int m_iSpindleAlarmPort{};
    int m_combo_Cutter3Port{};
    int m_comboTapeCutPort{};
    int m_comboTapeCheckPort{};
    // Tape head (section "UserData", kept here in load order)
    double m_dDownHeight_tape{};
    double m_dStartCompensate_tape{};
    double m_dUpHeight_tape{};
    double m_dDownReverseDis_tape{};
    double m_dEndCompensate_tape{};
    double m_dUpForwaredDis_tape{};
    double m_dDisAfterCutTape{};
    // Section "PortData", continued.
    int m_iCollisionAvoidancePort{};
    int m_iPausePort{};
    int m_iStopPort{};
    int m_iDuidaoPort{};
    int m_iHeightPort{};
    int m_iPowerPort{};
    int m_combox_StartB_port{};
    int m_combox_PauseB_port{};
    int m_combox_StopB_port{};
    int m_combox_ResetB_port{};
    int m_combox_SmallTableUpB_port{};
    int m_combox_SmallTableDownB_port{};
    int m_combox_SmallTableHomeB_port{};
    int m_iSpindlePort{};
    int m_iVCutPort{};
    int m_i5VoltPort{};
    int m_iJialiaoPort{};
    int m_iBackCylinderPort{};
    int m_iFanchuiCylinderPort{};
    int m_iFanPort{};
    int m_iDualFanPort{};
    int m_iswitchPort{};
    int m_iswitchPort2{};
    int m_iswitchPort0{};
    int m_iPrinterHeadPort{};
    int m_iPinterHeadCheckPort{};
    int m_iPrinterIntrigerPort{};
    int m_iPunchUpPort{};
    int m_iPunchDownPort{};
    int m_iSpindelReversePort{};
    int m_iPunchOnOffPort{};
    int m_portHoleX{};
    int m_iPenPort{};
    // Vacuum areas: the two lists hold m_iFrontAreaNum + m_iBackAreaNum entries after a load, front areas
    // first.
    int m_iFacAreaCtrlMode{};
    int m_iFrontAreaNum{};
    int m_iBackAreaNum{};
    CArray<int, int> m_iArea_nPort;
    CArray<int, int> m_bArea_nPort_status;
    int m_bDisplayArea{};
    int m_iMulti_Area_port_router[kRouterAreaPortCount]{};
    int m_iMulti_Area_Port_router_status[kRouterAreaPortCount]{};
    int m_iMulti_Area_port_New[kNewAreaPortCount]{};
    int m_iMulti_Area_Port_New_status[kNewAreaPortCount]{};
    int m_iAlarmLightPort_Red{};
    int m_iAlarmLightPort_Green{};
    int m_iAlarmLightPort_Yellow{};

    // Section "InfillData".
    int m_bInfillModeandBound{};
    int m_bEnableLastDepth{};
    int m_bEnableOvershootOpt{};
    int m_bAllThickness{};
    double m_dTotalDepth{};
    double m_dStepDepth{};
    double m_dLastDepth{};
    double m_dOvershootOptDistance{};
    double m_dCutterradius{};
    int m_iCurrentContourProcess{};
    int m_bHoleAtCenter{};
    int m_bReverseDir{};
    int m_iContourType{};
    int m_iScanType{};
    int m_iOverlapRate{};
    int m_bLimitTimes{};
    double m_dInfillInclination{};
    int m_iContourLaps{};

    // Section "GeneralInfillData".
    int m_bEnableLastDepth_general{};
    int m_bAllThickness_general{};
    double m_dTotalDepth_general{};
    double m_dStepDepth_general{};
    double m_dLastDepth_general{};

    // Sections of one or two entries each.
    int m_software_version{};
    int m_iLanguage{};  // 2 selects the second language file
    int m_unit{};
    int m_bUseFileName{};         // kept in section "m_unit"
    CString m_strSystemPassword;  // the stored (salted hash) form, see SystemPassword.h

    // The distance the machine settings dialog measures between the tool setter and the head;
    // not in the file, every load clears it.
    double m_dToolSetterOffset{};
    // The import's filter dialog: every curve of an imported drawing takes the file's name;
    // not in the file.
    int m_bApplyFileName{};
    // The nesting client view shows every part beside its mirror image; not in the file.
    unsigned char m_bMirroredPairs{};

    // Section "ZZZZZ": equals kFileWriteOkMarker only after a load of a completely written file.
    int m_iFileWriteOKVar{};
};

// Writes the record into the machine parameter file at path, whole, in the
// file's key order. Sets m_iFileWriteOKVar to the marker first and writes it last.
// A system password held as plain text is replaced by its salted hash first.
// False when the file was not written; the failure is logged and shown
// (machine/parameters/LibraryFileNotes.h).
bool WriteMachineParameterFile(MachineParameters& para, const CString& path);

// Puts the record's system password into the machine parameter file at path, its salted hash
// when the record holds it as plain text (the record then takes the hash too), and changes no
// other entry of the file. False, with the reason logged and in error, when the file was not
// written; the record keeps the hash all the same, and the next save of the record writes it.
bool StoreSystemPassword(MachineParameters& para, const CString& path, CString* error = nullptr);

// What a checked load found that it could not read.
struct MachineParameterFileFaults {
    // Number entries whose text is not a number, in file order, each with the value it was given:
    // the same entry's value from the fallback file when that one reads, else none (the record's
    // value kept).
    struct Entry {
        ruviri::UnreadableEntry entry;
        CString replacement;  // empty when the record's value was kept
    };
    std::vector<Entry> entries;
    // Lines that are neither a section header nor an entry (1-based) with their text.
    std::vector<std::pair<int, CString>> strayLines;
    // Number entries outside their range, in file order, each with the value it was given instead.
    struct OutOfRange {
        CString section;
        CString key;
        CString text;  // the value as the file holds it
        int line = 0;
        double taken = 0.0;
        ruviri::FieldRange range;
    };
    std::vector<OutOfRange> outOfRange;
    bool Any() const { return !entries.empty() || !strayLines.empty() || !outOfRange.empty(); }
};

// Load, listing what could not be read; unreadable entries take their value from the file at
// fallbackPath (the backup copy) where that file holds a readable one.
MachineParameterFileFaults LoadMachineParameterFileChecked(MachineParameters& para, const CString& path,
                                                           const CString& fallbackPath);

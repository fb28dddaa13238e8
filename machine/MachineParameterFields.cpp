/*
 * Walks the machine parameter set and hands the visitor a section, a key and a reference to the
 * member for each value. One walk serves both loading and writing, so the section, key and kind of
 * a field are stated once. VisitMachineParameters runs the group functions in order. The only
 * visited values that steer the walk are the counts of the variable-length lists, which must be
 * visited before their lists. Key texts belong to the stored format, odd spellings included: after
 * a change, values saved under the old key are no longer found.
 */
#include "machine/MachineParameterFields.h"

#include "machine/ParameterFileIo.h"

#include <algorithm>
#include <type_traits>

namespace {

// Each section name is passed with all keys of its group, so changing one text moves the whole
// group, and files written before would no longer supply its values.
constexpr const char* kAxisValue = "AxisValue";
constexpr const char* kUserData = "UserData";
constexpr const char* kTopCameraData = "TopCameraData";
constexpr const char* kCutterData = "CutterData";
constexpr const char* kToolData = "ToolData";
constexpr const char* kPortData = "PortData";
constexpr const char* kInfillData = "InfillData";
constexpr const char* kGeneralInfillData = "GeneralInfillData";

using ruviri::NumberedKey;

// Builds the key for one coordinate of an extra origin, where coordinate 0 is x and 1 is y. The y
// of the third origin, index 2, gets m_OriginCoords_2_1. These keys are formatted here and do not
// go through NumberedKey like the other indexed ones.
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
    // The count may come straight from a file, so a negative one is treated as zero: -1 gives
    // length 0, a loader ends with an empty list and nothing is visited.
    const int length = std::max(count, 0);
    // Only a visitor that asks for it may change the length. For a writer the list stays as it is,
    // and elements beyond the count are just not visited. Removing everything first means that no
    // element keeps a value from an earlier load.
    if (v.ResizesLists()) {
        list.RemoveAll();
        for (int i = 0; i < length; ++i)
            list.Add(T{});
    }
    for (int i = 0; i < length; ++i) {
        // A new zero element on each pass, so nothing a visitor puts into it reaches the next
        // index. With count 4 and a list of 2, indexes 0 and 1 get the list's own elements and
        // indexes 2 and 3 get this one. Both branches of the conditional are lvalues of T, so the
        // callback receives a reference and a loaded value lands in the list itself.
        T missing{};
        visitElement(i, i < list.GetSize() ? list[i] : missing);
    }
}

// Visits the per-axis arrays one axis at a time. The index is zero-based while the card code
// counts axes from 1: PauseRun reads m_dPulseStep[lift - 1], so axis 3 is described by index 2,
// and its keys are built from 2 as well.
void VisitAxes(MachineParameters& p, MachineParameterVisitor& v) {
    for (int i = 0; i < kAxisCount; ++i) {
        // Binds the prefix and the index, so that each line names only the member. Nothing checks
        // that the text and the array beside it belong together, so both have to be changed as a
        // pair.
        auto key = [i](const char* member) { return NumberedKey("Axis", i, member); };
        // PauseRun uses this as pulses per mm: it divides a pulse difference by it when a resume
        // is refused, and treats zero as a failed position check. At 400, a deviation of 20 pulses
        // counts as 0.05 mm.
        v.Real(kAxisValue, key("m_dPulseStep"), p.m_dPulseStep[i]);
        v.Real(kAxisValue, key("m_dPulseEncodeStep"), p.m_dPulseEncodeStep[i]);
        v.Real(kAxisValue, key("m_dAxisBackLash"), p.m_dAxisBackLash[i]);
        v.Real(kAxisValue, key("m_dHomeOffset"), p.m_dHomeOffset[i]);
        v.Real(kAxisValue, key("m_dAxisMaxTravel"), p.m_dAxisMaxTravel[i]);
        // The last letter is missing in both the key and the member. Completing the key alone
        // would cut the link to values already stored.
        v.Real(kAxisValue, key("m_dAxisMinTrave"), p.m_dAxisMinTrave[i]);
        v.Real(kAxisValue, key("m_dHomingSpeed"), p.m_dHomingSpeed[i]);
        // PauseRun derives the speed of the head lift from this entry and the acceleration from
        // m_dManualAcc, both converted with the pulse step of the same axis. If the converted
        // speed or acceleration is zero or negative, it moves with 1.0 or 0.1 instead, so a zero
        // here does not block the lift.
        v.Real(kAxisValue, key("m_dMachiningSpeed"), p.m_dMachiningSpeed[i]);
        v.Int(kAxisValue, key("m_iDirFlag"), p.m_iDirFlag[i]);
        v.Int(kAxisValue, key("m_iHomeDir"), p.m_iHomeDir[i]);
        v.Real(kAxisValue, key("m_dManualAcc"), p.m_dManualAcc[i]);
        v.Real(kAxisValue, key("m_dManualDec"), p.m_dManualDec[i]);
        v.Real(kAxisValue, key("m_dMachiningvMax"), p.m_dMachiningvMax[i]);
        v.Real(kAxisValue, key("m_dMachiningaMax"), p.m_dMachiningaMax[i]);
        v.Real(kAxisValue, key("m_dMachiningdvMax"), p.m_dMachiningdvMax[i]);
    }
}

// Visits the general settings. Apart from m_iExtralOriginSize, no value here decides whether
// another is visited, so the amounts that belong to a switched-off function are still loaded and
// written. A consumer has to look at the switch itself.
void VisitUserData(MachineParameters& p, MachineParameterVisitor& v) {
    // The tool-path settings reader copies this from the live set on each call, so a newly loaded
    // thickness reaches the path builders without linking again.
    v.Real(kUserData, "m_dMaterialThickness", p.m_dMaterialThickness);
    v.Real(kUserData, "m_dMaterialFeedVel", p.m_dMaterialFeedVel);
    v.Real(kUserData, "m_dMaterialFeedCompensation", p.m_dMaterialFeedCompensation);
    v.Real(kUserData, "m_dGapBetweenrepepeatTimes", p.m_dGapBetweenrepepeatTimes);
    v.Int(kUserData, "m_bFeedCurrentLen", p.m_bFeedCurrentLen);
    v.Int(kUserData, "m_bSetGapDistance", p.m_bSetGapDistance);
    v.Real(kUserData, "m_dPageLength", p.m_dPageLength);
    v.Real(kUserData, "m_dSensorDetectVel", p.m_dSensorDetectVel);
    // This entry, m_iAirRevserStartDelay and m_bFeedwithoutBump use TruncatedInt, not Int. The
    // kind tells the visitor how to treat the stored value, so it has to be kept when these lines
    // are moved or copied.
    v.TruncatedInt(kUserData, "m_airreversetime", p.m_airreversetime);
    v.TruncatedInt(kUserData, "m_iAirRevserStartDelay", p.m_iAirRevserStartDelay);
    v.Real(kUserData, "m_dBridgeLength", p.m_dBridgeLength);
    v.TruncatedInt(kUserData, "m_bFeedwithoutBump", p.m_bFeedwithoutBump);
    // The one entry visited with SavedReal. A visitor can tell it apart from the plain reals
    // around it, and changing it to Real would remove that distinction.
    v.SavedReal(kUserData, "m_dbinThickness", p.m_dbinThickness);
    v.Real(kUserData, "m_dCameraSpeedRatio", p.m_dCameraSpeedRatio);
    // An integer in spite of the d in its name, like m_dWaitTimeAfterCloseTable and
    // m_dLastDepthFeed further down. The visitor call follows the member, not its prefix.
    v.Int(kUserData, "m_dCameraWaitTime", p.m_dCameraWaitTime);
    v.Int(kUserData, "m_iUseTwoLocationFun", p.m_iUseTwoLocationFun);
    v.Real(kUserData, "m_dAutoDuidaoPtX", p.m_dAutoDuidaoPtX);
    v.Real(kUserData, "m_dAutoDuidaoPtY", p.m_dAutoDuidaoPtY);
    v.Real(kUserData, "m_dAutoDuidaoPtX2", p.m_dAutoDuidaoPtX2);
    v.Real(kUserData, "m_dAutoDuidaoPtY2", p.m_dAutoDuidaoPtY2);
    v.Int(kUserData, "m_bUsingDuidao2", p.m_bUsingDuidao2);
    v.Int(kUserData, "m_combox_Down_port", p.m_combox_Down_port);
    v.Int(kUserData, "m_combox_Up_port", p.m_combox_Up_port);
    v.Int(kUserData, "m_combox_XHome_Port", p.m_combox_XHome_Port);
    v.Int(kUserData, "m_combox_ASwitch_port", p.m_combox_ASwitch_port);
    v.Int(kUserData, "m_combox_A1Switch_port", p.m_combox_A1Switch_port);
    v.Real(kUserData, "m_dGap4XAxis", p.m_dGap4XAxis);
    v.Real(kUserData, "m_dAngle4RationOneLarge", p.m_dAngle4RationOneLarge);
    v.Real(kUserData, "m_dMinimalVel4Large", p.m_dMinimalVel4Large);
    v.Real(kUserData, "m_diameter4Punch", p.m_diameter4Punch);
    v.Real(kUserData, "m_diameter4Punch2", p.m_diameter4Punch2);
    v.Real(kUserData, "m_dLocationPtRadius", p.m_dLocationPtRadius);
    v.Real(kUserData, "m_dChuxueValue", p.m_dChuxueValue);
    // The tool-path reader hands this on together with m_dSmoothStartLength and the switch
    // m_bEnableSmoothStart. The two amounts are visited whatever the switch says, so turning it
    // off does not lose them.
    v.Real(kUserData, "m_dSmoothStartValue", p.m_dSmoothStartValue);
    v.Real(kUserData, "m_dSmoothStartLength", p.m_dSmoothStartLength);
    v.Real(kUserData, "m_dGapBetween", p.m_dGapBetween);
    v.Real(kUserData, "m_dInnerChuxueValue", p.m_dInnerChuxueValue);
    v.Int(kUserData, "m_bEnableInnerChuxueValue", p.m_bEnableInnerChuxueValue);
    v.Int(kUserData, "m_bEnableChuxueValue", p.m_bEnableChuxueValue);
    v.Int(kUserData, "m_bEnableSmoothStart", p.m_bEnableSmoothStart);
    // Flag and Int are both used for names that begin with m_b, so the prefix does not tell which
    // call is right. m_iCurrentExtra in the cutter section is the reverse case: an i name visited
    // as a Flag.
    v.Flag(kUserData, "m_bMoveAxisWhenchangeCutter", p.m_bMoveAxisWhenchangeCutter);
    v.Flag(kUserData, "m_bAutoHome", p.m_bAutoHome);
    v.Int(kUserData, "m_bChangeKeyArrowDirection", p.m_bChangeKeyArrowDirection);
    v.Int(kUserData, "m_bCLoseFileDlg", p.m_bCLoseFileDlg);
    v.Int(kUserData, "m_bFeedReverse", p.m_bFeedReverse);
    v.Int(kUserData, "m_bContinue2Cut", p.m_bContinue2Cut);
    v.Int(kUserData, "m_bToolUpToHighestDuringInterval", p.m_bToolUpToHighestDuringInterval);
    v.Int(kUserData, "m_bToolFollowDuringInterval", p.m_bToolFollowDuringInterval);
    v.Int(kUserData, "m_bTipBetweenContinousCut", p.m_bTipBetweenContinousCut);
    v.Int(kUserData, "m_bCustomizedPathParas", p.m_bCustomizedPathParas);
    v.Int(kUserData, "m_iStopLocation", p.m_iStopLocation);
    v.Int(kUserData, "m_bCheckLimitStatus", p.m_bCheckLimitStatus);
    v.Int(kUserData, "m_bCheckUseCustomFeedrate", p.m_bCheckUseCustomFeedrate);
    v.Int(kUserData, "m_bChcekUseGcodeDlg", p.m_bChcekUseGcodeDlg);
    v.Int(kUserData, "m_bGcodeTransfer2Curve", p.m_bGcodeTransfer2Curve);
    v.Int(kUserData, "m_bIntestMode", p.m_bIntestMode);
    v.Int(kUserData, "m_bOpenCurveUniformDir", p.m_bOpenCurveUniformDir);
    v.Int(kUserData, "m_bEnablePulseStepFunction", p.m_bEnablePulseStepFunction);
    v.Int(kUserData, "m_bReversePotDirection", p.m_bReversePotDirection);
    v.Int(kUserData, "m_bAutoOrderFunction", p.m_bAutoOrderFunction);
    // Passed on to the tool-path builders, unlike m_bAutoOrderFunction just above, which
    // LinkGeometrySettings does not copy.
    v.Int(kUserData, "m_bAutoOrderSingleDir", p.m_bAutoOrderSingleDir);
    v.Int(kUserData, "m_bFirstCutOut", p.m_bFirstCutOut);
    v.Int(kUserData, "m_iAutoOrderDir", p.m_iAutoOrderDir);
    v.Int(kUserData, "m_bChangeStPtOrder", p.m_bChangeStPtOrder);
    v.Int(kUserData, "m_bClearConfigurationaftercutting", p.m_bClearConfigurationaftercutting);
    v.Int(kUserData, "m_bOnlyCutOutContour", p.m_bOnlyCutOutContour);
    v.Int(kUserData, "m_bRecoInoutPrecisely", p.m_bRecoInoutPrecisely);
    v.Int(kUserData, "m_bIdentifyInoutIntersect", p.m_bIdentifyInoutIntersect);
    v.Int(kUserData, "m_bNotCutOutofBound", p.m_bNotCutOutofBound);
    v.Int(kUserData, "m_bStartConfigurationSetRatio", p.m_bStartConfigurationSetRatio);
    v.Int(kUserData, "m_bNotSaveMachineFile", p.m_bNotSaveMachineFile);
    v.Int(kUserData, "m_bOriginPosition", p.m_bOriginPosition);
    v.Flag(kUserData, "m_bChangeCutterIconPos", p.m_bChangeCutterIconPos);
    v.Int(kUserData, "m_iCurvesByType", p.m_iCurvesByType);
    v.Int(kUserData, "m_bLockOriginX", p.m_bLockOriginX);
    v.Int(kUserData, "m_bLockOriginY", p.m_bLockOriginY);
    v.Real(kUserData, "m_dTableSizeX", p.m_dTableSizeX);
    v.Real(kUserData, "m_dTableSizeY", p.m_dTableSizeY);
    v.Real(kUserData, "m_dTableOriginX", p.m_dTableOriginX);
    v.Real(kUserData, "m_dTableOriginY", p.m_dTableOriginY);
    // Has to stay ahead of the list. A loader replaces the count in this call, and the next
    // statement reads the new value to size m_OriginCoords. In the opposite order the list would
    // be sized by the count from before the load.
    v.Int(kUserData, "m_iExtralOriginSize", p.m_iExtralOriginSize);
    // Each origin takes two entries. A count of 2 visits m_OriginCoords_0_0, m_OriginCoords_0_1,
    // m_OriginCoords_1_0 and m_OriginCoords_1_1; a count of 0 visits none. The callback takes the
    // origin by reference so that a loader can fill x and y in place.
    VisitList(v, p.m_OriginCoords, p.m_iExtralOriginSize, [&](int i, OriginCoord& origin) {
        v.Real(kUserData, OriginKey(i, 0), origin.x);
        v.Real(kUserData, OriginKey(i, 1), origin.y);
    });
    // Copied by both the curve settings reader and the tool-path settings reader, so one edit
    // affects both layers. The per-tool m_dLargeAngleT in the tool section is a separate value
    // that neither of these readers takes.
    v.Real(kUserData, "m_dLargeAngle", p.m_dLargeAngle);
    v.Int(kUserData, "m_bAvoidOverCut", p.m_bAvoidOverCut);
    v.Real(kUserData, "m_dAvoidOvercutDis", p.m_dAvoidOvercutDis);
    // The only entry of the RealFlag kind. The other switches use Flag, Int or TruncatedInt, so
    // bringing this line into step with its neighbours would change what the visitor is told about
    // the stored value.
    v.RealFlag(kUserData, "m_bAvoidOverCutType", p.m_bAvoidOverCutType);
    v.Int(kUserData, "m_bAutoStartFanchui", p.m_bAutoStartFanchui);
    v.Int(kUserData, "m_bInProfileUseOutprofile", p.m_bInProfileUseOutprofile);
    v.Int(kUserData, "m_bStartFanChuiAfterCut", p.m_bStartFanChuiAfterCut);
    v.Real(kUserData, "m_dHeightsetpforCrasingTool", p.m_dHeightsetpforCrasingTool);
    v.Int(kUserData, "m_iDirectonnofBoard", p.m_iDirectonnofBoard);
    v.Real(kUserData, "m_dClinedSingleCompensation", p.m_dClinedSingleCompensation);
    v.Int(kUserData, "m_bDisplayMachinedPts", p.m_bDisplayMachinedPts);
    v.Int(kUserData, "m_bDisplayCuttingSequence", p.m_bDisplayCuttingSequence);
    v.Int(kUserData, "m_bIsShowRuler", p.m_bIsShowRuler);
    v.Flag(kUserData, "m_bOpenKoreaFile", p.m_bOpenKoreaFile);
    v.Real(kUserData, "m_dPublicAcc", p.m_dPublicAcc);
    v.Real(kUserData, "m_dTurnTime", p.m_dTurnTime);
    v.Real(kUserData, "m_dHuanxiangDis", p.m_dHuanxiangDis);
    // One of the values the curve settings reader copies. The others are spread over this
    // function, with the per-head ones in the cutter section. The reader picks them by member, so
    // moving a line here does not disturb it.
    v.Real(kUserData, "m_dFittingError", p.m_dFittingError);
    v.Int(kUserData, "m_iCircleFitDir", p.m_iCircleFitDir);
    v.Int(kUserData, "m_bAutoCutAfterBarcode", p.m_bAutoCutAfterBarcode);
    v.Real(kUserData, "m_dFirstLocationPt_X", p.m_dFirstLocationPt_X);
    v.Real(kUserData, "m_dFirstLocationPt_Y", p.m_dFirstLocationPt_Y);
    // This value, m_dRefR4DecArc and m_dMinAcc4DecArc reach the geometry code inside the curve
    // settings, whereas the R and A values a few lines down go through the separate arc slow-down
    // reader. A new arc limit therefore has to be added to the right one of the two structs in
    // LinkGeometrySettings as well.
    v.Real(kUserData, "m_dMaxLen4DecArc", p.m_dMaxLen4DecArc);
    v.Real(kUserData, "m_dRefR4DecArc", p.m_dRefR4DecArc);
    v.Real(kUserData, "m_dMinAcc4DecArc", p.m_dMinAcc4DecArc);
    v.Int(kUserData, "m_bAjustArcVel", p.m_bAjustArcVel);
    v.Int(kUserData, "m_bAjustArcAcc", p.m_bAjustArcAcc);
    v.Int(kUserData, "m_bDisplyPrfVel", p.m_bDisplyPrfVel);
    // Six values in three pairs, visited here as R14 with A114, R24 with A124 and R34 with A134.
    // The arc slow-down reader copies the three R values first and then the three A values. The
    // orders may differ because both sides go by member name.
    v.Real(kUserData, "m_dR14Acc", p.m_dR14Acc);
    v.Real(kUserData, "m_dA114Acc", p.m_dA114Acc);
    v.Real(kUserData, "m_dR24Acc", p.m_dR24Acc);
    v.Real(kUserData, "m_dA124Acc", p.m_dA124Acc);
    v.Real(kUserData, "m_dR34Acc", p.m_dR34Acc);
    v.Real(kUserData, "m_dA134Acc", p.m_dA134Acc);
    // The tool-path settings carry this switch. It and the other machine switches from here to
    // m_iMachineType are independent values: the walk passes each on as it stands and does not
    // reject a combination of them.
    v.Int(kUserData, "m_bIsGearMachine", p.m_bIsGearMachine);
    v.Int(kUserData, "m_bisGuoPanMachine", p.m_bisGuoPanMachine);
    v.Int(kUserData, "m_iPort2CutterTwo", p.m_iPort2CutterTwo);
    v.Int(kUserData, "m_iPort2Cutter2Oil", p.m_iPort2Cutter2Oil);
    v.Int(kUserData, "m_iPort2Cutter1OilB", p.m_iPort2Cutter1OilB);
    v.Int(kUserData, "m_iPort2Cutter2OilB", p.m_iPort2Cutter2OilB);
    v.Int(kUserData, "m_bEnableOilPort", p.m_bEnableOilPort);
    v.Int(kUserData, "m_iPort2Cutter1Oil", p.m_iPort2Cutter1Oil);
    v.Int(kUserData, "m_iDelay4NextStep", p.m_iDelay4NextStep);
    v.Int(kUserData, "m_iPortChech2CutterUp", p.m_iPortChech2CutterUp);
    v.Int(kUserData, "m_iCutterTwoDelayTime", p.m_iCutterTwoDelayTime);
    v.Int(kUserData, "m_iPort4CutterOne1", p.m_iPort4CutterOne1);
    v.Int(kUserData, "m_iPort4CutterOne2", p.m_iPort4CutterOne2);
    v.Int(kUserData, "m_iPort4CutterOneVac", p.m_iPort4CutterOneVac);
    v.Int(kUserData, "m_iPort4Cutter3", p.m_iPort4Cutter3);
    v.Int(kUserData, "m_iGearMachineA1A3SwitchPort", p.m_iGearMachineA1A3SwitchPort);
    v.Int(kUserData, "m_iGearMachineA3HomePort", p.m_iGearMachineA3HomePort);
    v.Int(kUserData, "m_bNewCard4Router", p.m_bNewCard4Router);
    v.Int(kUserData, "m_bTrueM83050", p.m_bTrueM83050);
    v.Int(kUserData, "m_bM83050", p.m_bM83050);
    v.Int(kUserData, "m_bK52080", p.m_bK52080);
    v.Int(kUserData, "m_bNewCutter", p.m_bNewCutter);
    v.Int(kUserData, "m_bisS3", p.m_bisS3);
    v.Int(kUserData, "m_bisS3_T", p.m_bisS3_T);
    // The value 3 has an effect in PauseRun: with head 1 current, a resume then neither switches
    // the tool output on nor moves the head back down.
    v.Int(kUserData, "m_iMachineType", p.m_iMachineType);
    v.Int(kUserData, "m_bRouterSpeedSetting", p.m_bRouterSpeedSetting);
    v.Int(kUserData, "m_bX8AssistFeed", p.m_bX8AssistFeed);
    v.Int(kUserData, "m_bUsePrinterFun", p.m_bUsePrinterFun);
    v.Int(kUserData, "m_bTapeFun", p.m_bTapeFun);
    v.Int(kUserData, "mbLightNoExtend", p.mbLightNoExtend);
    v.Real(kUserData, "m_dHuaxianSize_ymin", p.m_dHuaxianSize_ymin);
    v.Real(kUserData, "m_dHuaxianSize_ymax", p.m_dHuaxianSize_ymax);
    v.Real(kUserData, "m_dHuaxianOffset_x", p.m_dHuaxianOffset_x);
    v.Real(kUserData, "m_dHuaxianOffset_y", p.m_dHuaxianOffset_y);
    v.Int(kUserData, "m_combo_swithchCutter4Master", p.m_combo_swithchCutter4Master);
    v.Int(kUserData, "m_bUsingExtendIO", p.m_bUsingExtendIO);
    v.Real(kUserData, "m_dMinimalVol4Router", p.m_dMinimalVol4Router);
    v.Real(kUserData, "m_dMaximalVol4Router", p.m_dMaximalVol4Router);
    v.Int(kUserData, "m_iMinimalrpm4Router", p.m_iMinimalrpm4Router);
    v.Int(kUserData, "m_iMaximalrpm4Router", p.m_iMaximalrpm4Router);
    v.Real(kUserData, "m_dRouterSpeedRatio", p.m_dRouterSpeedRatio);
    v.Real(kUserData, "m_LinearBumpRatio", p.m_LinearBumpRatio);
    v.Flag(kUserData, "m_bisCheckLinearBump", p.m_bisCheckLinearBump);
    v.Int(kUserData, "m_bSetStopPt", p.m_bSetStopPt);
    v.Real(kUserData, "m_dStopX", p.m_dStopX);
    v.Real(kUserData, "m_dStopY", p.m_dStopY);
    v.Int(kUserData, "m_bUseDualBump", p.m_bUseDualBump);
    v.Int(kUserData, "m_bIsAirAreaDivisionMode", p.m_bIsAirAreaDivisionMode);
    v.Real(kUserData, "m_dContourOffsetDistance", p.m_dContourOffsetDistance);
    v.Int(kUserData, "m_bManualNestMode", p.m_bManualNestMode);
    v.Int(kUserData, "m_bStartSearchSideFunction", p.m_bStartSearchSideFunction);
    v.Int(kUserData, "m_bEnableReverseCaptureFun", p.m_bEnableReverseCaptureFun);
    v.Int(kUserData, "m_bCombineOnlyLine", p.m_bCombineOnlyLine);
    v.Real(kUserData, "m_dReverseCaptureUnitLen_X", p.m_dReverseCaptureUnitLen_X);
    v.Real(kUserData, "m_dReverseCaptureUnitLen_Y", p.m_dReverseCaptureUnitLen_Y);
    // The two counts are visited as reals, like the unit lengths above them, so code that uses
    // them as loop limits has to convert them.
    v.Real(kUserData, "m_dReverseCaptureCount_X", p.m_dReverseCaptureCount_X);
    v.Real(kUserData, "m_dReverseCaptureCount_Y", p.m_dReverseCaptureCount_Y);
    v.Real(kUserData, "m_dReverCaptureAvoidDis", p.m_dReverCaptureAvoidDis);
    v.Int(kUserData, "m_bEnableReverCaptureDirFun", p.m_bEnableReverCaptureDirFun);
    v.Real(kUserData, "m_dReverseCaptureDirDis_X", p.m_dReverseCaptureDirDis_X);
    v.Real(kUserData, "m_dReverseCaptureDirDis_Y", p.m_dReverseCaptureDirDis_Y);
    // This switch and m_bShowCurveName are copied into the curve settings along with the geometric
    // limits, so they reach the geometry layer as well.
    v.Int(kUserData, "m_bOnlyShowOutContour", p.m_bOnlyShowOutContour);
    v.Int(kUserData, "m_bShowCurveName", p.m_bShowCurveName);
    v.Int(kUserData, "m_bDonotFeedMaterial4Small", p.m_bDonotFeedMaterial4Small);
    v.Int(kUserData, "m_bFeedPaperFirst_Small", p.m_bFeedPaperFirst_Small);
    v.Int(kUserData, "m_bRouterParameterCusomized", p.m_bRouterParameterCusomized);
    v.Int(kUserData, "m_bArcInitalDir", p.m_bArcInitalDir);
    v.Int(kUserData, "m_bOnlycutOnepage", p.m_bOnlycutOnepage);
    v.Int(kUserData, "m_bNotCutPolyinPage", p.m_bNotCutPolyinPage);
    v.Int(kUserData, "m_bFeedNestPageLen", p.m_bFeedNestPageLen);
    v.Int(kUserData, "m_bMarkCrossPages", p.m_bMarkCrossPages);
    v.Int(kUserData, "m_bLastPageFeed", p.m_bLastPageFeed);
    v.Int(kUserData, "m_bCutFromCurrentPage", p.m_bCutFromCurrentPage);
    v.Int(kUserData, "m_bCollisionCheck", p.m_bCollisionCheck);
    v.Real(kUserData, "m_font_dis_vertical", p.m_font_dis_vertical);
    v.Real(kUserData, "m_font_gap", p.m_font_gap);
    v.Real(kUserData, "m_font_width", p.m_font_width);
    v.Real(kUserData, "m_font_size", p.m_font_size);
    v.Int(kUserData, "m_font_direction", p.m_font_direction);
    v.Real(kUserData, "m_dBinSize_len", p.m_dBinSize_len);
    v.Real(kUserData, "m_dBinSize_width", p.m_dBinSize_width);
    v.Int(kUserData, "m_bBinSize_len_Max", p.m_bBinSize_len_Max);
    v.Int(kUserData, "m_bBinSize_width_Max", p.m_bBinSize_width_Max);
    v.Int(kUserData, "m_iPartTotalSz", p.m_iPartTotalSz);
    v.Int(kUserData, "m_iMatTotalSz", p.m_iMatTotalSz);
    v.Int(kUserData, "m_bTotalSz_Max", p.m_bTotalSz_Max);
    v.Int(kUserData, "m_bAllowRotation", p.m_bAllowRotation);
    v.Int(kUserData, "m_bEnableCross", p.m_bEnableCross);
    v.Int(kUserData, "m_iRotateType", p.m_iRotateType);
    v.Real(kUserData, "m_dNestGap", p.m_dNestGap);
    v.Int(kUserData, "m_bDirPreference", p.m_bDirPreference);
    v.Int(kUserData, "m_iNestLayers", p.m_iNestLayers);
    v.Int(kUserData, "m_bOffsetConfigurationFuncionUseSensor", p.m_bOffsetConfigurationFuncionUseSensor);
    v.Real(kUserData, "m_test_line_length", p.m_test_line_length);
    v.Real(kUserData, "m_test_square_length", p.m_test_square_length);
    v.Real(kUserData, "m_CutterDepthAdd_S3T_3", p.m_CutterDepthAdd_S3T_3);
    v.Real(kUserData, "m_dCuttingSpeed_S3T_3", p.m_dCuttingSpeed_S3T_3);
    v.Real(kUserData, "m_MaximalCutterDepth_S3T_3", p.m_MaximalCutterDepth_S3T_3);
    v.Int(kUserData, "m_iSpindleCoverPort", p.m_iSpindleCoverPort);
    v.Int(kUserData, "m_iVacumePortCover", p.m_iVacumePortCover);
    v.Int(kUserData, "m_iVacumeDelayTime", p.m_iVacumeDelayTime);
    v.Int(kUserData, "m_bStartOnce", p.m_bStartOnce);
    v.Int(kUserData, "m_iDelayTime", p.m_iDelayTime);
    v.Int(kUserData, "m_iFanDelayTime", p.m_iFanDelayTime);
    v.Int(kUserData, "m_iVacuum_Port", p.m_iVacuum_Port);
    v.Int(kUserData, "m_iDuidaoExceed_Port", p.m_iDuidaoExceed_Port);
    v.Real(kUserData, "m_dFoucusHeight", p.m_dFoucusHeight);
    v.Real(kUserData, "m_dPrinterHeight", p.m_dPrinterHeight);
    v.Real(kUserData, "m_dPrinterSpeed", p.m_dPrinterSpeed);
    v.Real(kUserData, "m_dAOffsetPrinter", p.m_dAOffsetPrinter);
    v.Int(kUserData, "m_iCommuType", p.m_iCommuType);
    v.Real(kUserData, "m_dPrinter_PianxinX", p.m_dPrinter_PianxinX);
    v.Real(kUserData, "m_dPrinter_PianxinY", p.m_dPrinter_PianxinY);
    v.Real(kUserData, "m_dPrinter_OffsetX", p.m_dPrinter_OffsetX);
    v.Real(kUserData, "m_dPrinter_OffsetY", p.m_dPrinter_OffsetY);
    v.Int(kUserData, "m_PrinterCharCount", p.m_PrinterCharCount);
    v.Real(kUserData, "m_dPrinterCharWidth", p.m_dPrinterCharWidth);
    v.Real(kUserData, "m_dPrinterInnderDis", p.m_dPrinterInnderDis);
    v.Int(kUserData, "m_combo_SunkPaper_Port", p.m_combo_SunkPaper_Port);
    v.Int(kUserData, "m_iSuckPaperDelayBefore", p.m_iSuckPaperDelayBefore);
    v.Int(kUserData, "m_iSuckPaperDelayAfter", p.m_iSuckPaperDelayAfter);
    v.Int(kUserData, "m_iRealsePaperDelayBefore", p.m_iRealsePaperDelayBefore);
    v.Int(kUserData, "m_dWaitTimeAfterCloseTable", p.m_dWaitTimeAfterCloseTable);
    v.Int(kUserData, "m_iRealsePaperDelayAfter", p.m_iRealsePaperDelayAfter);
    v.Int(kUserData, "m_combo_PushPaper_Port", p.m_combo_PushPaper_Port);
    v.Int(kUserData, "m_iPushPaperDelayAfter", p.m_iPushPaperDelayAfter);
    v.Int(kUserData, "m_iSuckBackTimes", p.m_iSuckBackTimes);
    v.Real(kUserData, "m_dSuckBackDis", p.m_dSuckBackDis);
    v.Int(kUserData, "m_bSunckPort1", p.m_bSunckPort1);
    v.Int(kUserData, "m_bSunckPort2", p.m_bSunckPort2);
    v.Int(kUserData, "m_bSunckPort3", p.m_bSunckPort3);
    v.Real(kUserData, "m_dSuckPaperFastVel", p.m_dSuckPaperFastVel);
    v.Real(kUserData, "m_dSuckPaperVel", p.m_dSuckPaperVel);
    v.Int(kUserData, "m_combo_Feed_Port", p.m_combo_Feed_Port);
    v.Int(kUserData, "m_iCheckSuckerPort", p.m_iCheckSuckerPort);
    v.Int(kUserData, "m_combo_xipan_Port", p.m_combo_xipan_Port);
    v.Int(kUserData, "m_combo_table_Port", p.m_combo_table_Port);
    v.Int(kUserData, "m_combo_table_port_rear", p.m_combo_table_port_rear);
    v.Int(kUserData, "m_iFeed_Period", p.m_iFeed_Period);
    v.Int(kUserData, "m_combo_roller_material_check", p.m_combo_roller_material_check);
    v.Int(kUserData, "m_combo_paper_check_Port", p.m_combo_paper_check_Port);
    v.Int(kUserData, "m_combo_Paper_Height_Port", p.m_combo_Paper_Height_Port);
    v.Real(kUserData, "m_dPaperHeightCheckVel", p.m_dPaperHeightCheckVel);
    v.Real(kUserData, "m_dPaperUpDownVel", p.m_dPaperUpDownVel);
    v.Real(kUserData, "m_dOffsetHomeZ1", p.m_dOffsetHomeZ1);
    v.Real(kUserData, "m_dPos4BackPaper", p.m_dPos4BackPaper);
    v.Real(kUserData, "m_dSunkPaperPos", p.m_dSunkPaperPos);
    v.Real(kUserData, "m_dPaperThickness", p.m_dPaperThickness);
    v.Real(kUserData, "m_dPaperHeightEachTime", p.m_dPaperHeightEachTime);
    v.Int(kUserData, "m_bOpenPaperSunckPort", p.m_bOpenPaperSunckPort);
    v.Int(kUserData, "m_bSpecialMachine", p.m_bSpecialMachine);
    v.Int(kUserData, "m_bSmallMachine_roller_material", p.m_bSmallMachine_roller_material);
    v.Int(kUserData, "m_bAutoResetAfterFeed", p.m_bAutoResetAfterFeed);
    v.Int(kUserData, "m_bNoPaperFeed", p.m_bNoPaperFeed);
    v.Int(kUserData, "m_bChangeMoveDir", p.m_bChangeMoveDir);
    v.Int(kUserData, "m_bContinueAfterFail", p.m_bContinueAfterFail);
    v.Int(kUserData, "m_bRobotArmPickUp", p.m_bRobotArmPickUp);
    v.Int(kUserData, "m_iRotobotArmOutIO", p.m_iRotobotArmOutIO);
    v.Int(kUserData, "m_iRotobotArmInIO", p.m_iRotobotArmInIO);
    v.Int(kUserData, "m_bisSmallMachineNewCamera", p.m_bisSmallMachineNewCamera);
    v.Real(kUserData, "m_dRollerWidth", p.m_dRollerWidth);
    v.Real(kUserData, "m_dRollerFeedSpeed", p.m_dRollerFeedSpeed);
    v.Real(kUserData, "m_dCutLineDistance", p.m_dCutLineDistance);
    v.Int(kUserData, "m_bAddCutLine", p.m_bAddCutLine);
    v.Int(kUserData, "m_iport4paperUp", p.m_iport4paperUp);
    v.Int(kUserData, "m_iport4paperDown", p.m_iport4paperDown);
    v.Int(kUserData, "m_iport4paperlimit_up", p.m_iport4paperlimit_up);
    v.Int(kUserData, "m_iport4paperlimit_down", p.m_iport4paperlimit_down);
    v.Int(kUserData, "m_iDelay4PutTool", p.m_iDelay4PutTool);
    v.Int(kUserData, "m_iDelay4GetTool", p.m_iDelay4GetTool);
    v.Real(kUserData, "m_dOffsetDis4SwithTool", p.m_dOffsetDis4SwithTool);
    v.Real(kUserData, "m_dDistance4Feed", p.m_dDistance4Feed);
    v.Int(kUserData, "m_bUpBeforeHome4Special", p.m_bUpBeforeHome4Special);
    v.Int(kUserData, "m_iTableSpeed", p.m_iTableSpeed);
    v.Real(kUserData, "m_dFeedSpeed4Special", p.m_dFeedSpeed4Special);
    // A real that the tool-path reader copies. The similarly named m_dLastDepthFeed on the next
    // line is an integer and is not part of those settings.
    v.Real(kUserData, "m_dLastDepthDis", p.m_dLastDepthDis);
    v.Int(kUserData, "m_dLastDepthFeed", p.m_dLastDepthFeed);
    v.Int(kUserData, "m_bMultiArea_router", p.m_bMultiArea_router);
    v.Int(kUserData, "m_bMultiArea_router432", p.m_bMultiArea_router432);
    v.Real(kUserData, "m_dMini_depth", p.m_dMini_depth);
    v.Real(kUserData, "m_dMini_width_extra", p.m_dMini_width_extra);
    v.Real(kUserData, "m_dMini_tip_diameter", p.m_dMini_tip_diameter);
    v.Real(kUserData, "m_dMini_letter_depth", p.m_dMini_letter_depth);
    v.Real(kUserData, "m_dMini_tool_angle", p.m_dMini_tool_angle);
    v.Int(kUserData, "m_bConbineLayer", p.m_bConbineLayer);
    v.Int(kUserData, "m_bModifyCutterColor", p.m_bModifyCutterColor);
    // The curve settings reader delivers this distance together with its companion m_bFilterSmall,
    // visited a few lines below. The distance is kept in the file even while that switch is zero.
    v.Real(kUserData, "m_dSmallDis", p.m_dSmallDis);
    v.Real(kUserData, "m_dStitchLen", p.m_dStitchLen);
    v.Real(kUserData, "m_dRoundRadius", p.m_dRoundRadius);
    v.Int(kUserData, "m_bFilterSmall", p.m_bFilterSmall);
    v.Int(kUserData, "m_bEnableRotate", p.m_bEnableRotate);
    v.Int(kUserData, "m_iRotateAngle", p.m_iRotateAngle);
    v.Int(kUserData, "m_bEnableScale", p.m_bEnableScale);
    v.Real(kUserData, "m_dScaleRatio", p.m_dScaleRatio);
    v.Int(kUserData, "m_bRoundCurves", p.m_bRoundCurves);
    v.Int(kUserData, "m_bStitchCurves", p.m_bStitchCurves);
    v.Int(kUserData, "m_bDonotChangeOriginalPos", p.m_bDonotChangeOriginalPos);
    v.Int(kUserData, "m_bAutoGroup", p.m_bAutoGroup);
    v.Int(kUserData, "m_bImportPart", p.m_bImportPart);
    v.Int(kUserData, "m_bImportMirrorPart", p.m_bImportMirrorPart);
    v.Int(kUserData, "m_bNeglectIntersect", p.m_bNeglectIntersect);
    v.Int(kUserData, "m_bProcessSegments", p.m_bProcessSegments);
    v.Int(kUserData, "m_bExpandFilebyLayer", p.m_bExpandFilebyLayer);
    v.Int(kUserData, "m_bAutoRecognizeMARK", p.m_bAutoRecognizeMARK);
    // One integer per pen, with the zero-based pen index in the key. The number of entries is
    // compiled in and not stored, so raising kPenCount makes a loader ask for keys that files
    // written earlier do not hold.
    for (int pen = 0; pen < kPenCount; ++pen)
        v.Int(kUserData, NumberedKey("Pen", pen, "m_iTool4Pen"), p.m_iTool4Pen[pen]);
    // The curve settings reader takes this with m_bOutDir, m_bInDir and m_iStartPtType. The odd
    // spelling stands in the key, in the member and in CurveSettings, so a rename has to cover the
    // members together and leave the key text alone.
    v.Int(kUserData, "m_bCustiomDir", p.m_bCustiomDir);
    v.Int(kUserData, "m_bOutDir", p.m_bOutDir);
    v.Int(kUserData, "m_bInDir", p.m_bInDir);
    v.Int(kUserData, "m_iStartPtType", p.m_iStartPtType);
    v.Int(kUserData, "m_nFilterType", p.m_nFilterType);
    // Text entries are rare in this walk: this path, m_str_File_fold, the material name of each
    // tool and the one in the SystemPassword section.
    v.Text(kUserData, "m_strOpenFilePath", p.m_strOpenFilePath);
    v.Text(kUserData, "m_str_File_fold", p.m_str_File_fold);
    v.Int(kUserData, "m_bUpdataCurvePara", p.m_bUpdataCurvePara);
    v.Real(kUserData, "m_dDownHeight_tape", p.m_dDownHeight_tape);
    v.Real(kUserData, "m_dStartCompensate_tape", p.m_dStartCompensate_tape);
    v.Real(kUserData, "m_dUpHeight_tape", p.m_dUpHeight_tape);
    v.Real(kUserData, "m_dDownReverseDis_tape", p.m_dDownReverseDis_tape);
    v.Real(kUserData, "m_dEndCompensate_tape", p.m_dEndCompensate_tape);
    v.Real(kUserData, "m_dUpForwaredDis_tape", p.m_dUpForwaredDis_tape);
    v.Real(kUserData, "m_dDisAfterCutTape", p.m_dDisAfterCutTape);
    v.Int(kUserData, "m_bCutLocationPt", p.m_bCutLocationPt);
    v.Int(kUserData, "m_bAutoWatch", p.m_bAutoWatch);
    v.Int(kUserData, "m_iAutoBumpTime_vision", p.m_iAutoBumpTime_vision);
    v.Int(kUserData, "m_color_bg", p.m_color_bg);
}

// Visits the camera values under a section of their own. The switch m_bStartTopCameraLocation does
// not gate the rest, so the sizes, corners and matrix are still carried when it is zero.
void VisitTopCamera(MachineParameters& p, MachineParameterVisitor& v) {
    v.Int(kTopCameraData, "m_bStartTopCameraLocation", p.m_bStartTopCameraLocation);
    v.Real(kTopCameraData, "m_dExternalCalidRadius", p.m_dExternalCalidRadius);
    v.Real(kTopCameraData, "m_dCamera_size_x", p.m_dCamera_size_x);
    v.Real(kTopCameraData, "m_dCamera_size_x_offset", p.m_dCamera_size_x_offset);
    v.Real(kTopCameraData, "m_dCamera_size_y", p.m_dCamera_size_y);
    v.Real(kTopCameraData, "m_dCamera_size_y_offset", p.m_dCamera_size_y_offset);
    // The corners do not follow one order: both top corners and the right bottom one come y first,
    // the left bottom one x first. Anyone copying these lines has to match them by name and not by
    // position.
    v.Int(kTopCameraData, "m_iLeftTop_y", p.m_iLeftTop_y);
    v.Int(kTopCameraData, "m_iLeftTop_x", p.m_iLeftTop_x);
    v.Int(kTopCameraData, "m_iRightTop_y", p.m_iRightTop_y);
    v.Int(kTopCameraData, "m_iRightTop_x", p.m_iRightTop_x);
    v.Int(kTopCameraData, "m_iLeftBottom_x", p.m_iLeftBottom_x);
    v.Int(kTopCameraData, "m_iLeftBottom_y", p.m_iLeftBottom_y);
    v.Int(kTopCameraData, "m_iRightBottom_y", p.m_iRightBottom_y);
    v.Int(kTopCameraData, "m_iRightBottom_x", p.m_iRightBottom_x);
    v.Int(kTopCameraData, "m_iImageRotateAngle", p.m_iImageRotateAngle);
    v.Int(kTopCameraData, "m_bisUsbCamera", p.m_bisUsbCamera);
    // The matrix is a flat array with one key per element, counted from 0. The element order is
    // thus part of the stored format: if the code that fills the array changed its layout, files
    // written before would load with their elements in the wrong places, and nothing here would
    // notice.
    for (int k = 0; k < kHomographySize; ++k) {
        v.Real(kTopCameraData, NumberedKey("Para", k, "m_dHomographyData_topCamera"),
               p.m_dHomographyData_topCamera[k]);
    }
}

// Visits two families of cutters within one section. The prefixes Cutter and SlaveCutter keep
// index 0 of one family apart from index 0 of the other, and each family has its own count.
void VisitCutters(MachineParameters& p, MachineParameterVisitor& v) {
    for (int i = 0; i < kCutterCount; ++i) {
        auto key = [i](const char* member) { return NumberedKey("Cutter", i, member); };
        // PauseRun looks this up with the current head, after checking the head against
        // kCutterCount, to choose which output to switch. On resume the value 7 makes it call
        // ToolOn with the spindle port where other tools get their own output. The curve settings
        // reader copies the same array.
        v.Int(kCutterData, key("m_iCurrentTool"), p.m_iCurrentTool[i]);
        v.Flag(kCutterData, key("m_iCurrentExtra"), p.m_iCurrentExtra[i]);
        v.Real(kCutterData, key("m_dDisToLightX"), p.m_dDisToLightX[i]);
        v.Int(kCutterData, key("m_iCurrentToolIndex"), p.m_iCurrentToolIndex[i]);
        v.Real(kCutterData, key("m_dDisToLightY"), p.m_dDisToLightY[i]);
        v.Real(kCutterData, key("m_dCuttingSpeedX"), p.m_dCuttingSpeedX[i]);
        v.Real(kCutterData, key("m_MaximalCutterDepthX"), p.m_MaximalCutterDepthX[i]);
        v.Real(kCutterData, key("m_CutterDepthAdd"), p.m_CutterDepthAdd[i]);
        // Goes to the geometry layer per head, next to the current tool. m_deccentricDis_YX on the
        // next line is stored here but is not in the curve settings.
        v.Real(kCutterData, key("m_deccentricDis_XX"), p.m_deccentricDis_XX[i]);
        v.Real(kCutterData, key("m_deccentricDis_YX"), p.m_deccentricDis_YX[i]);
        v.Real(kCutterData, key("m_dClinedAngle"), p.m_dClinedAngle[i]);
        // Heads from kSequencedCutterCount upward have none of these three entries. The test
        // limits the index into the three arrays and also keeps keys for those heads out of the
        // file. With a limit of 4, head index 3 would still get them and index 4 would not.
        if (i < kSequencedCutterCount) {
            v.Int(kCutterData, key("m_iCutterSequence"), p.m_iCutterSequence[i]);
            v.Int(kCutterData, key("m_clrDisplay"), p.m_clrDisplay[i]);
            v.Flag(kCutterData, key("m_bActive"), p.m_bActive[i]);
        }
    }
    // The slave members repeat some of the names above with a further _X, such as m_dDisToLightX_X
    // beside m_dDisToLightX, and the keys carry the same suffix. Speed, angle and current tool
    // have no slave entry. The index j counts slave cutters and must not be used with the head
    // arrays.
    for (int j = 0; j < kSlaveCutterCount; ++j) {
        auto key = [j](const char* member) { return NumberedKey("SlaveCutter", j, member); };
        v.Real(kCutterData, key("m_dDisToLightX_X"), p.m_dDisToLightX_X[j]);
        v.Real(kCutterData, key("m_dDisToLightY_X"), p.m_dDisToLightY_X[j]);
        v.Real(kCutterData, key("m_MaximalCutterDepthX_X"), p.m_MaximalCutterDepthX_X[j]);
        v.Real(kCutterData, key("m_CutterDepthAdd_X"), p.m_CutterDepthAdd_X[j]);
        v.Real(kCutterData, key("m_deccentricDis_XX_X"), p.m_deccentricDis_XX_X[j]);
        v.Real(kCutterData, key("m_deccentricDis_YX_X"), p.m_deccentricDis_YX_X[j]);
        v.Int(kCutterData, key("m_iUsingCutter"), p.m_iUsingCutter[j]);
    }
}

// Visits the arrays that hold one value per tool, then the tool settings that exist once. Both
// share one section: the first kind has keys built from the prefix Tool and the index, the second
// uses the bare member name.
void VisitTools(MachineParameters& p, MachineParameterVisitor& v) {
    for (int t = 0; t < kToolCount; ++t) {
        auto key = [t](const char* member) { return NumberedKey("Tool", t, member); };
        v.Text(kToolData, key("m_strCurrentMaterial"), p.m_strCurrentMaterial[t]);
        v.Real(kToolData, key("m_dAngletoX"), p.m_dAngletoX[t]);
        // There are four colours per tool but only three depths. The colours with the suffixes 1
        // to 3 each have an m_color_depth of the same number, while this one without a suffix has
        // none.
        v.Int(kToolData, key("m_color_assign"), p.m_color_assign[t]);
        v.Int(kToolData, key("m_color_assign1"), p.m_color_assign1[t]);
        v.Int(kToolData, key("m_color_assign2"), p.m_color_assign2[t]);
        v.Int(kToolData, key("m_color_assign3"), p.m_color_assign3[t]);
        v.Real(kToolData, key("m_color_depth1"), p.m_color_depth1[t]);
        v.Real(kToolData, key("m_color_depth2"), p.m_color_depth2[t]);
        v.Real(kToolData, key("m_color_depth3"), p.m_color_depth3[t]);
        v.Real(kToolData, key("m_dCutterUpCompensation"), p.m_dCutterUpCompensation[t]);
        v.Real(kToolData, key("m_dCutterDownCompensation"), p.m_dCutterDownCompensation[t]);
        v.Real(kToolData, key("m_dCutterUpSpeed"), p.m_dCutterUpSpeed[t]);
        v.Real(kToolData, key("m_dCutterDownSpeed"), p.m_dCutterDownSpeed[t]);
        v.Real(kToolData, key("m_dCUtterAcc"), p.m_dCUtterAcc[t]);
        v.Real(kToolData, key("m_dCutterFastSpeed"), p.m_dCutterFastSpeed[t]);
        v.Real(kToolData, key("m_dCUttingAcc"), p.m_dCUttingAcc[t]);
        v.Real(kToolData, key("m_MaximalCutterDepth_base"), p.m_MaximalCutterDepth_base[t]);
        v.Real(kToolData, key("m_dAutoDuidaoDepthCompensation"), p.m_dAutoDuidaoDepthCompensation[t]);
        // LinkGeometrySettings copies this value for each tool into an array of the tool-path
        // layer. It requires kToolPathToolCount to equal kToolCount, so a change to the tool count
        // has to be made in both layers.
        v.Real(kToolData, key("m_dConnectCompensationValueX"), p.m_dConnectCompensationValueX[t]);
        v.Int(kToolData, key("m_bRotationEnable"), p.m_bRotationEnable[t]);
        // The four waits come as up and down before, then up and down after. The texts differ in
        // one word only, so a swapped pair would compile and exchange two delays in the machine.
        v.Real(kToolData, key("m_dCutterUpWaitTimeBefore"), p.m_dCutterUpWaitTimeBefore[t]);
        v.Real(kToolData, key("m_dCutterDownWaitTimeBefore"), p.m_dCutterDownWaitTimeBefore[t]);
        v.Real(kToolData, key("m_dCutterUpWaitTimeAfter"), p.m_dCutterUpWaitTimeAfter[t]);
        v.Real(kToolData, key("m_dCutterDownWaitTimeAfter"), p.m_dCutterDownWaitTimeAfter[t]);
        v.Real(kToolData, key("m_dCutterUpHeight"), p.m_dCutterUpHeight[t]);
        v.Real(kToolData, key("m_dAxisXYAirSpeed"), p.m_dAxisXYAirSpeed[t]);
        v.Real(kToolData, key("m_dAxisAAirSpeed"), p.m_dAxisAAirSpeed[t]);
        v.Real(kToolData, key("m_dLargeAngleT"), p.m_dLargeAngleT[t]);
        v.Real(kToolData, key("m_dArcSpeed"), p.m_dArcSpeed[t]);
        v.Real(kToolData, key("m_dOverCutDis"), p.m_dOverCutDis[t]);
        v.Int(kToolData, key("m_bDoubleBlade"), p.m_bDoubleBlade[t]);
    }
    // From here on each value exists once, so the keys carry no index. The distances for router,
    // punch and kiss are members of their own and not elements of the per-head arrays in the
    // cutter section; changing one leaves the other untouched.
    v.Int(kToolData, "m_bSpindelReversal", p.m_bSpindelReversal);
    v.Real(kToolData, "m_deccentricDis_X_router", p.m_deccentricDis_X_router);
    v.Real(kToolData, "m_deccentricDis_Y_router", p.m_deccentricDis_Y_router);
    v.Real(kToolData, "m_deccentricDis_X_punch", p.m_deccentricDis_X_punch);
    v.Real(kToolData, "m_deccentricDis_Y_punch", p.m_deccentricDis_Y_punch);
    v.Real(kToolData, "m_deccentricDis_X_kiss", p.m_deccentricDis_X_kiss);
    v.Real(kToolData, "m_deccentricDis_Y_kiss", p.m_deccentricDis_Y_kiss);
    v.Real(kToolData, "m_dPunchSpeed", p.m_dPunchSpeed);
    v.Int(kToolData, "m_bPunchAtcenter", p.m_bPunchAtcenter);
    v.Int(kToolData, "m_bEnablePianxinProcess", p.m_bEnablePianxinProcess);
    v.Int(kToolData, "m_bClinedAngleMode", p.m_bClinedAngleMode);
    v.Real(kToolData, "m_dClinedAngleDepth", p.m_dClinedAngleDepth);
    v.Real(kToolData, "m_dClinedAngleGuoqieValue", p.m_dClinedAngleGuoqieValue);
    v.Real(kToolData, "m_dVCutToolWidth", p.m_dVCutToolWidth);
}

// Visits the port settings, then the area ports in two forms: lists whose length follows from two
// stored counts, and arrays whose length is fixed at compile time.
void VisitPorts(MachineParameters& p, MachineParameterVisitor& v) {
    v.Int(kPortData, "m_iA1StopPort", p.m_iA1StopPort);
    v.Int(kPortData, "m_iPOTPort", p.m_iPOTPort);
    v.Int(kPortData, "m_iPOTDetectPort", p.m_iPOTDetectPort);
    v.Int(kPortData, "m_iPreissureDetectPort", p.m_iPreissureDetectPort);
    v.Int(kPortData, "m_iA3HomePort", p.m_iA3HomePort);
    v.Int(kPortData, "m_iA4HomePort", p.m_iA4HomePort);
    v.Int(kPortData, "m_iCheckAlarmEx1", p.m_iCheckAlarmEx1);
    v.Int(kPortData, "m_iCheckAlarmEx2", p.m_iCheckAlarmEx2);
    v.Int(kPortData, "m_iCheckAlarmEx3", p.m_iCheckAlarmEx3);
    v.Int(kPortData, "m_iSpindleAlarmPort", p.m_iSpindleAlarmPort);
    v.Int(kPortData, "m_combo_Cutter3Port", p.m_combo_Cutter3Port);
    v.Int(kPortData, "m_comboTapeCutPort", p.m_comboTapeCutPort);
    v.Int(kPortData, "m_comboTapeCheckPort", p.m_comboTapeCheckPort);
    v.Int(kPortData, "m_iCollisionAvoidancePort", p.m_iCollisionAvoidancePort);
    v.Int(kPortData, "m_iPausePort", p.m_iPausePort);
    v.Int(kPortData, "m_iStopPort", p.m_iStopPort);
    v.Int(kPortData, "m_iDuidaoPort", p.m_iDuidaoPort);
    v.Int(kPortData, "m_iHeightPort", p.m_iHeightPort);
    v.Int(kPortData, "m_iPowerPort", p.m_iPowerPort);
    v.Int(kPortData, "m_combox_StartB_port", p.m_combox_StartB_port);
    v.Int(kPortData, "m_combox_PauseB_port", p.m_combox_PauseB_port);
    v.Int(kPortData, "m_combox_StopB_port", p.m_combox_StopB_port);
    v.Int(kPortData, "m_combox_ResetB_port", p.m_combox_ResetB_port);
    v.Int(kPortData, "m_combox_SmallTableUpB_port", p.m_combox_SmallTableUpB_port);
    v.Int(kPortData, "m_combox_SmallTableDownB_port", p.m_combox_SmallTableDownB_port);
    v.Int(kPortData, "m_combox_SmallTableHomeB_port", p.m_combox_SmallTableHomeB_port);
    v.Int(kPortData, "m_iVCutPort", p.m_iVCutPort);
    v.Int(kPortData, "m_i5VoltPort", p.m_i5VoltPort);
    // HeadOutputsOff switches this port off after the tool outputs, and PauseRun gives it to
    // ToolOn when tool 7 resumes. The number therefore matters for stopping as much as for
    // running.
    v.Int(kPortData, "m_iSpindlePort", p.m_iSpindlePort);
    v.Int(kPortData, "m_iJialiaoPort", p.m_iJialiaoPort);
    v.Int(kPortData, "m_iBackCylinderPort", p.m_iBackCylinderPort);
    v.Int(kPortData, "m_iFanchuiCylinderPort", p.m_iFanchuiCylinderPort);
    v.Int(kPortData, "m_iFanPort", p.m_iFanPort);
    v.Int(kPortData, "m_iDualFanPort", p.m_iDualFanPort);
    v.Int(kPortData, "m_iswitchPort", p.m_iswitchPort);
    v.Int(kPortData, "m_iswitchPort2", p.m_iswitchPort2);
    v.Int(kPortData, "m_iswitchPort0", p.m_iswitchPort0);
    v.Int(kPortData, "m_iPrinterHeadPort", p.m_iPrinterHeadPort);
    v.Int(kPortData, "m_iPinterHeadCheckPort", p.m_iPinterHeadCheckPort);
    v.Int(kPortData, "m_iPrinterIntrigerPort", p.m_iPrinterIntrigerPort);
    v.Int(kPortData, "m_iPunchUpPort", p.m_iPunchUpPort);
    v.Int(kPortData, "m_iPunchDownPort", p.m_iPunchDownPort);
    v.Int(kPortData, "m_iPunchOnOffPort", p.m_iPunchOnOffPort);
    v.Int(kPortData, "m_portHoleX", p.m_portHoleX);
    v.Int(kPortData, "m_iPenPort", p.m_iPenPort);
    v.Int(kPortData, "m_iSpindelReversePort", p.m_iSpindelReversePort);

    // Both counts have to be visited before their sum is formed, since a loader replaces them in
    // these two calls. With 3 front and 2 back areas the sum is 5, and both lists below get
    // indexes 0 to 4. If the sum is zero or negative, a loader leaves both lists empty.
    v.Int(kPortData, "m_iFrontAreaNum", p.m_iFrontAreaNum);
    v.Int(kPortData, "m_iBackAreaNum", p.m_iBackAreaNum);
    const int areaCount = p.m_iFrontAreaNum + p.m_iBackAreaNum;
    VisitList(v, p.m_iArea_nPort, areaCount,
              [&](int a, int& port) { v.Int(kPortData, NumberedKey("Port", a, "m_iArea_nPort"), port); });
    // Uses the same count as the port list, so index a means the same area in both. After a load
    // the two lists have equal length; when writing, a status list that is too short is filled up
    // with zeros separately from the port list.
    VisitList(v, p.m_bArea_nPort_status, areaCount, [&](int a, int& state) {
        v.Int(kPortData, NumberedKey("Port", a, "m_bArea_nPort_status"), state);
    });
    v.Int(kPortData, "m_bDisplayArea", p.m_bDisplayArea);

    // Serves the arrays of fixed size: no count is stored and nothing is resized, so a loader
    // writes straight into the existing elements. The pointer carries no length, so the caller
    // must pass the constant that belongs to the array.
    auto visitArray = [&](int* values, int count, const char* member) {
        for (int a = 0; a < count; ++a)
            v.Int(kPortData, NumberedKey("Port", a, member), values[a]);
    };
    // The arrays come in pairs of port and status with one constant per pair. Giving a pair the
    // other constant would either run past the end of an array or leave elements unvisited. The
    // keys differ in the case of one letter, port in the first and Port in the status, just as the
    // members do.
    visitArray(p.m_iMulti_Area_port_router, kRouterAreaPortCount, "m_iMulti_Area_port_router");
    visitArray(p.m_iMulti_Area_Port_router_status, kRouterAreaPortCount, "m_iMulti_Area_Port_router_status");
    visitArray(p.m_iMulti_Area_port_New, kNewAreaPortCount, "m_iMulti_Area_port_New");
    visitArray(p.m_iMulti_Area_Port_New_status, kNewAreaPortCount, "m_iMulti_Area_Port_New_status");

    v.Int(kPortData, "m_iAlarmLightPort_Red", p.m_iAlarmLightPort_Red);
    v.Int(kPortData, "m_iAlarmLightPort_Green", p.m_iAlarmLightPort_Green);
    v.Int(kPortData, "m_iAlarmLightPort_Yellow", p.m_iAlarmLightPort_Yellow);
    v.Int(kPortData, "m_iFacAreaCtrlMode", p.m_iFacAreaCtrlMode);
}

// Visits two groups of depth settings in two sections. The groups share no member, so changing a
// depth in one has no effect on the other.
void VisitInfill(MachineParameters& p, MachineParameterVisitor& v) {
    v.Real(kInfillData, "m_dInfillInclination", p.m_dInfillInclination);
    v.Int(kInfillData, "m_iContourLaps", p.m_iContourLaps);
    v.Int(kInfillData, "m_bInfillModeandBound", p.m_bInfillModeandBound);
    v.Int(kInfillData, "m_bEnableLastDepth", p.m_bEnableLastDepth);
    v.Int(kInfillData, "m_bEnableOvershootOpt", p.m_bEnableOvershootOpt);
    // The switch does not suppress the depths that follow: the total, step and last depth are
    // visited whatever it and m_bEnableLastDepth hold. Code that uses the depths has to test the
    // switches itself.
    v.Int(kInfillData, "m_bAllThickness", p.m_bAllThickness);
    v.Real(kInfillData, "m_dTotalDepth", p.m_dTotalDepth);
    v.Real(kInfillData, "m_dStepDepth", p.m_dStepDepth);
    v.Real(kInfillData, "m_dLastDepth", p.m_dLastDepth);
    v.Real(kInfillData, "m_dOvershootOptDistance", p.m_dOvershootOptDistance);
    // Stored with the infill values, yet LinkGeometrySettings also copies it into the tool-path
    // settings. A change made for infill therefore reaches whatever the path builders derive from
    // it too.
    v.Real(kInfillData, "m_dCutterradius", p.m_dCutterradius);
    v.Int(kInfillData, "m_iCurrentContourProcess", p.m_iCurrentContourProcess);
    v.Int(kInfillData, "m_bHoleAtCenter", p.m_bHoleAtCenter);
    v.Int(kInfillData, "m_bReverseDir", p.m_bReverseDir);
    v.Int(kInfillData, "m_iContourType", p.m_iContourType);
    v.Int(kInfillData, "m_iScanType", p.m_iScanType);
    v.Int(kInfillData, "m_iOverlapRate", p.m_iOverlapRate);
    v.Int(kInfillData, "m_bLimitTimes", p.m_bLimitTimes);

    // These five repeat the last-depth switch, the thickness switch and the three depths from
    // above, in the same relative order. Both the section and the suffix _general differ, so a
    // line copied from the first group needs both changed, along with the member.
    v.Int(kGeneralInfillData, "m_bEnableLastDepth_general", p.m_bEnableLastDepth_general);
    v.Int(kGeneralInfillData, "m_bAllThickness_general", p.m_bAllThickness_general);
    v.Real(kGeneralInfillData, "m_dTotalDepth_general", p.m_dTotalDepth_general);
    v.Real(kGeneralInfillData, "m_dStepDepth_general", p.m_dStepDepth_general);
    v.Real(kGeneralInfillData, "m_dLastDepth_general", p.m_dLastDepth_general);
}

}  // namespace

// Entry point for loading and writing alike; the parameter set is taken by non-const reference
// because a loader fills it in place. Each list is visited in the same function as the counts that
// size it, so the groups depend on one another for nothing and could change places without harming
// the list lengths.
void VisitMachineParameters(MachineParameters& para, MachineParameterVisitor& visitor) {
    VisitAxes(para, visitor);
    VisitUserData(para, visitor);
    VisitTopCamera(para, visitor);
    VisitCutters(para, visitor);
    VisitTools(para, visitor);
    VisitPorts(para, visitor);
    VisitInfill(para, visitor);
    // From here the section names are written out at the call and not taken from the constants
    // above. This entry and m_iLanguage use the same text for section and key.
    visitor.Int("m_software_version", "m_software_version", para.m_software_version);
    visitor.Int("m_iLanguage", "m_iLanguage", para.m_iLanguage);
    visitor.Int("m_unit", "m_unit", para.m_unit);
    // Shares the section of m_unit, so the first argument is not the member's own name here.
    // Giving it a section of its own would leave stored values behind.
    visitor.Int("m_unit", "m_bUseFileName", para.m_bUseFileName);
    visitor.Text("SystemPassword", "m_strSystemPassword", para.m_strSystemPassword);
    // Comes last on purpose of order: by the time a visitor reaches it, it has been through the
    // other entries. A new parameter belongs above this line if that is to stay true.
    visitor.Int("ZZZZZ", "m_iFileWriteOKVar", para.m_iFileWriteOKVar);
}

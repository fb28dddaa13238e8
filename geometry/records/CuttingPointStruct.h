#pragma once
// One machine point of a compound curve: where the tool goes, which way the blade points
// there, the path distance reached, a speed factor and the code that tells the cutting run
// what to do at the point. The curve's cutting point list owns the records; a record owns
// its dot.
#include "geometry/math/Dot.h"

struct CuttingPointStruct {
    // Point codes.
    static constexpr int kStart = 1;      // move raised, turn the blade, lower the tool
    static constexpr int kEnd = 2;        // cut to the point, then raise the tool
    static constexpr int kVertex = 3;     // cut to the point and turn the blade there
    static constexpr int kSmoothRun = 4;  // cut while the blade follows the angle
    static constexpr int kLift = 5;       // cut to the point, raise before a sharp corner
    static constexpr int kPunch = 6;      // punch strokes alternate between 6 and 7
    static constexpr int kPunchBack = 7;
    static constexpr int kPunchListStart = 8;
    static constexpr int kPunchListEnd = 9;
    static constexpr int kCornerLoopStart = 11;
    static constexpr int kTurnThenCut = 12;
    static constexpr int kCornerLoopStep = 13;

    int nType = 0;
    double dAngle = 0.0;        // blade direction in degrees, counter-clockwise from +x
    double dDistance = 0.0;     // path distance in mm from the first vertex to the point's vertex
    CDot* pDot = nullptr;       // the tool position (owned); its second x, y is the second blade's
    bool bFlag = false;         // reserved
    double dSpeedFactor = 1.0;  // (0, 1] of the cutting speed
    int nPointList = 0;         // which of the curve's two punch point lists the point came from

    CuttingPointStruct() = default;
    ~CuttingPointStruct() { delete pDot; }
    CuttingPointStruct(const CuttingPointStruct&) = delete;
    CuttingPointStruct& operator=(const CuttingPointStruct&) = delete;
};

using CCuttingPointArray = CArray<CuttingPointStruct*, CuttingPointStruct*>;

#pragma once
// What the keyboard router asks of the motion card for the arrow-key jog. The motion card driver
// fills it at start-up; without one the arrows move nothing and F1 to F3 see no running job.

// The axes the arrow keys jog and stop, and the two mode flags set with them.
struct JogAxes {
    int nAxisLR = 29;  // Left and Right
    int nAxisUD = 31;  // Up and Down
    int nStopAxis1 = 1;
    int nStopAxis2 = 2;
    int bJogMode1 = 1;
    int bJogMode2 = 0;
};

class IJogHook {
public:
    virtual ~IJogHook() = default;

    // A cutting run is in progress.
    virtual bool IsRunActive() const = 0;
    // An operating mode other than a run in which the arrows move the selected curves instead.
    virtual bool IsOperatingModeActive() const = 0;
    // The machine parameters' choice of the jog and stop axes, starting from the defaults.
    virtual void AdjustJogAxes(JogAxes& axes) const = 0;
    // Left jogs its axis in the negative sense (the card's direction test).
    virtual bool IsLeftJogNegative() const = 0;
    // Up jogs its axis in the negative sense (a type-4 machine with the dual-beam option).
    virtual bool IsUpJogNegative() const = 0;
    // The card may start a move now.
    virtual bool MayMove() = 0;
    // Starts a continuous jog; the speed is signed.
    virtual void StartJog(int axis, double speed, double accelerationFactor) = 0;
    virtual void StopAxis(int axis) = 0;
};

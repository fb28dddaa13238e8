#pragma once
// The arrow-key jog of the keyboard router over the motion card object.
#include <memory>
#include <mutex>

#include "app/card/JogHook.h"

class CNewMotionCard;
namespace ruviri::win {
class Thread;
}

// The card's continuous jog runs until its stop; the hook runs it on a worker thread of its own so
// that the keyboard router returns at once, and ends it through the card's StopJog.
class CCardJogHook : public IJogHook {
public:
    // The jog distance of a key jog, mm: the jog stops at the travel limits long before.
    static constexpr double kJogDistanceMm = 10000.0;
    // The router's jog codes of the X and Y axes.
    static constexpr int kJogCodeX = 29;
    static constexpr int kJogCodeY = 31;

    explicit CCardJogHook(CNewMotionCard& card);
    // Stops a jog still running and waits for its thread.
    ~CCardJogHook() override;
    CCardJogHook(const CCardJogHook&) = delete;
    CCardJogHook& operator=(const CCardJogHook&) = delete;

    bool IsRunActive() const override;
    bool IsOperatingModeActive() const override;
    void AdjustJogAxes(JogAxes& axes) const override;
    bool IsLeftJogNegative() const override;
    bool IsUpJogNegative() const override;
    bool MayMove() override;
    // The speed's sign is the direction; its size is the router's fixed jog value, which the
    // card's jog does not take (it jogs at the axis's machining speed with the key factors).
    void StartJog(int axis, double speed, double accelerationFactor) override;
    void StopAxis(int axis) override;

    // The logical axis of a router jog code (29 X, 31 Y, 1 to 14 themselves; 0 none).
    static int LogicalAxis(int code);
    // True while a started jog has not yet returned.
    bool IsJogging() const;

private:
    CNewMotionCard& m_card;
    mutable std::mutex m_mutex;
    std::unique_ptr<ruviri::win::Thread> m_jog;
    int m_iJogAxis = 0;
};

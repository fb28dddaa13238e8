// The cutting thread's entry: the run the card object makes of the job on card 1.
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"

// An int result of -1 leaves here as 4294967295 where unsigned long has 32 bits, as on Windows, so
// a reader of the exit code must cast it back to a signed int before comparing.
unsigned long CuttingThreadProc(CNewMotionCard& card, void* parameter) {
    const int result =
        g_bBufferedIoRun ? card.RunBufferedIoJob(1, parameter) : card.RunCuttingJob(1, parameter);
    return static_cast<unsigned long>(result);
}

unsigned long CuttingThreadProc(CNewMotionCard& card, void* parameter, const CuttingJobDescription& job) {
    const int result =
        g_bBufferedIoRun ? card.RunBufferedIoJob(1, parameter, job) : card.RunCuttingJob(1, parameter, job);
    return static_cast<unsigned long>(result);
}

unsigned long CuttingThreadProc(void* parameter) {
    // The thread ends with -1 when no card object exists, before any run is started.
    if (g_pMotionCard == nullptr)
        return static_cast<unsigned long>(-1);
    return CuttingThreadProc(*g_pMotionCard, parameter);
}

#include "machine/RunFlags.h"

std::atomic<int> g_iRunFlags[kRunFlagCount]{};
std::atomic<int> g_bCardBusy{0};
std::atomic<int> g_iCurrentHead{0};
std::atomic<int> g_bModbusConnected{0};
std::atomic<int> g_bBypassExtModule{0};
std::atomic<ruviri::win::ThreadId> g_dwCutThreadId[2]{};

#pragma once
// Which top-level window of the X server belongs to a process: the windows that the window
// manager lists in _NET_CLIENT_LIST on the root window (without a window manager, the root's
// children, which are then the top-level windows), in that order; the first that is mapped and
// viewable, names no owner in WM_TRANSIENT_FOR and carries the process id in _NET_WM_PID.
#include <xcb/xcb.h>

#include <cstdint>

namespace ruviri::x11 {

// The window of the process on the display (null: $DISPLAY), over a connection of its own that
// is closed before the answer; 0 when there is none, the display cannot be opened or the id is
// not positive.
std::uint32_t FindWindowOfProcess(int processId, const char* displayName = nullptr);

// The same among the windows that root lists, or its children, on an open connection; the
// whole-display lookup asks it for each screen's root.
std::uint32_t FindWindowOfProcessUnder(xcb_connection_t* connection, xcb_window_t root, int processId);

}  // namespace ruviri::x11

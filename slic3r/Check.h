#pragma once
// Debug checks of the integer geometry. A failed check names its condition, the source it
// belongs to and a line; it is reported and the caller goes on with a safe fallback.

namespace Slic3r {

using CheckHandler = void (*)(const char* condition, const char* source, int line);

// Installs a handler for failed checks (null restores the default, which writes to stderr);
// returns the previous one.
CheckHandler SetCheckHandler(CheckHandler handler);

// Reports the condition through the installed handler and returns whether it held.
bool Check(bool holds, const char* condition, const char* source, int line);

}  // namespace Slic3r

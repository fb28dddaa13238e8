#pragma once
// The links of the card object to the layers above it, filled in at start-up.
#include <functional>

class CNewMotionCard;

namespace ruviri {

// Ends the program with an exit code. The default ends the process; a test installs one that
// records the call, and the card operation that asked then returns as a failure.
using ProgramExitHook = std::function<void(int exitCode)>;
// Installs the hook and returns the previous one; an empty hook restores the default.
ProgramExitHook SetProgramExitHook(ProgramExitHook hook);
void EndProgram(int exitCode);

// The libraries that the parameter load reads beside the machine parameter file, each loaded by
// the subsystem that owns it. The parameter load calls the material library, then reads the
// cutter lists "ToolInfo.lib", the mill-tool information library "MillToolInfo.lib" and the mill
// tool library "MillToolLib.ini" itself.
struct CardLibraryLoaders {
    std::function<void(CNewMotionCard&)> loadMaterialLibrary;
};
// Installs the loaders and returns the previous ones.
CardLibraryLoaders SetCardLibraryLoaders(CardLibraryLoaders loaders);
const CardLibraryLoaders& GetCardLibraryLoaders();

}  // namespace ruviri

#pragma once
#include <string>

namespace ruviri {

// The program folder: RUVIRI_HOME when it is set and not empty, else the folder
// of the running executable. Parameter, language, log and job folders sit under it.
// Returned without a trailing separator; paths below it are joined with '/'.
std::string ProgramFolder();

// The folder of the running executable, whatever RUVIRI_HOME says.
std::string ExecutableFolder();

}  // namespace ruviri

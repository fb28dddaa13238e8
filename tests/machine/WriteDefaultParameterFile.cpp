// Writes the default machine parameter file: write_default_parameter_file <path>.
#include <cstdio>

#include "machine/parameters/MachineParameters.h"
#include "tests/machine/DefaultMachineParameters.h"

int main(int argc, char** argv) {
    // The program name counts too, so 2 means exactly one path. Otherwise nothing is written and
    // the exit code is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path of VazovEduz.ini>\n", argv[0]);
        return 2;
    }
    MachineParameters para = DefaultMachineParameters();
    WriteMachineParameterFile(para, argv[1]);
    return 0;
}

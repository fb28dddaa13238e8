// The parameter files of the machine, the mill tool library and the picture recognition, each
// loaded from the same bytes as the card object loads them at start-up.
#include <memory>

#include "machine/parameters/MachineParameters.h"
#include "machine/parameters/MillToolLibParameters.h"
#include "machine/parameters/PictureRecognitionParameters.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(machine_parameters) {
    const CString path = ruviri::fuzz::WriteScratchFile("VazovEduz.ini", data, size).c_str();
    // On the heap: the records are large.
    auto machine = std::make_unique<MachineParameters>();
    machine->Load(path);
    // The start-up's checked load, with the same bytes as the fallback for unreadable entries.
    auto checked = std::make_unique<MachineParameters>();
    (void)LoadMachineParameterFileChecked(*checked, path, path);
    auto tools = std::make_unique<MillToolLibParameters>();
    LoadMillToolLibPara(*tools, path);
    auto recognition = std::make_unique<PictureRecognitionParameters>();
    LoadPictureRecognitionPara(*recognition, path);
}

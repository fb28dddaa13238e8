// The shape-model file of the template store.
#include "platform/halcon/HException.h"
#include "platform/halcon/ShapeModelOperators.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(shape_model) {
    using namespace ruviri::halcon;
    const std::string path = ruviri::fuzz::WriteScratchFile("fuzz.shm", data, size);
    try {
        HTuple model;
        read_shape_model(HTuple(path.c_str()), &model);
        clear_shape_model(model);
    } catch (const HException&) {
        // A refused file is the expected answer to most inputs.
    }
}

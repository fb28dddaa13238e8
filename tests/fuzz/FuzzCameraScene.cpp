// The simulated cameras' table scene file.
#include <string>
#include <vector>

#include "platform/camsim/Scene.h"
#include "tests/fuzz/FuzzTarget.h"

// The bytes are parsed in memory as scene text; scene and messages are then dropped, so the parse
// itself is the whole test.
RUVIRI_FUZZ_TARGET(camera_scene) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ruviri::camsim::Scene scene;
    std::vector<std::string> messages;
    ruviri::camsim::Scene::Parse(text, "/nonexistent", scene, messages);
}

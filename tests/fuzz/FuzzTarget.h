#pragma once
// One entry point per reader of outside bytes. RUVIRI_FUZZ_TARGET(name) { ... } defines it. In the
// fuzz build (RUVIRI_FUZZ_ENGINE) it is libFuzzer's LLVMFuzzerTestOneInput of a program of its own;
// in the test build every entry registers under its name, so the regression program feeds each kept
// input to exactly the code that the fuzzer ran.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ruviri::fuzz {

using Entry = void (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    std::string name;
    Entry entry;
};

// Every entry compiled into this program, in registration order.
const std::vector<Target>& Targets();

struct Registration {
    Registration(const char* name, Entry entry);
};

// Once per process: a fresh scratch folder (also the program folder, through RUVIRI_HOME, unless
// that is set already) and silent message boxes, so a reader's error box costs nothing.
void InitProcess();
// Writes the bytes to the scratch folder under the file name (overwritten on every call) and
// returns the path.
std::string WriteScratchFile(const std::string& fileName, const std::uint8_t* data, std::size_t size);

}  // namespace ruviri::fuzz

#if defined(RUVIRI_FUZZ_ENGINE)
#define RUVIRI_FUZZ_TARGET(name)                                                        \
    static void RuviriFuzzEntry(const std::uint8_t* data, std::size_t size);            \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                \
        ::ruviri::fuzz::InitProcess();                                                  \
        return 0;                                                                       \
    }                                                                                   \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        RuviriFuzzEntry(data, size);                                                    \
        return 0;                                                                       \
    }                                                                                   \
    static void RuviriFuzzEntry(const std::uint8_t* data, std::size_t size)
#else
#define RUVIRI_FUZZ_TARGET(name)                                                                       \
    static void RuviriFuzzEntry_##name(const std::uint8_t* data, std::size_t size);                    \
    static const ::ruviri::fuzz::Registration g_ruviriFuzzRegistration_##name(#name,                   \
                                                                              RuviriFuzzEntry_##name); \
    static void RuviriFuzzEntry_##name(const std::uint8_t* data, std::size_t size)
#endif

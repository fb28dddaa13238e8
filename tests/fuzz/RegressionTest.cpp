// Every kept input of every fuzz target, fed to the target's entry point without a fuzzing engine:
// the seeds of corpus/<target>/ and the inputs of regressions/<target>/ that once crashed, hung or
// leaked. Each input runs in a child process of its own within a time limit, so one crash names its
// input and the others still run. The inputs listed in known-faults.txt belong to faults not mended
// yet: their outcome is reported and does not fail the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fuzz/FuzzTarget.h"

// Present in a build with LeakSanitizer: the child checks for leaks before it ends.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = RUVIRI_FUZZ_DIR;
// Generous for the sanitizer build; the fuzz runs allow 5 s per input.
constexpr std::chrono::seconds kInputTimeLimit{60};
constexpr int kLeakStatus = 86;

// "target/file" -> why, from known-faults.txt.
std::map<std::string, std::string> KnownFaults() {
    std::map<std::string, std::string> faults;
    std::ifstream in(kFuzzDir / "known-faults.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string target, file, why;
        fields >> target >> file;
        std::getline(fields >> std::ws, why);
        if (!file.empty())
            faults[target + "/" + file] = why;
    }
    return faults;
}

std::vector<fs::path> InputsOf(const std::string& folder, const std::string& target) {
    std::vector<fs::path> inputs;
    const fs::path dir = kFuzzDir / folder / target;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "" when the input ran through, else what went wrong.
std::string RunInChild(ruviri::fuzz::Entry entry, const std::string& bytes) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return "no child process";
    if (child == 0) {
        entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (__lsan_do_recoverable_leak_check != nullptr && __lsan_do_recoverable_leak_check() != 0)
            ::_exit(kLeakStatus);
        ::_exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + kInputTimeLimit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return "lost the child process";
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return "did not finish within " + std::to_string(kInputTimeLimit.count()) + " s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFSIGNALED(status))
        return std::string("ended on signal ") + ::strsignal(WTERMSIG(status));
    if (WEXITSTATUS(status) == kLeakStatus)
        return "leaked";
    if (WEXITSTATUS(status) != 0)
        return "failed with status " + std::to_string(WEXITSTATUS(status));
    return "";
}

std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const ruviri::fuzz::Target& target : ruviri::fuzz::Targets())
        names.push_back(target.name);
    return names;
}

ruviri::fuzz::Entry EntryOf(const std::string& name) {
    for (const ruviri::fuzz::Target& target : ruviri::fuzz::Targets()) {
        if (target.name == name)
            return target.entry;
    }
    return nullptr;
}

class FuzzInputs : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzInputs, EveryKeptInputRunsThrough) {
    const std::string target = GetParam();
    ruviri::fuzz::InitProcess();
    const ruviri::fuzz::Entry entry = EntryOf(target);
    ASSERT_NE(entry, nullptr);
    const auto known = KnownFaults();
    const std::vector<fs::path> seeds = InputsOf("corpus", target);
    EXPECT_FALSE(seeds.empty()) << "corpus/" << target << "/ holds no seed";
    std::vector<fs::path> inputs = seeds;
    const std::vector<fs::path> regressions = InputsOf("regressions", target);
    inputs.insert(inputs.end(), regressions.begin(), regressions.end());
    for (const fs::path& input : inputs) {
        const std::string name = input.parent_path().parent_path().filename().string() + "/" + target + "/" +
                                 input.filename().string();
        const std::string outcome = RunInChild(entry, ReadBytes(input));
        const auto fault = known.find(target + "/" + input.filename().string());
        if (fault != known.end()) {
            std::cout << "[ KNOWN    ] " << name << " (" << fault->second
                      << "): " << (outcome.empty() ? "ran through" : outcome) << std::endl;
            continue;
        }
        EXPECT_EQ(outcome, "") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A folder or a known fault that names no target is a typo that would keep inputs from running.
TEST(FuzzInputs, EveryFolderAndKnownFaultNamesATarget) {
    const auto names = TargetNames();
    const std::set<std::string> targets(names.begin(), names.end());
    for (const char* folder : {"corpus", "regressions"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(kFuzzDir / folder, error))
            EXPECT_TRUE(targets.count(entry.path().filename().string()))
                << folder << "/" << entry.path().filename();
    }
    for (const auto& [input, why] : KnownFaults()) {
        EXPECT_TRUE(fs::exists(kFuzzDir / "regressions" / input)) << "known-faults.txt: " << input;
    }
}

}  // namespace

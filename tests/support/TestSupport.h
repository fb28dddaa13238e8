#pragma once
// Test helpers: every test process works in a program folder of its own.
#include <filesystem>
#include <functional>
#include <string>

namespace ruviri::test {

// The program folder of this test process (RUVIRI_HOME), created fresh by the test main.
std::filesystem::path ProgramFolder();

// Copies the shipped default program folder content (data/) into the test program folder.
void CopyDefaultData();

// Absolute path of a fixture file under tests/, e.g. FixturePath("geometry/data/a.krv").
std::filesystem::path FixturePath(const std::string& relative);

// Reads and writes whole files as bytes.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Calls visit for each .cpp and .h file of the program's own sources (not tests, benchmarks, data,
// scripts or build trees), with its path relative to the source root.
void ForEachProgramSource(
    const std::function<void(const std::filesystem::path& file, const std::string& relative)>& visit);

// The process's resident size now, in MiB.
double ResidentMiB();

// Sets up RUVIRI_HOME; called by the test mains before any test runs.
void InitTestProcess();
// Removes the temporary program folder; called by the test mains at exit.
void CleanupTestProcess();

}  // namespace ruviri::test

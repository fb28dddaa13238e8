// The file tree's non-window work: the folder listing by age, the item extension rule and the
// resolution of job codes.
#include "ui/MachinedFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Checks the file tree's helpers on real files, in folders that are emptied and rebuilt first so
// that leftovers of an earlier run cannot change a result. The age groups and the name rules are
// run as plain functions over tables of values, while the listing reads files with back-dated
// write times. The job code tests share a fixture with a machined files folder and a search folder
// beside it, and hand both to the resolver with the code. They check the kind of a result first,
// because the kind decides which other fields matter.
fs::path FreshFolder(const std::string& name) {
    const fs::path folder = ruviri::test::ProgramFolder() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The content is written before the time is set, since writing afterwards would make the file new
// again. The moment is converted because the file clock may count from another epoch than the
// system clock.
void WriteAged(const fs::path& path, std::chrono::seconds age) {
    ruviri::test::WriteFileBytes(path, "x");
    const auto when = std::chrono::system_clock::now() - age;
    fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
}

using std::chrono::days;
using std::chrono::hours;

TEST(MachinedFiles, AgeGroupsByWholeDays) {
    // The cases sit on both sides of the limits 7, 30 and 365 days. Part days are dropped: 6 days
    // and 23 hours count as 6 whole days and stay in group 0.
    const struct {
        std::chrono::seconds age;
        int group;
    } cases[] = {
        {hours(0), 0}, {days(6) + hours(23), 0}, {days(7), 1},   {days(29), 1},
        {days(30), 2}, {days(364), 2},           {days(365), 3}, {days(3000), 3},
    };
    const std::time_t now = 1'700'000'000;
    for (const auto& c : cases) {
        const long long days = WholeDaysBetween(now - static_cast<std::time_t>(c.age.count()), now);
        EXPECT_EQ(AgeGroupOfDays(days), c.group) << c.age.count() << " s";
    }
}

TEST(MachinedFiles, ListsNamesWithADotNewestFirst) {
    const fs::path folder = FreshFolder("listing");
    // The names are created in an order that is neither the expected one nor alphabetical, so only
    // sorting by write time gives the expected list.
    WriteAged(folder / "old.dxf", days(40));
    WriteAged(folder / "new.krv", hours(1));
    WriteAged(folder / "middle.plt", days(3));
    WriteAged(folder / "tsk_1", hours(2));        // no dot: left out
    WriteAged(folder / ".hidden.dxf", hours(2));  // begins with a dot: left out
    fs::create_directory(folder / "x.old");       // a folder with a dot is listed like a file
    // The time is set after the folder exists, and nothing is put into it later, because a new
    // entry would renew the folder's write time.
    fs::last_write_time(folder / "x.old",
                        std::chrono::file_clock::from_sys(std::chrono::system_clock::now() - days(10)));
    fs::create_directory(folder / "plainfolder");
    std::vector<std::string> names;
    for (const MachinedFileRecord& record : ListMachinedFiles(folder.string()))
        names.emplace_back(record.m_strName.GetString());
    EXPECT_EQ(names, (std::vector<std::string>{"new.krv", "middle.plt", "x.old", "old.dxf"}));
    EXPECT_TRUE(ListMachinedFiles((folder / "missing").string()).empty());
}

TEST(MachinedFiles, ItemExtensionsAndPlainNames) {
    // The extension comes back in lower case, and "d.jpeg" shows that text after a dot is not
    // enough to count as one. A name that is nothing but an extension, ".nc", still has it.
    const struct {
        const char* text;
        const char* extension;
    } cases[] = {
        {"a.DXF", ".dxf"}, {"job.krv", ".krv"}, {"b.ai", ".ai"}, {"c.Ps", ".ps"}, {"tsk_1", ""},
        {"x.old", ".old"}, {"d.jpeg", ""},      {"noext", ""},   {".nc", ".nc"},  {"ab", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ItemExtension(c.text), c.extension) << c.text;
    EXPECT_TRUE(IsPlainItemName("job.dxf"));
    // Both kinds of slash are refused, although a backslash is an ordinary name character on
    // Linux.
    for (const char* bad : {"", ".", "..", "../job.dxf", "sub/job.dxf", "sub\\job.dxf"})
        EXPECT_FALSE(IsPlainItemName(bad)) << bad;
}

class JobCodes : public ::testing::Test {
protected:
    void SetUp() override {
        root = FreshFolder("codes/Machined Files");
        search = FreshFolder("codes/search");
        fs::create_directories(root / "GeneralFiles");
        ruviri::test::WriteFileBytes(root / "GeneralFiles" / "KRVPath_part.krv", "x");
    }
    // The search folder goes before the machined files folder, which is also the order in which
    // the resolver tries them.
    JobCode Resolve(const char* code) const { return ResolveJobCode(code, search.string(), root.string()); }
    fs::path root, search;
};

TEST_F(JobCodes, SealPartCodes) {
    // Blanks are ignored around and inside the code. The six numbers fill a, b, c, n, d and t in
    // that order, so the 6 becomes the count n and the 10 becomes d.
    const JobCode seal = Resolve(" Morvane_100_50_3_6 _10_2 ");
    ASSERT_EQ(seal.kind, JobCode::Kind::SealPart);
    EXPECT_EQ(seal.a, 100.0);
    EXPECT_EQ(seal.b, 50.0);
    EXPECT_EQ(seal.c, 3.0);
    EXPECT_EQ(seal.n, 6);
    EXPECT_EQ(seal.d, 10.0);
    EXPECT_EQ(seal.t, 2.0);
    // Two numbers are too few and seven too many; neither is cut or padded to fit.
    EXPECT_EQ(Resolve("Morvane_100_50").kind, JobCode::Kind::None);
    EXPECT_EQ(Resolve("Morvane_1_2_3_4_5_6_7").kind, JobCode::Kind::None);
}

TEST_F(JobCodes, GeneralFileCodes) {
    ruviri::test::WriteFileBytes(root / "GeneralFiles" / "job7.krv", "x");
    const JobCode general = Resolve("KRVPath_job7.krv");
    ASSERT_EQ(general.kind, JobCode::Kind::GeneralFile);
    EXPECT_EQ(general.path, (root / "GeneralFiles" / "job7.krv").string());
    EXPECT_STREQ(general.name, "job7.krv");
    EXPECT_EQ(Resolve("KRVPath_missing.krv").kind, JobCode::Kind::None);
    EXPECT_EQ(Resolve("KRVPath_a_b").kind, JobCode::Kind::None);
    // A name that would lead out of the general files folder names nothing.
    ruviri::test::WriteFileBytes(root / "outside.krv", "x");
    // The target exists at root/outside.krv, so the refusal comes from the name and not from a
    // missing file.
    EXPECT_EQ(Resolve("KRVPath_../outside.krv").kind, JobCode::Kind::Path);
}

TEST_F(JobCodes, FileNamesAreTriedWithTheExtensionsInOrder) {
    // ".DXF" comes before ".dxf" and ".plt", the search folder before the machined files.
    ruviri::test::WriteFileBytes(search / "AB12.plt", "x");
    ruviri::test::WriteFileBytes(search / "AB12.DXF", "x");
    ruviri::test::WriteFileBytes(root / "AB12.dxf", "x");
    // The blanks go, which leaves AB12, and all three files match. The search folder rules out
    // root/AB12.dxf, then ".DXF" wins over ".plt".
    JobCode file = Resolve(" AB 12 ");
    ASSERT_EQ(file.kind, JobCode::Kind::File);
    EXPECT_EQ(file.path, (search / "AB12.DXF").string());

    fs::remove(search / "AB12.DXF");
    fs::remove(search / "AB12.plt");
    file = Resolve("AB12");
    ASSERT_EQ(file.kind, JobCode::Kind::File);
    EXPECT_EQ(file.path, (root / "AB12.dxf").string());

    // The exact name without an extension comes first.
    ruviri::test::WriteFileBytes(search / "AB12", "x");
    EXPECT_EQ(Resolve("AB12").path, (search / "AB12").string());
}

TEST_F(JobCodes, SubfoldersOfTheSearchFolderAreSearchedDepthFirst) {
    // P9.pdf lies two levels down and P9.dxf only one, so a search level by level would return
    // b/P9.dxf instead.
    fs::create_directories(search / "a" / "deep");
    fs::create_directories(search / "b");
    ruviri::test::WriteFileBytes(search / "a" / "deep" / "P9.pdf", "x");
    ruviri::test::WriteFileBytes(search / "b" / "P9.dxf", "x");
    const JobCode file = Resolve("P9");
    ASSERT_EQ(file.kind, JobCode::Kind::File);
    EXPECT_EQ(file.path, (search / "a" / "deep" / "P9.pdf").string());
    // A folder named like the code is not a file.
    fs::create_directories(search / "c" / "Q1.dxf");
    EXPECT_EQ(Resolve("Q1").kind, JobCode::Kind::None);
}

TEST_F(JobCodes, ACodeThatIsAPathOpensNothing) {
    ruviri::test::WriteFileBytes(root / "secret.dxf", "x");
    ruviri::test::WriteFileBytes(search / "inner" / "J1.dxf", "x");
    // Several entries would reach a real file if they were joined to a folder: "../Machined
    // Files/secret" from the search folder, with ".dxf" added, is root/secret.dxf. They have to be
    // refused before any lookup.
    const std::vector<std::string> paths = {
        (root / "secret.dxf").string(),
        "../Machined Files/secret",
        "..\\Machined Files\\secret",
        "inner/J1",
        "/etc/passwd",
        "..",
        ".",
    };
    for (const std::string& code : paths) {
        const JobCode resolved = Resolve(code.c_str());
        EXPECT_EQ(resolved.kind, JobCode::Kind::Path) << code;
        EXPECT_EQ(resolved.path, "") << code;
    }
    // A name is still searched for below the search folder.
    EXPECT_EQ(Resolve("J1").kind, JobCode::Kind::File);
}

TEST_F(JobCodes, ACodeNamingNothingResolvesToNothing) {
    EXPECT_EQ(Resolve("nothing-here").kind, JobCode::Kind::None);
    EXPECT_EQ(Resolve("").kind, JobCode::Kind::None);
    EXPECT_EQ(Resolve("   ").kind, JobCode::Kind::None);
    // Without a search folder only the machined files are tried.
    ruviri::test::WriteFileBytes(root / "R1.ai", "x");
    // An empty search folder and one that does not exist both fall through to the machined files
    // without an error.
    EXPECT_EQ(ResolveJobCode("R1", "", root.string()).path, (root / "R1.ai").string());
    EXPECT_EQ(ResolveJobCode("R1", (search / "gone").string(), root.string()).path,
              (root / "R1.ai").string());
}

}  // namespace

/*
 * Exercises the file classes on real files in the test program's folder, then the memory file with
 * no disk behind it. Where raw bytes matter, the test support functions write or read them, so a
 * class is not judged by its own other half. File names differ from test to test, except
 * missing.txt, which must not exist for two of the tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/mfc/File.h"
#include "tests/support/TestSupport.h"

namespace {

std::string TestPath(const std::string& name) {
    return (ruviri::test::ProgramFolder() / name).string();
}

}  // namespace

TEST(CStdioFile, ReadStringStripsCrLfAndLf) {
    const std::string path = TestPath("lines.txt");
    // Covers the line endings in one file: CR LF, a lone LF, an empty line, and a last line that
    // ends in CR without LF. That last CR goes too, but the space before it stays, giving "last ".
    ruviri::test::WriteFileBytes(path, "first\r\nsecond\n\nlast \r");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    std::vector<std::string> lines;
    CString line;
    while (file.ReadString(line))
        lines.push_back(line.str());
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", "last "}));
    // A read at the end must empty the string as well as return false, or the caller would still
    // hold "last ".
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_TRUE(line.IsEmpty());
    file.Close();
}

TEST(CStdioFile, WriteStringCreatesTruncatesAndAppends) {
    const std::string path = TestPath("written.txt");
    {
        CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        file.WriteString("a line\n");
        file.WriteString("中文\n");
        file.Close();
    }
    // The line feeds stay single bytes even though the file was opened with typeText.
    EXPECT_EQ(ruviri::test::ReadFileBytes(path), "a line\n中文\n");
    {
        CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        // modeNoTruncate keeps the old text, and SeekToEnd places the new line behind it. No Close
        // follows, so the destructor at the end of the block must get the bytes to disk before
        // they are read back.
        file.SeekToEnd();
        file.WriteString("more\n");
    }
    EXPECT_EQ(ruviri::test::ReadFileBytes(path), "a line\n中文\nmore\n");
    {
        CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        file.WriteString("new");
    }
    EXPECT_EQ(ruviri::test::ReadFileBytes(path), "new");
}

TEST(CFileOpen, FailuresReportTheirCause) {
    CStdioFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(TestPath("missing.txt").c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // Write mode without modeCreate does not make the file. A missing folder on the way, tested
    // next, gives the same cause.
    EXPECT_FALSE(file.Open(TestPath("missing.txt").c_str(), CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(
        file.Open(TestPath("no/such/folder.txt").c_str(), CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(file.Open(ruviri::test::ProgramFolder().string().c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    EXPECT_FALSE(file.IsOpen());
    // A constructor cannot return false, so it reports the failure by throwing.
    EXPECT_THROW(CStdioFile(TestPath("missing.txt").c_str(), CFile::modeRead), CFileException);
}

TEST(CFileBinary, ReadWriteSeekLength) {
    const std::string path = TestPath("binary.bin");
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    const char bytes[] = {1, 2, 3, 4, 5};
    file.Write(bytes, 5);
    EXPECT_EQ(file.GetLength(), 5u);
    EXPECT_EQ(file.Seek(1, CFile::begin), 1u);
    char back[8] = {};
    // From position 1 only bytes 2, 3, 4 and 5 remain, so asking for 8 returns 4.
    EXPECT_EQ(file.Read(back, 8), 4u);
    EXPECT_EQ(back[0], 2);
    EXPECT_EQ(back[3], 5);
    file.SetLength(2);
    EXPECT_EQ(file.GetLength(), 2u);
    EXPECT_EQ(file.GetFileName(), "binary.bin");
    EXPECT_EQ(file.GetFilePath(), path.c_str());
    file.Close();
}

TEST(CFileStatusQuery, ByPath) {
    const std::string path = TestPath("status.txt");
    ruviri::test::WriteFileBytes(path, "12345");
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
    EXPECT_EQ(status.m_size, 5u);
    EXPECT_EQ(status.m_attribute & CFile::directory, 0);
    EXPECT_GT(status.m_mtime.GetTime(), 0);
    // The stored name is compared in resolved form, because the test path may run through links.
    EXPECT_EQ(std::filesystem::path(status.m_szFullName), std::filesystem::canonical(path));

    ASSERT_TRUE(CFile::GetStatus(ruviri::test::ProgramFolder().string().c_str(), status));
    EXPECT_NE(status.m_attribute & CFile::directory, 0);
    EXPECT_FALSE(CFile::GetStatus(TestPath("missing.txt").c_str(), status));
    EXPECT_FALSE(CFile::GetStatus("", status));
}

TEST(CFileNames, RenameAndRemove) {
    const std::string from = TestPath("old.txt");
    const std::string to = TestPath("new.txt");
    ruviri::test::WriteFileBytes(from, "x");
    CFile::Rename(from.c_str(), to.c_str());
    EXPECT_FALSE(std::filesystem::exists(from));
    EXPECT_EQ(ruviri::test::ReadFileBytes(to), "x");
    CFile::Remove(to.c_str());
    EXPECT_FALSE(std::filesystem::exists(to));
    EXPECT_THROW(CFile::Remove(to.c_str()), CFileException);
}

TEST(CMemFileTest, GrowsAndSeeks) {
    CMemFile file;
    file.Write("abc", 3);
    file.Seek(1, CFile::begin);
    // Writing at 1 replaces "bc" with "XY" and adds "Z", so the length grows from 3 to 4, not to
    // 6.
    file.Write("XYZ", 3);
    EXPECT_EQ(file.GetLength(), 4u);
    file.SeekToBegin();
    char back[4];
    EXPECT_EQ(file.Read(back, 4), 4u);
    EXPECT_EQ(std::string(back, 4), "aXYZ");
    EXPECT_EQ(file.Read(back, 4), 0u);
    EXPECT_THROW(file.Seek(-1, CFile::begin), CFileException);
}

// The cutting-curve file: round trip, the readers' tolerance inside a record, the refusals that
// leave the document as it was, and bad input.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/document/RuviRIDoc.h"
#include "geometry/entities/Arc.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"
#include "tests/io/BadInputHarness.h"

using namespace app_test;

namespace {

// Binary mode keeps a '\r' visible, which the round-trip test looks for, and makes the size agree
// with the bytes on disk.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A closed square record, with the attribute lines given.
std::string SquareRecord(double x, double y, double side, const std::string& name = "") {
    std::ostringstream out;
    out << "COMPOUNDCURVE_START\n1\n1\n1\n0\n1\n"
        << 4 * side << "\n-1\n0\n0\n0\n0\n0\n0\n0\n-1\n0\n0\n0\n0\n"
        << name << "\n1\n-1\n";
    // The first corner is repeated at the end, so four lines close the square and a reader that
    // joins equal ends gets five vertices.
    const double p[5][2] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
    for (int i = 0; i < 4; ++i) {
        out << "LINE_START\n  10\n " << p[i][0] << " \n 20\n " << p[i][1] << " \n 30\n0\n 40\n0\n";
        out << "LINE_END\n  10\n " << p[i + 1][0] << " \n 20\n " << p[i + 1][1] << " \n 30\n0\n 40\n0\n";
    }
    // The spelling CUEVE_END is part of the format. Correcting it would leave the record open, as
    // the wrong end word case below shows.
    out << "CUEVE_END\n";
    return out.str();
}

// One segment group: a word and four values under the codes 10, 20, 30 and 40. What they mean
// depends on the word. For ARC_START they include the centre and, under 40, the radius; for
// ARC_END code 20 holds the sweep in radians.
std::string Group(const char* word, double a, double b, double c, double d) {
    std::ostringstream out;
    out << word << "\n  10\n " << a << " \n 20\n " << b << " \n 30\n" << c << "\n 40\n" << d << "\n";
    return out.str();
}

// The attribute lines of a record without segments.
std::string RecordHead() {
    // The attributes have no keys and are known by their position alone. The blank line is the
    // empty name and must stay, or the values after it would move up by one.
    return "COMPOUNDCURVE_START\n1\n1\n0\n0\n1\n0\n-1\n0\n0\n0\n0\n0\n0\n0\n-1\n0\n0\n0\n0\n\n1\n-1\n";
}

// Count and a checksum of every vertex chain, to see a refused file change nothing.
std::pair<INT_PTR, std::uint64_t> Fingerprint(const CRuviRIDoc& doc) {
    std::uint64_t sum = 1469598103934665603ull;
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        const CCompoundCurve* curve = doc.m_arrCurves[i];
        for (INT_PTR k = 0; k < curve->m_aVertices.GetSize(); ++k) {
            for (double value : {curve->m_aVertices[k]->m_dX, curve->m_aVertices[k]->m_dY}) {
                // Hashes the bit pattern and not the value, so the smallest change counts and a
                // nan still equals itself. Each step multiplies after the xor, which makes the
                // order of the vertices count. Unsigned overflow wraps by definition. Names,
                // attributes and Z are not covered.
                std::uint64_t bits = 0;
                std::memcpy(&bits, &value, sizeof bits);
                sum = (sum ^ bits) * 1099511628211ull;
            }
        }
    }
    return {doc.m_arrCurves.GetSize(), sum};
}

// Gives each test a temporary folder and a machine card of its own with a material thickness of 4.
// The document code also reaches the card through the global g_pMotionCard, so the fixture sets it
// and clears it again before the card is destroyed.
class CuttingCurveFile : public ::testing::Test {
protected:
    CuttingCurveFile() {
        m_card.m_Para.m_dMaterialThickness = 4.0;
        g_pMotionCard = &m_card;
    }
    ~CuttingCurveFile() override { g_pMotionCard = nullptr; }

    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    std::string Write(const char* name, const std::string& bytes) const {
        const std::string path = Path(name);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the caller opens the path for reading.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Reads the file into the document, which runs on the fixture's card.
    bool Load(CRuviRIDoc& doc, const std::string& path, CString* error = nullptr) {
        doc.SetCard(&m_card);
        CString message;
        // A null error pointer makes the loader show a message box, so the local string stands in
        // when the test does not want the text.
        return doc.LoadCuttingCurves(path.c_str(), nullptr, error != nullptr ? error : &message);
    }

    QTemporaryDir m_dir;
    CNewMotionCard m_card;
};

TEST_F(CuttingCurveFile, RoundTripKeepsGeometryNamesAndEveryAttributeLine) {
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    // Four shapes cover the different paths through writer and reader: an outer contour, a hole
    // inside it, a full circle and an open curve made of a line and an arc. Their names include an
    // empty and a non-ASCII one.
    CCompoundCurve* plate = doc.AddCompoundCurve({new CLine(0, 0, 100, 0), new CLine(100, 0, 100, 50),
                                                  new CLine(100, 50, 0, 50), new CLine(0, 50, 0, 0)},
                                                 1, 0.0, false, 0.0);
    CCompoundCurve* hole = doc.AddCompoundCurve({new CLine(10, 10, 10, 20), new CLine(10, 20, 20, 20),
                                                 new CLine(20, 20, 20, 10), new CLine(20, 10, 10, 10)},
                                                1, 0.0, false, 0.0);
    CCompoundCurve* disc = doc.AddCompoundCurve({new CArc(60, 25, 0, 10, 0, 360)}, 2, 0.0, true, 10.0);
    CCompoundCurve* bow = doc.AddCompoundCurve({new CLine(150, 0, 170, 0), new CArc(160, 0, 0, 10, 0, 180)},
                                               -1, 0.0, false, 0.0);
    ASSERT_TRUE(plate && hole && disc && bow);
    plate->m_strLayer = "";
    hole->m_strLayer = "中文";
    disc->m_strLayer = "DISC";
    bow->m_strLayer = "open";
    // The hole gets values for its attribute lines, so that a line lost or read in the wrong place
    // shows up in the comparison further down.
    CCompoundCurve& c = *hole;
    c.m_iPathParam1 = 1;
    c.m_bInclined = 1;
    c.m_iAuxA = 7;
    c.m_dSpeed1 = 2.5;
    c.m_dSpeed2 = 1.25;
    c.m_dSpeed3 = 0.5;
    c.m_dSpeed4 = 3.175;
    c.m_iPathParam2 = 2;
    c.m_dCutterValue = 150.5;
    c.m_iPathParam3 = 1;
    c.m_iPathParam4 = 1;
    c.m_iAuxB = 3;
    c.m_iRunMark = 2;
    // Layers and nesting are worked out before saving, because the loop below compares m_nLayer
    // and m_bOuter with what the reading document finds for itself.
    doc.RebuildLayers();
    doc.BuildDocContourTree(false, true, false);

    const std::string path = Path("job.krv");
    CString error;
    ASSERT_TRUE(doc.WriteCuttingCurves(path.c_str(), true, &error)) << error.GetString();
    const std::string text = ReadAll(path);
    // rfind with position 0 tests for a prefix: it can match at the very start and nowhere else.
    EXPECT_EQ(text.rfind("KRV_Cutting_Curves_File\nMaterialThickness=4.000\nHead1_ManualOrder=0\n", 0), 0u);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "End\n");
    EXPECT_TRUE(CRuviRIDoc::IsCuttingCurveFile(path.c_str()));

    // The card is shared by both documents. With 9 in it, the 4 expected after loading can only
    // come from the file.
    m_card.m_Para.m_dMaterialThickness = 9.0;
    CRuviRIDoc back;
    back.SetCard(&m_card);
    ASSERT_TRUE(Load(back, path, &error)) << error.GetString();
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_dMaterialThickness, 4.0);
    ASSERT_EQ(back.m_arrCurves.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        CCompoundCurve* before = doc.m_arrCurves[i];
        CCompoundCurve* after = back.m_arrCurves[i];
        EXPECT_EQ(after->m_strLayer, before->m_strLayer);
        EXPECT_EQ(after->m_bClosed, before->m_bClosed);
        EXPECT_EQ(after->m_bOuter, before->m_bOuter);
        EXPECT_EQ(after->m_nLayer, before->m_nLayer);
        // Geometry is compared with a tolerance of 0.1 and 1 percent of the length, unlike the
        // attributes, which must come back exactly.
        EXPECT_NEAR(after->m_box.m_dMinX, before->m_box.m_dMinX, 0.1);
        EXPECT_NEAR(after->m_box.m_dMaxX, before->m_box.m_dMaxX, 0.1);
        EXPECT_NEAR(after->m_box.m_dMinY, before->m_box.m_dMinY, 0.1);
        EXPECT_NEAR(after->m_box.m_dMaxY, before->m_box.m_dMaxY, 0.1);
        EXPECT_NEAR(after->GetLength(), before->GetLength(), before->GetLength() * 0.01);
    }
    // The file holds the curves one after another; the hole's parent must be the plate of the new
    // document, not a pointer into the old one.
    EXPECT_EQ(back.m_arrCurves[1]->m_pParent, back.m_arrCurves[0]);
    EXPECT_EQ(back.m_arrCurves[2]->m_bCircle, 1);
    EXPECT_DOUBLE_EQ(back.m_arrCurves[2]->m_dRadius, 10.0);
    const CCompoundCurve& r = *back.m_arrCurves[1];
    EXPECT_EQ(r.m_iPathParam1, 1);
    EXPECT_EQ(r.m_bInclined, 1);
    EXPECT_EQ(r.m_iAuxA, 7);
    EXPECT_DOUBLE_EQ(r.m_dSpeed1, 2.5);
    EXPECT_DOUBLE_EQ(r.m_dSpeed2, 1.25);
    EXPECT_DOUBLE_EQ(r.m_dSpeed3, 0.5);
    EXPECT_DOUBLE_EQ(r.m_dSpeed4, 3.175);
    EXPECT_EQ(r.m_iPathParam2, 2);
    EXPECT_DOUBLE_EQ(r.m_dCutterValue, 150.5);
    EXPECT_EQ(r.m_iPathParam3, 1);
    EXPECT_EQ(r.m_iPathParam4, 1);
    // The layer index is the reading document's own.
    ASSERT_GE(r.m_iLayer, 0);
    ASSERT_LT(r.m_iLayer, static_cast<int>(back.m_arrLayers.size()));
    EXPECT_EQ(back.m_arrLayers[r.m_iLayer]->m_strName, "中文");
    EXPECT_EQ(r.m_iAuxB, 3);
    EXPECT_EQ(r.m_iRunMark, 2);
    EXPECT_EQ(back.m_arrPages.size(), 1u);
}

TEST_F(CuttingCurveFile, HeaderInTheFifthLineFailsTheTestButIsRead) {
    const std::string path =
        Write("late.krv", "a\nb\nc\nd\nKRV_Cutting_Curves_File\n" + SquareRecord(0, 0, 10) + "End\n");
    // The quick test looks no further than the fourth line, while the loader keeps searching. A
    // false answer therefore does not mean that the file cannot be loaded.
    EXPECT_FALSE(CRuviRIDoc::IsCuttingCurveFile(path.c_str()));
    const std::string early = Write("early.krv", "a\nb\nc\nKRV_Cutting_Curves_File\nEnd\n");
    EXPECT_TRUE(CRuviRIDoc::IsCuttingCurveFile(early.c_str()));
    EXPECT_FALSE(CRuviRIDoc::IsCuttingCurveFile(Path("missing.krv").c_str()));
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    ASSERT_TRUE(Load(doc, path));
    EXPECT_EQ(doc.m_arrCurves.GetSize(), 1);
}

TEST_F(CuttingCurveFile, LowerCaseKeysOnlyForTheFullReader) {
    const std::string bytes = "KRV_Cutting_Curves_File\n  materialthickness = 2  \nhead2_manualorder=1\n" +
                              SquareRecord(0, 0, 10) + "End\n";
    const std::string path = Write("keys.krv", bytes);
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    ASSERT_TRUE(Load(doc, path));
    // LoadCuttingCurves accepts the keys in lower case and with spaces around name and value.
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_dMaterialThickness, 2.0);
    // Heads are numbered from 1 in the file and from 0 in the array, so Head2 is index 1.
    EXPECT_EQ(m_card.m_bManualOrder[1], 1);

    // Both values are put back, so that the second reader would be seen to change them.
    m_card.m_Para.m_dMaterialThickness = 4.0;
    m_card.m_bManualOrder[1] = 0;
    CStdioFile file(path.c_str(), CFile::modeRead);
    CRuviRIDoc other;
    CString error;
    // ReadCuttingCurves passes over keys that are not spelled exactly, without refusing the file:
    // the curve is read and the card keeps its values.
    ASSERT_TRUE(other.ReadCuttingCurves(file, nullptr, &error)) << error.GetString();
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_dMaterialThickness, 4.0);
    EXPECT_EQ(m_card.m_bManualOrder[1], 0);
    EXPECT_EQ(other.m_arrCurves.GetSize(), 1);
}

TEST_F(CuttingCurveFile, OpenFileReaderStopsAtEndAndLeavesTheRest) {
    const std::string path =
        Write("path.lip", "KRV_Cutting_Curves_File\n" + SquareRecord(0, 0, 10) + "End\nPATH DATA\n");
    CStdioFile file(path.c_str(), CFile::modeRead);
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    CString error;
    ASSERT_TRUE(doc.ReadCuttingCurves(file, nullptr, &error));
    CString line;
    // The caller goes on reading from the same file object, so the reader must stop right after
    // the "End" line and not read ahead.
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "PATH DATA");
}

TEST_F(CuttingCurveFile, SegmentReadingRules) {
    struct Case {
        const char* name;
        std::string body;
        INT_PTR curves;
        INT_PTR firstVertices;  // -1 when not checked
    };
    // The second line starts where the first one ends, at 10,0. That point is stored once, which
    // gives 3 vertices from 4 groups.
    const std::string joined = RecordHead() + Group("LINE_START", 0, 0, 0, 0) +
                               Group("LINE_END", 10, 0, 0, 0) + Group("LINE_START", 10, 0, 0, 0) +
                               Group("LINE_END", 10, 10, 0, 0) + "CUEVE_END\n";
    // An arc about 0,0 with radius 10 that starts at angle 0 begins at 10,0, exactly the end of
    // the line.
    const std::string lineThenArc = RecordHead() + Group("LINE_START", 0, 0, 0, 0) +
                                    Group("LINE_END", 10, 0, 0, 0) + Group("ARC_START", 0, 0, 0, 10) +
                                    Group("ARC_END", 0, 0.5, 0, 0) + "CUEVE_END\n";
    const std::string lone = RecordHead() + Group("LINE_START", 0, 0, 0, 0) + "CUEVE_END\n";
    // Neither the LINE_END without a start nor the VERTEX adds a point; the two vertices come from
    // the complete pair at the end.
    const std::string endWithoutStart = RecordHead() + Group("LINE_END", 5, 5, 0, 0) +
                                        Group("VERTEX", 1, 1, 0, 0) + Group("LINE_START", 0, 0, 0, 0) +
                                        Group("LINE_END", 1, 0, 0, 0) + "CUEVE_END\n";
    // A wrong end word: the next record's lines are read as segment lines of this one.
    const std::string wrongEnd = RecordHead() + Group("LINE_START", 0, 0, 0, 0) +
                                 Group("LINE_END", 10, 0, 0, 0) + "CURVE_END\n" + SquareRecord(20, 0, 10);
    const std::vector<Case> cases = {
        {"two joined lines share their point", joined, 1, 3},
        {"an arc after a line adds its first point", lineThenArc, 1, -1},
        {"a lone line start gives no curve", lone, 0, -1},
        {"a line end without a start is skipped", endWithoutStart, 1, 2},
        {"only CUEVE_END closes a record", wrongEnd, 1, 2 + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("case.krv", "KRV_Cutting_Curves_File\n" + c.body + "End\n");
        CRuviRIDoc doc;
        doc.SetCard(&m_card);
        CString error;
        ASSERT_TRUE(Load(doc, path, &error)) << error.GetString();
        ASSERT_EQ(doc.m_arrCurves.GetSize(), c.curves);
        if (c.firstVertices >= 0) {
            EXPECT_EQ(doc.m_arrCurves[0]->m_aVertices.GetSize(), c.firstVertices);
        }
    }
    // The arc's first dot equals the line's end and is still added.
    const std::string path = Write("arc.krv", "KRV_Cutting_Curves_File\n" + lineThenArc + "End\n");
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    ASSERT_TRUE(Load(doc, path));
    // Index 1 is the end of the line and index 2 the first dot of the arc, both at 10,0. Code that
    // walks the vertices must cope with such a segment of zero length.
    const auto points = VerticesOf(doc.m_arrCurves[0]);
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(points[1], points[2]);
}

// Each file numbers its records from 1: a job saved twice gives the same bytes.
TEST_F(CuttingCurveFile, DeletedCurvesAreNotSavedAndEachFileNumbersItsRecordsFromOne) {
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    doc.AddCompoundCurve({new CLine(0, 0, 10, 0)}, -1, 0.0, false, 0.0);
    // Despite its name, m_bUsed set to 1 marks a curve as deleted. It stays in m_arrCurves but is
    // left out of the file.
    doc.AddCompoundCurve({new CLine(0, 5, 10, 5)}, -1, 0.0, false, 0.0)->m_bUsed = 1;
    const std::string path = Path("numbers.krv");
    // The record number is the line straight after COMPOUNDCURVE_START, so each match reads one
    // line more.
    auto numbers = [&] {
        std::vector<int> out;
        std::istringstream in(ReadAll(path));
        std::string line;
        while (std::getline(in, line)) {
            if (line == "COMPOUNDCURVE_START" && std::getline(in, line)) {
                out.push_back(std::stoi(line));
            }
        }
        return out;
    };
    ASSERT_TRUE(doc.WriteCuttingCurves(path.c_str(), false));
    const std::vector<int> first = numbers();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], 1);
    const std::string bytes = ReadAll(path);
    // The second save uses the same document: a counter that ran on between saves would give 2
    // here and different bytes.
    ASSERT_TRUE(doc.WriteCuttingCurves(path.c_str(), false));
    const std::vector<int> second = numbers();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], 1);
    EXPECT_EQ(ReadAll(path), bytes);
    // Without the header the file holds no header keys.
    EXPECT_EQ(ReadAll(path).find("MaterialThickness"), std::string::npos);
}

TEST_F(CuttingCurveFile, ByTypeWritesLayerByLayer) {
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    doc.AddCompoundCurve({new CLine(0, 0, 10, 0)}, -1, 0.0, false, 0.0)->m_strLayer = "B";
    doc.AddCompoundCurve({new CLine(0, 5, 10, 5)}, -1, 0.0, false, 0.0)->m_strLayer = "A";
    doc.RebuildLayers();
    // With this set on the card, the curves are grouped by layer. A was added second but must come
    // first in the file.
    m_card.m_Para.m_iCurvesByType = 1;
    const std::string path = Path("bytype.krv");
    ASSERT_TRUE(doc.WriteCuttingCurves(path.c_str(), true));
    const std::string text = ReadAll(path);
    // The line ends around the letter make sure that a whole name line is found and not a letter
    // inside some word.
    EXPECT_LT(text.find("\nA\n"), text.find("\nB\n"));
}

TEST_F(CuttingCurveFile, WriteFailureIsReported) {
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    CString error;
    EXPECT_FALSE(doc.WriteCuttingCurves(Path("no/such/folder/job.krv").c_str(), true, &error));
    // The folder does not exist, so the file cannot be opened. The message must name it.
    EXPECT_NE(error.Find("job.krv"), -1);
}

TEST_F(CuttingCurveFile, RefusedFilesLeaveTheDocumentAsItWas) {
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    const std::string good = "KRV_Cutting_Curves_File\nMaterialThickness=7\n" + SquareRecord(0, 0, 10) +
                             SquareRecord(20, 0, 10, "B") + "End\n";
    ASSERT_TRUE(Load(doc, Write("good.krv", good)));
    const auto before = Fingerprint(doc);
    ASSERT_EQ(before.first, 2);
    // The good file set the thickness to 7. Back at 4, a refused file that had already passed on
    // its header would be noticed.
    m_card.m_Para.m_dMaterialThickness = 4.0;

    using ruviri::test::BadInputCase;
    struct Answer {
        bool ok = false;
        CString error;
        std::pair<INT_PTR, std::uint64_t> print;
        double thickness = 0.0;
    };
    // Checks nothing for a file that was accepted, as some of the standard inputs may be. A
    // refusal must come with a message and leave curves and card untouched, even if the trouble
    // lies in the last record.
    auto unchanged = [before, this](const Answer& a) {
        if (!a.ok) {
            EXPECT_FALSE(a.error.IsEmpty());
            EXPECT_EQ(a.print, before);
            EXPECT_DOUBLE_EQ(a.thickness, 4.0);
        }
    };
    std::vector<BadInputCase<Answer>> cases = ruviri::test::StandardBadInputs<Answer>(
        good, "VERTEX\n", [&](const std::string&, const Answer& a) { unchanged(a); });
    // The sample cut at every 50th byte: always short of its "End", always refused.
    for (size_t cut = 50; cut < good.size(); cut += 50) {
        cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut), [&](const Answer& a) {
                             EXPECT_FALSE(a.ok);
                             unchanged(a);
                         }});
    }
    std::string vertices = RecordHead();
    // A million lines of 7 bytes are 7 MB; reserving the space saves repeated copying while the
    // text grows.
    vertices.reserve(8'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        vertices += "VERTEX\n";
    }
    cases.push_back({"a million VERTEX lines", "KRV_Cutting_Curves_File\n" + vertices + "CUEVE_END\nEnd\n",
                     [&](const Answer& a) { EXPECT_TRUE(a.ok); }});
    // A finite double, but squaring it or deriving a point count from it leaves the range of the
    // types. The reader must refuse before it calculates with it.
    const std::string huge = RecordHead() + Group("CIRCLE", 0, 0, 0, 1e308) + "CUEVE_END\n";
    cases.push_back({"radius 1e308", "KRV_Cutting_Curves_File\n" + huge + "End\n", [&](const Answer& a) {
                         EXPECT_FALSE(a.ok);
                         EXPECT_NE(a.error.Find("bad.krv"), -1) << a.error.GetString();
                         unchanged(a);
                     }});
    // This radius is an ordinary number; the refusal comes from the number of points such a circle
    // would need.
    const std::string bigCircle = RecordHead() + Group("CIRCLE", 0, 0, 0, 9e6) + "CUEVE_END\n";
    cases.push_back({"a circle of too many points", "KRV_Cutting_Curves_File\n" + bigCircle + "End\n",
                     [&](const Answer& a) {
                         EXPECT_FALSE(a.ok);
                         unchanged(a);
                     }});
    const std::string sweep =
        RecordHead() + Group("ARC_START", 0, 0, 0, 10) + Group("ARC_END", 0, 1e6, 0, 0) + "CUEVE_END\n";
    // The message names the line of the sweep, not the last line of its group.
    const std::string beforeSweep =
        "KRV_Cutting_Curves_File\n" + RecordHead() + Group("ARC_START", 0, 0, 0, 10);
    // The line ends counted so far plus 1 give the ARC_END line. The code 10, its value, the code
    // 20 and the sweep follow, so the sweep is 4 lines further down.
    const long long sweepLine = std::count(beforeSweep.begin(), beforeSweep.end(), '\n') + 1 + 4;
    cases.push_back(
        {"a sweep of many turns", "KRV_Cutting_Curves_File\n" + sweep + "End\n", [&](const Answer& a) {
             EXPECT_FALSE(a.ok);
             const std::string error = a.error.GetString();
             const std::string named = " " + std::to_string(sweepLine);
             // The number must stand at the very end of the message, after a space, so that a
             // longer number ending in the same digits does not pass.
             EXPECT_TRUE(error.size() > named.size() && error.substr(error.size() - named.size()) == named)
                 << error;
             unchanged(a);
         }});
    const std::string nan =
        RecordHead() + Group("LINE_START", NAN, 0, 0, 0) + Group("LINE_END", 5, NAN, 0, 0) + "CUEVE_END\n";
    cases.push_back({"nan coordinates", "KRV_Cutting_Curves_File\n" + nan + "End\n", [&](const Answer& a) {
                         ASSERT_TRUE(a.ok);
                         // The text nan is accepted as a coordinate. The count rises from 2 to 3,
                         // which shows that loading adds to the curves already in the document and
                         // does not replace them.
                         EXPECT_EQ(a.print.first, before.first + 1);
                     }});
    cases.push_back({"no header line", SquareRecord(0, 0, 10) + "End\n", [&](const Answer& a) {
                         EXPECT_FALSE(a.ok);
                         unchanged(a);
                     }});

    ruviri::test::RunBadInputs<Answer>(cases, [&](const std::string& bytes) {
        // Each case reads into a document that holds the good file.
        CRuviRIDoc target;
        target.SetCard(&m_card);
        Load(target, Write("good.krv", good));
        // Must follow the loading of the good file, which sets the thickness to 7, and come before
        // the bad one, whose effect is measured.
        m_card.m_Para.m_dMaterialThickness = 4.0;
        Answer answer;
        answer.ok = target.LoadCuttingCurves(Write("bad.krv", bytes).c_str(), nullptr, &answer.error);
        answer.print = Fingerprint(target);
        answer.thickness = m_card.m_Para.m_dMaterialThickness;
        return answer;
    });
}

// The way a refusal is reported depends on the error pointer: with one the text goes there,
// without one a message box appears. The recorder is set up in between and must see exactly one
// box.
TEST_F(CuttingCurveFile, MissingFileIsRefusedByName) {
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    CString error;
    EXPECT_FALSE(doc.LoadCuttingCurves(Path("gone.krv").c_str(), nullptr, &error));
    EXPECT_NE(error.Find("gone.krv"), -1);
    MessageBoxRecorder boxes;
    EXPECT_FALSE(doc.LoadCuttingCurves(Path("gone.krv").c_str(), nullptr));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("gone.krv"), std::string::npos);
}

}  // namespace

namespace {

// Notes what the loader reports. CheckCancelButton answers false, so the load runs to its end, and
// the range starts at -1, -1 so that a missing SetRange call would show.
class RecordingSink : public ruviri::IProgressSink {
public:
    void SetWindowText(const char*) override {}
    void SetRange(int lower, int upper) override { range = {lower, upper}; }
    int SetPos(int position) override {
        positions.push_back(position);
        return 0;
    }
    bool CheckCancelButton() override { return false; }
    std::pair<int, int> range{-1, -1};
    std::vector<int> positions;
};

TEST_F(CuttingCurveFile, ProgressFollowsTheFile) {
    std::string bytes = "KRV_Cutting_Curves_File\n";
    for (int i = 0; i < 200; ++i) {
        // Squares with side 10 are set 20 apart, so they neither touch nor contain one another and
        // 200 separate curves are expected.
        bytes += SquareRecord(i * 20.0, 0, 10);
    }
    bytes += "End\n";
    const std::string path = Write("long.krv", bytes);
    RecordingSink sink;
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    CString error;
    ASSERT_TRUE(doc.LoadCuttingCurves(path.c_str(), &sink, &error));
    // Progress is measured in bytes of the file and not in records, so the upper limit is the file
    // size.
    EXPECT_EQ(sink.range, std::make_pair(0, static_cast<int>(bytes.size())));
    ASSERT_FALSE(sink.positions.empty());
    // Equal positions in a row are allowed; going back is not.
    EXPECT_TRUE(std::is_sorted(sink.positions.begin(), sink.positions.end()));
    EXPECT_LE(sink.positions.back(), static_cast<int>(bytes.size()));
    EXPECT_EQ(doc.m_arrCurves.GetSize(), 200);
}

}  // namespace

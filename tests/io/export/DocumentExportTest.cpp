// HPGL and DXF output of the job. The DXF files are read back with dxflib's own reader.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "geometry/entities/Arc.h"
#include "io/export/DxfExport.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace app_test;

namespace {

// A file that cannot be opened gives an empty list, the same as an empty file. getline drops the
// line feed and keeps a carriage return, so the comparisons below also hold the line ends to a
// plain "\n".
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        out.push_back(line);
    }
    return out;
}

// The numbers stand in the order the callbacks below pass them. A polyline starts with its vertex
// count and flags and then grows by x, y and bulge for each vertex, so vertex k begins at index 2
// + 3k: the second vertex has its x at index 5.
struct Entity {
    std::string kind;
    std::string layer;
    std::vector<double> values;
};

// What dxflib reads back: the layers with their colours and the entities with their layers.
class DxfContent : public DL_CreationAdapter {
public:
    // Kept in the order of the file's layer table, so a comparison with a vector checks the
    // sorting as well as the names and colours.
    std::vector<std::pair<std::string, int>> layers;
    std::vector<Entity> entities;

    void addLayer(const DL_LayerData& data) override {
        // DL_LayerData carries no colour. dxflib sets the adapter's attributes before it calls
        // back, and the colour has to be taken from there at this moment, because the next record
        // overwrites them.
        layers.emplace_back(data.name, getAttributes().getColor());
    }
    void addLine(const DL_LineData& d) override { Add("LINE", {d.x1, d.y1, d.x2, d.y2}); }
    void addCircle(const DL_CircleData& d) override { Add("CIRCLE", {d.cx, d.cy, d.radius}); }
    void addArc(const DL_ArcData& d) override { Add("ARC", {d.cx, d.cy, d.radius, d.angle1, d.angle2}); }
    void addPolyline(const DL_PolylineData& d) override {
        // The count is the one the file declares, not the number of vertices that follow; those
        // are appended by addVertex. Bit 1 of the flags marks a closed polyline.
        Add("POLYLINE", {static_cast<double>(d.number), static_cast<double>(d.flags)});
    }
    void addVertex(const DL_VertexData& d) override {
        // dxflib reports the vertices right after their polyline, so the last entity is the one
        // they belong to. The check keeps back() from being called on an empty vector, which would
        // be undefined.
        if (!entities.empty()) {
            entities.back().values.insert(entities.back().values.end(), {d.x, d.y, d.bulge});
        }
    }

    std::vector<std::string> LayerNames() const {
        std::vector<std::string> names;
        for (const auto& [name, colour] : layers) {
            names.push_back(name);
        }
        return names;
    }

private:
    // The layer is read here, inside the callback, while the attributes still belong to the entity
    // being reported.
    void Add(const char* kind, std::vector<double> values) {
        entities.push_back({kind, getAttributes().getLayer(), std::move(values)});
    }
};

class DocumentExport : public ::testing::Test {
protected:
    DocumentExport() {
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
    }
    // This body runs before the members are destroyed, so the global pointer is taken back while
    // the card still exists and does not dangle into the next test.
    ~DocumentExport() override { g_pMotionCard = nullptr; }

    std::string Path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    // m_iIndex is set to the place the curve is about to take, so it has to be read before the
    // curve is added. The default layer -1 means that no head is assigned. The pointer is handed
    // back so that a test can change the curve while it is already in the job.
    CCompoundCurve* Add(CCompoundCurve* curve, const char* name = "", int layer = -1) {
        curve->m_strLayer = name;
        curve->m_nLayer = layer;
        curve->m_iIndex = static_cast<int>(m_doc.m_arrCurves.GetSize());
        m_doc.m_arrCurves.Add(curve);
        return curve;
    }
    DxfContent Export() {
        m_doc.m_strDxfExportPath = Path("out.dxf").c_str();
        // A result of 1 alone does not prove that a file was written: the test of the unwritable
        // path at the end gets 1 as well. The proof is that dxflib can read the file afterwards.
        EXPECT_EQ(m_doc.ExportDXF(), 1);
        DxfContent content;
        DL_Dxf reader;
        EXPECT_TRUE(reader.in(Path("out.dxf"), &content));
        return content;
    }

    // Members are destroyed in reverse order: the document goes first, then the card it points to,
    // then the folder with the files. Moving the card below the document would turn that round.
    QTemporaryDir m_dir;
    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
};

TEST_F(DocumentExport, HpglOfAnEmptyDocumentIsTheTwoInitialLines) {
    const std::string path = Path("empty.plt");
    ASSERT_TRUE(m_doc.ExportHPGL(path.c_str(), true, false));
    // The pen is selected even when there is nothing to draw, so the file is never empty.
    EXPECT_EQ(Lines(path), (std::vector<std::string>{"IN;", "SP1;"}));
}

TEST_F(DocumentExport, HpglPenMovesInPlotterUnits) {
    Add(MakeRectangle(0, 0, 10, 10));
    // A curve with m_bUsed set is left out of the output, which is why no line with 200 or 240
    // appears in the expected text.
    Add(MakeCurve({{5, 5}, {6, 6}}))->m_bUsed = 1;
    // One millimetre is 40 plotter units and the result is rounded to the nearest unit: 0.0124 *
    // 40 = 0.496 gives 0 and 0.0126 * 40 = 0.504 gives 1. Cutting off the fraction would give 0
    // for both.
    Add(MakeCurve({{0.0124, 0.0126}, {1, 1}}));
    const std::string path = Path("square.plt");
    ASSERT_TRUE(m_doc.ExportHPGL(path.c_str(), true, false));
    // Each curve starts with one pen-up move to its first point and goes on with the pen down. The
    // square returns to 0 0 with the pen down, since its closing side has to be drawn too.
    EXPECT_EQ(Lines(path), (std::vector<std::string>{"IN;", "SP1;", "PU0 0;", "PD400 0;", "PD400 400;",
                                                     "PD0 400;", "PD0 0;", "PU0 1;", "PD40 40;"}));
    // Without the write flag only the initial lines.
    ASSERT_TRUE(m_doc.ExportHPGL(path.c_str(), false, false));
    // The second export goes to the same path, so the two lines also show that the nine lines of
    // the first one were replaced and not appended to.
    EXPECT_EQ(Lines(path).size(), 2u);
}

TEST_F(DocumentExport, HpglWriteFailureIsReported) {
    CString error;
    // The folder "none" does not exist, so the file cannot be created. The reason comes back
    // through the last argument and has to name the file.
    EXPECT_FALSE(m_doc.ExportHPGL(Path("none/x.plt").c_str(), true, false, &error));
    EXPECT_NE(error.Find("x.plt"), -1);
}

TEST_F(DocumentExport, EmptyDocumentGivesACompleteFileWithoutLayers) {
    // The job's one curve is marked as used, so for the export the document counts as empty
    // although its array is not.
    Add(MakeRectangle(0, 0, 10, 10))->m_bUsed = 1;
    const DxfContent content = Export();
    EXPECT_TRUE(content.layers.empty());
    EXPECT_TRUE(content.entities.empty());
    const std::vector<std::string> lines = Lines(Path("out.dxf"));
    ASSERT_FALSE(lines.empty());
    // EOF is the closing record of a DXF file, so finding it last shows that the writer ran to its
    // end.
    EXPECT_EQ(lines.back(), "EOF");
}

TEST_F(DocumentExport, NameLayersSortedWithTheirColours) {
    // With this switch at 1 the layers come from the curves' own names. At 0, as in the tool-type
    // test below, they come from the tool of the head that the curve is assigned to.
    m_card.m_Para.m_bUsePrinterFun = 1;
    Add(MakeRectangle(0, 0, 10, 10), "B", 2);
    Add(MakeRectangle(20, 0, 30, 10), "A", 2);
    Add(MakeRectangle(40, 0, 50, 10), "B", 2);
    const DxfContent content = Export();
    // The names are added as B, A, B. The table holds each name once, in sorted order, and the
    // colour is the place in that order: A gets 0 and B gets 1.
    EXPECT_EQ(content.layers, (std::vector<std::pair<std::string, int>>{{"A", 0}, {"B", 1}}));
    ASSERT_EQ(content.entities.size(), 3u);
    // The entities follow the sorted layers, not the order of the job: the curve added second
    // comes out first.
    EXPECT_EQ(content.entities[0].layer, "A");
    EXPECT_EQ(content.entities[1].layer, "B");
    EXPECT_EQ(content.entities[2].layer, "B");
    // A closed square of four line items is one closed polyline of four vertices.
    EXPECT_EQ(content.entities[0].kind, "POLYLINE");
    EXPECT_EQ(content.entities[0].values[0], 4.0);
    EXPECT_EQ(content.entities[0].values[1], 1.0);
}

TEST_F(DocumentExport, UnnamedCurvesGetATemporaryName) {
    m_card.m_Para.m_bUsePrinterFun = 1;
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* b = Add(MakeRectangle(20, 0, 30, 10));
    Add(MakeRectangle(40, 0, 50, 10), "X");
    const DxfContent content = Export();
    // Both unnamed curves share one temporary name; the number in it does not count curves. The
    // name sorts before "X" and so takes colour 0.
    EXPECT_EQ(content.layers, (std::vector<std::pair<std::string, int>>{{"TEMP_NAME_0", 0}, {"X", 1}}));
    // The export writes the temporary name back into the curves, so the job itself is changed by
    // it.
    EXPECT_EQ(a->m_strLayer, "TEMP_NAME_0");
    EXPECT_EQ(b->m_strLayer, "TEMP_NAME_0");
}

TEST_F(DocumentExport, ToolTypeLayersOfTheHeads) {
    // The array is indexed by head. A curve's m_nLayer selects the head, the head's entry gives
    // the tool type, and the type gives the layer name: the curve "p" is on head 2, which holds
    // type 3, and lands on MARK.
    m_card.m_Para.m_iCurrentTool[2] = 3;
    m_card.m_Para.m_iCurrentTool[1] = 8;
    Add(MakeRectangle(0, 0, 10, 10), "p", 2);
    Add(MakeRectangle(20, 0, 30, 10), "q", -1);
    // This curve and the next are both on head 1 with type 8. The path parameter alone moves this
    // one from KISSCUT to KISSCUTY.
    Add(MakeRectangle(40, 0, 50, 10), "r", 1)->m_iPathParam1 = 1;
    Add(MakeRectangle(60, 0, 70, 10), "s", 1);
    m_card.m_Para.m_iCurrentTool[3] = 40;  // no name in the table
    Add(MakeRectangle(80, 0, 90, 10), "t", 3);
    const DxfContent content = Export();
    // The whole name table is declared, 19 layers for five curves on four different names. Here
    // the colours run from 0 to 18 without the wrap that the name layers have.
    ASSERT_EQ(content.layers.size(), 19u);
    // "/" may not stand in a DXF layer name: "N/A" is written "N_A".
    EXPECT_EQ(content.layers.front(), std::make_pair(std::string("N_A"), 0));
    EXPECT_EQ(content.layers.back(), std::make_pair(std::string("KISSCUT2"), 18));
    ASSERT_EQ(content.entities.size(), 5u);
    // Head 3 holds a type that has no name, which leads to the same layer as having no head at
    // all. The entities keep the order of the job in this mode.
    EXPECT_EQ(content.entities[4].layer, "N_A");
    EXPECT_EQ(content.entities[0].layer, "MARK");
    EXPECT_EQ(content.entities[1].layer, "N_A");
    EXPECT_EQ(content.entities[2].layer, "KISSCUTY");
    EXPECT_EQ(content.entities[3].layer, "KISSCUT");
}

TEST_F(DocumentExport, SixteenNamesWrapTheColour) {
    m_card.m_Para.m_bUsePrinterFun = 1;
    for (int i = 0; i < 16; ++i) {
        char name[8];
        // Two digits keep the sorted order equal to the order of creation; "L2" would sort after
        // "L10" and the colours checked below would belong to other names.
        std::snprintf(name, sizeof name, "L%02d", i);
        Add(MakeRectangle(i * 20.0, 0, i * 20.0 + 10, 10), name);
    }
    const DxfContent content = Export();
    ASSERT_EQ(content.layers.size(), 16u);
    EXPECT_EQ(content.layers[14].second, 14);
    // The colour is the index modulo 15: the fifteenth name has 14 and the sixteenth starts again
    // at 0.
    EXPECT_EQ(content.layers[15].second, 0);
}

TEST_F(DocumentExport, CirclesArcsAndOpenCurves) {
    m_card.m_Para.m_bUsePrinterFun = 1;
    // With m_bCircle set the export writes a circle and ignores the outline. The rectangle still
    // matters for the place: its middle, (15, 5), is the centre that is read back, while the
    // radius comes from m_dRadius.
    CCompoundCurve* circle = Add(MakeRectangle(10, 0, 20, 10), "C");
    circle->m_bCircle = 1;
    circle->m_dRadius = 5.0;
    Add(MakeCurve({{100, 0}, {110, 0}, {110, 10}, {100, 10}}), "O");
    const DxfContent content = Export();
    ASSERT_EQ(content.entities.size(), 2u);
    EXPECT_EQ(content.entities[0].kind, "CIRCLE");
    EXPECT_EQ(content.entities[0].values, (std::vector<double>{15, 5, 5}));
    // Three line items of an open curve: four vertices, not closed.
    EXPECT_EQ(content.entities[1].kind, "POLYLINE");
    EXPECT_EQ(content.entities[1].values[0], 4.0);
    EXPECT_EQ(content.entities[1].values[1], 0.0);
    // Two leading numbers plus four vertices of three numbers make 14. The declared count alone
    // would not show that the last end point was really written.
    EXPECT_EQ(content.entities[1].values.size(), 2u + 4u * 3u);
}

// A DXF arc runs counter-clockwise from its first angle to its second, in degrees, while the rule
// takes a start and a signed sweep in radians. A clockwise arc therefore has its ends swapped:
// start 10 and sweep -20 end at -10, which is 350, and the arc is written from 350 to 10.
TEST_F(DocumentExport, ArcRule) {
    constexpr double kDeg = 3.141592653589793 / 180.0;
    struct Case {
        double start;
        double sweep;
        double a1;
        double a2;
        bool circle;
    };
    const Case cases[] = {
        {10, -20, 350, 10, false},  {10, 20, 10, 30, false},
        {350, 20, 350, 370, false},  // an end above 360 stays
        {0, 270, 0, 270, false},    {0, -270, 90, 0, false},
        {0, 360, 0, 360, true},
    };
    for (const Case& c : cases) {
        // The trace number holds both inputs, so a failing row can be told: start 10 with sweep
        // -20 shows as 9980.
        SCOPED_TRACE(c.start * 1000 + c.sweep);
        const DxfArcAngles angles = DxfArcRule(c.start * kDeg, c.sweep * kDeg);
        EXPECT_EQ(angles.circle, c.circle);
        // A full turn is reported as a circle, and the angles in that row are not compared.
        if (!c.circle) {
            EXPECT_NEAR(angles.a1, c.a1, 1e-9);
            EXPECT_NEAR(angles.a2, c.a2, 1e-9);
        }
    }
}

TEST_F(DocumentExport, LinetypesCarryPatterns) {
    const std::vector<DxfLinetype>& types = DxfLinetypes();
    ASSERT_EQ(types.size(), 25u);
    EXPECT_STREQ(types.front().name, "BYBLOCK");
    EXPECT_STREQ(types.back().name, "DOTX2");
    // One curve is enough to make the export write its tables. The name looked for at the end is
    // then found in the file itself and not just in the list in memory.
    Add(MakeRectangle(0, 0, 10, 10), "A");
    Export();
    std::ifstream in(Path("out.dxf"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("DASHDOTX2"), std::string::npos);
}

// The python3 that has ezdxf: Debian's own first (a python of another installation may lack it).
std::string PythonWithEzdxf() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        // Both output streams are thrown away, so a python without the module leaves no traceback
        // in the test log; the exit status alone decides.
        const std::string probe = std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) {
            return python;
        }
    }
    // Empty stands for "none found", on which the caller skips the test and does not fail it.
    return {};
}

// A strict reader takes the file as written: ezdxf reads it without its recover mode, and its audit
// repairs nothing and finds no error, with name layers, tool-type layers and more entities than
// the handles dxflib keeps for itself.
TEST_F(DocumentExport, AStrictReaderAcceptsTheFileWithoutRepairs) {
    const std::string python = PythonWithEzdxf();
    if (python.empty()) {
        GTEST_SKIP() << "python3 with ezdxf (Debian's python3-ezdxf) is not installed: the strict reading is "
                        "not tried";
    }
    const std::string script = Path("audit.py");
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before python is started. The script walks the file as pairs of code and value lines and
    // collects the handles. The value of $HANDSEED uses the same code and is left out, because it
    // has to lie above the highest handle.
    std::ofstream(script)
        << "import sys, ezdxf\n"
           "doc = ezdxf.readfile(sys.argv[1])\n"
           "auditor = doc.audit()\n"
           "for e in auditor.fixes + auditor.errors: print(e.code, e.message)\n"
           "seed = int(doc.header['$HANDSEED'], 16)\n"
           "lines = open(sys.argv[1]).read().splitlines()\n"
           "handles = [int(lines[i + 1].strip(), 16) for i in range(0, len(lines) - 1, 2)\n"
           "           if lines[i].strip() in ('5', '105') and lines[i - 1] != '$HANDSEED']\n"
           "if len(set(handles)) != len(handles): print('handles repeat')\n"
           "print('seed below a handle' if seed <= max(handles) else 'ok')\n"
           "print(sum(1 for _ in doc.modelspace()), 'entities')\n";
    for (int i = 0; i < 60; ++i) {
        // The slash in "R/1" may not reach the file as part of a layer name, so half of the
        // rectangles depend on its replacement.
        Add(MakeRectangle(20.0 * i, 0, 20.0 * i + 10, 10), i % 2 == 0 ? "R/1" : "Cut");
        CCompoundCurve* arc =
            Add(MakeCurve({{20.0 * i, 50}, {20.0 * i + 5, 55}, {20.0 * i + 10, 50}}), "Arc");
        arc->m_bClosed = 0;
    }
    CCompoundCurve* circle = Add(MakeRectangle(10, 100, 20, 110), "Circle");
    circle->m_bCircle = 1;
    circle->m_dRadius = 5.0;
    struct Mode {
        const char* name;
        int printerLayers;
        int head;
    };
    // The first mode names the layers after the curves, the second after the tools. In the second
    // only curve 0 is given a head; the others stay at -1.
    for (const Mode& mode : {Mode{"name layers", 1, -1}, Mode{"tool-type layers", 0, 0}}) {
        SCOPED_TRACE(mode.name);
        m_card.m_Para.m_bUsePrinterFun = mode.printerLayers;
        m_doc.m_arrCurves[0]->m_nLayer = mode.head;
        Export();
        const std::string report = Path("audit.txt");
        const std::string command = python + " " + script + " " + Path("out.dxf") + " >" + report + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ruviri::test::ReadFileBytes(report);
        // Sixty rounds of two curves and the circle make 121 entities. The comparison is exact, so
        // one more line from the audit, such as a repair or a repeated handle, fails it.
        EXPECT_EQ(ruviri::test::ReadFileBytes(report), "ok\n121 entities\n");
    }
}

TEST_F(DocumentExport, UnwritableDxfIsPostedAndLeavesNothing) {
    class Frame : public IMainWindowLink {
    public:
        void RefreshLayerPanel() override {}
        void RefreshFileTree() override {}
        void RefreshGCodePanel() override {}
        void PostText(const CString& text) override { texts.push_back(text.GetString()); }
        void LayoutPanesForNewJob() override {}
        std::vector<std::string> texts;
    } frame;
    // The frame is a local object, so the link has to be cleared before the test returns. The
    // check between the two calls is an EXPECT for that reason: an ASSERT would leave early and
    // keep a pointer to a dead frame.
    SetMainWindowLink(&frame);
    m_doc.m_strDxfExportPath = Path("missing/out.dxf").c_str();
    // The return value is 1 although nothing could be written. The text posted to the main window
    // is the sign of the failure here.
    EXPECT_EQ(m_doc.ExportDXF(), 1);
    SetMainWindowLink(nullptr);
    ASSERT_EQ(frame.texts.size(), 1u);
    EXPECT_NE(frame.texts[0].find("out.dxf"), std::string::npos);
}

}  // namespace

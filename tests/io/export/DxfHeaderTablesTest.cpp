// The part of each DXF the program writes that comes before the entities (header, tables,
// blocks), held byte for byte: the three writers share one table writer, and a change in a
// table's count, order or entries is a change every reader of these files sees.
#include <dxflib/dl_dxf.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"
#include "platform/nestkernel/DxfWriter.h"
#include "tests/app/AppTestSupport.h"

using namespace app_test;
using namespace ZavaDivedevuz;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// From the first section up to the line that opens the ENTITIES section (the comment before it
// names dxflib's version, which is not the program's to keep).
std::string BeforeEntities(const std::string& text) {
    const size_t first = text.find("  0\nSECTION\n");
    const std::string opening = "\nENTITIES\n";
    const size_t at = text.find(opening);
    if (first == std::string::npos || at == std::string::npos) {
        return text;
    }
    return text.substr(first, at + opening.size() - first);
}

enum class Writer { kDocumentNames, kDocumentTools, kNestedSheet, kNestedEmpty, kKernel2000, kKernel12 };

struct HeaderCase {
    const char* expected;  // the file in data/ that holds the bytes
    Writer writer;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.expected;
}

GeomItemPtr Line(double x1, double y1, double x2, double y2) {
    return GeomItemPtr(new LineItem(Point2D(x1, y1), Point2D(x2, y2)));
}

class DxfHeaderTables : public ::testing::TestWithParam<HeaderCase> {
protected:
    DxfHeaderTables() {
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
    }
    ~DxfHeaderTables() override { g_pMotionCard = nullptr; }

    CCompoundCurve* Add(CCompoundCurve* curve, const char* name, int layer) {
        curve->m_strLayer = name;
        curve->m_nLayer = layer;
        curve->m_iIndex = static_cast<int>(m_doc.m_arrCurves.GetSize());
        m_doc.m_arrCurves.Add(curve);
        return curve;
    }

    bool Write(Writer writer, const std::string& path) {
        switch (writer) {
            case Writer::kDocumentNames:
                m_card.m_Para.m_bUsePrinterFun = 1;
                Add(MakeRectangle(0, 0, 10, 10), "B", 2);
                Add(MakeRectangle(20, 0, 30, 10), "A", 2);
                return m_doc.ExportDXFTo(path.c_str()) == 1;
            case Writer::kDocumentTools:
                m_card.m_Para.m_iCurrentTool[2] = 3;
                Add(MakeRectangle(0, 0, 10, 10), "p", 2);
                Add(MakeRectangle(20, 0, 30, 10), "q", -1);
                return m_doc.ExportDXFTo(path.c_str()) == 1;
            case Writer::kNestedSheet: {
                // The empty group still counts in the layer table's size, as it always has.
                std::vector<GeomItemPtr> p{Line(0, 0, 10, 0), Line(10, 0, 10, 10)};
                std::vector<GeomItemPtr> c{Line(20, 0, 30, 0)};
                g_bNestExportIdle = 1;
                return CRuviRIDoc::WriteNestedSheetDXF(path, {p, {}, c}, GeomItemList(), {"P", "E", "C"},
                                                       {1, 1, 1}, {}) == 1;
            }
            case Writer::kNestedEmpty:
                g_bNestExportIdle = 1;
                return CRuviRIDoc::WriteNestedSheetDXF(path, {}, GeomItemList(), {}, {}, {}) == 1;
            case Writer::kKernel2000:
            case Writer::kKernel12: {
                const DL_Codes::version version =
                    writer == Writer::kKernel12 ? DL_Codes::AC1009 : DL_Codes::AC1015;
                DL_Dxf dxf;
                std::unique_ptr<DL_WriterA> dw =
                    BeginDxfEntities(dxf, path, version, {{"CUT", 1}, {"0", 3}, {"MARK", 5}});
                if (!dw)
                    return false;
                EndDxfEntities(dxf, *dw, version);
                return true;
            }
        }
        return false;
    }

    QTemporaryDir m_dir;
    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
};

TEST_P(DxfHeaderTables, AreTheBytesReadersHaveAlwaysHad) {
    const std::string path = m_dir.filePath("out.dxf").toStdString();
    ASSERT_TRUE(Write(GetParam().writer, path));
    const std::string expected = ReadText(std::string(RUVIRI_DXF_HEADERS) + "/" + GetParam().expected);
    ASSERT_FALSE(expected.empty()) << GetParam().expected;
    EXPECT_EQ(BeforeEntities(ReadText(path)), expected);
}

INSTANTIATE_TEST_SUITE_P(EachWriter, DxfHeaderTables,
                         ::testing::Values(HeaderCase{"document-name-layers.dxf", Writer::kDocumentNames},
                                           HeaderCase{"document-tool-layers.dxf", Writer::kDocumentTools},
                                           HeaderCase{"nested-sheet.dxf", Writer::kNestedSheet},
                                           HeaderCase{"nested-sheet-empty.dxf", Writer::kNestedEmpty},
                                           HeaderCase{"kernel-r2000.dxf", Writer::kKernel2000},
                                           HeaderCase{"kernel-r12.dxf", Writer::kKernel12}));

}  // namespace

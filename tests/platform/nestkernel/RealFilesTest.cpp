// DXF files that other programs wrote (data/, see data/fixtures.txt for how each was made), all of
// the same drawing: a line, a half arc, a circle and a closed slot with two bulges.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "platform/nestkernel/NestFacade.h"
#include "tests/platform/nestkernel/DxfTestFiles.h"
#include "tests/support/TestSupport.h"

using namespace ZavaDivedevuz;
using namespace dxftest;

namespace {

constexpr double kPi = std::numbers::pi;
// Line 100, half arc 20 pi, circle 20 pi, slot 60 + 10 pi.
constexpr double kShapesLength = 160.0 + 50.0 * kPi;

ImpDataPtr Read(const std::string& name, std::string* message) {
    return NestFacade::ExtractGeomItems(
        ruviri::test::FixturePath("platform/nestkernel/data/" + name).string(), message);
}

void ExpectBox(const Rect2D& box, double xMin, double yMin, double xMax, double yMax) {
    EXPECT_NEAR(box.GetXMin(), xMin, 0.01);
    EXPECT_NEAR(box.GetYMin(), yMin, 0.01);
    EXPECT_NEAR(box.GetXMax(), xMax, 0.01);
    EXPECT_NEAR(box.GetYMax(), yMax, 0.01);
}

std::set<std::string> Layers(const ImpData& data) {
    std::set<std::string> layers;
    for (const auto& item : *data.GetImpLineArcItemList()) {
        layers.insert(item->GetLayerName());
    }
    for (const auto& loop : *data.GetImpPolyDataList()) {
        layers.insert(loop->GetLayerName());
    }
    return layers;
}

// python3-ezdxf's files keep the entities: three loose items and the slot as one loop.
TEST(RealDxfFiles, EzdxfVersions) {
    for (const char* name : {"ezdxf-r12.dxf", "ezdxf-r2000.dxf", "ezdxf-r2010.dxf", "ezdxf-r2018.dxf"}) {
        SCOPED_TRACE(name);
        std::string message;
        const ImpDataPtr data = Read(name, &message);
        ASSERT_TRUE(data) << message;
        // The text and the point are left out and said so.
        EXPECT_EQ(message.rfind("2 entities were left out", 0), 0u) << message;
        ASSERT_EQ(data->GetImpLineArcItemList()->size(), 3u);
        ASSERT_EQ(data->GetImpPolyDataList()->size(), 1u);
        const GeomItemListPtr all = data->GetAllGeomItems();
        ExpectBox(all->GetRectBox(), -5.0, 0.0, 120.0, 70.0);
        EXPECT_NEAR(Length(*all), kShapesLength, 0.01);
        EXPECT_NEAR(std::fabs(SignedArea(*data->GetImpPolyDataList()->front())), 300.0 + 25.0 * kPi, 0.2);
        const auto* circle =
            dynamic_cast<const ArcItem*>((*data->GetImpLineArcItemList())[2]->GetGeomItem().get());
        ASSERT_NE(circle, nullptr);
        EXPECT_TRUE(circle->IsCircle());
        EXPECT_EQ(Layers(*data), std::set<std::string>{"CUT"});
        EXPECT_EQ(data->GetImpPolyDataList()->front()->GetColor(), 0x000000FFul);
    }
}

TEST(RealDxfFiles, EzdxfBinaryIsRefused) {
    std::string message;
    EXPECT_FALSE(Read("ezdxf-binary.dxf", &message));
    EXPECT_EQ(message, "binary DXF is not read; save the drawing as ASCII DXF");
}

// UTF-8 names (R2018), GBK names (R2000 with code page ANSI_936) and "\U+XXXX" escapes (R2000 in
// the default code page) all read as UTF-8; the texts are left out.
TEST(RealDxfFiles, EzdxfNonAsciiNames) {
    struct Case {
        const char* name;
        const char* second;
    };
    for (const Case& c :
         {Case{"ezdxf-non-ascii-r2018.dxf", "Schnitt-äöü"}, Case{"ezdxf-non-ascii-gbk.dxf", "标记"},
          Case{"ezdxf-non-ascii-r2000.dxf", "标记"}}) {
        SCOPED_TRACE(c.name);
        std::string message;
        const ImpDataPtr data = Read(c.name, &message);
        ASSERT_TRUE(data) << message;
        EXPECT_EQ(message.rfind("4 entities were left out", 0), 0u) << message;
        EXPECT_EQ(Layers(*data), (std::set<std::string>{"切割", c.second}));
        ASSERT_EQ(data->GetImpLineArcItemList()->size(), 4u);
        ExpectBox(data->GetAllGeomItems()->GetRectBox(), -5.0, 0.0, 120.0, 100.0);
    }
}

TEST(RealDxfFiles, EzdxfClockwiseArcs) {
    std::string message;
    const ImpDataPtr data = Read("ezdxf-clockwise.dxf", &message);
    ASSERT_TRUE(data) << message;
    const GeomItemList items = Loose(*data);
    ASSERT_EQ(items.size(), 4u);
    // The arc seen from below: centre (-5, 0), clockwise from (-10, 0) to (-5, 5).
    const auto* arc = dynamic_cast<const ArcItem*>(items[0].get());
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetCenterPoint().X(), -5.0, 1e-9);
    EXPECT_LT(arc->GetSweepAngle(), 0.0);
    EXPECT_NEAR(arc->GetStartPoint().X(), -10.0, 1e-9);
    EXPECT_NEAR(arc->GetEndPoint().Y(), 5.0, 1e-9);
    // The clockwise bulge passes through (15, 5).
    const auto* bulge = dynamic_cast<const ArcItem*>(items[2].get());
    ASSERT_NE(bulge, nullptr);
    EXPECT_LT(bulge->GetSweepAngle(), 0.0);
    EXPECT_NEAR(ArcMiddle(*bulge).Y(), 5.0, 1e-9);
    ExpectBox(data->GetAllGeomItems()->GetRectBox(), -10.0, 0.0, 30.0, 5.0);
}

// Inkscape writes every curve as lines (R12) or splines (R14), each segment an entity of its own,
// so the slot is loose segments there.
TEST(RealDxfFiles, InkscapeExports) {
    struct Case {
        const char* name;
        size_t lines;    // LINE entities of non-zero length (two of each file's are zero-length)
        size_t splines;  // SPLINE entities, each one or more chords
        const char* layer;
    };
    for (const Case& c : {Case{"inkscape-r12.dxf", 99, 0, "Layer 1"}, Case{"inkscape-r14.dxf", 3, 15, "0"}}) {
        SCOPED_TRACE(c.name);
        std::string message;
        const ImpDataPtr data = Read(c.name, &message);
        ASSERT_TRUE(data) << message;
        EXPECT_TRUE(data->GetImpPolyDataList()->empty());
        if (c.splines == 0) {
            EXPECT_EQ(data->GetImpLineArcItemList()->size(), c.lines);
        } else {
            EXPECT_GT(data->GetImpLineArcItemList()->size(), c.lines + c.splines);
        }
        const GeomItemListPtr all = data->GetAllGeomItems();
        ExpectBox(all->GetRectBox(), -5.0, 0.0, 120.0, 70.0);
        EXPECT_NEAR(Length(*all), kShapesLength, 0.5);
        EXPECT_EQ(Layers(*data), std::set<std::string>{c.layer});
    }
}

}  // namespace

#pragma once
// The main window on the simulated machine, shown at 1280 x 800 with a document on its view, and
// the pixel and screenshot helpers of its tests.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MainFrame.h"
#include "view/QtTranslations.h"
#include "view/RuviRIView.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTableOriginX = 100.0;
constexpr double kTableOriginY = 100.0;
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);
const QColor kCyan(0, 255, 255);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kMagenta(255, 0, 255);

bool Matches(const QColor& a, const QColor& b, int tolerance = 60) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether a pixel within the radius of the window point (top-left origin) has the colour.
[[maybe_unused]] bool ColourNear(const QImage& image, double x, double y, const QColor& colour,
                                 int radius = 2) {
    const int cx = static_cast<int>(std::lround(x));
    const int cy = static_cast<int>(std::lround(y));
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = cx + dx, py = cy + dy;
            if (px >= 0 && py >= 0 && px < image.width() && py < image.height() &&
                Matches(image.pixelColor(px, py), colour))
                return true;
        }
    return false;
}

[[maybe_unused]] std::string SaveScreenshot(const QImage& image, const std::string& name) {
    const fs::path folder = fs::path(RUVIRI_SCREENSHOT_DIR);
    fs::create_directories(folder);
    const fs::path path = folder / (name + ".png");
    image.save(QString::fromStdString(path.string()));
    return path.string();
}

// A closed outer curve of the vertices given, on a cutter, ready to draw, as an import makes it.
[[maybe_unused]] CCompoundCurve* ReadyTestCurve(CCompoundCurve* curve, int cutter) {
    curve->TestClosed();
    curve->GetBoundingRect(true);
    curve->m_bCCW = curve->IsCounterClockwiseOrOpen() ? 1 : 0;
    curve->BuildAreaPath();
    curve->UpdateDirectionMarks();
    curve->BuildDrawBuffers();
    curve->m_nLayer = cutter;
    curve->m_bOuter = 1;
    curve->m_bReady = 1;
    return curve;
}

// A closed square compound curve on a cutter, ready to draw.
[[maybe_unused]] CCompoundCurve* SquareCurve(double x, double y, double side, int cutter) {
    auto* curve = new CCompoundCurve;
    const double points[5][2] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
    for (const auto& p : points)
        curve->m_aVertices.Add(new CDot(p[0], p[1], 0));
    return ReadyTestCurve(curve, cutter);
}

class MainWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ruviri::test::CopyDefaultData();
        const fs::path lang = ruviri::test::ProgramFolder() / "Lang";
        fs::create_directories(lang);
        for (const char* name : {"ENGLISH.txt", "OTHER.txt"})
            fs::copy_file(fs::path(RUVIRI_LANG_DIR) / name, lang / name,
                          fs::copy_options::overwrite_existing);
    }

    void SetUp() override {
        fs::remove(DockLayoutFilePath());
        CNewMotionCard& card = ruviri::InitMachineCard();
        m_savedPara = card.m_Para;
        MachineParameters& para = card.m_Para;
        para.m_color_bg = 0;
        para.m_bOriginPosition = 0;
        para.m_dTableOriginX = kTableOriginX;
        para.m_dTableOriginY = kTableOriginY;
        para.m_iExtralOriginSize = 0;
        para.m_iLanguage = 1;
        para.m_iMachineType = 0;
        para.m_bSetStopPt = 0;
        para.m_bDisplayMachinedPts = 0;
        para.m_bAjustArcAcc = 0;
        para.m_bDisplayArea = 0;
        for (int head = 0; head < kCutterCount; ++head) {
            para.m_iCurrentTool[head] = 0;
            para.m_dDisToLightX[head] = 0;
            para.m_dDisToLightY[head] = 0;
        }
        para.m_color_assign[0] = RGB(255, 0, 255);
        // Opening the card reloads the parameter file.
        card.SaveParameters();
        g_ptMachinePos = CPoint3D(-500, -500, 0);
        for (auto& flag : g_aiDisplayFlags)
            flag = 0;
        g_iEditMode = 0;
        g_bDocReady = 1;
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            m_messages.emplace_back(text);
            return IDOK;
        });
    }

    void TearDown() override {
        m_frame.reset();
        m_document.reset();
        // Qt's own texts go back to English for the tests that follow in this process.
        ruviri::UseQtTranslations(1);
        ruviri::SetMessageBoxHandler({});
        CNewMotionCard& card = ruviri::InitMachineCard();
        card.m_Para = m_savedPara;
        card.SaveParameters();
    }

    // The frame with the document on its view, shown at 1280 x 800 and through its initial update.
    CMainFrame& ShowFrame() {
        m_document = std::make_unique<CRuviRIDoc>();
        m_frame = std::make_unique<CMainFrame>();
        m_document->AddView(m_frame->View());
        m_frame->resize(1280, 800);
        m_frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
        QTest::qWait(50);
        return *m_frame;
    }

    CRuviRIView& View() { return *m_frame->View(); }

    QImage Grab() {
        View().update();
        return View().grabFramebuffer();
    }

    // Zoom and pan that put the world point in the middle of the client at the view's rotation:
    // the window point is zoom * (pan + R p).
    void CentreOn(double x, double y, double zoom) {
        const double a = View().m_fRotZ * M_PI / 180.0;
        const double rx = x * std::cos(a) - y * std::sin(a);
        const double ry = x * std::sin(a) + y * std::cos(a);
        const CSize client = View().GetClientSize();
        View().SetZoomAndPan(zoom, client.cx / 2.0 / zoom - rx, client.cy / 2.0 / zoom - ry);
    }

    QPointF Screen(double x, double y) {
        double sx = 0, sy = 0;
        View().WorldToScreen(x, y, 0, &sx, &sy);
        return {sx, sy};
    }

    MachineParameters m_savedPara;
    std::unique_ptr<CRuviRIDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    std::vector<std::string> m_messages;
};

}  // namespace

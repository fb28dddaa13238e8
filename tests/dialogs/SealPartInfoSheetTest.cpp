// The information sheet: its texts file (first use, a foreign file, the destructor's save, the
// hand-kept thickness, a write that fails part-way) and the printed page, whose QR code is read
// back with zbar from an A4 picture and from a PDF printed through the print dialog's hook.
#include <gtest/gtest.h>
#include <mupdf/fitz.h>

#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <filesystem>
#include <opencv2/core.hpp>

#include "dialogs/DlgSealPartInfoOutput.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/IniFile.h"
#include "tests/app/AppTestSupport.h"
#include "tests/dialogs/SealPartLibTestSupport.h"
#include "tests/machine/MachineTestSupport.h"
#include "vision/camera/BarcodeDecoder.h"

namespace {

using namespace seal_lib_test;

// A grey picture of the page for zbar.
cv::Mat Grey(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat mat(grey.height(), grey.width(), CV_8UC1);
    // Qt pads each scan line to a multiple of four bytes while this Mat is packed, so rows are
    // copied one at a time and only by their width.
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(mat.ptr(y), grey.constScanLine(y), static_cast<std::size_t>(grey.width()));
    return mat;
}

// The first page of a PDF at the resolution, grey, through MuPDF.
cv::Mat RenderPdf(const std::string& path, double dpi) {
    cv::Mat page;
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr)
        return page;
    // MuPDF leaves fz_try by longjmp; without volatile the values assigned inside could be lost by
    // the time fz_always drops them.
    fz_document* volatile doc = nullptr;
    fz_pixmap* volatile pixmap = nullptr;
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        doc = fz_open_document(ctx, path.c_str());
        // PDF units are 1/72 inch, so 300 dpi scales by about 4.17. Page 0 is the first page, and
        // the last argument asks for no alpha, which leaves one byte per pixel.
        pixmap = fz_new_pixmap_from_page_number(ctx, doc, 0, fz_scale(dpi / 72.0f, dpi / 72.0f),
                                                fz_device_gray(ctx), 0);
        // The pixels are copied out because the pixmap is dropped below. Its stride may be wider
        // than its width, hence the copy by rows.
        page = cv::Mat(pixmap->h, pixmap->w, CV_8UC1);
        for (int y = 0; y < pixmap->h; ++y)
            std::memcpy(page.ptr(y), pixmap->samples + static_cast<std::ptrdiff_t>(y) * pixmap->stride,
                        static_cast<std::size_t>(pixmap->w));
    }
    // Runs after success and failure alike. A pointer still null, because opening or rendering
    // threw, is accepted by the drop functions.
    fz_always(ctx) {
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx) {
        // An empty picture stands for any failure; the caller asserts on it before decoding.
        page = cv::Mat();
    }
    fz_drop_context(ctx);
    return page;
}

// A4 is 210 x 297 mm: 210 / 25.4 * 300 gives 2480 pixels and 297 / 25.4 * 300 gives 3508. 300 dots
// per inch are 11811 per metre, the unit QImage stores. The fill is needed because a new QImage
// holds undefined pixels.
QImage A4At300Dpi() {
    QImage image(2480, 3508, QImage::Format_RGB32);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    image.fill(Qt::white);
    return image;
}

// Adds to the library fixture a part with known sizes, a motion card behind g_pMotionCard and an
// empty slate for the sheet's texts file. The base SetUp runs first, so message boxes are already
// collected in boxes when a sheet is built.
class SealPartInfoSheetTest : public SealLibFixture {
protected:
    void SetUp() override {
        SealLibFixture::SetUp();
        std::filesystem::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        std::filesystem::remove(File());
        std::filesystem::remove(File() + ".bak");
        // Differs from the part's own thickness of 2, so a code text ending in 2.00 shows that the
        // part's value was used.
        m_card.m_Para.m_dMaterialThickness = 3.5;
        g_pMotionCard = &m_card;
        part.m_circle_diameter_1 = 100;
        part.m_circle_diameter_2 = 80;
        part.m_circle_diameter_3 = 60;
        part.m_circle_count = 4;
        part.m_circle_angle = 90;
        part.m_circle_diameter = 10;
        part.m_material_thickness = 2;
        // The setter hands back the hook it replaces, which TearDown puts back so that no test's
        // printer choice reaches the next.
        m_previousPrint = ruviri::SetSheetPrintDialog({});
    }
    void TearDown() override {
        ruviri::SetSheetPrintDialog(m_previousPrint);
        // The card is a member of the fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        g_pMotionCard = nullptr;
        SealLibFixture::TearDown();
    }
    static std::string File() { return CDlgSealPartInfoOutput::PrintInfoPath().GetString(); }
    // Reads the file anew each time, so a check sees what was saved and not what a dialog still
    // holds.
    static CString Value(const char* section, const char* key) {
        CIniFile file(File().c_str());
        file.ReadFile();
        return file.GetValue(section, key);
    }
    // With marker false the file carries 7 where the sheet's own marker belongs, which makes it a
    // foreign file.
    static void WriteInfo(const std::string& company, const std::string& thickness, bool marker = true) {
        ruviri::test::WriteFileBytes(
            File(), Lines({"[SealPartPrintInfo]", "m_str_company_name=" + company,
                           "m_str_thickness=" + thickness, "[KRV_SEAL_PRINT]",
                           "m_iFileWriteOKVar=" + std::to_string(marker ? kFileWriteOkMarker : 7)}));
    }
    // Controls carry their numeric id as object name. An id without a line edit gives null.
    static QLineEdit* Edit(QWidget& dialog, int id) {
        return dialog.findChild<QLineEdit*>(QString::number(id));
    }

    CNewMotionCard m_card;
    CSealPartPara part;
    ruviri::SheetPrintDialog m_previousPrint;
};

TEST_F(SealPartInfoSheetTest, FirstUseOpensEmptyAndOkWritesTheTwelveKeysAndTheMarkerAndCloses) {
    CDlgSealPartInfoOutput dialog(part, nullptr);
    // The callback has to be set before DoModal, which returns only after the callback has closed
    // the dialog.
    dialog_test::WhenOpen([](QDialog& open) {
        for (int id : CDlgSealPartInfoOutput::kEdits)
            EXPECT_TRUE(Edit(open, id)->text().isEmpty()) << id;
        EXPECT_FALSE(Edit(open, CDlgSealPartInfoOutput::kThicknessEdit)->isVisible());
        Edit(open, 1383)->setText("ACME");
        // OK saves and closes.
        open.findChild<QPushButton*>("1490")->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(dialog.isVisible());
    CIniFile file(File().c_str());
    ASSERT_TRUE(file.ReadFile());
    // One text was typed, yet all twelve keys are there: fields left empty are written too.
    EXPECT_EQ(file.NumValues("SealPartPrintInfo"), 12);
    EXPECT_EQ(file.GetValueI("KRV_SEAL_PRINT", "m_iFileWriteOKVar"), kFileWriteOkMarker);
    EXPECT_STREQ(file.GetValue("SealPartPrintInfo", "m_str_company_name"), "ACME");
}

TEST_F(SealPartInfoSheetTest, AForeignFileOpensEmptyAndIsKeptBesideItself) {
    WriteInfo("OTHER CO", "9", false);
    const std::string foreign = ruviri::test::ReadFileBytes(File());
    {
        // The block destroys the dialog before the checks below, because its destructor also
        // saves. Although the dialog was rejected, the file then carries the right marker and the
        // foreign bytes are found in the .bak copy.
        CDlgSealPartInfoOutput dialog(part, nullptr);
        dialog_test::WhenOpen([](QDialog& open) {
            EXPECT_TRUE(Edit(open, 1383)->text().isEmpty());
            open.reject();
        });
        dialog.DoModal();
    }
    EXPECT_EQ(ruviri::test::ReadFileBytes(File() + ".bak"), foreign);
    EXPECT_EQ(Value("KRV_SEAL_PRINT", "m_iFileWriteOKVar"),
              CString(std::to_string(kFileWriteOkMarker).c_str()));
}

TEST_F(SealPartInfoSheetTest, TheDestructorSavesWhatPrintTookAndKeepsTheThickness) {
    // "7.5MM" is no plain number, so finding it unchanged later shows that the thickness is
    // carried along as text.
    WriteInfo("OLD CO", "7.5MM");
    // Returning false plays an operator who cancels the print dialog: nothing is printed, but the
    // button has already taken over the typed texts.
    ruviri::SetSheetPrintDialog([](QPrinter&, QWidget*) { return false; });
    {
        CDlgSealPartInfoOutput dialog(part, nullptr);
        dialog_test::WhenOpen([](QDialog& open) {
            EXPECT_EQ(Edit(open, 1383)->text().toStdString(), "OLD CO");
            Edit(open, 1383)->setText("NEW CO");
            open.findChild<QPushButton*>("1782")->click();
            open.reject();
        });
        dialog.DoModal();
    }
    EXPECT_STREQ(Value("SealPartPrintInfo", "m_str_company_name"), "NEW CO");
    EXPECT_STREQ(Value("SealPartPrintInfo", "m_str_thickness"), "7.5MM");
    {
        CDlgSealPartInfoOutput dialog(part, nullptr);
        dialog_test::WhenOpen([](QDialog& open) {
            // Here no button takes the text over before the dialog is cancelled, so the
            // destructor's save writes the name read from the file.
            Edit(open, 1383)->setText("TYPED ONLY");
            open.findChild<QPushButton*>("2")->click();
        });
        dialog.DoModal();
    }
    EXPECT_STREQ(Value("SealPartPrintInfo", "m_str_company_name"), "NEW CO") << "cancel alone keeps the old";
    EXPECT_STREQ(Value("SealPartPrintInfo", "m_str_thickness"), "7.5MM");
}

TEST_F(SealPartInfoSheetTest, AWriteThatFailsPartWayLeavesTheOldFileAndSaysSo) {
    WriteInfo("KEPT CO", "1");
    const std::string before = ruviri::test::ReadFileBytes(File());
    CDlgSealPartInfoOutput dialog(part, nullptr);
    dialog_test::WhenOpen([this](QDialog& open) {
        // 400 characters cannot fit under the limit of 64 bytes, so the save is sure to break off
        // part-way.
        Edit(open, 1384)->setText(QString(400, 'x'));
        WithFileSizeLimit(64, [&] { open.findChild<QPushButton*>("1490")->click(); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(File()), std::string::npos) << boxes[0];
        open.reject();
    });
    WithFileSizeLimit(64, [&] { dialog.DoModal(); });
    // Compared while the dialog still exists: its destructor runs at the end of the test, without
    // the size limit, and may save again.
    EXPECT_EQ(ruviri::test::ReadFileBytes(File()), before);
}

TEST_F(SealPartInfoSheetTest, NumberDateAndCodeTexts) {
    const QDate march15(2027, 3, 15);
    // Month and day get no leading zeros, so 15 March 2027 reads 2027315 in the number and
    // 2027/3/15 in the date.
    EXPECT_STREQ(CDlgSealPartInfoOutput::SheetNumberText(march15), "编号:2027315-3");
    EXPECT_STREQ(CDlgSealPartInfoOutput::SheetDateText(march15), "日期:2027/3/15");
    CDlgSealPartInfoOutput seal(part, nullptr);
    // After the prefix come the three diameters, the hole count, the hole diameter and the
    // thickness. Lengths have two decimals and the count has none; the angle of 90 is left out.
    EXPECT_STREQ(seal.QrCodeText(), "Morvane_100.00_80.00_60.00_4_10.00_2.00");
    // A rectangular part prints the round values of its record.
    part.m_iSealPartShape = 1;
    // A value that would stand out if the rectangular sizes were used; the text expected below is
    // the same as for the round part.
    part.m_rect_length_distance_3 = 300;
    CDlgSealPartInfoOutput rect(part, nullptr);
    EXPECT_STREQ(rect.QrCodeText(), "Morvane_100.00_80.00_60.00_4_10.00_2.00");
    CDlgSealPartInfoOutput curves(nullptr);
    curves.SetPathMode(m_card.m_Para);
    curves.SetFileName("20273151230.dxf");
    EXPECT_STREQ(curves.QrCodeText(), "KRVPath_20273151230.dxf");
}

TEST_F(SealPartInfoSheetTest, ThePrintedCodeReadsBackFromAnA4PictureAndAPdf) {
    CDlgSealPartInfoOutput seal(part, nullptr);
    QImage page = A4At300Dpi();
    {
        // The painter must be gone before the picture is saved and decoded, so it lives in its own
        // block.
        QPainter dc(&page);
        seal.DrawSheet(dc, QDate(2027, 3, 15));
    }
    page.save(RUVIRI_SCREENSHOT_DIR "/seal_part_sheet_page.png");
    EXPECT_EQ(DecodeBarcodes(Grey(page)),
              (std::vector<std::string>{"Morvane_100.00_80.00_60.00_4_10.00_2.00"}));

    // Curve mode through the print button, into a PDF.
    const std::string pdf = (ruviri::test::ProgramFolder() / "sheet.pdf").string();
    // Stands in for the operator's choice: the hook turns the printer into a PDF writer and
    // returns true as if the dialog had been accepted.
    ruviri::SetSheetPrintDialog([&pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    // Declared before the sheet and so destroyed after it; AddCurves is given the bare pointer.
    std::unique_ptr<CCompoundCurve> square(app_test::MakeRectangle(0, 0, 200, 100));
    CDlgSealPartInfoOutput curves(nullptr);
    curves.SetPathMode(m_card.m_Para);
    // The order is x from, x to, y from, y to, matching the 200 x 100 rectangle.
    curves.SetExtents(0, 200, 0, 100);
    curves.AddCurves({square.get()});
    curves.SetFileName("2027315123045.dxf");
    // Called directly, without DoModal, so no event loop is needed to reach the print code.
    curves.OnInitDialog();
    curves.OnPrint();
    const cv::Mat rendered = RenderPdf(pdf, 300);
    ASSERT_FALSE(rendered.empty());
    EXPECT_NEAR(rendered.cols, 2480, 3);
    EXPECT_NEAR(rendered.rows, 3508, 3);
    EXPECT_EQ(DecodeBarcodes(rendered), (std::vector<std::string>{"KRVPath_2027315123045.dxf"}));
}

TEST_F(SealPartInfoSheetTest, CurvesOnOneLevelLineAreDrawnAtScaleOne) {
    // A line of 50 mm at y 10: no y extent, a square drawing area, so the scale falls back to 1.
    std::unique_ptr<CCompoundCurve> line(app_test::MakeRectangle(0, 10, 50, 10));
    CDlgSealPartInfoOutput curves(nullptr);
    curves.SetPathMode(m_card.m_Para);
    curves.SetExtents(0, 50, 10, 10);
    curves.AddCurves({line.get()});
    QImage image(3000, 3000, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter dc(&image);
        // The corners are inclusive, which makes the area exactly 1000 x 1000 pixels.
        curves.PrintPartGraphic(dc, QRect(QPoint(1000, 1000), QPoint(1999, 1999)));
    }
    // The area grown: left 600, bottom 2500.
    int darkest = -1;
    for (int x = 560; x < 700; ++x)
        if (qGray(image.pixel(x, 2500)) < 128)
            darkest = x;
    // At scale 1 the line runs from 600 to 650, and half of the 10 unit pen adds 5. A larger scale
    // would push the last dark pixel further right, and with nothing drawn darkest stays -1.
    EXPECT_NEAR(darkest, 650 + 5, 2) << "a 50 unit line drawn with the 10 unit pen";
}

// The sheet's faces become the installed fonts that hold their script (fontconfig alone sends
// the Chinese faces to a Latin font, whose page would show empty boxes).
TEST_F(SealPartInfoSheetTest, FacesResolveToInstalledFonts) {
    CDlgSealPartInfoOutput seal(part, nullptr);
    QImage page = A4At300Dpi();
    {
        QPainter dc(&page);
        // The picture is not examined here; the sheet is drawn before the font lookups below.
        seal.DrawSheet(dc, QDate(2027, 3, 15));
    }
    const struct {
        const char* face;
        const char* family;
    } faces[] = {{"黑体", "WenQuanYi Zen Hei"},
                 {"楷体", "AR PL UKai"},
                 {"宋体", "AR PL UMing"},
                 {"Arial", "Nimbus Sans"}};
    for (const auto& f : faces) {
        // QFontInfo names the font really matched, where QFont would only repeat the requested
        // face. The prefix comparison allows for a regional ending after the family name.
        const QFontInfo info{QFont(QString::fromUtf8(f.face))};
        EXPECT_TRUE(info.family().startsWith(QString::fromUtf8(f.family)))
            << f.face << " -> " << info.family().toStdString();
    }
}

}  // namespace

namespace {

// A print dialog that chose no usable printer: the operator is told, nothing is drawn.
TEST_F(SealPartInfoSheetTest, APrinterThatCannotOpenIsTold) {
    ruviri::SetSheetPrintDialog([](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::NativeFormat);
        // The hook still returns true, so the failure shows only when printing is started on this
        // printer.
        printer.setPrinterName("no such printer");
        return true;
    });
    CDlgSealPartInfoOutput dialog(part, nullptr);
    dialog.OnInitDialog();
    dialog.OnPrint();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetLangText(9601).GetString());
}

}  // namespace

namespace {

// A file name too long for any QR symbol: the code box shows the text itself.
TEST_F(SealPartInfoSheetTest, ATextWithoutASymbolIsPrintedAsText) {
    CDlgSealPartInfoOutput curves(nullptr);
    curves.SetPathMode(m_card.m_Para);
    // The largest QR symbol holds 2953 bytes, far fewer than these 8000 letters.
    curves.SetFileName(CString(std::string(8000, 'a').c_str()));
    QImage image(1200, 1200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter dc(&image);
        curves.PrintQrCode(dc, QRect(100, 100, 1000, 1000));
    }
    int dark = 0;
    for (int y = 100; y < 400; ++y)
        for (int x = 100; x < 1100; ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 100);
    // The strip scanned is 300 rows of 1000 pixels. A symbol is about half dark, which would be
    // near 150000; lettering stays well below that but above the 100 that rule out an empty box.
    EXPECT_LT(dark, 300 * 1000 / 2) << "text, not a symbol's dark modules";
    EXPECT_NE(
        ruviri::test::ReadFileBytes(ruviri::test::ProgramFolder() / "Log" / "krv.log").find("no QR code"),
        std::string::npos);
}

}  // namespace

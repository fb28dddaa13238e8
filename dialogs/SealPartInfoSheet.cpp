// The printed information sheet: one A4 page drawn with absolute positions in the units of a
// 600 dots-per-inch page (W and H are the printable area in those units), so the page keeps its
// layout on a printer, a PDF or an image of any resolution. The QR code comes from libqrencode.
#include <qrencode.h>

#include <QFont>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "machine/parameters/MachineParameters.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "dialogs/DlgSealPartInfoOutput.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/math/Dot.h"
#include "platform/mfc/MessageBox.h"

namespace {

// The resolution the page's positions are written for.
constexpr double kSheetDpi = 600.0;
// A row is 160 units, about 6.8 mm; rows start 210 units apart, which leaves 50 between one
// underline and the next row.
constexpr int kRowHeight = 160;
// Side of one QR module in page units: 20/600 inch, about 0.85 mm.
constexpr int kModule = 20;
// "The information sheet was not printed: no printer could be opened."
constexpr int kTextNotPrinted = 9601;

// The faces the sheet names, resolved through fontconfig to the packaged Chinese fonts where the
// system has no font of that name.
void RegisterSheetFaces() {
    // The static initialiser runs the lambda once, at the first font asked for; later calls only
    // pass by.
    static const bool done = [] {
        QFont::insertSubstitutions("黑体", {"SimHei", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei"});
        QFont::insertSubstitutions("楷体", {"KaiTi", "AR PL UKai CN", "WenQuanYi Zen Hei"});
        QFont::insertSubstitutions("宋体", {"SimSun", "AR PL UMing CN", "WenQuanYi Zen Hei"});
        return true;
    }();
    (void)done;
}

// A font of the size in points on the 600 dpi page.
QFont SheetFont(const char* face, int points) {
    RegisterSheetFaces();
    QFont font(QString::fromUtf8(face));
    // The size is set in pixels of the 600 dpi page, because the painter's scale then fits it to
    // the device; a point size would be converted by the device's own resolution and scaled again.
    // 12 points give 12 * 600 / 72 = 100 units, 25 points give 208.
    font.setPixelSize(static_cast<int>(std::lround(points * kSheetDpi / 72.0)));
    return font;
}

QString ToQ(const CString& text) {
    return QString::fromUtf8(text.GetString(), text.GetLength());
}

QPen SolidPen(int width) {
    QPen pen(Qt::black, width, Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Rectangles from their edges, as the page gives them.
QRect Edges(int left, int top, int right, int bottom) {
    // A QRect made from two points includes both, hence the minus one: Edges(0, 0, 100, 50) is 100
    // wide and 50 high, and its right() is 99.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Single-line drawing takes a line break in the text as a space, so a value cannot run down into
// the next row.
void Text(QPainter& dc, const QRect& rect, int flags, const QString& text) {
    dc.drawText(rect, flags | Qt::TextSingleLine, text);
}

// The one place the replaceable dialog is kept. It is returned by reference so that
// SetSheetPrintDialog can swap it; while it is empty, OnPrint uses Qt's dialog.
ruviri::SheetPrintDialog& PrintDialogHook() {
    static ruviri::SheetPrintDialog hook;
    return hook;
}

bool RunQtPrintDialog(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    // The page is one sheet: no page range, no print to file; the printer makes the copies.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

CString CDlgSealPartInfoOutput::SheetNumberText(const QDate& date) {
    CString text;
    // Month and day are not padded: 5 March 2024 gives 202435 before the "-3".
    text.Format("编号:%d%d%d-3", date.year(), date.month(), date.day());
    return text;
}

CString CDlgSealPartInfoOutput::SheetDateText(const QDate& date) {
    CString text;
    text.Format("日期:%d/%d/%d", date.year(), date.month(), date.day());
    return text;
}

CString CDlgSealPartInfoOutput::QrCodeText() const {
    CString text;
    // A sheet without a part record is treated as a path sheet, here and in the graphic and the
    // parameter table.
    if (m_bPathMode || !m_para) {
        text = "KRVPath_" + m_strFileName;
        return text;
    }
    const CSealPartPara& p = *m_para;
    // The order is outer diameter, hole circle, inner diameter, hole count, hole diameter,
    // thickness. A 200 mm ring with a 100 mm bore, 8 holes of 18 on a 160 circle and 3 mm thick
    // ends in 200.00_160.00_100.00_8_18.00_3.00.
    text.Format("Morvane_%.2f_%.2f_%.2f_%d_%.2f_%.2f", p.m_circle_diameter_1, p.m_circle_diameter_2,
                p.m_circle_diameter_3, p.m_circle_count, p.m_circle_diameter, p.m_material_thickness);
    return text;
}

// Only the thickness is copied, so the parameters need not outlive the call. A part record that is
// already set stays, but the flag overrides it wherever the sheet chooses its content.
void CDlgSealPartInfoOutput::SetPathMode(const MachineParameters& para) {
    m_bPathMode = true;
    m_dMachineThickness = para.m_dMaterialThickness;
}

CString CDlgSealPartInfoOutput::ThicknessText() const {
    const double thickness = (!m_bPathMode && m_para) ? m_para->m_material_thickness : m_dMachineThickness;
    CString text;
    text.Format("%.2fMM", thickness);
    return text;
}

void CDlgSealPartInfoOutput::OnPrint() {
    // Brings the contents of the controls into the members first, since DrawSheet reads only
    // members.
    UpdateData(TRUE);
    QPrinter printer(QPrinter::HighResolution);
    // At this resolution DrawSheet's scale comes to about 1; it still reads the device's real
    // resolution, so another one only changes the scale.
    printer.setResolution(static_cast<int>(kSheetDpi));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName("KRV Printing");
    const ruviri::SheetPrintDialog& hook = PrintDialogHook();
    // An installed hook replaces Qt's dialog. Cancelling ends here, with no message and nothing
    // drawn.
    if (!(hook ? hook(printer, this) : RunQtPrintDialog(printer, this)))
        return;
    // Declared after the printer, so it is destroyed before the device it paints on.
    QPainter dc;
    if (!printer.isValid() || !dc.begin(&printer)) {
        const CString text = GetLangText(kTextNotPrinted);
        WriteLog(("error - " + std::string(text.GetString())).c_str());
        AfxMessageBox(text, MB_ICONWARNING);
        return;
    }
    DrawSheet(dc, QDate::currentDate());
    dc.end();
}

// The date comes in as an argument and the page size from the painter's device, so the same
// drawing works on any paint device that reports its size and resolution. The painter must already
// be active.
void CDlgSealPartInfoOutput::DrawSheet(QPainter& dc, const QDate& date) const {
    QPaintDevice* device = dc.device();
    const double scale = device->logicalDpiX() / kSheetDpi;
    const double scaleY = device->logicalDpiY() / kSheetDpi;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.scale(scale, scaleY);
    // Device pixels become page units: 2480 pixels at 300 dpi have scale 0.5 and give W = 4960.
    // The two axes are scaled apart, as a device may have different resolutions across and down.
    const int W = static_cast<int>(device->width() / scale);
    const int H = static_cast<int>(device->height() / scaleY);
    // Positions in 210ths of the width and 297ths of the height, the A4 proportions; they are
    // shares of the printable area, so fx(105) is its middle whatever the margins.
    auto fx = [W](double k) { return static_cast<int>(W * k / 210.0); };
    auto fy = [H](double k) { return static_cast<int>(H * k / 297.0); };
    const int mx = static_cast<int>(W * 0.05);
    const int my = static_cast<int>(H * 0.03);
    // Lower edge of the drawing box and the code box, 30 units inside the frame. With H = 7015, my
    // is 210 and B is 6775.
    const int B = H - my - 30;
    dc.setBrush(Qt::NoBrush);

    // Frame, title and its underline.
    dc.setPen(SolidPen(8));
    dc.drawRect(Edges(mx, my, W - mx, H - my));
    dc.setFont(SheetFont("黑体", 25));
    Text(dc, Edges(0, my + 60, W, my + 360), Qt::AlignHCenter | Qt::AlignBottom,
         QString::fromUtf8("产品信息表"));
    dc.setPen(SolidPen(3));
    dc.drawLine(W / 2 - 520, my + 390, W / 2 + 520, my + 390);

    dc.setFont(SheetFont("黑体", 12));
    Text(dc, Edges(W - 1300, my + 140, W, my + 260), Qt::AlignLeft | Qt::AlignVCenter,
         ToQ(SheetNumberText(date)));
    Text(dc, Edges(W - 1300, my + 320, W, my + 440), Qt::AlignLeft | Qt::AlignVCenter,
         ToQ(SheetDateText(date)));

    // The information rows: label, underline and value of one or two fields.
    using T = CSealPartPrintInfo::Text;
    // Label and value of one field. The label is UTF-8 and points to a literal.
    struct Field {
        const char* label;
        int text;  // index of the text, -1 the thickness
    };
    struct Row {
        Field first;
        Field second;  // label null: a one-field row
    };
    // The loop below counts these 8 rows by number, so a new row needs both changed. Space is
    // tight too: with H = 7015 the last underline lies at 2430 and the drawing box begins at 2641,
    // while a ninth row would end at 2640.
    const Row rows[] = {
        {{"公司名称:", T::CompanyName}, {nullptr, 0}},
        {{"地址:", T::Address}, {nullptr, 0}},
        {{"联系人:", T::Contact}, {"手机:", T::Cellphone}},
        {{"电话:", T::Telephone}, {"传真:", T::Fax}},
        {{"材料:", T::Material}, {"厚度:", -1}},
        {{"工艺说明:", T::ProcessInfo}, {nullptr, 0}},
        {{"包装:", T::Package}, {nullptr, 0}},
        {{"制图:", T::GraphName}, {"经办人:", T::Personnel}},
    };
    // The sign is tested before the cast, as -1 turned into an unsigned index would point far
    // outside the texts.
    auto value = [this](int text) {
        return ToQ(text < 0 ? ThicknessText() : m_texts[static_cast<std::size_t>(text)]);
    };
    for (int r = 0; r < 8; ++r) {
        const Row& row = rows[r];
        const int t = my + 590 + 210 * r;
        const bool two = row.second.label != nullptr;
        // Draws one field around the edge "end": the label is right-aligned up to it, the
        // underline starts 60 units after it and the value 120 after, so labels of different
        // lengths line up.
        auto field = [&](const Field& f, int start, int end, int underlineEnd) {
            dc.setFont(SheetFont("黑体", 12));
            Text(dc, Edges(start, t, end, t + kRowHeight), Qt::AlignRight | Qt::AlignVCenter,
                 QString::fromUtf8(f.label));
            dc.drawLine(end + 60, t + kRowHeight, underlineEnd, t + kRowHeight);
            dc.setFont(SheetFont("楷体", 12));
            Text(dc, Edges(end + 120, t, underlineEnd, t + kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                 value(f.text));
        };
        const int firstEnd = fx(55);
        // With a second field the first underline stops at fx(105). The second label's rectangle
        // starts further left, but its text is right-aligned to fx(121): with W = 4960 that leaves
        // 377 units, over three characters of 100, clear of the first value.
        field(row.first, 0, firstEnd, two ? fx(105) : fx(170));
        if (two)
            field(row.second, firstEnd + 120, fx(121), fx(170));
    }

    // The drawing box and the code box.
    const int T0 = static_cast<int>(B - H * 175.0 / 297.0);
    dc.setPen(SolidPen(3));
    dc.drawRect(Edges(mx + 30, T0, W - mx - 30, B));
    dc.drawRect(Edges(fx(140), fy(248), W - mx - 30, B));
    // The heading sits 50 units inside the code box's left and top edges; the code itself starts
    // below it.
    const int L = static_cast<int>(W * 140.0 / 210.0 + 50);
    const int Tc = static_cast<int>(H * 248.0 / 297.0 + 50);
    dc.setFont(SheetFont("黑体", 12));
    Text(dc, Edges(L, Tc, L + 1000, Tc + kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
         QString::fromUtf8("条码信息"));
    const int qrTop = static_cast<int>(H * 256.0 / 297.0 + 100);
    PrintQrCode(dc, Edges(fx(160), qrTop, W - mx - 30, B));

    dc.setFont(SheetFont("黑体", 15));
    dc.setPen(SolidPen(3));
    Text(dc, Edges(mx + 110, B - 192, mx + 2110, B), Qt::AlignLeft | Qt::AlignVCenter,
         QString::fromUtf8("RuviRI 切割系统生成"));

    const int G = static_cast<int>(B - H * 175.0 / 297.0 + 600);
    // The width left between the two 1400 margins, used as the height as well, so the area is
    // square. With W = 4960, mx is 248 and side is 1664.
    const int side = W - 2 * mx - 2800;
    const QRect square = Edges(mx + 1400, G, W - mx - 1400, G + side);
    PrintPartGraphic(dc, square);
    if (!m_bPathMode && m_para) {
        // Bottom of the square; the table's title and the table hang below it, so they follow when
        // the square changes size.
        const int g = G + side;
        dc.setFont(SheetFont("宋体", 12));
        dc.setPen(SolidPen(3));
        Text(dc, Edges(mx + 1100, g + 250, W - mx - 1100, g + 350), Qt::AlignCenter,
             QString::fromUtf8("参数表"));
        PrintParameterTable(dc, Edges(mx + 1100, g + 400, W - mx - 1100, g + 720));
    }
    dc.restore();
}

void CDlgSealPartInfoOutput::PrintQrCode(QPainter& dc, const QRect& rect) const {
    const CString text = QrCodeText();
    // Version 1 is only the minimum: the library takes a larger symbol when the text needs one.
    // Byte mode accepts the UTF-8 of a file name, and the last argument keeps upper and lower case
    // apart.
    QRcode* code = QRcode_encodeString(text.GetString(), 1, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (code == nullptr) {
        // No symbol holds the text: the box shows the text itself, so the sheet still names it.
        WriteLog(
            ("error - no QR code for the information sheet's text \"" + std::string(text.GetString()) + "\"")
                .c_str());
        dc.setFont(SheetFont("黑体", 12));
        dc.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, ToQ(text));
        return;
    }
    // Only the top left corner of the rectangle places the symbol; its size comes from the module
    // count. 21 modules take 420 units, and 29 take 580.
    const int x0 = rect.left();
    const int y0 = rect.top();
    dc.save();
    // Without a pen the filled squares meet exactly; an outline would widen the dark modules into
    // the light ones.
    dc.setPen(Qt::NoPen);
    dc.setBrush(Qt::black);
    const int n = code->width;
    // The data holds n rows of n bytes, and the lowest bit of a byte marks a dark module; the
    // other bits carry no colour.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if ((code->data[i * n + j] & 1) != 0)
                dc.drawRect(x0 + kModule * j, y0 + kModule * i, kModule, kModule);
    dc.restore();
    QRcode_free(code);
}

void CDlgSealPartInfoOutput::PrintPartGraphic(QPainter& dc, const QRect& rect) const {
    dc.save();
    dc.setPen(SolidPen(10));
    // Circles are filled white, so the order below matters: the outer one first, then the bore and
    // the holes on top of it.
    dc.setBrush(Qt::white);
    if (!m_bPathMode && m_para) {
        const CSealPartPara& p = *m_para;
        const int w = rect.width();
        const int h = rect.height();
        const double d1 = p.m_circle_diameter_1;
        // The scale divides by this diameter, so a zero, negative or non-finite one leaves the
        // area empty.
        if (std::isfinite(d1) && d1 > 0.0) {
            // The outer circle fills the square less 10 units for the pen. In a square of 1664 a
            // 200 mm part gets 1654 / 200 = 8.27 units per mm.
            const double s = (std::min(w, h) - 10) / d1;
            const double cx = rect.left() + w / 2.0;
            const double cy = rect.top() + h / 2.0;
            auto circle = [&dc](double x, double y, double r) { dc.drawEllipse(QPointF(x, y), r, r); };
            circle(cx, cy, s * d1 / 2.0);
            circle(cx, cy, s * p.m_circle_diameter_3 / 2.0);
            // Angle from one hole to the next, in radians. Hole 0 lies to the right of the centre
            // and, as y grows downwards, the others follow clockwise: at 45 degrees hole 2 is
            // straight below.
            const double a = p.m_circle_angle * 3.141592653589793 / 180.0;
            // A negative count draws no holes, and a huge one cannot keep the loop running for
            // long.
            const int holes = std::clamp(p.m_circle_count, 0, 3600);
            for (int i = 0; i < holes; ++i)
                circle(cx + s * p.m_circle_diameter_2 / 2.0 * std::cos(i * a),
                       cy + s * p.m_circle_diameter_2 / 2.0 * std::sin(i * a), s * p.m_circle_diameter / 2.0);
        }
        dc.restore();
        return;
    }
    // The curves: the area grown by 300 up, 500 down and 400 each side.
    const QRect grown = rect.adjusted(-400, -300, 400, 500);
    const double w = grown.width();
    const double h = grown.height();
    const double ex = m_dMaxX - m_dMinX;
    const double ey = m_dMaxY - m_dMinY;
    // Stays 1 when the extent chosen below is not above 0.01, which avoids dividing by almost
    // nothing.
    double s = 1.0;
    if (h > w && ex > 0.01)
        s = (w - 10) / ex;
    else if (ey > 0.01)
        s = (h - 10) / ey;
    // The lowest x and y of the curves map to the lower left corner, and y is subtracted because
    // drawing coordinates grow upwards. At s = 20, a point 10 above m_dMinY lands 200 units above
    // the bottom.
    const double left = grown.left();
    const double bottom = grown.top() + h;
    for (CCompoundCurve* curve : m_curves) {
        if (curve == nullptr)
            continue;
        const CDotArray& dots = curve->m_aVertices;
        // Joins neighbouring vertices with straight lines; testing k + 1 means that an empty or
        // one-point curve draws nothing. The last point is not joined to the first.
        for (INT_PTR k = 0; k + 1 < dots.GetSize(); ++k) {
            const CDot* a = dots[k];
            const CDot* b = dots[k + 1];
            dc.drawLine(QPointF(left + (a->m_dX - m_dMinX) * s, bottom - (a->m_dY - m_dMinY) * s),
                        QPointF(left + (b->m_dX - m_dMinX) * s, bottom - (b->m_dY - m_dMinY) * s));
        }
    }
    dc.restore();
}

void CDlgSealPartInfoOutput::PrintParameterTable(QPainter& dc, const QRect& rect) const {
    if (!m_para)
        return;
    const CSealPartPara& p = *m_para;
    dc.save();
    dc.setPen(SolidPen(5));
    dc.setBrush(Qt::NoBrush);
    dc.setFont(SheetFont("宋体", 9));
    dc.drawRect(rect);
    // Whole units only: a width of 2264 gives six columns of 377, and the 2 units left over stay
    // between the last column and the outer border.
    const int cw = rect.width() / 6;
    const int rh = rect.height() / 2;
    auto number = [](double v) {
        CString text;
        text.Format("%.2f", v);
        return ToQ(text);
    };
    // The first column holds the row headings. The numbers in the printed labels differ from the
    // record's: d2 is m_circle_diameter_1 and d1 is m_circle_diameter_3. The loop and the column
    // width both count on six entries.
    const std::pair<const char*, QString> columns[] = {
        {"参数", QString::fromUtf8("数值")},
        {"外径(d2)", number(p.m_circle_diameter_1)},
        {"内径(d1)", number(p.m_circle_diameter_3)},
        {"孔径(L)", number(p.m_circle_diameter)},
        {"孔数量(n)", QString::number(p.m_circle_count)},
        {"中径(K)", number(p.m_circle_diameter_2)},
    };
    for (int c = 0; c < 6; ++c) {
        const int x = rect.left() + c * cw;
        const QRect label = Edges(x, rect.top(), x + cw, rect.top() + rh);
        const QRect cell = Edges(x, rect.top() + rh, x + cw, rect.top() + 2 * rh);
        dc.drawRect(label);
        dc.drawRect(cell);
        Text(dc, label, Qt::AlignCenter, QString::fromUtf8(columns[c].first));
        Text(dc, cell, Qt::AlignCenter, columns[c].second);
    }
    dc.restore();
}

namespace ruviri {

// Returns the dialog that was installed before, so a caller can put it back afterwards; passing an
// empty one brings back Qt's dialog.
SheetPrintDialog SetSheetPrintDialog(SheetPrintDialog dialog) {
    return std::exchange(PrintDialogHook(), std::move(dialog));
}

}  // namespace ruviri

/*
 * Loads a G-code program into a queue list, has the main view draw it and saves the list again. A
 * load passes from LoadGCodeFile to ParseGCodeLines, which fills a fresh reader, swaps it in once
 * the whole program is accepted, builds the display segments and ends in PublishSegments. The
 * global g_GCodePanelPath holds bare pointers to the segments owned by m_segments, so a change to
 * that list has to empty or republish the path. Loading and clearing are turned away while the
 * card has a cutting thread.
 */
#include "ui/DlgLeft4.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "app/document/GCodePanelPath.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "io/import/DrawingImport.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/MessageBox.h"
#include "ui/DlgLeftInfoPannel.h"
#include "ui/MainFrame.h"
#include "view/RuviRIView.h"

bool g_bGCodeJob = false;
double g_dGCodeExtent[4] = {};

namespace {

constexpr const char* kStateWords[4] = {"in queue", "sent", "processed", "skipped"};
constexpr int kRapidTool = 7;
constexpr int kTextCannotReadFile = 9640;
constexpr int kTextNotSaved = 9641;
constexpr int kTextProgramInUse = 9642;

// Drops line ends too, since readLine keeps them: "G01 X10 Y5" with its newline becomes
// "G01X10Y5", and a line of blanks becomes empty, which the parser skips. The cast keeps isspace
// defined for bytes above 127, which can be negative as char.
std::string WithoutBlanks(const std::string& line) {
    std::string text;
    for (const char c : line)
        if (!std::isspace(static_cast<unsigned char>(c)))
            text += c;
    return text;
}

}  // namespace

// Hands out a reference to one shared function, so assigning to the result replaces the chooser
// for later opens and saves.
std::function<QString(QWidget*, bool)>& CDlgLeft4::FileChooserHook() {
    static std::function<QString(QWidget*, bool)> hook = [](QWidget* parent, bool save) {
        if (save)
            return QFileDialog::getSaveFileName(parent, QString(), "NC code.nc",
                                                "G-Code files(*.nc *.ncc *.ngc *.tap *.gcode *.txt)");
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            "G-Code files(*.nc *.ncc *.ngc *.tap *.txt *.gcode)");
    };
    return hook;
}

CDlgLeft4::CDlgLeft4(QWidget* parent, CNewMotionCard& card)
    : CLeftPanel(kTemplate, kTemplateSize, PanelLook::VariantB, parent), m_pCard(&card) {
    m_pList = Place(new QTableWidget(0, 3), 1590, {4, 4, 306, 360});
    m_pList->setHorizontalHeaderLabels({"#", "Code", "State"});
    m_pList->setColumnWidth(0, 50);
    m_pList->setColumnWidth(1, 160);
    m_pList->setColumnWidth(2, 80);
    m_pList->verticalHeader()->hide();
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->setStyleSheet(
        "QTableWidget { background: rgb(200, 200, 200); color: rgb(10, 10, 255); }"
        "QTableWidget::item { background: white; }");
    AddButton(1593, "Open", {4, 370, 48, 16});
    AddButton(1594, "Save", {56, 370, 48, 16});
    AddButton(1595, "Clear", {108, 370, 48, 16});
    AddButton(1596, "Cut", {160, 370, 48, 16});
    AddButton(1597, "Copy", {212, 370, 48, 16});
    AddButton(1598, "Paste", {264, 370, 46, 16});
    AddCheck(1609, "", {4, 392, 300, 12});
    for (const auto& [id, tip] :
         {std::pair{1599, "Top"}, {1600, "Front"}, {1601, "Side"}, {11095, "Rotate"}}) {
        QPushButton* view = AddButton(id, tip, {4, 408, 40, 16});
        view->setToolTip(tip);
        view->hide();
    }
    BindCheck(1609, &m_bCustomFeedrate);
    connect(Item<QPushButton>(1593), &QPushButton::clicked, this, &CDlgLeft4::OnBnClickedOpen);
    connect(Item<QPushButton>(1594), &QPushButton::clicked, this, &CDlgLeft4::OnBnClickedSave);
    connect(Item<QPushButton>(1595), &QPushButton::clicked, this, &CDlgLeft4::ClearQueue);
    connect(Item<QCheckBox>(1609), &QCheckBox::clicked, this, &CDlgLeft4::OnBnClickedCustomFeedrate);
    connect(m_pList, &QTableWidget::cellClicked, this, [this](int row, int) { OnNMClickQueueList(row); });
    auto viewAngles = [this](float x, float y, float z) {
        if (MainFrame() != nullptr && MainFrame()->View() != nullptr)
            MainFrame()->View()->SetViewRotation(x, y, z);
    };
    // The origin setting is read at the click, not at construction: position 1 passes 90 as the
    // third angle, other values pass 0.
    connect(Item<QPushButton>(1599), &QPushButton::clicked, this,
            [this, viewAngles] { viewAngles(0, 0, Card().m_Para.m_bOriginPosition == 1 ? 90.0f : 0.0f); });
    connect(Item<QPushButton>(1600), &QPushButton::clicked, this, [viewAngles] { viewAngles(-90, 0, 0); });
    connect(Item<QPushButton>(1601), &QPushButton::clicked, this, [viewAngles] { viewAngles(-90, 0, -90); });
    connect(Item<QPushButton>(11095), &QPushButton::clicked, this, [this] {
        if (MainFrame() != nullptr && MainFrame()->View() != nullptr)
            MainFrame()->View()->ToggleRotateMode();
    });
    m_pReader->Reset(CPoint3D(0, 0, 0));
    // The card's setting has to reach the member before UpdateData(false) carries it to the check
    // box, or the box would show the member's initial 0.
    m_bCustomFeedrate = Card().m_Para.m_bCheckUseCustomFeedrate;
    UpdateData(false);
    ApplyLook();
}

CDlgLeft4::~CDlgLeft4() {
    // The path's pointers would dangle once m_segments is destroyed after this body, so a path of
    // the same length is emptied first.
    if (g_GCodePanelPath.segments.size() == m_segments.size())
        g_GCodePanelPath = GCodePanelPath{};
    g_bGCodeJob = false;
}

void CDlgLeft4::SetTexts() {
    ApplyControlTexts(
        this, {{1593, 153}, {1594, 154}, {1595, 155}, {1596, 156}, {1597, 157}, {1598, 158}, {1609, 159}});
}

bool CDlgLeft4::RefusedWhileCutting() {
    // The cutting thread reads the reader's blocks while it runs: they stay until it has ended.
    if (!Card().HasCuttingThread(1))
        return false;
    AfxMessageBox(GetLangText(kTextProgramInUse).GetString(), MB_OK | MB_ICONWARNING);
    return true;
}

// The guarded way to empty the queue. ResetQueue makes no test of its own; ParseGCodeLines calls
// it directly in the middle of a load.
void CDlgLeft4::ClearQueue() {
    if (RefusedWhileCutting())
        return;
    ResetQueue();
}

void CDlgLeft4::ResetQueue() {
    m_pList->setRowCount(0);
    // The path goes before the segments it points to.
    g_GCodePanelPath = GCodePanelPath{};
    m_segments.clear();
    m_items.clear();
    m_dJobWidth = 0.0;
    m_dJobHeight = 0.0;
    // The placement commands read the extent: an empty queue has none.
    std::fill(std::begin(g_dGCodeExtent), std::end(g_dGCodeExtent), 0.0);
    m_pReader->Reset(CPoint3D(0, 0, 0));
    m_builder.Clear();
    g_bGCodeJob = false;
    PublishSegments();
}

bool CDlgLeft4::LoadGCodeFile(const CString& path) {
    if (RefusedWhileCutting())
        return false;
    // The file is read before the queue goes: one that cannot be read leaves the program that
    // was loaded.
    std::vector<std::string> lines;
    if (!ReadGCodeLines(path, lines)) {
        AfxMessageBox(ruviri::FormatLangText(kTextCannotReadFile, path), MB_OK | MB_ICONWARNING);
        return false;
    }
    // A program the reader refuses would run as something else than it says, or not at all: it
    // is not loaded, and the operator is told the file and the line.
    if (!ShowReaderReport(ParseGCodeLines(std::move(lines)), FileNameOf(path)))
        return false;
    // Has to come after the parse, whose ResetQueue turns the flag off. A refused program returns
    // earlier and leaves the flag as it was.
    g_bGCodeJob = true;
    if (MainFrame() != nullptr && MainFrame()->LeftInfoPanel() != nullptr)
        MainFrame()->LeftInfoPanel()->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kGCodeTab);
    return true;
}

void CDlgLeft4::OnBnClickedOpen() {
    // Tested before the chooser opens, so the operator is not asked for a file in vain;
    // LoadGCodeFile tests again once the chooser has closed.
    if (RefusedWhileCutting())
        return;
    const QString path = FileChooserHook()(this, false);
    if (path.isEmpty())
        return;
    LoadGCodeFile(CString(path.toUtf8().constData()));
}

// Appends to lines without emptying it first. An empty file gives no lines and still counts as
// read.
bool CDlgLeft4::ReadGCodeLines(const CString& path, std::vector<std::string>& lines) {
    QFile file(QString::fromUtf8(path.GetString()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd())
        lines.push_back(file.readLine().toStdString());
    return true;
}

// Makes no test for a cutting thread, so the caller has to do it first, as LoadGCodeFile does.
// Input without a single non-blank line meets no refusal and replaces the queue with an empty
// program.
ReaderReport CDlgLeft4::ParseGCodeLines(std::vector<std::string> lines) {
    // Read apart from the loaded program, which stays until this one is accepted.
    auto reader = std::make_unique<CGCodeReader>();
    reader->SetRapidFeed(Card().m_Para.m_dAxisXYAirSpeed[kRapidTool] * 1000.0);
    reader->Reset(CPoint3D(0, 0, 0));
    std::vector<_GCodeItem> items;
    int number = 0;
    for (const std::string& line : lines) {
        ++number;
        const std::string text = WithoutBlanks(line);
        if (text.empty())
            continue;
        _GCodeItem item;
        item.text = text;
        reader->ReadLine(CString(text.c_str()), number);
        if (!reader->GetReport().IsAccepted())
            return reader->GetReport();
        item.blockNumber = reader->GetLastBlockNumber();
        items.push_back(std::move(item));
    }
    // Must stand before the swap: ResetQueue resets whatever reader m_pReader holds and would wipe
    // the new program.
    ResetQueue();
    m_pReader = std::move(reader);
    m_items = std::move(items);
    m_builder.Clear();
    m_builder.Build(*m_pReader, 1.0, true);
    const double originX = Card().m_Para.m_dTableOriginX;
    const double originY = Card().m_Para.m_dTableOriginY;
    m_segments.clear();
    // Only the copies are moved by the table origin; the builder's own segments stay in program
    // coordinates.
    for (LineSegment* segment : m_builder.GetSegments()) {
        auto copy = std::make_unique<LineSegment>(*segment);
        CPoint3D start = copy->GetStartPoint(), end = copy->GetEndPoint();
        start.m_dX += originX;
        start.m_dY += originY;
        end.m_dX += originX;
        end.m_dY += originY;
        copy->SetStartPoint(start);
        copy->SetEndPoint(end);
        m_segments.push_back(std::move(copy));
    }
    FillQueueList();
    m_builder.ComputeBounds();
    const CPoint3D& low = m_builder.GetMinPoint();
    const CPoint3D& high = m_builder.GetMaxPoint();
    m_dJobWidth = high.m_dX - low.m_dX;
    m_dJobHeight = high.m_dY - low.m_dY;
    // The bounds lack the table origin, so the centre adds it while the size does not need it: x
    // from 10 to 50 with an origin of 100 gives centre 130 and width 40.
    g_dGCodeExtent[0] = (high.m_dX + low.m_dX) / 2 + originX;
    g_dGCodeExtent[1] = (high.m_dY + low.m_dY) / 2 + originY;
    g_dGCodeExtent[2] = m_dJobWidth;
    g_dGCodeExtent[3] = m_dJobHeight;
    PublishSegments();
    return m_pReader->GetReport();
}

// Stores plain pointers; ownership stays with m_segments. The extent has to be up to date before
// the call, as the centre is taken from it.
void CDlgLeft4::PublishSegments() {
    GCodePanelPath& path = g_GCodePanelPath;
    path.segments.clear();
    for (const auto& segment : m_segments)
        path.segments.push_back(segment.get());
    path.centerX = g_dGCodeExtent[0];
    path.centerY = g_dGCodeExtent[1];
    path.width = m_dJobWidth;
    path.height = m_dJobHeight;
    RefreshPath();
}

void CDlgLeft4::RefreshPath() {
    // The view draws the frame's program: the straight pieces as they now stand.
    if (MainFrame() == nullptr)
        return;
    std::vector<GCodePathSegment> program;
    for (const LineSegment* segment : g_GCodePanelPath.segments) {
        GCodePathSegment piece;
        piece.m_ptStart = segment->GetStartPoint();
        piece.m_ptEnd = segment->GetEndPoint();
        piece.m_bMoveKind1 = segment->IsRapid() ? 1 : 0;
        program.push_back(piece);
    }
    // The pieces carry their end points by value, so the frame does not depend on how long the
    // segments live.
    MainFrame()->SetGCodeProgram(std::move(program), MainFrame()->GetExecutingSegment());
    if (MainFrame()->View() != nullptr)
        MainFrame()->View()->update();
}

void CDlgLeft4::FillQueueList() {
    m_pList->setRowCount(0);
    m_pList->setRowCount(static_cast<int>(m_items.size()));
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        m_pList->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        m_pList->item(i, 0)->setTextAlignment(Qt::AlignCenter);
        m_pList->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(m_items[i].text)));
        // The clamp keeps the index inside the four words: a state of 5 would show as "skipped"
        // and -1 as "in queue".
        m_pList->setItem(i, 2, new QTableWidgetItem(kStateWords[std::clamp(m_items[i].state, 0, 3)]));
        m_pList->item(i, 2)->setTextAlignment(Qt::AlignCenter);
    }
}

// Goes from the row to its item by the number shown in column 0 (7 means index 6), then from the
// item's block to a display segment, and by that segment's element index to a list of builder
// segments. The last entry gets the mark, so a list of 4, 5, 6 marks 6. If an index is out of
// range or the list is empty, the old mark stays.
void CDlgLeft4::OnNMClickQueueList(int row) {
    const QTableWidgetItem* first = m_pList->item(row, 0);
    const int index = first != nullptr ? first->text().toInt() - 1 : -1;
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    const int block = m_items[index].blockNumber;
    if (block >= 0 && block < static_cast<int>(m_segments.size())) {
        const int source = m_segments[block]->GetElementIndex();
        const auto& indices = m_builder.GetBlockSegmentIndices();
        if (source >= 0 && source < static_cast<int>(indices.size()) && !indices[source].empty())
            m_iMarkedSegment = indices[source].back();
    }
    if (MainFrame() != nullptr && MainFrame()->View() != nullptr)
        MainFrame()->View()->update();
    SetTexts();
}

void CDlgLeft4::OnBnClickedSave() {
    const QString path = FileChooserHook()(this, true);
    if (path.isEmpty())
        return;
    // Taken from the list's code column, which holds the text without blanks: "G01 X10" is saved
    // as "G01X10", and blank lines of the loaded file are gone.
    QByteArray text;
    for (int row = 0; row < m_pList->rowCount(); ++row)
        if (const QTableWidgetItem* code = m_pList->item(row, 1))
            text += code->text().toUtf8() + "\n";
    const std::string target = path.toUtf8().toStdString();
    const ruviri::AtomicWriteResult written =
        ruviri::WriteFileAtomically(target, std::string_view(text.constData(), text.size()));
    if (!written) {
        AfxMessageBox(ruviri::FormatLangText(kTextNotSaved, target, written.error), MB_OK | MB_ICONWARNING);
    }
}

void CDlgLeft4::OnBnClickedCustomFeedrate() {
    // Fetches the box's new state into the member first; otherwise the card would get the old
    // value.
    UpdateData(true);
    Card().m_Para.m_bCheckUseCustomFeedrate = m_bCustomFeedrate;
}

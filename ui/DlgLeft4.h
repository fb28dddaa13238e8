#pragma once
// The G-code job queue page of the left pane: one G-code program as a queue of lines, each with
// its number, its code and a state word. Loading runs every line through the G-code reader; the
// reader's motion blocks become straight display segments moved by the table origin, which the
// main view draws, and the program's extent is kept. While a program is loaded the cutting run
// takes this page's blocks instead of the job's curves.
#include <memory>
#include <string>
#include <vector>

#include "io/GCodePath.h"
#include "io/GCodeReader.h"
#include "ui/LeftPanel.h"

class CNewMotionCard;
class QTableWidget;

// One queued line.
struct _GCodeItem {
    std::string text;  // the line without blanks, comments kept
    int state = 0;     // 0 in queue, 1 sent, 2 processed, 3 skipped
    std::string secondText;
    int blockNumber = -1;  // the reader's last block once the line ran; -1 none yet
    std::vector<std::string> words;
};

// A G-code program is loaded through the page: the cutting thread runs it.
extern bool g_bGCodeJob;
// Centre x and y of the program on the table, its width and height (mm).
extern double g_dGCodeExtent[4];

class CDlgLeft4 : public CLeftPanel {
    Q_OBJECT
public:
    static constexpr int kTemplate = 352;
    static constexpr QSize kTemplateSize{316, 450};

    CDlgLeft4(QWidget* parent, CNewMotionCard& card);
    ~CDlgLeft4() override;

    void SetTexts();
    // Empties the queue, the display segments and the reader; no program loaded. Refused with a
    // message while the card's cutting thread runs (it reads the reader's blocks).
    void ClearQueue();
    // A program from the document's file open: read, then the queue cleared and loaded, and the
    // page brought to the front. A file that cannot be opened, or a program the reader refuses,
    // is named in a message (the refusal with its line) and leaves the queue and its program as
    // they were (false); refused with a message while the card's cutting thread runs (false).
    bool LoadGCodeFile(const CString& path);
    // The lines of the file; false when it cannot be opened.
    static bool ReadGCodeLines(const CString& path, std::vector<std::string>& lines);
    // Reads the program; once the reader accepts it, it replaces the queue and its program. A
    // refused program changes nothing: the reader's report says why.
    ReaderReport ParseGCodeLines(std::vector<std::string> lines);
    void FillQueueList();
    void OnBnClickedOpen();
    void OnBnClickedSave();
    void OnNMClickQueueList(int row);
    void OnBnClickedCustomFeedrate();
    // After the document moved the path (the transfer or alignment commands): the view redraws.
    void RefreshPath();

    std::vector<PointSegment*> GetBlockList() const { return m_pReader->GetBlocks(); }
    double GetJobWidth() const { return m_dJobWidth; }
    double GetJobHeight() const { return m_dJobHeight; }
    int GetMarkedSegment() const { return m_iMarkedSegment; }
    const std::vector<_GCodeItem>& Items() const { return m_items; }
    QTableWidget* QueueList() const { return m_pList; }

    // The save chooser (tests answer it); empty: cancelled.
    static std::function<QString(QWidget*, bool save)>& FileChooserHook();

private:
    void ResetQueue();
    // True (after a message) while the card's cutting thread runs.
    bool RefusedWhileCutting();
    void PublishSegments();
    CNewMotionCard& Card() const { return *m_pCard; }

    CNewMotionCard* m_pCard;  // the card given at construction
    QTableWidget* m_pList = nullptr;
    std::unique_ptr<CGCodeReader> m_pReader = std::make_unique<CGCodeReader>();
    CGCodePath m_builder;
    std::vector<_GCodeItem> m_items;
    std::vector<std::unique_ptr<LineSegment>> m_segments;
    int m_iMarkedSegment = 0;
    double m_dJobWidth = 250.0;
    double m_dJobHeight = 130.0;
    int m_bCustomFeedrate = 0;
};

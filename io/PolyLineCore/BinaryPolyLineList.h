#pragma once
// Reads the text of a plotter file in the HPGL instruction style into integer polylines, one
// per pen-down run, and 21-point circle marks. Coordinates stay in plotter units; the
// importing caller scales them.
#include "io/PolyLineCore/OL_List.h"
#include "io/PolyLineCore/PolyLineX.h"
#include "io/ReaderReport.h"
#include "platform/mfc/Mfc.h"

class CBinaryPolyLineList : public OL_List {
public:
    CBinaryPolyLineList() = default;
    ~CBinaryPolyLineList() override;

    // Appends the polylines of the text to the list: 1 after a parse. 0 when the text is refused
    // (fewer than 10 characters, no plotter text, a damaged encoded polyline); the list and its
    // fields are then unchanged and GetReport says why. Instructions the reader does not draw
    // are passed over with their parameters; those that would have changed the drawing are
    // counted by name in the report.
    int ParseHPGLText(CString text);
    // Joins a new polyline onto the tail polyline when CPolyLineX::TryJoin takes it (the new
    // one is then deleted, result 1); otherwise appends it.
    int Add(OL_Object* node) override;
    // Removes and deletes every polyline.
    void RemoveAll() override;

    double GetPNValue() const { return m_dPNValue; }
    int GetCurrentPen() const { return m_nCurrentPen; }
    int GetCharWidth() const { return m_nCharWidth; }
    int GetCharHeight() const { return m_nCharHeight; }
    // The report of the last parse.
    const ReaderReport& GetReport() const { return m_report; }

protected:
    int m_nCurrentPen = 1;  // kept from one parse to the next
    int m_nCharWidth = 0;   // plotter units, from SI
    int m_nCharHeight = 0;
    double m_dPNValue = 0.0;  // the last PN value / 1000; reset by every parse
    ReaderReport m_report;

    friend class HpglParser;
};

// Reads the archive's whole file (as many bytes as its length) and parses it.
CArchive& operator>>(CArchive& ar, CBinaryPolyLineList& list);

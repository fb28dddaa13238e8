#pragma once
// Interprets G-code programs line by line into an ordered list of motion blocks. The dialect:
// G0, G1, G2, G3 and G38.2, the dwell G4 (P in seconds), the planes G17 to G19, the units G20
// and G21, the distance modes G90 and G91, the arc-centre modes G90.1 and G91.1, the words
// X Y Z I J K R F S P, and comments from ';' and in parentheses. Words that change nothing
// geometric (spindle, coolant, tools, length compensation, work offsets G54-G59, G80, homing
// G28/G30) are passed over. What would move the head somewhere the program did not mean refuses
// the whole program with the number of its first such line: parameters and expressions, O
// words, motion codes the reader does not know (splines, threading, probing variants, canned
// cycles), coordinate-system changes, cutter radius compensation (G41, G42), inverse-time feed
// (G93), arcs with neither a centre nor a radius that fits, and words whose number cannot be
// read. A refused program keeps only its start block.
//
// The list always starts with the start block made by Reset (number -1, not a move). Every
// block is in millimetres: an inch program's words are converted as they are read.
#include <vector>

#include "geometry/math/Point3D.h"
#include "geometry/records/PointSegment.h"
#include "io/ReaderReport.h"
#include "platform/mfc/Mfc.h"

// The value of a coordinate or centre word that the line does not have.
inline constexpr double MissingGCodeValue = 1e10;
bool IsMissingGCodeValue(double value);

// Drops everything after the first ';' (the ';' stays), then every text in parentheses (a
// parenthesis left open runs to the end of the line), then every blank.
void StripGCodeComment(CString& line);
// Appends the words of the line: a letter run followed by a number (G1X10.5Y-3 gives G1, X10.5
// and Y-3); digits with no letter before them form a word of their own.
void SplitGCodeWords(CStringArray& words, const CString& line);
// The value of the first word with the letter, 0 when there is none.
double GetGCodeWordValue(const CStringArray& words, char letter);
// The values of all words with the letter, in line order, in single precision.
std::vector<float> GetGCodeValues(const CStringArray& words, char letter);
// The base point with the X, Y and Z words of the line applied.
CPoint3D ReadTargetPoint(const CStringArray& words, const CPoint3D& current, bool absolute);
// A copy of base; each present value replaces (absolute) or is added to (incremental) its axis.
CPoint3D ApplyAxisValues(const CPoint3D& base, double x, double y, double z, bool absolute);
// The centre of an arc in XY from I, J, K (absolute or relative to the start), or from R when
// the line has neither I nor J. The reader takes an arc's centre in the program's plane: from
// the plane's two centre words (I J, K I or J K), or from R when the line has neither.
CPoint3D ReadArcCenter(const CStringArray& words, const CPoint3D& start, const CPoint3D& end,
                       bool centerAbsolute, bool clockwise);
// The centre of the arc of signed radius r from start to end in the plane (0 XY, 1 ZX, 2 YZ);
// a negative r selects the arc of more than half a turn. Clockwise is seen from the positive end
// of the plane's normal (Z, Y or X). The centre's coordinate off the plane is 0 in XY and the
// start's in the other planes.
CPoint3D ArcCenterFromRadius(const CPoint3D& start, const CPoint3D& end, double radius, bool clockwise,
                             int plane = 0);

bool IsGCodeNumberChar(char ch);
bool IsGCodeLetter(char ch);
char ToUpperGCodeChar(char ch);

class CGCodeReader {
public:
    CGCodeReader();
    ~CGCodeReader();
    CGCodeReader(const CGCodeReader&) = delete;
    CGCodeReader& operator=(const CGCodeReader&) = delete;

    // Deletes every block and starts a program at the point with its start block. The unit,
    // distance and arc-centre modes, the feeds and the spindle speed carry over.
    void Reset(const CPoint3D& point);
    // Strips the comment, splits the line and interprets its words. lineNumber names the line in
    // a refusal; 0 counts the lines read since Reset. Null once the program is refused.
    PointSegment* ReadLine(const CString& line, int lineNumber = 0);
    // The block made by the line's last G code, or null (also for a refused line).
    PointSegment* InterpretWords(const CStringArray& words);
    // Feeds the lines of a file as both users prepare them (blanks removed, empty lines
    // skipped), numbered from 1, and stops at the first refused line.
    const ReaderReport& ReadProgram(const std::vector<CString>& lines);
    // Accepted, or refused with the line that stopped the program; cleared by Reset.
    const ReaderReport& GetReport() const { return m_report; }

    // The blocks read so far; valid until the next Reset or the reader's destruction.
    std::vector<PointSegment*> GetBlocks() const;
    void SetRapidFeed(double feed) { m_dRapidFeed = feed; }
    void SetArcCenterAbsolute(bool absolute) { m_bArcCenterAbsolute = absolute; }
    // -1 right after Reset.
    int GetLastBlockNumber() const { return m_nBlockCounter - 1; }

    // The axis and arc words of one line, read once for all its G codes.
    struct LineValues {
        double x, y, z;     // last X, Y, Z word or MissingGCodeValue
        double i, j, k, r;  // last I, J, K, R word or MissingGCodeValue
        double firstR;      // first R word, 0 when there is none
    };

private:
    PointSegment* InterpretLine(const CStringArray& words, int lineNumber);
    // False (and the program refused) when the words hold something the reader must not pass over.
    bool CheckWords(const CStringArray& words, int lineNumber);
    void RefuseProgram(const CString& message);
    PointSegment* ExecuteGCode(float code, const LineValues& words);
    PointSegment* AddLinearBlock(const CPoint3D& target, bool rapid);
    PointSegment* AddArcBlock(const CPoint3D& target, bool clockwise, const LineValues& words);
    // A G4 dwell: a block where the program stands that waits the seconds; null for none.
    PointSegment* AddDwellBlock(double seconds);
    // Adds the block to the list, numbered with the line it was read from.
    PointSegment* Append(PointSegment* block, const CPoint3D& target);
    bool IsZOnlyMove(const CPoint3D& target) const;
    void DeleteBlocks();

    bool m_bMetric = true;
    bool m_bAbsolute = true;
    bool m_bArcCenterAbsolute = false;
    float m_fModalMotion = -1.0f;
    CPoint3D m_ptCurrent;  // millimetres, whatever unit the program is in
    int m_nBlockCounter = 0;
    int m_nPlane = 0;      // 0 XY, 1 XZ, 2 YZ
    double m_dFeed = 0.0;  // millimetres
    double m_dRapidFeed = 300.0;
    double m_dSpindleSpeed = 0.0;
    std::vector<PointSegment*> m_blocks;  // owned
    CPoint3D m_ptStart;                   // the point of the last Reset
    int m_nLinesRead = 0;                 // since Reset
    int m_nLine = 0;                      // the line being interpreted
    double m_dLineP = 0.0;                // the P word of that line, 0 when it has none
    ReaderReport m_report;
};

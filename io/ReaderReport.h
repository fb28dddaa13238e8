#pragma once
// What a reader of an outside drawing file hands back beside its result: whether the file was
// accepted or refused (with the one message that says why), and the instructions or words it
// passed over although they would have changed the drawing, counted by name. The import shows
// it in one message box and writes it to the log; a refused file adds nothing to the job.
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/Mfc.h"

class ReaderReport {
public:
    bool IsAccepted() const { return m_strRefusal.IsEmpty(); }
    // The reason of the refusal in the operator's language; empty while accepted.
    const CString& GetRefusal() const { return m_strRefusal; }
    // The first refusal stands; later ones are dropped.
    void Refuse(const CString& message);

    // name: the instruction or word as the file writes it ("AA", "LB", "G5.2").
    void CountNotImported(const std::string& name, int count = 1);
    int GetNotImportedCount(const std::string& name) const;
    // In the order the names were first met.
    const std::vector<std::pair<std::string, int>>& GetNotImported() const { return m_notImported; }

    // Accepted with nothing passed over: there is nothing to tell the operator.
    bool IsClean() const { return IsAccepted() && m_notImported.empty(); }
    void Clear();

    // The text of the one message box: the file, refused or imported, and the counts.
    CString GetMessageText(const CString& fileName) const;

private:
    CString m_strRefusal;
    std::vector<std::pair<std::string, int>> m_notImported;
};

// Tells the operator what the report holds: one message box (only when it is not clean) and a log
// line. Returns whether the file was accepted, so that the import adds nothing when it was not.
bool ShowReaderReport(const ReaderReport& report, const CString& fileName);

// Language text id; when the language table has none (no language file loaded) the built-in
// English text, so a report is never shown blank.
CString ReaderReportText(int id);

// Numbers of the report's language texts.
namespace ReportTextId {
inline constexpr int kRefusedFile = 1700;        // "The file %s was not imported: %s"
inline constexpr int kImportedWithNotes = 1701;  // "The file %s was imported. Not imported:"
inline constexpr int kNotImportedCount = 1702;   // "%s: %d"
inline constexpr int kNoPlotterInstructions = 1703;
inline constexpr int kDamagedEncodedPolyline = 1704;  // "... at byte %d ..."
inline constexpr int kGCodeParameters = 1705;         // "line %d: ..."
inline constexpr int kGCodeOWords = 1706;             // "line %d: ..."
inline constexpr int kGCodeMotionCode = 1707;         // "line %d: ... G%s ..."
inline constexpr int kGCodeNumber = 1708;             // "line %d: ... %s ..."
inline constexpr int kGCodeCoordinateSystem = 1709;   // "line %d: ... G%s ..."
inline constexpr int kFontCharTooLarge = 1710;        // "... %s ... %d ..."
inline constexpr int kFontTextTooLarge = 1711;
inline constexpr int kGCodeSubprogram = 1712;          // "line %d: ... %s ..."
inline constexpr int kGCodeCutterCompensation = 1713;  // "line %d: G%s ..."
inline constexpr int kGCodeInverseTimeFeed = 1714;     // "line %d: ..."
inline constexpr int kGCodeArcWithoutCentre = 1715;    // "line %d: ..."
inline constexpr int kGCodeArcNotPlaced = 1716;        // "line %d: ..."
inline constexpr int kFontNotRead = 9720;              // "... %s ..."
}  // namespace ReportTextId

#pragma once
// The path bar: a strip of picture buttons beside the tool-button bar that opens the generate-path
// window, the path list and the two tool libraries. The bar owns the generate-path window and the
// path list, both made once and hidden with it, and other windows reach the path list through it.
#include <QDialog>

#include "platform/mfc/Mfc.h"

class CDlgGntPath;
class CDlgPathList;
class CNewMotionCard;
class CRuviRIDoc;
class QToolButton;

class CDlgInfillPath : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 30136;
    static constexpr int kNewPathId = 2123;
    static constexpr int kPathListId = 2125;
    static constexpr int kToolLibraryId = 2122;
    static constexpr int kMillToolLibraryId = 2124;

    // Without a document the card's is used at each operation.
    CDlgInfillPath(CRuviRIDoc* document, QWidget* parent, CNewMotionCard& card);
    ~CDlgInfillPath() override;

    // The button texts and tooltips from the language table (again after a language switch).
    void SetTexts();

    void OnNewPath();          // 2123: the generate-path window
    void OnPathList();         // 2125: the path list
    void OnToolLibrary();      // 2122
    void OnMillToolLibrary();  // 2124
    void OnOK();               // "<<": hides the bar

    CDlgGntPath* GntPathWindow() const { return m_pGntPath; }
    CDlgPathList* PathListWindow() const { return m_pPathList; }
    QToolButton* Button(int id) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CNewMotionCard* m_pCard;
    CDlgPathList* m_pPathList = nullptr;  // child window, deleted with the bar
    CDlgGntPath* m_pGntPath = nullptr;    // likewise
};

#pragma once
// The generate-path window: two entries, a contour path and an infill path. A double click on
// one asks for the path parameters, makes a path group of that kind from the document's selected
// curves, generates its paths, appends it to the document's groups and shows the path list.
#include <QDialog>
#include <memory>

#include "platform/mfc/Mfc.h"

class CDlgPathList;
class CImageList;
class CNewMotionCard;
class CRuviRIDoc;
class CTreeCtrlEx;

class CDlgGntPath : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 746;
    static constexpr int kTreeId = 1000;  // the tree's object name

    // pathList is the list refreshed and shown after a group was added (may be null). Without a
    // document the card's document is used.
    CDlgGntPath(CRuviRIDoc* document, CDlgPathList* pathList, CNewMotionCard& card,
                QWidget* parent = nullptr);
    ~CDlgGntPath() override;

    // Caption, position, the two entries; shows the window.
    BOOL OnInitDialog();
    // The double click on the tree's selected entry: 0 the contour entry, 1 the infill entry.
    void OnTreeDoubleClick();
    // The same for an entry by its position, without a double click.
    void AddGroupOfKind(int position);

    CTreeCtrlEx* Tree() const { return m_pTree; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CRuviRIDoc* Document() const;

    CRuviRIDoc* m_pDocument;
    CDlgPathList* m_pPathList;
    CNewMotionCard& m_card;
    CTreeCtrlEx* m_pTree = nullptr;
    std::unique_ptr<CImageList> m_pImageList;
};

#pragma once
// The list of the job's curve names: one row per run of equally named curves, ticked; unticking
// a row hides every curve of that name, ticking shows them again. Modeless; its panel keeps it.
#include <QDialog>

class CGridListCtrlEx;
class CRuviRIDoc;

class CDlgCurveNames : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 617;
    static constexpr int kList = 1545;
    static constexpr int kRefresh = 2032;
    static constexpr int kNameColumn = 1;

    explicit CDlgCurveNames(CRuviRIDoc* document, QWidget* parent = nullptr);

    void SetDocument(CRuviRIDoc* document) { m_pDocument = document; }
    // Every live curve shown again, and one ticked row per run of equal names in job order.
    void FillNames();
    // The row's box changed: the live curves of its name take the box as their shown flag.
    void OnRowChecked(int row, bool checked);
    // Placed over the area (screen coordinates), 18 pixels shorter, and shown.
    void ShowOver(const QRect& area);

    CGridListCtrlEx* List() const { return m_pList; }

private:
    CRuviRIDoc* m_pDocument;
    CGridListCtrlEx* m_pList;
};

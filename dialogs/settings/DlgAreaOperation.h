#pragma once
// The area division tool bar: a narrow caption-less bar over the left edge of the view with which
// the operator divides one closed curve (with its holes) into pieces by drawing lines across it,
// step by step, undoes steps, and confirms or cancels. The division state (area paths, piece
// stack, area curve) lives in the view; the drawn line's step runs there too (mode 11).
#include <QDialog>
#include <polyclipping/clipper.hpp>

class CRuviRIDoc;
class CRuviRIView;
class QToolButton;

class CDlgAreaOperation : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 582;
    // RGB(152, 165, 242), the colour value 15902104.
    static constexpr unsigned kBackgroundColor = 15902104;
    static constexpr int kBarWidth = 96;
    static constexpr int kAreaMode = 11;
    static constexpr int kPickMode = 17;
    static constexpr int kDivisionLineTool = 7;

    // The document and view to work on (neither owned).
    CDlgAreaOperation(CRuviRIDoc* document, CRuviRIView* view, QWidget* parent = nullptr);

    // The panel button's step: every curve loses its temporary mark, the bar covers the view's
    // left edge (96 pixels wide), shows, and its check button is released.
    void ShowOverView();

    // 2014: a division step begins; the first one takes the one selected compound curve as area.
    void OnStart();
    // 2017: the last piece goes back into the area.
    void OnUndoStep();
    // 2015: the rest of the area becomes curves; the operation ends.
    void OnConfirm();
    // 2018: the pieces of the operation are deleted; the operation ends.
    void OnCancelDivision();
    // 2016: mode 17 while down, 0 when up.
    void OnCheckMode();
    // 1: mode 0 and hidden; the division state stays in the view.
    void OnClose();

    QToolButton* Button(int id) const;

protected:
    void reject() override { OnClose(); }

private:
    bool HasCurves() const;
    // A division piece of class "A" from a closed path (mm x 10000).
    void AddPathCurve(const ClipperLib::Path& path);

    CRuviRIDoc* m_pDocument;
    CRuviRIView* m_pView;
    int m_bCheck = 0;
};

#pragma once
// The nesting client view: a strip along the screen's right edge with one tile per part of the
// drawing (an outer curve with its inner curves): a preview, the part's size and an editable
// count. A double click on a tile hands a moved copy of the part to the main view, where the
// operator places copies by hand; each placement lowers the count, and placing ends at zero.
// With mirrored pairs every part stands beside its mirror image in the same colour. The
// document creates the strip once and keeps it; the operator cannot close it.
#include <QDialog>

#include <QFont>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "machine/parameters/MachineParameters.h"
#include "platform/mfc/Mfc.h"
#include "platform/nestkernel/NestTask.h"

class CCompoundCurve;
class CNumEdit;
class CRuviRIDoc;
class PartViewWnd;
class QLabel;

class CDlgNestClientView : public QDialog {
    Q_OBJECT
public:
    using CurveGroups = std::vector<std::vector<CCompoundCurve*>>;
    static constexpr int kTemplateId = 580;
    static constexpr COLORREF kBackgroundColor = 0x64C864;  // RGB(100, 200, 100)
    static constexpr int kTextCaption = 982;
    static constexpr int kTextCount = 759;
    static constexpr int kPartPriority = 10;
    static constexpr int kGroupLimit = 101;

    // The document whose floating list the copies go to; the parameter record read (the card's
    // by default).
    explicit CDlgNestClientView(CRuviRIDoc* document = nullptr, const MachineParameters* para = nullptr,
                                QWidget* parent = nullptr);
    ~CDlgNestClientView() override;

    void SetDocument(CRuviRIDoc* document) { m_pDocument = document; }

    // Removes every part, tile and curve group; colours go on cycling.
    void ResetParts();
    // Takes the groups over (the document's curves stay the document's); with mirrored pairs
    // each group is followed by its mirror about the x axis. The argument ends empty.
    void AddCurveGroups(CurveGroups& groups);
    // One kernel part and one tile per non-empty group.
    void BuildNestParts();
    // The main view's count of one placement: false once the last copy was placed (placing
    // ends), and when the parts were reset while a copy floated.
    bool OnPartPlaced(bool placed);
    // What a double click at the point (client pixels) does: prepares the copy of the tile there.
    void OnDoubleClickAt(const QPoint& point);

    // The tiles.
    int GetTileCount() const { return static_cast<int>(m_vecPartViews.size()); }
    PartViewWnd* PartView(int tile) const { return m_vecPartViews[tile]; }
    QLabel* SizeLabel(int tile) const { return m_vecSizeLabels[tile]; }
    QLabel* CountLabel(int tile) const { return m_vecCountLabels[tile]; }
    CNumEdit* CountEdit(int tile) const { return m_vecCountEdits[tile]; }
    const ZavaDivedevuz::NestPartListPtr& NestParts() const { return m_pNestPartList; }
    const QFont& TileFont() const { return m_font; }

    // What the document's command ID_NEST_CLIENT_VIEW does with the groups it collected, in its order: on
    // first use (a null view) the view is created hidden without a parent; ResetParts;
    // hideCurves; the view goes to the screen's right edge and is shown; beforeBuild (the main
    // view's busy flag and WM_VIEW_PROGRESS_BEGIN); AddCurveGroups and BuildNestParts; afterBuild
    // (WM_VIEW_PROGRESS_END); the window is updated. Returns the view, which the document keeps and deletes.
    static CDlgNestClientView* RunClientViewCommand(CDlgNestClientView* view, CRuviRIDoc* document,
                                                    CurveGroups& groups,
                                                    const std::function<void()>& hideCurves,
                                                    const std::function<void()>& beforeBuild,
                                                    const std::function<void()>& afterBuild);

    CurveGroups m_vecPartCurveGroups;
    ZavaDivedevuz::NestPartListPtr m_pNestPartList;
    std::map<std::int64_t, COLORREF> m_mapPartColor;
    int m_iColorIndex = -1;
    int m_bManual = 0;
    int m_iPlacingPart = -1;
    int m_iWheelSteps = 0;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

public:
    // OK, Enter, Escape and close do nothing: the strip stays until the document ends it.
    void accept() override {}
    void reject() override {}

private:
    void AddTile(const ZavaDivedevuz::NestPartPtr& nestPart);
    void DeleteTiles();
    bool Mirrored() const { return m_pPara->m_bMirroredPairs != 0; }

    CRuviRIDoc* m_pDocument = nullptr;
    const MachineParameters* m_pPara = nullptr;
    std::vector<PartViewWnd*> m_vecPartViews;
    std::vector<QLabel*> m_vecSizeLabels;
    std::vector<QLabel*> m_vecCountLabels;
    std::vector<CNumEdit*> m_vecCountEdits;
    std::vector<CCompoundCurve*> m_vecMirroredCopies;  // owned
    QFont m_font;
};

// The main view's count of one placement in the placing state: true when the document's client
// view says that was the last copy (the view then leaves the state and shows text 685); false
// without a client view.
bool CountNestClientPlacement(CRuviRIDoc& document);

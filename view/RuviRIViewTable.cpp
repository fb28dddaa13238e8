// The main view's commands that act on the machine table rather than on the drawing: the stop
// point, "move here", the table origin and the further origins with their generated menu items,
// the background picture, the display language and the display unit.
#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>
#include <algorithm>
#include <string>

#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "view/QtTranslations.h"
#include "view/RuviRIView.h"

namespace {

// Each generated range: its first number assigns to the table origin (#1); first + n names
// further origin n + 1 in each of the three ranges.
constexpr unsigned kAssignOrigin = ID_ASSIGN_ORIGIN_FIRST;
constexpr unsigned kDeleteOrigin = ID_DELETE_ORIGIN_FIRST;
constexpr unsigned kMoveOrigin = ID_MOVE_ORIGIN_FIRST;
constexpr unsigned kRangeSize = kOriginCommandCount;
constexpr int kTextNoProgramOpens = 8610;
constexpr int kTextCurvesOfOrigin = 3003;
constexpr int kTextOriginAdded = 3007;
constexpr int kTextBackImageHidden = 3008;
constexpr int kTextNoBackImage = 3009;
constexpr int kStatusPaneMessage = 1;

DocumentOpener& Opener() {
    static DocumentOpener opener = [](const CString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf8(path.GetString())));
    };
    return opener;
}

QMenu* FirstPopup(QMenu& menu) {
    return menu.actions().isEmpty() ? nullptr : menu.actions().first()->menu();
}

// Removes the popup's last item when it is one of the generated origin items.
void RemoveLastOriginItem(QMenu* popup) {
    if (popup == nullptr || popup->actions().isEmpty())
        return;
    QAction* last = popup->actions().last();
    const unsigned id = last->data().toUInt();
    if (id >= kAssignOrigin && id < kMoveOrigin + kRangeSize) {
        popup->removeAction(last);
        delete last;
    }
}

// Every compound curve of the origin moves with it; the move is not recorded for undo.
void MoveCurvesOfOrigin(CRuviRIDoc* document, int origin, double dx, double dy) {
    if (document == nullptr)
        return;
    for (int i = 0; i < document->m_arrCurves.GetSize(); ++i)
        if (CCompoundCurve* curve = document->m_arrCurves[i];
            curve != nullptr && curve->m_iOriginNo == origin)
            curve->Move(dx, dy, 0.0);
}

}  // namespace

DocumentOpener SetDocumentOpener(DocumentOpener opener) {
    DocumentOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

void CRuviRIView::AddOriginItems(int origin, unsigned number) {
    // The items keep their text number and number suffix, so a language switch relabels them.
    auto add = [this](QMenu& popup, int caption, const CString& suffix, unsigned command) {
        AddCommandItem(popup, GetLangText(caption) + suffix, command);
        QAction* item = popup.actions().last();
        item->setProperty("caption", caption);
        item->setProperty("hint", QByteArray(suffix.GetString()));
    };
    CString text;
    text.Format("#%d", origin);
    if (QMenu* popup = FirstPopup(m_menuOrigin)) {
        add(*popup, 679, text, kMoveOrigin + number);
        add(*popup, 681, text, kDeleteOrigin + number);
    }
    text.Format(" #%d", origin);
    if (QMenu* popup = FirstPopup(m_menuPopup))
        add(*popup, 680, text, kAssignOrigin + number);
}

void CRuviRIView::MoveHeadToTablePoint(double x, double y) {
    CNewMotionCard* card = m_pCard;
    const MachineParameters& para = card->m_Para;
    CPoint3D target(std::clamp(x, 0.0, std::max(para.m_dTableSizeX, 0.0)),
                    std::clamp(y, 0.0, std::max(para.m_dTableSizeY, 0.0)), card->ReadMachinePosition().m_dZ);
    card->ApplyHeadOffset(card->GetCurrentHead(), target, 0);
    MoveHeadTo(43, 0.0, TRUE, 1.0, target);
}

bool CRuviRIView::OnOriginRangeCommand(unsigned id) {
    CRuviRIDoc* document = GetDocument();
    if (id >= kAssignOrigin && id < kAssignOrigin + kRangeSize) {
        if (document == nullptr || document->m_arrSelKind.GetSize() == 0)
            return true;
        const int origin = static_cast<int>(id - kAssignOrigin) + 1;
        int assigned = 0;
        for (int k = 0; k < document->m_arrSelKind.GetSize(); ++k) {
            const int index = document->m_arrSelIndex[k];
            if (document->m_arrSelKind[k] == 6 && index >= 0 && index < document->m_arrCurves.GetSize() &&
                document->m_arrCurves[index] != nullptr) {
                document->m_arrCurves[index]->m_iOriginNo = origin;
                ++assigned;
            }
        }
        // The origin a curve belongs to does not show in the drawing.
        SetStatusPaneText(kStatusPaneMessage, ruviri::FormatLangText(kTextCurvesOfOrigin, assigned, origin));
        return true;
    }
    MachineParameters& para = Card().m_Para;
    if (id > kDeleteOrigin && id < kDeleteOrigin + kRangeSize) {
        const int element = static_cast<int>(id - kDeleteOrigin) - 1;
        if (element >= para.m_OriginCoords.GetSize())
            return true;
        para.m_OriginCoords.RemoveAt(element);
        para.m_iExtralOriginSize = static_cast<int>(para.m_OriginCoords.GetSize());
        // The items left describe origins 2 .. count + 1: the last pair and the last station go.
        RemoveLastOriginItem(FirstPopup(m_menuOrigin));
        RemoveLastOriginItem(FirstPopup(m_menuOrigin));
        RemoveLastOriginItem(FirstPopup(m_menuPopup));
        return true;
    }
    if (id > kMoveOrigin && id < kMoveOrigin + kRangeSize) {
        const int element = static_cast<int>(id - kMoveOrigin) - 1;
        if (element >= para.m_OriginCoords.GetSize())
            return true;
        Card().UpdatePositions();
        const CPoint3D machine = Card().ReadMachinePosition();
        OriginCoord& coord = para.m_OriginCoords[element];
        const double dx = machine.m_dX - coord.x;
        const double dy = machine.m_dY - coord.y;
        coord.x = machine.m_dX;
        coord.y = machine.m_dY;
        MoveCurvesOfOrigin(document, element + 2, dx, dy);
        update();
        return true;
    }
    return false;
}

void CRuviRIView::OnSetStopPoint() {
    MachineParameters& para = Card().m_Para;
    para.m_dStopX = m_dotBandStart.m_dX;
    para.m_dStopY = m_dotBandStart.m_dY;
    para.m_bSetStopPt = 1;
    update();
}

void CRuviRIView::OnCancelStopPoint() {
    Card().m_Para.m_bSetStopPt = 0;
    update();
}

void CRuviRIView::OnMoveHere() {
    MoveHeadToTablePoint(m_dotBandStart.m_dX, m_dotBandStart.m_dY);
}

void CRuviRIView::OnOriginCurrent() {
    Card().UpdatePositions();
    const CPoint3D machine = Card().ReadMachinePosition();
    MachineParameters& para = Card().m_Para;
    double dx = 0.0, dy = 0.0;
    if (!para.m_bLockOriginX) {
        dx = machine.m_dX - para.m_dTableOriginX;
        para.m_dTableOriginX = machine.m_dX;
    }
    if (!para.m_bLockOriginY) {
        dy = machine.m_dY - para.m_dTableOriginY;
        para.m_dTableOriginY = machine.m_dY;
    }
    if (dx != 0.0 || dy != 0.0)
        MoveCurvesOfOrigin(GetDocument(), 1, dx, dy);
    update();
}

void CRuviRIView::OnAddOrigin() {
    Card().UpdatePositions();
    const CPoint3D machine = Card().ReadMachinePosition();
    MachineParameters& para = Card().m_Para;
    para.m_OriginCoords.Add(OriginCoord{machine.m_dX, machine.m_dY});
    const int count = static_cast<int>(para.m_OriginCoords.GetSize());
    para.m_iExtralOriginSize = count;
    AddOriginItems(count + 1, static_cast<unsigned>(count));
    SetStatusPaneText(kStatusPaneMessage,
                      ruviri::FormatLangText(kTextOriginAdded, count + 1, machine.m_dX, machine.m_dY));
}

void CRuviRIView::OnClearBackImage() {
    const bool shown = m_bShowBackImage != 0;
    m_bShowBackImage = 0;
    SetStatusPaneText(kStatusPaneMessage, GetLangText(shown ? kTextBackImageHidden : kTextNoBackImage));
    // Without a repaint the image would stay on screen until the next one.
    update();
}

void CRuviRIView::OnLanguage(int language) {
    if (g_iLanguage == language)
        return;
    g_iLanguage = language;
    Card().m_Para.m_iLanguage = language;
    ruviri::LoadLanguageTexts(language);
    ruviri::UseQtTranslations(language);
    ApplyLanguageTexts();
}

void CRuviRIView::OnUpdateLanguageFiles() {
    // The conversion reports its own result; the texts are reloaded either way.
    ConvertLangWorkbook(ruviri::LangWorkbookPath().c_str());
    ruviri::LoadLanguageTexts(g_iLanguage);
    ApplyLanguageTexts();
}

void CRuviRIView::OnOpenLanguageWorkbook() {
    // The workbook is a spreadsheet: only an outside program opens it, and the operator is told
    // when none can.
    const CString path(ruviri::LangWorkbookPath().c_str());
    if (!Opener() || !Opener()(path)) {
        const CString text = ruviri::FormatLangText(kTextNoProgramOpens, path);
        WriteLog(("error - " + std::string(text.GetString())).c_str());
        AfxMessageBox(text, MB_OK);
    }
}

void CRuviRIView::OnUnit(int unit) {
    if (g_iDisplayUnit == unit)
        return;
    g_iDisplayUnit = unit;
    Card().m_Para.m_unit = unit;
    ApplyLanguageTexts();
    AfxMessageBox(GetLangText(949), MB_OK);
}

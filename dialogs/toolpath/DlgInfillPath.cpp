/*
 * Shows a frameless bar with a back button and a row of icon buttons that lead to the path windows
 * and the tool libraries. The table kBarButtons drives the icon buttons: the constructor builds
 * and connects one per row, and SetTexts finds them again by identifier to set their tooltips. The
 * path list and the generate-path window are made once and reused at each click. Going back or
 * closing only hides the bar, so both windows survive until it is destroyed.
 */
#include "dialogs/toolpath/DlgInfillPath.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include "base/LangTable.h"
#include "controls/LangQ.h"
#include "dialogs/tools/MillToolWindows.h"
#include "dialogs/toolpath/DlgGntPath.h"
#include "dialogs/toolpath/DlgPathList.h"
#include "dialogs/toolpath/PathIcons.h"

namespace {

// One row defines a whole button: the kNewPathId row gives picture 738, tooltip text 1404 and a
// click that calls OnNewPath.
struct BarButton {
    int id;
    int icon;
    int tooltip;
    void (CDlgInfillPath::*handler)();
};

constexpr BarButton kBarButtons[] = {
    {CDlgInfillPath::kNewPathId, 738, 1404, &CDlgInfillPath::OnNewPath},
    {CDlgInfillPath::kPathListId, 737, 1405, &CDlgInfillPath::OnPathList},
    {CDlgInfillPath::kToolLibraryId, 736, 1406, &CDlgInfillPath::OnToolLibrary},
    {CDlgInfillPath::kMillToolLibraryId, 741, 1407, &CDlgInfillPath::OnMillToolLibrary},
};

}  // namespace

CDlgInfillPath::CDlgInfillPath(CRuviRIDoc* document, QWidget* parent, CNewMotionCard& card)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), m_pCard(&card) {
    setObjectName(QString::number(kTemplate));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto* back = new QPushButton("<<", this);
    back->setObjectName(QString::number(IDOK));
    // In a dialog a push button is an auto-default button, so Enter could otherwise press it and
    // hide the bar.
    back->setAutoDefault(false);
    back->setFixedSize(33, 33);
    connect(back, &QPushButton::clicked, this, &CDlgInfillPath::OnOK);
    layout->addWidget(back);
    for (const BarButton& row : kBarButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::number(row.id));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setIcon(QIcon(PathPicture(row.icon, 30)));
        button->setIconSize(QSize(30, 30));
        button->setFixedSize(33, 33);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, row.handler);
        layout->addWidget(button);
    }
    // Has to follow the loop: a button that does not exist yet is skipped silently and would stay
    // without a tooltip.
    SetTexts();
    // Both windows are made now, hidden, and live as long as the bar.
    m_pPathList = new CDlgPathList(document, card, this);
    // Made after the path list because it keeps that pointer, to refresh and show the list once a
    // group was added.
    m_pGntPath = new CDlgGntPath(document, m_pPathList, card, this);
    m_pPathList->hide();
    m_pGntPath->hide();
    adjustSize();
}

CDlgInfillPath::~CDlgInfillPath() = default;

QToolButton* CDlgInfillPath::Button(int id) const {
    // Null when no tool button bears the identifier; the back button is a QPushButton and is not
    // found here.
    return findChild<QToolButton*>(QString::number(id));
}

void CDlgInfillPath::SetTexts() {
    for (const BarButton& row : kBarButtons) {
        if (QToolButton* button = Button(row.id)) {
            button->setToolTip(LangQ(row.tooltip));
        }
    }
}

void CDlgInfillPath::OnNewPath() {
    // Shows the window itself, so no show call follows as in OnPathList; it also moves the window
    // back to its starting position.
    m_pGntPath->OnInitDialog();
    m_pGntPath->raise();
}

void CDlgInfillPath::OnPathList() {
    m_pPathList->OnInitDialog();
    m_pPathList->show();
    m_pPathList->raise();
}

void CDlgInfillPath::OnToolLibrary() {
    RunToolLibraryDialog(this, m_pCard);
}

void CDlgInfillPath::OnMillToolLibrary() {
    RunMillToolLibraryDialog(this, m_pCard);
}

void CDlgInfillPath::OnOK() {
    hide();
}

void CDlgInfillPath::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

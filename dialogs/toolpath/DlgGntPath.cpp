/*
 * Offers a contour and an infill entry in a small tool window and turns a double click on one into
 * a new path group of the document. OnInitDialog fills the tree and has to run first, since the
 * constructor leaves it empty. A double click is reduced to a row position, and AddGroupOfKind
 * takes that position through the parameter dialog and, after OK, into the document's group list.
 * The list is changed under g_csPathGroups; the windows that display it are updated after the lock
 * is released.
 */
#include "dialogs/toolpath/DlgGntPath.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/SemaphoreLock.h"
#include "controls/ImageList.h"
#include "controls/LangQ.h"
#include "controls/TreeCtrlEx.h"
#include "machine/card/NewMotionCard.h"
#include "toolpath/PathGroup.h"
#include "dialogs/toolpath/DlgInfillPathParameter.h"
#include "dialogs/toolpath/DlgPathList.h"
#include "dialogs/toolpath/PathIcons.h"

namespace {

constexpr int kTextCaption = 1422;
constexpr int kTextContour = 1423;
constexpr int kTextInfill = 1424;

}  // namespace

CDlgGntPath::CDlgGntPath(CRuviRIDoc* document, CDlgPathList* pathList, CNewMotionCard& card, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_pDocument(document), m_pPathList(pathList), m_card(card) {
    setObjectName(QString::number(kTemplate));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_pTree = new CTreeCtrlEx(this);
    m_pTree->setObjectName(QString::number(kTreeId));
    m_pTree->setHeaderHidden(true);
    layout->addWidget(m_pTree);
    resize(200, 120);
    // The double-clicked entry is the selected one, as its first click made it.
    connect(m_pTree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The row of an index counts within its parent, so only an index without a parent may be
        // looked up among the top-level items.
        if (index.isValid() && !index.parent().isValid()) {
            m_pTree->SelectItem(m_pTree->topLevelItem(index.row()));
        }
        OnTreeDoubleClick();
    });
}

CDlgGntPath::~CDlgGntPath() = default;

CRuviRIDoc* CDlgGntPath::Document() const {
    if (m_pDocument != nullptr) {
        return m_pDocument;
    }
    // Looked up on each call and not stored; AddGroupOfKind checks the result for null.
    return DocumentOfCard(m_card);
}

BOOL CDlgGntPath::OnInitDialog() {
    setWindowTitle(LangQ(kTextCaption));
    move(300, 250);
    show();
    // The path bar calls OnInitDialog at each opening, so without the clear a second opening would
    // list four entries.
    m_pTree->clear();
    m_pImageList = std::make_unique<CImageList>();
    m_pImageList->Create(16, 16, CImageList::ILC_COLOR32 | CImageList::ILC_MASK, 4, 4);
    m_pImageList->Add(PathPicture(748, 16));
    const QIcon icon(m_pImageList->GetImage(0));
    // The order carries the meaning: the contour entry comes first and is position 0, the infill
    // entry is position 1, as AddGroupOfKind expects.
    for (int text : {kTextContour, kTextInfill}) {
        QTreeWidgetItem* item = m_pTree->InsertItem(LangQ(text));
        item->setIcon(0, icon);
    }
    QPalette palette = m_pTree->palette();
    palette.setColor(QPalette::Base, Qt::white);
    m_pTree->setPalette(palette);
    return TRUE;
}

void CDlgGntPath::closeEvent(QCloseEvent* event) {
    // Made once by the path bar: closing only hides it.
    event->ignore();
    hide();
}

void CDlgGntPath::OnTreeDoubleClick() {
    QTreeWidgetItem* item = m_pTree->GetSelectedItem();
    if (item == nullptr) {
        return;
    }
    QTreeWidgetItem* parent = item->parent();
    const int position = parent != nullptr ? parent->indexOfChild(item) : m_pTree->indexOfTopLevelItem(item);
    AddGroupOfKind(position);
}

void CDlgGntPath::AddGroupOfKind(int position) {
    // Also stops the -1 that Qt returns for an item it cannot find.
    if (position != 0 && position != 1) {
        return;
    }
    CRuviRIDoc* doc = Document();
    if (doc == nullptr) {
        return;
    }
    const bool contour = position == 0;
    CDlgInfillPathParameter dialog(this, &m_card);
    dialog.m_bPathGroup = true;
    dialog.m_bContour = contour;
    if (RunPathParameterDialog(dialog) != IDOK) {
        return;
    }
    {
        // Taken only after the dialog has closed, so the lock is not held while the operator
        // types. The group gets its kind, values, curves and paths before it joins the list.
        CSemaphoreLock lock(&g_csPathGroups);
        PathGroup group;
        group.m_iPathType = contour ? kPathTypeContour : kPathTypePocket;
        dialog.GetGroupValues(group);
        // Reset after GetGroupValues, so the flag is 0 when GeneratePaths starts, whatever the
        // dialog filled in.
        group.m_bGenerated = 0;
        group.m_vecInputCurves = doc->GetSelectedCurves();
        // No curves or a curve off the table (with its message) leaves the group without paths,
        // unchecked; it is listed all the same.
        group.GeneratePaths(*doc);
        doc->m_dequePathGroups.push_back(group);
    }
    if (m_pPathList != nullptr) {
        // A list already on screen only needs its contents renewed; a hidden one is set up again
        // before it is shown.
        if (m_pPathList->isVisible()) {
            m_pPathList->Refresh();
        } else {
            m_pPathList->OnInitDialog();
            m_pPathList->show();
        }
        m_pPathList->raise();
    }
    doc->RefreshViews();
}

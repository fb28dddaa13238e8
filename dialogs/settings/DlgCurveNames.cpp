/*
 * Lists curve names with check boxes and turns a box into the hidden flag of the curves that carry
 * the name. FillNames rebuilds the rows from the document's curve array, and OnRowChecked goes the
 * other way, finding the curves again by the text in the row. No curve pointers are kept between
 * the two, so the list holds nothing that could outlive a curve.
 */
#include "dialogs/settings/DlgCurveNames.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "controls/listCtrl/GridListCtrlEx.h"

namespace {

constexpr int kTextCaption = 9940;
constexpr int kTextRefresh = 9956;
constexpr int kTextExit = 9957;
constexpr int kBottomMargin = 18;

// The language table gives UTF-8 bytes, which Qt needs converted.
QString Lang(int text) {
    return QString::fromUtf8(GetLangText(text).GetString());
}

}  // namespace

CDlgCurveNames::CDlgCurveNames(CRuviRIDoc* document, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_pDocument(document), m_pList(new CGridListCtrlGroups(this)) {
    setObjectName(QString::number(kTemplate));
    setWindowTitle(Lang(kTextCaption));
    m_pList->setObjectName(QString::number(kList));
    m_pList->InsertColumn(0, "##", CGridListCtrlEx::LVCFMT_LEFT, 60);
    m_pList->InsertColumn(kNameColumn, "ID", CGridListCtrlEx::LVCFMT_LEFT, 300);
    m_pList->SetExtendedStyle(CGridListCtrlEx::LVS_EX_CHECKBOXES | CGridListCtrlEx::LVS_EX_FULLROWSELECT);
    // Both columns whole.
    m_pList->setMinimumWidth(60 + 300 + 2 * m_pList->frameWidth() + 4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList, 1);
    auto* buttons = new QHBoxLayout;
    auto* refresh = new QPushButton(Lang(kTextRefresh), this);
    refresh->setObjectName(QString::number(kRefresh));
    auto* exit = new QPushButton(Lang(kTextExit), this);
    exit->setObjectName("1");
    buttons->addWidget(refresh);
    buttons->addStretch();
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    connect(refresh, &QPushButton::clicked, this, &CDlgCurveNames::FillNames);
    // Exit just hides the window, so rows and ticks are still there when ShowOver brings it back.
    connect(exit, &QPushButton::clicked, this, &QDialog::hide);
    connect(m_pList, &CGridListCtrlEx::checkChanged, this, &CDlgCurveNames::OnRowChecked);
    FillNames();
}

void CDlgCurveNames::FillNames() {
    m_pList->DeleteAllItems();
    if (m_pDocument == nullptr)
        return;
    std::vector<CString> names;
    for (INT_PTR i = 0; i < m_pDocument->m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_pDocument->m_arrCurves[i];
        if (curve == nullptr || curve->m_bUsed != 0)
            continue;
        // Showing the curve again matches the ticked box its row gets below; a rebuild therefore
        // ends any hiding.
        curve->m_bHidden = 0;
        // A name is compared with the last one added, not with the whole list. Curves named A, A,
        // B, A give the rows A, B, A, and unticking either A row hides all three A curves.
        if (names.empty() || names.back() != curve->m_strLayer)
            names.push_back(curve->m_strLayer);
    }
    for (const CString& name : names) {
        const int row = m_pList->InsertItem(m_pList->GetItemCount(), QString());
        m_pList->SetItemText(row, kNameColumn, QString::fromUtf8(name.GetString()));
        m_pList->SetCheck(row, true);
    }
    m_pDocument->RefreshViews();
}

void CDlgCurveNames::OnRowChecked(int row, bool checked) {
    if (m_pDocument == nullptr || row < 0 || row >= m_pList->GetItemCount())
        return;
    // The bytes are held in a local because constData() points into them for the whole loop.
    const QByteArray name = m_pList->GetItemText(row, kNameColumn).toUtf8();
    for (INT_PTR i = 0; i < m_pDocument->m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_pDocument->m_arrCurves[i];
        if (curve != nullptr && curve->m_bUsed == 0 && curve->m_strLayer == name.constData())
            curve->m_bHidden = checked ? 0 : 1;
    }
    m_pDocument->RefreshViews();
}

void CDlgCurveNames::ShowOver(const QRect& area) {
    // An area 600 pixels high gives a window geometry 582 high.
    setGeometry(area.adjusted(0, 0, 0, -kBottomMargin));
    show();
    raise();
}

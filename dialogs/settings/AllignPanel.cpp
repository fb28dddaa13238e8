/*
 * Builds the alignment panel and draws the icons on its buttons. One table, kButtons, drives it:
 * the constructor makes a button from each row, and a click hands the row's id to OnAlignButton,
 * which finds the row again, calls its member function on the document and then refreshes the
 * views. The panel's only member is the document pointer. It is borrowed, not owned, so the
 * document has to stay alive for as long as the panel can be clicked.
 */
#include "dialogs/settings/AllignPanel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"

namespace {

// Left to right. Each button calls the menu command's operation, which picks the edge from the
// origin corner; its picture shows what it does with the origin in the lower left corner.
struct AlignButton {
    // Serves both as the button's object name and as the key OnAlignButton searches by, so it must
    // be unique in the table.
    int id;
    int tooltip;
    void (CRuviRIDoc::*command)();
    const char* glyph;
};
// The glyph must be a name AlignPicture tests for; any other name gets the crossed lines of the
// centres picture.
const AlignButton kButtons[] = {
    {2123, 9949, &CRuviRIDoc::OnAlignLeft, "left"},
    {2125, 9950, &CRuviRIDoc::OnAlignRight, "right"},
    {2122, 9951, &CRuviRIDoc::OnAlignBottom, "bottom"},
    {2124, 9952, &CRuviRIDoc::OnAlignTop, "top"},
    {2126, 9953, &CRuviRIDoc::OnAlignCentreX, "centrex"},
    {2127, 9954, &CRuviRIDoc::OnAlignCentreY, "centrey"},
    {2128, 9955, &CRuviRIDoc::OnAlignCentres, "centres"},
};

// Two boxes lined up on one edge or centre, and the line they meet.
QIcon AlignPicture(const QString& glyph) {
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(200, 40, 40), 2));
    QRect a(0, 0, 12, 8);
    QRect b(0, 0, 8, 12);
    if (glyph == "left" || glyph == "right" || glyph == "centrex") {
        const int x = glyph == "left" ? 4 : glyph == "right" ? 24 : 14;
        p.drawLine(x, 2, x, 26);
        a = QRect(0, 0, 14, 7);
        b = QRect(0, 0, 9, 7);
        if (glyph == "left") {
            a.moveTopLeft({x, 5});
            b.moveTopLeft({x, 16});
        } else if (glyph == "right") {
            // QRect counts its right column as left + width - 1, so with x = 24 the 14 wide box
            // covers columns 11 to 24 and ends exactly on the line.
            a.moveTopRight({x, 5});
            b.moveTopRight({x, 16});
        } else {
            // Centres 8 and 19 put the 7 high boxes on rows 5 to 11 and 16 to 22, the same rows as
            // in the left and right pictures.
            a.moveCenter({x, 8});
            b.moveCenter({x, 19});
        }
    } else if (glyph == "top" || glyph == "bottom" || glyph == "centrey") {
        const int y = glyph == "top" ? 4 : glyph == "bottom" ? 24 : 14;
        p.drawLine(2, y, 26, y);
        a = QRect(0, 0, 7, 14);
        b = QRect(0, 0, 7, 9);
        if (glyph == "top") {
            a.moveTopLeft({5, y});
            b.moveTopLeft({16, y});
        } else if (glyph == "bottom") {
            a.moveBottomLeft({5, y});
            b.moveBottomLeft({16, y});
        } else {
            a.moveCenter({8, y});
            b.moveCenter({19, y});
        }
    } else {
        p.drawLine(14, 2, 14, 26);
        p.drawLine(2, 14, 26, 14);
        a = QRect(0, 0, 16, 16);
        b = QRect(0, 0, 8, 8);
        a.moveCenter({14, 14});
        b.moveCenter({14, 14});
    }
    // The boxes go on after the line, and their fill is partly transparent (alpha 160), so the red
    // line still shows through them.
    p.setPen(QPen(QColor(30, 60, 120), 1));
    p.setBrush(QColor(120, 160, 220, 160));
    p.drawRect(a);
    p.drawRect(b);
    return QIcon(pixmap);
}

}  // namespace

CAllignPanel::CAllignPanel(QWidget* parent, CRuviRIDoc* document)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), m_pDocument(document) {
    setObjectName(QString::number(kTemplate));
    setWindowTitle(QString::fromUtf8(GetLangText(9948).GetString()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    for (const AlignButton& row : kButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::number(row.id));
        button->setIcon(AlignPicture(row.glyph));
        button->setIconSize(QSize(28, 28));
        button->setAutoRaise(true);
        button->setToolTip(QString::fromUtf8(GetLangText(row.tooltip).GetString()));
        const int id = row.id;
        // With the panel as context object the connection ends when the panel is destroyed.
        connect(button, &QToolButton::clicked, this, [this, id] { OnAlignButton(id); });
        layout->addWidget(button);
    }
    auto* close = new QToolButton(this);
    // Lookup goes by object name, so Button(1) returns this button too.
    close->setObjectName("1");
    close->setText("<<");
    connect(close, &QToolButton::clicked, this, &CAllignPanel::OnClosePanel);
    layout->addWidget(close);
}

QToolButton* CAllignPanel::Button(int id) const {
    // Null when no child button has this id as its name.
    return findChild<QToolButton*>(QString::number(id));
}

CRuviRIDoc* CAllignPanel::Document() const {
    return m_pDocument;
}

bool CAllignPanel::OnAlignButton(int id) {
    for (const AlignButton& row : kButtons)
        if (row.id == id) {
            // A known id returns true even without a document: the result tells whether the id is
            // in the table, not whether anything was aligned.
            if (CRuviRIDoc* doc = Document()) {
                (doc->*row.command)();
                doc->RefreshViews();
            }
            return true;
        }
    return false;
}

void CAllignPanel::OnClosePanel() {
    if (CRuviRIDoc* doc = Document()) {
        doc->ClearSelection();
        doc->RefreshViews();
    }
    // Stands outside the document test so that the panel also closes when it has no document.
    hide();
}

/*
 * Edits the name, size and count of one sheet, either a rectangle or a polygon. The constructor
 * builds the fields, SetMat fills them and keeps the shared pointer, and accept checks the input
 * and writes it back into that same object. The sheet's lengths are in millimetres and are
 * converted to the display unit only at the fields.
 */
#include "dialogs/nest/MaterialDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "base/LangTable.h"
#include "controls/LangQ.h"
#include "controls/NumEdit.h"
#include "controls/UnitLabels.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"

using namespace ZavaDivedevuz;

namespace {

QString UnitLabel(const QString& text) {
    return UnitLabelText(text, g_iDisplayUnit == 1);
}

// Gives the box whose width and height the fields show. Any type other than kRectMat is taken as a
// PolyMat; one without a polygon gets a default Rect2D.
Rect2D SheetBox(const MatPtr& mat) {
    if (mat->GetType() == Mat::kRectMat)
        return std::static_pointer_cast<RectMat>(mat)->GetMatRect();
    if (const Polygon2DPtr polygon = std::static_pointer_cast<PolyMat>(mat)->GetMatPolygon())
        return polygon->GetBoundaryRect();
    return Rect2D();
}

}  // namespace

MaterialDlg::MaterialDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(LangQ(kTextCaption, "Material Info"));
    QPalette pal = palette();
    // A COLORREF holds red in its lowest byte and blue in its third, while QColor takes red first.
    pal.setColor(QPalette::Window, QColor(kBackgroundColor & 0xFF, (kBackgroundColor >> 8) & 0xFF,
                                          (kBackgroundColor >> 16) & 0xFF));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* group = new QGroupBox(LangQ(kTextCaption, "Material Info"), this);
    group->setObjectName("1859");
    auto* grid = new QGridLayout(group);
    auto label = [group](int id, int text, const char* fallback) {
        auto* l = new QLabel(LangQ(text, fallback), group);
        l->setObjectName(QString::number(id));
        return l;
    };
    auto number = [group](int id) {
        auto* edit = new CNumEdit(group);
        edit->setObjectName(QString::number(id));
        return edit;
    };
    m_pName = new QLineEdit(group);
    m_pName->setObjectName("1004");
    m_pWidth = number(1007);
    m_pHeight = number(1051);
    m_pCount = number(1003);
    grid->addWidget(label(1860, 767, "Name:"), 0, 0);
    grid->addWidget(m_pName, 0, 1);
    grid->addWidget(label(1861, 762, "Width:"), 1, 0);
    grid->addWidget(m_pWidth, 1, 1);
    grid->addWidget(new QLabel(UnitLabel("mm"), group), 1, 2);
    grid->addWidget(label(1862, 763, "Height:"), 2, 0);
    grid->addWidget(m_pHeight, 2, 1);
    grid->addWidget(new QLabel(UnitLabel("mm"), group), 2, 2);
    grid->addWidget(label(1863, 768, "Count:"), 3, 0);
    grid->addWidget(m_pCount, 3, 1);

    auto* ok = new QPushButton(LangQ(753, "OK"), this);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(LangQ(754, "Cancel"), this);
    cancel->setObjectName("2");
    connect(ok, &QPushButton::clicked, this, &MaterialDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &MaterialDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void MaterialDlg::SetMat(const MatPtr& mat) {
    m_pMat = mat;
    if (!m_pMat)
        return;
    m_pName->setText(QString::fromStdString(m_pMat->GetName()));
    m_pCount->SetValue(m_pMat->GetMatCount(), 0, false);
    const Rect2D box = SheetBox(m_pMat);
    m_pWidth->SetValue(MmToUnit(box.GetWidth()), 4, false);
    m_pHeight->SetValue(MmToUnit(box.GetHeight()), 4, false);
    const bool rectangle = m_pMat->GetType() == Mat::kRectMat;
    // A polygon's size is its bounding box and is display only, since two numbers cannot describe
    // an outline; accept does not write it back.
    m_pWidth->setEnabled(rectangle);
    m_pHeight->setEnabled(rectangle);
    m_pName->setFocus();
}

void MaterialDlg::accept() {
    if (!m_pMat) {
        QDialog::accept();
        return;
    }
    const bool rectangle = m_pMat->GetType() == Mat::kRectMat;
    for (CNumEdit* edit : {m_pWidth, m_pHeight, m_pCount}) {
        edit->ReadText();
        // The count must be a number for both kinds of sheet; width and height are checked only
        // for a rectangle, where they can be edited.
        if (edit->GetValue() == CNumEdit::kEmpty && (edit == m_pCount || rectangle)) {
            AfxMessageBox(GetLangText(kTextNotANumber).GetString(), MB_OK | MB_ICONEXCLAMATION);
            edit->setFocus();
            return;
        }
    }
    // A sheet without area has nothing to nest on; refused here rather than by the nesting run.
    if (rectangle) {
        for (CNumEdit* edit : {m_pWidth, m_pHeight}) {
            // The negated test also refuses NaN, which a plain <= 0 comparison would let through.
            if (!(edit->GetValue() > 0.0)) {
                AfxMessageBox(GetLangText(kTextNoArea).GetString(), MB_OK | MB_ICONEXCLAMATION);
                edit->setFocus();
                return;
            }
        }
    }
    // Writing starts only after the checks have passed, so a refused entry or Cancel leaves the
    // sheet as it was.
    m_pMat->SetName(m_pName->text().toStdString());
    if (rectangle) {
        // The reference changes the sheet's own rectangle, and its minimum corner moves to the
        // origin: with millimetres shown, a box from (10, 20) to (110, 70) appears as 100 by 50
        // and is stored as (0, 0) to (100, 50).
        Rect2D& rect = std::static_pointer_cast<RectMat>(m_pMat)->GetMatRect();
        rect.SetXMin(0.0);
        rect.SetYMin(0.0);
        rect.SetXMax(UnitToMm(m_pWidth->GetValue()));
        rect.SetYMax(UnitToMm(m_pHeight->GetValue()));
    }
    // A fraction is cut off, so 2.9 gives 2.
    m_pMat->SetMatCount(static_cast<int>(std::trunc(m_pCount->GetValue())));
    QDialog::accept();
}

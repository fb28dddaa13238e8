#include "controls/PanelDrawParameter.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "base/LangTable.h"

namespace {

enum EditSlot { kPosX, kPosY, kParam1, kParam2, kCountX, kCountY };
constexpr const char* kEditIds[6] = {"1385", "1386", "1383", "1384", "1387", "1388"};

QString Text(int number) {
    return QString::fromUtf8(GetLangText(number).GetString());
}

// The "Draw" picture: a pencil over a rectangle, 67 x 95 as the bar's artwork gives it.
QPixmap DrawButtonPicture() {
    QPixmap pixmap(67, 95);
    pixmap.fill(QColor(235, 235, 245));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 90, 160), 3));
    painter.drawRect(10, 40, 47, 40);
    painter.setPen(QPen(QColor(200, 120, 30), 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(20, 30, 50, 8);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawText(QRect(0, 82, 67, 12), Qt::AlignCenter, "Draw");
    return pixmap;
}

QString Number(double value) {
    return QString::number(value, 'g', 12);
}

}  // namespace

CPanelDrawParameter::CPanelDrawParameter(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName("718");
    // One font for the labels and edits of the panel.
    QFont font("Arial");
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_btnDraw = new QPushButton(this);
    m_btnDraw->setObjectName("2134");
    const QPixmap picture = DrawButtonPicture();
    m_btnDraw->setIcon(QIcon(picture));
    m_btnDraw->setIconSize(picture.size());
    m_btnDraw->setFixedSize(picture.size() + QSize(4, 4));
    m_btnDraw->setAutoDefault(false);
    connect(m_btnDraw, &QPushButton::clicked, this, &CPanelDrawParameter::OnDraw);

    for (int i = 0; i < 6; ++i) {
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(kEditIds[i]);
        m_edits[i]->setFont(font);
        m_edits[i]->setFixedWidth(80);
        // Black text on light blue, as the panel's edits are drawn.
        m_edits[i]->setStyleSheet("QLineEdit { color: black; background: rgb(220,220,255); }");
        m_edits[i]->installEventFilter(this);
    }
    auto label = [this, &font](const char* id, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(id);
        l->setFont(font);
        return l;
    };

    m_groupPosition = new QGroupBox(this);
    m_groupPosition->setObjectName("2135");
    m_groupPosition->setFont(font);
    auto* position = new QGridLayout(m_groupPosition);
    position->addWidget(label("2136", "x"), 0, 0);
    position->addWidget(m_edits[kPosX], 0, 1);
    position->addWidget(label("2138", "mm"), 0, 2);
    position->addWidget(label("2137", "y"), 1, 0);
    position->addWidget(m_edits[kPosY], 1, 1);
    position->addWidget(label("2139", "mm"), 1, 2);

    m_groupParameters = new QGroupBox(this);
    m_groupParameters->setObjectName("1648");
    m_groupParameters->setFont(font);
    auto* parameters = new QGridLayout(m_groupParameters);
    m_labelParam1 = label("2131", QString());
    m_labelParam2 = label("2132", QString());
    parameters->addWidget(m_labelParam1, 0, 0);
    parameters->addWidget(m_edits[kParam1], 0, 1);
    parameters->addWidget(label("2140", "mm"), 0, 2);
    parameters->addWidget(m_labelParam2, 1, 0);
    parameters->addWidget(m_edits[kParam2], 1, 1);
    // The degree sign and the second "mm" share one place.
    m_labelDegrees = label("2141", "o");
    m_labelMm2 = label("2143", "mm");
    parameters->addWidget(m_labelDegrees, 1, 2);
    parameters->addWidget(m_labelMm2, 1, 2);
    m_labelCountX = label("2133", "x");
    m_labelCountY = label("2142", "y");
    parameters->addWidget(m_labelCountX, 0, 3);
    parameters->addWidget(m_edits[kCountX], 0, 4);
    parameters->addWidget(m_labelCountY, 1, 3);
    parameters->addWidget(m_edits[kCountY], 1, 4);

    auto* close = new QPushButton("<<", this);
    close->setObjectName("1");
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] {
        UpdateData(true);
        accept();
    });
    layout->addWidget(m_btnDraw);
    layout->addWidget(m_groupPosition);
    layout->addWidget(m_groupParameters);
    layout->addWidget(close);
    LoadFromMachine();
    SetDrawType(0);
}

void CPanelDrawParameter::LoadFromMachine() {
    double x = 0.0;
    double y = 0.0;
    if (m_tableOrigin && m_tableOrigin(x, y)) {
        m_dPosX = x;
        m_dPosY = y;
    }
    UpdateData(false);
}

void CPanelDrawParameter::SetTexts() {
    m_groupParameters->setTitle(Text(1399));
    m_labelCountX->setText(Text(1400));
    m_labelCountY->setText(Text(1401));
}

void CPanelDrawParameter::SetDrawType(int type) {
    struct Row {
        int group, label1, label2;
        double param1, param2;
        int counts;
        bool degrees;
    };
    static constexpr Row kRows[5] = {{1389, 1390, 1391, 100, 0, 1, true},
                                     {1392, 1393, 1394, 100, 100, 1, false},
                                     {1392, 1395, 1398, 100, 100, 1, false},
                                     {1392, 1396, 1397, 100, 200, 1, false},
                                     {1389, 1393, 1394, 100, 100, 2, false}};
    m_nDrawType = type;
    SetTexts();
    if (type >= 0 && type < 5) {
        const Row& row = kRows[type];
        m_groupPosition->setTitle(Text(row.group));
        m_labelParam1->setText(Text(row.label1));
        m_labelParam2->setText(Text(row.label2));
        m_dParam1 = row.param1;
        m_dParam2 = row.param2;
        m_nCountX = m_nCountY = row.counts;
        const bool grid = type == 4;
        for (QWidget* w : {static_cast<QWidget*>(m_edits[kCountX]), static_cast<QWidget*>(m_edits[kCountY]),
                           static_cast<QWidget*>(m_labelCountX), static_cast<QWidget*>(m_labelCountY)})
            w->setEnabled(grid);
        m_labelDegrees->setVisible(row.degrees);
        m_labelMm2->setVisible(!row.degrees);
    }
    UpdateData(false);
}

void CPanelDrawParameter::UpdateData(bool save) {
    if (!save) {
        m_edits[kPosX]->setText(Number(m_dPosX));
        m_edits[kPosY]->setText(Number(m_dPosY));
        m_edits[kParam1]->setText(Number(m_dParam1));
        m_edits[kParam2]->setText(Number(m_dParam2));
        m_edits[kCountX]->setText(QString::number(m_nCountX));
        m_edits[kCountY]->setText(QString::number(m_nCountY));
        return;
    }
    // A text that is no number reads as 0, which the document refuses for a size.
    m_dPosX = m_edits[kPosX]->text().toDouble();
    m_dPosY = m_edits[kPosY]->text().toDouble();
    m_dParam1 = m_edits[kParam1]->text().toDouble();
    m_dParam2 = m_edits[kParam2]->text().toDouble();
    m_nCountX = m_edits[kCountX]->text().toInt();
    m_nCountY = m_edits[kCountY]->text().toInt();
}

void CPanelDrawParameter::OnDraw() {
    UpdateData(true);
    if (m_drawShape)
        m_drawShape(
            DrawShapeRequest{m_nDrawType, m_dPosX, m_dPosY, m_dParam1, m_dParam2, m_nCountX, m_nCountY});
    accept();
}

bool CPanelDrawParameter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnDraw();
            return true;
        }
        // Left, Right and Down do not move the focus; Up does.
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Down)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CPanelDrawParameter::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        OnDraw();
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Down)
        return;
    QDialog::keyPressEvent(event);
}

/*
 * Lets the operator enter a text with its format, previews its outlines and adds them to the
 * document as curves. StartText hands the modeless dialog a new text entity and shows it. Preview
 * and OK both read the edits, pass the format to that entity and let it create outlines: Preview
 * keeps them for DrawPreview, OK sends them through the tracer and deletes them. The format is
 * loaded from the card's parameters at construction and written back only by OK. The dialog owns
 * the text entity and the preview outlines.
 */
#include "dialogs/DlgKrvTextInput.h"

#include <GL/gl.h>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "geometry/polyline/Polyline.h"
#include "io/KrvText.h"
#include "machine/card/NewMotionCard.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/TraceDocument.h"

namespace {

QString Text(int number) {
    return QString::fromUtf8(GetLangText(number).GetString());
}

QLineEdit* NumberEdit(QWidget* parent, const char* id) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(id);
    edit->setFixedWidth(70);
    return edit;
}

// The tracer commits its curves as a new job: the text's outlines join the job that is open
// instead, so every curve the operator had stays.
class AppendingTraceLink final : public CTraceDocument {
public:
    explicit AppendingTraceLink(CTraceDocument& document) : m_document(document) {}
    // Swallows the tracer's request to empty the document; the other overrides pass their call on.
    void DeleteContents() override {}
    CCompoundCurve* AddCompoundCurve(std::vector<CEntity*> segments, int cutter, double offset) override {
        return m_document.AddCompoundCurve(std::move(segments), cutter, offset);
    }
    int GetCurveCount() const override { return m_document.GetCurveCount(); }
    CCompoundCurve* GetCurve(int index) const override { return m_document.GetCurve(index); }
    void RecomputeExtents() override { m_document.RecomputeExtents(); }
    void ResetCurveGroups() override { m_document.ResetCurveGroups(); }
    void ClassifyContainment(const std::vector<CCompoundCurve*>& curves, bool cutOutOfBound, bool holes,
                             bool third) override {
        m_document.ClassifyContainment(curves, cutOutOfBound, holes, third);
    }
    void SetImporting(bool importing) override { m_document.SetImporting(importing); }

private:
    // Only a reference, so the real document has to outlive this link.
    CTraceDocument& m_document;
};

// An up-down pair without a buddy: the upper arrow is the change +1, as the control reports it.
QWidget* UpDown(QWidget* parent, const char* id, CDlgKrvTextInput* dialog) {
    auto* box = new QWidget(parent);
    box->setObjectName(id);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The object name is the control number as text; OnDeltaPos picks the value to change by it.
    const int control = QString(id).toInt();
    for (int change : {+1, -1}) {
        auto* arrow = new QToolButton(box);
        arrow->setObjectName(change > 0 ? "up" : "down");
        arrow->setArrowType(change > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setFixedSize(16, 11);
        QObject::connect(arrow, &QToolButton::clicked, dialog,
                         [dialog, control, change] { dialog->OnDeltaPos(control, change); });
        layout->addWidget(arrow);
    }
    return box;
}

}  // namespace

CDlgKrvTextInput::CDlgKrvTextInput(QWidget* parent, CNewMotionCard& card) : QDialog(parent), m_card(card) {
    setObjectName("499");
    setModal(false);
    auto* layout = new QGridLayout(this);
    auto* group = new QGroupBox(this);
    group->setObjectName("1859");
    auto* grid = new QGridLayout(group);
    auto label = [group](const char* id) {
        auto* l = new QLabel(group);
        // SetLanguageTexts finds the labels by these names, so a label whose name changes stays
        // without text.
        l->setObjectName(id);
        return l;
    };
    m_editSize = NumberEdit(group, "1831");
    m_editGap = NumberEdit(group, "1937");
    m_editWidth = NumberEdit(group, "1938");
    m_editVertical = NumberEdit(group, "1940");
    m_editStart = NumberEdit(group, "1941");
    m_comboDirection = new QComboBox(group);
    m_comboDirection->setObjectName("1578");
    // An editable combo also accepts a text that is not in the list; DirectionIndex deals with
    // that.
    m_comboDirection->setEditable(true);
    grid->addWidget(label("1860"), 0, 0);
    grid->addWidget(m_editSize, 0, 1);
    grid->addWidget(UpDown(group, "1107", this), 0, 2);
    grid->addWidget(label("1861"), 0, 3);
    grid->addWidget(m_editGap, 0, 4);
    grid->addWidget(UpDown(group, "1105", this), 0, 5);
    grid->addWidget(label("1862"), 0, 6);
    grid->addWidget(m_editWidth, 0, 7);
    grid->addWidget(UpDown(group, "1106", this), 0, 8);
    grid->addWidget(label("1863"), 1, 0);
    grid->addWidget(m_comboDirection, 1, 1, 1, 2);
    grid->addWidget(label("1864"), 1, 3);
    grid->addWidget(m_editVertical, 1, 4);
    grid->addWidget(label("1865"), 1, 6);
    grid->addWidget(m_editStart, 1, 7);
    auto* textLabel = new QLabel(this);
    textLabel->setObjectName("1866");
    m_editText = new QLineEdit(this);
    m_editText->setObjectName("1939");
    m_editText->setMinimumWidth(500);
    // The group spans three rows so that the three buttons can stand beside it, one in each.
    layout->addWidget(group, 0, 0, 3, 1);
    layout->addWidget(textLabel, 3, 0);
    layout->addWidget(m_editText, 4, 0);
    const struct {
        const char* id;
        int row;
        void (CDlgKrvTextInput::*handler)();
    } kButtons[] = {{"3", 0, &CDlgKrvTextInput::OnBnClickedPreview},
                    {"1", 1, &CDlgKrvTextInput::OnBnClickedOk},
                    {"2", 2, &CDlgKrvTextInput::OnBnClickedCancel}};
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(this);
        button->setObjectName(b.id);
        // Otherwise QDialog would make one of the buttons the default and Enter in an edit would
        // press it.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
        layout->addWidget(button, b.row, 1);
    }
    // Initialisation: the persisted format, the texts, the two directions.
    const MachineParameters& para = m_card.m_Para;
    // The start distance is not among the stored values: it is neither loaded here nor saved by
    // OK.
    m_dVertical = para.m_font_dis_vertical;
    m_dGap = para.m_font_gap;
    m_dWidth = para.m_font_width;
    m_dSize = para.m_font_size;
    SetLanguageTexts();
    m_comboDirection->addItem(Text(430));
    m_comboDirection->addItem(Text(431));
    // The items have to exist before one can be selected. A stored -1, left by a typed direction,
    // selects none.
    m_comboDirection->setCurrentIndex(para.m_font_direction);
    UpdateData(false);
    m_editText->setFocus();
}

// OK and Cancel set m_pText to null after deleting it, so it is not deleted twice here.
CDlgKrvTextInput::~CDlgKrvTextInput() {
    delete m_pText;
    ClearPreview();
}

void CDlgKrvTextInput::SetLanguageTexts() {
    setWindowTitle(Text(421));
    // Controls 1859 to 1866 take texts 422 to 429 in step, for example 1862 takes 425. The first
    // is the group box, which has a title instead of a text.
    for (int k = 0; k < 8; ++k) {
        QWidget* w = findChild<QWidget*>(QString::number(1859 + k));
        if (auto* box = qobject_cast<QGroupBox*>(w))
            box->setTitle(Text(422 + k));
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(Text(422 + k));
    }
    for (const auto& [id, text] : {std::pair{"3", 392}, std::pair{"1", 362}, std::pair{"2", 365}})
        if (auto* button = findChild<QPushButton*>(id))
            button->setText(Text(text));
}

// A document set explicitly goes before the one that belongs to the card. OK still checks the
// result for null.
CRuviRIDoc* CDlgKrvTextInput::Document() const {
    if (m_pDocument != nullptr)
        return m_pDocument;
    return DocumentOfCard(m_card);
}

// True reads the edits into the members, false writes the members to the edits. The direction is
// not covered; DirectionIndex reads it from the combo.
void CDlgKrvTextInput::UpdateData(bool save) {
    if (save) {
        m_strText = m_editText->text().toUtf8().constData();
        // No range check: what the edits hold reaches the text entity (no number reads as 0).
        m_dGap = m_editGap->text().toDouble();
        m_dWidth = m_editWidth->text().toDouble();
        m_dSize = m_editSize->text().toDouble();
        m_dVertical = m_editVertical->text().toDouble();
        m_dStart = m_editStart->text().toDouble();
        return;
    }
    m_editText->setText(QString::fromUtf8(m_strText.GetString()));
    // Twelve significant digits hide the rounding left by repeated steps: 0.30000000000000004 is
    // shown as 0.3.
    m_editGap->setText(QString::number(m_dGap, 'g', 12));
    m_editWidth->setText(QString::number(m_dWidth, 'g', 12));
    m_editSize->setText(QString::number(m_dSize, 'g', 12));
    m_editVertical->setText(QString::number(m_dVertical, 'g', 12));
    m_editStart->setText(QString::number(m_dStart, 'g', 12));
}

// Takes ownership of the entity and deletes the previous one. Passing the current entity again
// must not delete it, hence the comparison.
void CDlgKrvTextInput::SetTextEntity(CKrvText* text) {
    if (m_pText != text)
        delete m_pText;
    m_pText = text;
}

void CDlgKrvTextInput::SetInputText(const CString& text) {
    m_strText = text;
    UpdateData(true);
}

void CDlgKrvTextInput::StartText(CCompoundCurve* guide, const CPoint3D& point) {
    auto* text = new CKrvText;
    // The point counts only when there is no guide curve.
    if (guide != nullptr)
        text->SetGuideCurve(guide);
    else
        text->SetInsertPoint(new CPoint3D(point));
    SetTextEntity(text);
    SetInputText("");
    show();
    if (parentWidget() != nullptr) {
        // The parent's centre in screen coordinates, less half the dialog's own size, centres the
        // dialog over it.
        const QPoint centre = parentWidget()->mapToGlobal(parentWidget()->rect().center());
        move(centre - rect().center());
    }
    raise();
}

void CDlgKrvTextInput::OnDeltaPos(int control, int change) {
    // The step starts from what is typed in the edits now, not from the values read last.
    UpdateData(true);
    switch (control) {
        case 1107:
            // The test comes before the step: 1.0 still goes to 0.5, and there it stops.
            if (change > 0 && m_dSize >= 1.0)
                m_dSize -= 0.5;
            else if (change < 0)
                m_dSize += 0.5;
            break;
        case 1105:
            if (change > 0 && m_dGap >= 0.1)
                m_dGap -= 0.5;
            else if (change < 0)
                m_dGap += 0.5;
            break;
        case 1106:
            if (change > 0 && m_dWidth >= 1.0)
                m_dWidth -= 0.05;
            else if (change < 0)
                m_dWidth += 0.05;
            break;
        default:
            break;
    }
    UpdateData(false);
}

void CDlgKrvTextInput::ClearPreview() {
    for (auto it = m_preview.rbegin(); it != m_preview.rend(); ++it)
        delete *it;
    // The list has to be emptied along with the deletion, or DrawPreview would follow dead
    // pointers.
    m_preview.clear();
}

// Needs a text entity, which both callers check, and members freshly read by UpdateData(true).
void CDlgKrvTextInput::GiveFormat(int direction) {
    m_pText->SetHeight(m_dSize);
    m_pText->SetSpacing(m_dGap);
    m_pText->SetWidthFactor(m_dWidth);
    m_pText->SetDirection(direction);
    m_pText->SetOffset(m_dVertical);
    // The start distance loses its fraction: 12.7 is passed as 12.
    m_pText->SetStartDistance(static_cast<int>(m_dStart));
}

int CDlgKrvTextInput::DirectionIndex() const {
    // A direction typed into the edit field instead of chosen selects no item.
    const int index = m_comboDirection->currentIndex();
    // The combo can keep its index while another text is typed, so the index counts only if the
    // shown text is still that item's. Otherwise the result is -1.
    return index >= 0 && m_comboDirection->currentText() == m_comboDirection->itemText(index) ? index : -1;
}

void CDlgKrvTextInput::OnBnClickedPreview() {
    // Drawing is switched off first and on again only when new outlines exist, so without a text
    // entity nothing is shown.
    m_bShowPreview = false;
    ClearPreview();
    UpdateData(true);
    if (m_pText == nullptr)
        return;
    GiveFormat(DirectionIndex());
    m_pText->CreateOutlines(m_strText, m_preview);
    m_bShowPreview = true;
}

void CDlgKrvTextInput::OnBnClickedOk() {
    UpdateData(true);
    const int direction = DirectionIndex();
    MachineParameters& para = m_card.m_Para;
    // The format is stored even when there is no text entity to create curves from.
    para.m_font_dis_vertical = m_dVertical;
    para.m_font_gap = m_dGap;
    para.m_font_width = m_dWidth;
    para.m_font_size = m_dSize;
    para.m_font_direction = direction;
    ClearPreview();
    if (m_pText != nullptr) {
        GiveFormat(direction);
        std::vector<CPolyline*> outlines;
        m_pText->CreateOutlines(m_strText, outlines);
        if (CRuviRIDoc* document = Document(); document != nullptr && !outlines.empty()) {
            CImageTrace trace(document);
            trace.m_pMachinePara = document->GetCardParameters();
            // The tracer gets the link instead of the document, so its commit adds to the open
            // job.
            AppendingTraceLink link(*document->GetTraceLink());
            trace.m_pTraceDocument = &link;
            trace.ClearCurves();
            trace.AddPolylines(outlines);
            trace.AddCurvesToDocument(1.0);
        }
        // The outlines still belong to this method after tracing, and also when there was no
        // document to add them to.
        for (CPolyline* outline : outlines)
            delete outline;
        delete m_pText;
        m_pText = nullptr;
    }
    accept();
}

// Drops the text and the preview without storing the format.
void CDlgKrvTextInput::OnBnClickedCancel() {
    ClearPreview();
    delete m_pText;
    m_pText = nullptr;
    reject();
}

// Needs a current OpenGL context.
void CDlgKrvTextInput::DrawPreview() {
    if (!m_bShowPreview)
        return;
    glLineStipple(1, 0x3F07);
    glEnable(GL_LINE_STIPPLE);
    glColor3f(1.0f, 1.0f, 1.0f);
    glLineWidth(1.0f);
    for (const CPolyline* outline : m_preview) {
        // A line strip does not join its last vertex to the first, so an outline looks closed only
        // if its vertices return to the start.
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < outline->GetCount(); ++i) {
            const CPoint3D p = outline->GetVertex(i);
            glVertex4f(static_cast<float>(p.m_dX), static_cast<float>(p.m_dY), 0.0f, 1.0f);
        }
        glEnd();
    }
    // Stippling would otherwise carry over to lines drawn later. The colour and line width set
    // above do stay in force.
    glDisable(GL_LINE_STIPPLE);
}

namespace ruviri {

// The hook only builds the dialog; StartText shows it. With a parent given, Qt deletes it together
// with that widget.
void InstallKrvTextInputDialog() {
    ViewTextDialogHook() = [](QWidget* parent, CNewMotionCard& card) -> QObject* {
        return new CDlgKrvTextInput(parent, card);
    };
}

}  // namespace ruviri

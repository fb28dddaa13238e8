/*
 * Runs a small state machine over one global template object: the New, Edit and Save handlers
 * switch between Idle, Making and Editing and set the buttons to match. A save takes the single
 * outline drawn in the picture view and the view's cut contours, builds the model, writes the
 * files and refills the list. Ticks live in the list's check boxes and reach the recognition
 * record only through OK. A 100 ms timer switches Edit and Delete off when no row is selected.
 * SetImageTrace has to come before Create, which reads the tracer's picture.
 */
#include "dialogs/vision/template/DlgTemplateManage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "controls/ProgressDlg.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/MachineParameters.h"
#include "machine/parameters/PictureRecognitionParameters.h"
#include "platform/mfc/MessageBox.h"
#include "view/MotionCardLink.h"
#include "view/StaticGL.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "vision/halcon/FolderFiles.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/RecognitionParaFile.h"
#include "dialogs/vision/recognition/DlgImageProcessPara.h"
#include "vision/template/TemplateStore.h"

namespace {

// Looks the caption up in the language table and uses the fallback when the entry is empty. Both
// are read as UTF-8.
QString Text(int line, const char* fallback) {
    const CString text = GetLangText(line);
    return text.IsEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(text.GetString());
}

// The one template object of this window.
CShapeTemplate& Template() {
    // A global and not a member, so the picture and model set here outlast the window and are
    // shared with any other manager window.
    return g_shapeTemplateManager;
}

// Both tests are needed: the object must be of image kind and also contain at least one object, so
// an empty image object counts as no picture.
bool TemplateHoldsPicture() {
    const CShapeTemplate& t = Template();
    return t.m_hoImage.GetKind() == ruviri::halcon::HObject::Kind::Image && t.m_hoImage.CountObj() > 0;
}

void ShowMessage(const CString& text) {
    AfxMessageBox(text.GetString(), MB_OK);
}

}  // namespace

CDlgTemplateManage::CDlgTemplateManage(PictureRecognitionParameters* para, int listMode, QWidget* parent)
    : QDialog(parent), m_pRecogPara(para), m_iListMode(listMode) {
    // The captions set here are placeholders until Create calls SetLanguageTexts.
    setWindowTitle(QString::fromUtf8("模板管理"));
    auto* layout = new QGridLayout(this);
    m_staticPicture = new CStaticGL(this);
    m_staticPicture->setObjectName(QString::number(IDC_PICTURE));
    m_staticPicture->setMinimumSize(640, 480);
    layout->addWidget(m_staticPicture, 0, 0, 2, 1);
    layout->setColumnStretch(0, 1);

    m_listTemplates = new QTreeWidget(this);
    m_listTemplates->setObjectName(QString::number(IDC_TEMPLATE_LIST));
    m_listTemplates->setColumnCount(2);
    m_listTemplates->setHeaderLabels({"#", "Name"});
    m_listTemplates->setRootIsDecorated(false);
    m_listTemplates->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listTemplates->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listTemplates->setMinimumWidth(220);
    layout->addWidget(m_listTemplates, 0, 1);

    m_pGroup = new QGroupBox(QString::fromUtf8("模板文件"), this);
    m_pGroup->setObjectName(QString::number(IDC_TEMPLATE_GROUP));
    auto* buttons = new QVBoxLayout(m_pGroup);
    // Builds one button of the group; the member pointer is called through the lambda, so every
    // handler given here must take no arguments.
    auto addButton = [&](int id, const char* caption, void (CDlgTemplateManage::*handler)()) {
        auto* button = new QPushButton(QString::fromUtf8(caption), m_pGroup);
        button->setObjectName(QString::number(id));
        // Without this a focused button would become the dialog's default and Enter would trigger
        // it; Enter is meant for the OK button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        buttons->addWidget(button);
        return button;
    };
    m_pNew = addButton(IDC_NEW_TEMPLATE, "新建模板", &CDlgTemplateManage::OnBnClickedNewTemplate);
    m_pSave = addButton(IDC_SAVE_TEMPLATE, "保存模板", &CDlgTemplateManage::OnBnClickedSaveTemplate);
    m_pEdit = addButton(IDC_EDIT_TEMPLATE, "编辑模板", &CDlgTemplateManage::OnBnClickedEditTemplate);
    m_pDelete = addButton(IDC_DELETE_TEMPLATE, "删除模板", &CDlgTemplateManage::OnBnClickedDeleteTemplate);
    m_pImport = addButton(IDC_IMPORT_CONTOURS, "导入轮廓", &CDlgTemplateManage::OnBnClickedImportContours);
    m_pClear = addButton(IDC_CLEAR_CONTOURS, "清除轮廓", &CDlgTemplateManage::OnBnClickedClearContours);
    layout->addWidget(m_pGroup, 1, 1);
    m_pOk = new QPushButton(QString::fromUtf8("确定/退出"), this);
    m_pOk->setObjectName(QString::number(IDC_OK));
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    layout->addWidget(m_pOk, 2, 1);
    connect(m_listTemplates, &QTreeWidget::itemClicked, this, [this] { OnNMClickTemplateList(); });

    m_pfnChooseImportFile = [](QWidget* owner) {
        return QFileDialog::getOpenFileName(owner, QString(), QString(), "Template cut file(*.abc)");
    };
    // Only prepared here. Create starts it, and OK and both ways of closing stop it.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(100);
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CDlgTemplateManage::~CDlgTemplateManage() = default;

// Second stage of construction, run once after SetImageTrace. The list is filled first, then the
// chosen names are loaded, and only then can the rows be ticked. It returns true in every case.
bool CDlgTemplateManage::Create() {
    const MachineParameters& machine = ruviri::ViewMachineParameters();
    // Before the window is shown the control has no size of its own yet: its minimum stands in.
    const QSize client = m_staticPicture->size().expandedTo(m_staticPicture->minimumSize());
    // The first rectangle is the control in pixels, the second the machine table from 0,0 to its X
    // and Y size, with fractions cut off by the casts.
    m_staticPicture->InitOpenGL(
        this, CRect(0, 0, client.width(), client.height()),
        CRect(0, 0, static_cast<int>(machine.m_dTableSizeX), static_cast<int>(machine.m_dTableSizeY)),
        CRect());
    if (m_pImageTrace) {
        m_staticPicture->SetImagePath(m_pImageTrace->GetImagePath());
        if (const cv::Mat* picture = m_pImageTrace->GetImage()) {
            // A clone, so later changes to the tracer's picture do not reach the view. The source
            // flag is true for a matrix handed over like this, while the edit load passes false
            // together with a file path.
            m_staticPicture->m_matImage = picture->clone();
            m_staticPicture->SetImageSource(true);
            m_staticPicture->SetReloadImage(true);
        }
    }
    // Cut contours drawn blue, and the template menus.
    m_staticPicture->SetTemplateMenu(true);

    m_listTemplates->header()->resizeSection(0, 60);
    m_listTemplates->header()->resizeSection(1, 150);
    QPalette palette = m_listTemplates->palette();
    palette.setColor(QPalette::Base, QColor(200, 200, 200));
    palette.setColor(QPalette::Text, QColor(10, 10, 255));
    m_listTemplates->setPalette(palette);

    FillTemplateList();
    LoadChosenNames();
    TickChosenNames();
    // Nothing is selected yet. Edit and Delete come on with a click on a row, Save only with
    // Making or Editing.
    m_pEdit->setEnabled(false);
    m_pDelete->setEnabled(false);
    m_pSave->setEnabled(false);
    m_pTimer->start();
    SetLanguageTexts();
    return true;
}

void CDlgTemplateManage::SetCaption(QPushButton* button, int line, const char* fallback) {
    button->setText(Text(line, fallback));
}

// Sets the captions of the Idle state, so call it from Idle: during Making or Editing it would
// overwrite the cancel caption on New or Edit and the state shown in the title.
void CDlgTemplateManage::SetLanguageTexts() {
    m_pGroup->setTitle(Text(457, "模板文件"));
    SetCaption(m_pNew, 7, "新建模板");
    SetCaption(m_pSave, 154, "保存模板");
    SetCaption(m_pEdit, 384, "编辑模板");
    SetCaption(m_pDelete, 385, "删除模板");
    SetCaption(m_pImport, 458, "导入轮廓");
    SetCaption(m_pClear, 459, "清除轮廓");
    SetCaption(m_pOk, 460, "确定/退出");
    setWindowTitle(Text(446, "模板管理"));
}

void CDlgTemplateManage::ReloadParameters(PictureRecognitionParameters* para) {
    m_pRecogPara = para;
    LoadChosenNames();
}

// Copies the names of the list chosen by the mode out of the record. Without a record the result
// is an empty list and a count of 0.
void CDlgTemplateManage::LoadChosenNames() {
    m_arrChosenNames.RemoveAll();
    m_nChosenCount = 0;
    if (!m_pRecogPara)
        return;
    const bool small = m_iListMode == 1;
    const CStringArray& names =
        small ? m_pRecogPara->m_strTemplateName_small : m_pRecogPara->m_strTemplateName;
    const int count = small ? m_pRecogPara->m_iTemplateCount_small : m_pRecogPara->m_iTemplateCount;
    // The stored count and the array can disagree, so the smaller one wins and a negative count
    // becomes 0: a count of 5 with 3 names gives 3, a count of -1 gives 0.
    const int n = std::max(0, std::min(count, static_cast<int>(names.GetSize())));
    for (int i = 0; i < n; ++i)
        m_arrChosenNames.Add(names[i]);
    m_nChosenCount = n;
}

// Replaces the record's name list for this mode, sets its count from the array just written so
// that the two agree, and saves the whole record to the parameter file. Without a record nothing
// is written.
void CDlgTemplateManage::StoreChosenNames() {
    if (!m_pRecogPara)
        return;
    const bool small = m_iListMode == 1;
    CStringArray& names = small ? m_pRecogPara->m_strTemplateName_small : m_pRecogPara->m_strTemplateName;
    names.RemoveAll();
    for (int i = 0; i < m_nChosenCount && i < m_arrChosenNames.GetSize(); ++i)
        names.Add(m_arrChosenNames[i]);
    (small ? m_pRecogPara->m_iTemplateCount_small : m_pRecogPara->m_iTemplateCount) =
        static_cast<int>(names.GetSize());
    SavePictureRecognitionPara(*m_pRecogPara, RecognitionParaPath());
}

// Rebuilds every row unticked, so callers that want to keep the ticks must collect them before and
// set them again afterwards.
void CDlgTemplateManage::FillTemplateList() {
    m_listTemplates->clear();
    CStringArray templates;
    const int count = Template().ListTemplates(templates);
    for (int i = 0; i < count; ++i) {
        const CString& path = templates[i];
        // Only the last path part is shown: "a/b/part1" becomes "part1", and a path without a
        // slash is kept whole. This text in column 1 is also the key by which ticking, editing and
        // deleting find the template.
        const int slash = path.ReverseFind('/');
        const CString name = slash >= 0 ? path.Mid(slash + 1) : path;
        auto* item = new QTreeWidgetItem(m_listTemplates);
        item->setText(0, QString::number(i + 1));
        item->setTextAlignment(0, Qt::AlignCenter);
        item->setText(1, QString::fromUtf8(name.GetString()));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        for (int column = 0; column < 2; ++column)
            item->setBackground(column, Qt::white);
    }
}

// Takes the rows as the only source, so a chosen name that has no row in the list drops out here,
// for example after its template was deleted.
void CDlgTemplateManage::CollectTickedNames() {
    m_arrChosenNames.RemoveAll();
    for (int i = 0; i < m_listTemplates->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_listTemplates->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            m_arrChosenNames.Add(CString(item->text(1).toUtf8().constData()));
    }
    m_nChosenCount = static_cast<int>(m_arrChosenNames.GetSize());
}

// Only sets ticks and never removes one, so it relies on the fresh, unticked rows of
// FillTemplateList. Names without a matching row are passed over.
void CDlgTemplateManage::TickChosenNames() {
    for (int i = 0; i < m_listTemplates->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_listTemplates->topLevelItem(i);
        const CString name(item->text(1).toUtf8().constData());
        for (int k = 0; k < m_arrChosenNames.GetSize(); ++k)
            if (m_arrChosenNames[k] == name)
                item->setCheckState(0, Qt::Checked);
    }
}

int CDlgTemplateManage::SelectedRow() const {
    for (int i = 0; i < m_listTemplates->topLevelItemCount(); ++i)
        if (m_listTemplates->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

void CDlgTemplateManage::OnBnClickedNewTemplate() {
    if (m_bEditing)
        return;  // the button is disabled while editing; a menu command must not mix the modes
    // In Making the same button is the cancel button. Edit and Delete stay off until the next
    // click on a row, even if one is still selected.
    if (m_bCreating) {
        SetCaption(m_pNew, 7, "新建模板");
        m_pEdit->setEnabled(false);
        m_pDelete->setEnabled(false);
        m_pSave->setEnabled(false);
        m_pOk->setEnabled(true);
        m_bCreating = false;
        setWindowTitle(Text(446, "模板管理"));
        return;
    }
    // Puts the tracer's current picture into the template object. With no tracer or no picture
    // there, the object keeps the image it already had, and Making can start from that one.
    if (m_pImageTrace)
        if (const cv::Mat* picture = m_pImageTrace->GetImage())
            Template().SetImageFromMat(*picture);
    if (!TemplateHoldsPicture())
        return;
    // New stays enabled, since it now cancels; OK is off because the window may only be left from
    // Idle.
    m_bCreating = true;
    SetCaption(m_pNew, 880, "取消制作");
    m_pSave->setEnabled(true);
    m_pEdit->setEnabled(false);
    m_pDelete->setEnabled(false);
    m_pOk->setEnabled(false);
    setWindowTitle(Text(881, "制作模板中"));
}

// Saves in both modes. Each early return leaves the mode and the buttons as they are, so the
// operator can correct the drawing and press Save again.
void CDlgTemplateManage::OnBnClickedSaveTemplate() {
    if (!m_bCreating && !m_bEditing)
        return;
    CStaticGL& view = *m_staticPicture;
    // The outline may be a polyline, a control curve or a Bezier curve, but there must be exactly
    // one over all three lists: one polyline plus one Bezier curve makes 2 and is refused. The cut
    // contours in m_shapes do not count.
    const std::size_t outlines =
        view.m_drawnPolylines.size() + view.m_ctrlCurves.size() + view.m_bezierCurves.size();
    if (outlines != 1) {
        ShowMessage(GetLangText(882));
        return;
    }
    if (!TemplateHoldsPicture())
        return;
    std::vector<CPoint3D> outline;
    if (!view.m_drawnPolylines.empty())
        outline = OutlinePoints(*view.m_drawnPolylines.front());
    else if (!view.m_ctrlCurves.empty())
        outline = OutlinePoints(*view.m_ctrlCurves.front());
    else
        outline = OutlinePoints(*view.m_bezierCurves.front());
    // Without a record the model covers the full turn, 0 to 360.
    const int start = m_pRecogPara ? m_pRecogPara->m_iTemplate_Start_angle : 0;
    const int end = m_pRecogPara ? m_pRecogPara->m_iTemplate_End_angle : 360;
    CString message;
    // The model is made before the name is asked for, so an outline that gives no model fails
    // without a prompt.
    if (!MakeTemplateModel(Template(), outline, view.m_shapes, start, end, &message)) {
        ShowMessage(message);
        return;
    }
    // Editing writes back under the name it was loaded from; only a new template asks for one.
    CString name = m_strEditName;
    if (m_bCreating) {
        // A cancelled prompt saves nothing; the making mode stays, so the operator can try again.
        const PromptAnswer answer = PromptForText(GetLangText(461));
        if (!answer.accepted)
            return;
        name = answer.text;
    }
    if (!WriteTemplateFiles(Template(), name, &message)) {
        ShowMessage(message);
        return;
    }
    if (m_bCreating) {
        SetCaption(m_pNew, 7, "新建模板");
        m_pSave->setEnabled(false);
        // These two stay on only briefly: the refill below leaves no row selected, and the next
        // timer tick switches them off.
        m_pEdit->setEnabled(true);
        m_pDelete->setEnabled(true);
        m_pOk->setEnabled(true);
        m_bCreating = false;
    } else {
        SetCaption(m_pEdit, 384, "编辑模板");
        m_pSave->setEnabled(false);
        m_pNew->setEnabled(true);
        m_pDelete->setEnabled(true);
        m_pOk->setEnabled(true);
        m_bEditing = false;
    }
    setWindowTitle(Text(446, "模板管理"));
    // The order matters: the refill deletes the rows together with their ticks, so the ticks are
    // read first and set again by name. A newly made template appears unticked unless its name was
    // already among the ticked ones.
    CollectTickedNames();
    FillTemplateList();
    TickChosenNames();
}

void CDlgTemplateManage::OnBnClickedEditTemplate() {
    if (m_bCreating)
        return;
    // In Editing this button cancels: only the mode and the buttons are reset, while the loaded
    // shapes stay in the view.
    if (m_bEditing) {
        SetCaption(m_pEdit, 384, "编辑模板");
        m_pSave->setEnabled(false);
        m_pNew->setEnabled(true);
        m_pEdit->setEnabled(false);
        m_pDelete->setEnabled(false);
        m_pOk->setEnabled(true);
        m_bEditing = false;
        setWindowTitle(Text(446, "模板管理"));
        return;
    }
    const int row = SelectedRow();
    if (row < 0)
        return;
    const CString name(m_listTemplates->topLevelItem(row)->text(1).toUtf8().constData());
    CStringArray files;
    CString message;
    // A negative count means the folder could not be listed, and message says why. A template also
    // needs at least three files, so a folder with 2 is refused before anything in the view
    // changes.
    const int count = ListTemplateFolderFiles(Template(), name, files, &message);
    if (count < 0) {
        ShowMessage(message);
        return;
    }
    if (count < 3) {
        ShowMessage("File error");
        return;
    }
    // The progress window disables this one until the load is done, so nothing else starts
    // meanwhile.
    auto* progress = new CProgressDlg();
    progress->Create(this);
    progress->SetWindowText("Loading ...");
    progress->SetRange(0, count);
    // Painting stays off while the shapes are cleared; the load goes on at the next step.
    m_staticPicture->EnablePaint(false);
    QPointer<CDlgTemplateManage> self(this);
    // The delay returns to the event loop before the load starts. Name and file list are captured
    // by value because the locals are gone by then, and the load is skipped if the window was
    // destroyed meanwhile.
    QTimer::singleShot(100, this, [self, name, files, progress] {
        if (self)
            self->FinishEditLoad(name, files, progress);
    });
}

// Loads the files one by one into the template object and the view, and enters Editing only at the
// end, when everything is in place.
void CDlgTemplateManage::FinishEditLoad(const CString& name, const CStringArray& files,
                                        CProgressDlg* progress) {
    m_staticPicture->ClearShapes();
    m_staticPicture->EnablePaint(true);
    TemplateLoad load;
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        progress->SetPos(static_cast<int>(i));
        // The picture file is not decoded for the view here; the view gets its path and a reload
        // request instead.
        if (LoadTemplateFile(Template(), files[i], load) == "jpg") {
            m_staticPicture->SetImagePath(files[i]);
            m_staticPicture->SetImageSource(false);
            m_staticPicture->SetReloadImage(true);
            m_staticPicture->update();
        }
    }
    // Runs after the loop because it works on what all the files together have put into load.
    FinishTemplateLoad(Template(), load);
    // The stored region becomes a drawn polyline, the place where Save looks for its outline, so
    // an edited template can be saved again without redrawing it.
    if (load.hasRegion) {
        auto* polygon = new CPolyline;
        for (INT_PTR i = 0; i < load.region.m_pts.GetSize(); ++i) {
            const CPoint3D* p = load.region.m_pts[i];
            polygon->AddVertexXYZ(p->m_dX, p->m_dY, p->m_dZ);
        }
        polygon->IsClosed();
        m_staticPicture->m_drawnPolylines.push_back(polygon);
    }
    // The curve pointers pass to the view's shape list, which Save hands to the model as the cut
    // contours.
    for (CPolyline* curve : load.TakeCutCurves())
        m_staticPicture->m_shapes.push_back(curve);
    m_staticPicture->update();
    progress->DestroyWindow();
    progress->deleteLater();

    // Edit stays enabled as the cancel button; New, Delete and OK are off until the edit is saved
    // or cancelled.
    SetCaption(m_pEdit, 879, "取消编辑");
    m_pSave->setEnabled(true);
    m_pNew->setEnabled(false);
    m_pDelete->setEnabled(false);
    m_pOk->setEnabled(false);
    m_bEditing = true;
    m_strEditName = name;
    setWindowTitle(Text(879, "取消编辑") + QString::fromUtf8(name.GetString()));
}

// Works from Idle only. The stored template goes first and the row after it, so a failed delete
// leaves the row in the list.
void CDlgTemplateManage::OnBnClickedDeleteTemplate() {
    if (m_bCreating || m_bEditing)
        return;
    const int row = SelectedRow();
    if (row < 0)
        return;
    const CString name(m_listTemplates->topLevelItem(row)->text(1).toUtf8().constData());
    CString message;
    if (!DeleteTemplate(name, &message)) {
        ShowMessage(message);
        return;
    }
    // takeTopLevelItem gives the item up to the caller, so it has to be deleted here.
    delete m_listTemplates->takeTopLevelItem(row);
}

// The only way out that keeps the ticks: they go into the record and its file before the dialog
// ends. Closing the window or Escape leaves the record as it was.
void CDlgTemplateManage::OnOK() {
    if (m_bCreating || m_bEditing)
        return;  // the button is disabled then; the chosen names are stored from Idle only
    CollectTickedNames();
    StoreChosenNames();
    m_pTimer->stop();
    done(QDialog::Accepted);
}

void CDlgTemplateManage::OnNMClickTemplateList() {
    m_listTemplates->viewport()->update();
    // A row click while making or editing must not switch Delete back on.
    if (m_bCreating || m_bEditing) {
        m_pDelete->setEnabled(false);
        return;
    }
    const int row = SelectedRow();
    if (row >= 0 && row < m_listTemplates->topLevelItemCount()) {
        m_pEdit->setEnabled(true);
        m_pDelete->setEnabled(true);
    }
}

// Only ever switches buttons off; switching on is left to the row click and the save. This catches
// a selection that disappears without a click, such as after a refill.
void CDlgTemplateManage::OnTimer() {
    // Returns before Edit is touched, because that button is the way to cancel the edit.
    if (m_bEditing) {
        m_pDelete->setEnabled(false);
        return;
    }
    const int row = SelectedRow();
    if (row < 0 || row >= m_listTemplates->topLevelItemCount()) {
        m_pEdit->setEnabled(false);
        m_pDelete->setEnabled(false);
    }
}

// Shared by the close button and Escape. In Making or Editing it shows the reason and refuses, so
// the operator has to save or cancel first.
bool CDlgTemplateManage::OnClose() {
    if (m_bCreating) {
        ShowMessage(GetLangText(876));
        return false;
    }
    if (m_bEditing) {
        ShowMessage(GetLangText(877));
        return false;
    }
    return true;
}

void CDlgTemplateManage::closeEvent(QCloseEvent* event) {
    if (OnClose()) {
        m_pTimer->stop();
        event->accept();
    } else {
        event->ignore();
    }
}

void CDlgTemplateManage::reject() {
    // Escape follows the close rule, so a half-made template is not left behind unnoticed.
    if (OnClose()) {
        m_pTimer->stop();
        QDialog::reject();
    }
}

void CDlgTemplateManage::wheelEvent(QWheelEvent* event) {
    m_staticPicture->setFocus();
    QDialog::wheelEvent(event);
}

void CDlgTemplateManage::OnBnClickedClearContours() {
    // Painting is off during the 200 ms wait and the clearing, and comes back on only once the
    // shapes are gone.
    m_staticPicture->EnablePaint(false);
    QPointer<CStaticGL> view(m_staticPicture);
    QTimer::singleShot(200, this, [view] {
        if (!view)
            return;
        view->ClearShapes();
        view->EnablePaint(true);
        view->update();
    });
}

// Adds the file's curves to the shapes already in the view, so importing the same file twice gives
// each contour twice. An empty path ends the import with nothing changed.
void CDlgTemplateManage::OnBnClickedImportContours() {
    const QString path = m_pfnChooseImportFile ? m_pfnChooseImportFile(this) : QString();
    if (path.isEmpty())
        return;
    std::vector<CPolyline*> curves;
    CPolyline::LoadTemplateCuttingCurves(CString(path.toUtf8().constData()), curves);
    for (CPolyline* curve : curves) {
        // Drawn solid, like the contours of the template itself; the coordinates as they are.
        curve->m_bSelected = 0;
        curve->m_bDashed = false;
        m_staticPicture->m_shapes.push_back(curve);
    }
    m_staticPicture->update();
}

// Fills two hooks, and the windows they make differ in lifetime: the first deletes itself on
// close, the second belongs to its opener. Both keep only a pointer to the record, which must
// outlive the window.
void InstallTemplateManageDialog() {
    g_pfnOpenTemplateManage = [](PictureRecognitionParameters& para, CImageTrace* tracer, CStaticGL* view,
                                 QWidget* parent) {
        // Becomes null by itself when the window deletes itself on closing, so a closed window is
        // not deleted a second time.
        static QPointer<CDlgTemplateManage> s_open;
        if (s_open)
            delete s_open.data();
        auto* dialog = new CDlgTemplateManage(&para, 0, parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->SetImageTrace(tracer);
        dialog->Create();
        dialog->show();
        // Copied in after Create, which has set up the picture control by then.
        if (view)
            dialog->m_staticPicture->AddPolylinesFrom(view);
        s_open = dialog;
    };
    // The top-camera dialogs create it themselves and own it; the camera recognition setting dialog
    // works on the small template list.
    GetTopCameraHooks().createTemplateManager = [](PictureRecognitionParameters* para, CImageTrace* tracer,
                                                   QWidget* parent) -> QWidget* {
        // The class is recognised by its name as text, so renaming it would silently select the
        // main list. Without a parent the mode is 0.
        const int listMode = parent != nullptr && parent->inherits("CDialogCameraRecoSetting") ? 1 : 0;
        auto* dialog = new CDlgTemplateManage(para, listMode, parent);
        dialog->SetImageTrace(tracer);
        dialog->Create();
        return dialog;
    };
}

/*
 * Lists the nesting results of one folder and lets the operator open, copy or delete them, or put
 * the imported parts into the document. The rows carry the file names: output, delete and copy
 * read the name back from column 2, and ResultPath turns it into a path in the results folder or
 * refuses it. A folder watcher reloads the whole list when the folder changes, so row numbers and
 * selection last only until the next reload. Drawings go to the document, either one set on the
 * panel or the card's own.
 */
#include "ui/DlgLeft5.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/FolderFiles.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "controls/listCtrl/GridListCtrlEx.h"
#include "io/import/DrawingImport.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "ui/MachinedFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTextBusy = 986;
constexpr int kTextFolderTitle = 1081;
constexpr int kTextRefusedName = 2424;
constexpr int kTextCopyFailed = 2425;
constexpr int kTextResultsCopied = 3058;
constexpr int kTextResultsNotCopied = 3059;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void LogCopyFailure(const fs::path& from, const fs::path& to, const std::error_code& error) {
    CString what;
    what.Format("%s -> %s (%s)", from.string().c_str(), to.string().c_str(), error.message().c_str());
    WriteLog(("error - " + std::string(LangTextWith(kTextCopyFailed, what).GetString())).c_str());
}

}  // namespace

DlgLeft5::DlgLeft5(QWidget* parent, CNewMotionCard& card)
    : CLeftPanel(kTemplate, kTemplateSize, PanelLook::BackgroundOnly, parent), m_pCard(&card) {
    m_strResultsFolder = ruviri::ProgramFolder() + "/Files/NestedResults";
    m_pList = Place(new CGridListCtrlGroups, 1969, {4, 4, 306, 320});
    AddButton(1970, "read", {4, 330, 58, 16})->hide();
    AddButton(1971, "output", {66, 330, 58, 16});
    AddButton(1489, "delete all", {128, 330, 58, 16});
    AddButton(1972, "all", {190, 330, 58, 16});
    AddButton(1973, "saveas ", {252, 330, 58, 16});

    m_pMenu = new QMenu(this);
    // The actions start without a text; SetTexts fills it in by position, so the order here has to
    // match kMenuTexts. The command number travels in the action's data.
    for (int command : {kCommandOpen, kCommandCopyTo, kCommandDelete})
        m_pMenu->addAction(QString())->setData(command);
    connect(m_pMenu, &QMenu::triggered, this, [this](QAction* action) {
        switch (action->data().toInt()) {
            case kCommandOpen:
                OnMenuOpen();
                break;
            case kCommandCopyTo:
                OnMenuCopyTo();
                break;
            case kCommandDelete:
                OnMenuDelete();
                break;
            default:
                break;
        }
    });
    connect(m_pList, &CGridListCtrlEx::rightClicked, this,
            [this](const QPoint& point) { m_pMenu->popup(point); });
    connect(Item<QPushButton>(1971), &QPushButton::clicked, this, &DlgLeft5::OnBnClickedOutput);
    connect(Item<QPushButton>(1489), &QPushButton::clicked, this, &DlgLeft5::OnBnClickedDeleteAll);
    connect(Item<QPushButton>(1972), &QPushButton::clicked, this, &DlgLeft5::OnBnClickedAll);
    connect(Item<QPushButton>(1973), &QPushButton::clicked, this, &DlgLeft5::OnBnClickedSaveAs);
    // With the filter on both, the Delete key is caught whether the list or the panel itself has
    // the focus.
    m_pList->installEventFilter(this);
    installEventFilter(this);

    // The columns come before StartWatcher, which already fills in the first rows.
    SetupColumns();
    StartWatcher();
    ApplyLook();
}

void DlgLeft5::SetupColumns() {
    // Column 0 has no width and carries no text. The file name sits in column 2, where output,
    // delete and copy read it back, so moving it means changing them too.
    m_pList->InsertColumnTrait(0, QString(), CGridListCtrlEx::LVCFMT_LEFT, 0);
    m_pList->InsertColumnTrait(1, LangQ(162), CGridListCtrlEx::LVCFMT_LEFT, 40);
    m_pList->InsertColumnTrait(2, LangQ(163), CGridListCtrlEx::LVCFMT_LEFT, 140);
    m_pList->InsertColumnTrait(3, LangQ(164), CGridListCtrlEx::LVCFMT_LEFT, 150);
    m_pList->InsertColumnTrait(4, LangQ(165), CGridListCtrlEx::LVCFMT_LEFT, 50, CGridListCtrlEx::Trait::Edit);
    m_pList->InsertColumnTrait(5, LangQ(759), CGridListCtrlEx::LVCFMT_LEFT, 80);
    m_pList->FitColumnsToWidth();
}

void DlgLeft5::StartWatcher() {
    // The nesting export makes the folder when it first writes; made here already, the watch
    // sees that first export too.
    std::error_code error;
    fs::create_directories(m_strResultsFolder, error);
    LoadResultList(m_strResultsFolder);
    // Creating the folder may have failed, so the folder itself is tested. The list is loaded
    // before this, with or without a watch.
    if (!fs::is_directory(m_strResultsFolder, error)) {
        WriteLog(("error - The results folder " + m_strResultsFolder + " cannot be watched").c_str());
        return;
    }
    // Notices arrive on this thread: a reload never runs against a list the operator is changing,
    // and nothing outlives the panel.
    m_watcher.addPath(QString::fromStdString(m_strResultsFolder));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            [this] { LoadResultList(m_strResultsFolder); });
}

void DlgLeft5::SetTexts() {
    SetDlgItemText(1970, LangQ(160));
    SetDlgItemText(1971, LangQ(161));
    SetDlgItemText(1489, LangQ(155));
    SetDlgItemText(1972, LangQ(1026));
    SetDlgItemText(1973, LangQ(1099));
    const QList<QAction*> actions = m_pMenu->actions();
    constexpr int kMenuTexts[3] = {111, 1099, 113};
    for (int i = 0; i < 3 && i < actions.size(); ++i)
        actions[i]->setText(LangQ(kMenuTexts[i]));
    constexpr int kColumns[6] = {0, 162, 163, 164, 165, 759};
    for (int column = 1; column < 6; ++column)
        m_pList->SetColumnHeading(column, LangQ(kColumns[column]));
}

// A document set on the panel wins over the card's. Callers test the result for null before they
// use it.
CRuviRIDoc* DlgLeft5::Document() const {
    if (m_pDocument != nullptr)
        return m_pDocument;
    return DocumentOfCard(*m_pCard);
}

// Rebuilds the list from scratch, so the earlier selection is lost and the rows are numbered from
// 1 again.
void DlgLeft5::LoadResultList(const std::string& folder) {
    m_pList->DeleteAllItems();
    for (const NestResultRow& row : ListNestResults(folder)) {
        const int index = m_pList->InsertItem(m_pList->GetItemCount(), QString());
        m_pList->SetItemText(index, 1, QString::number(index + 1));
        m_pList->SetItemText(index, 2, QString::fromUtf8(row.m_strName.GetString()));
        m_pList->SetItemText(index, 3, QString::fromUtf8(FormatResultTime(row.m_tLastWrite).GetString()));
        m_pList->SetItemText(index, 4, QString::number(row.m_nSecondLast));
        m_pList->SetItemText(index, 5, QString::number(row.m_nLast));
    }
    // Row -1 stands for every row: the selection is cleared before row 0 takes it together with
    // the focus. An empty folder leaves nothing selected.
    m_pList->SetItemState(-1, 0, CGridListCtrlEx::LVIS_SELECTED);
    if (m_pList->GetItemCount() > 0) {
        m_pList->EnsureVisible(0);
        m_pList->SetItemState(0, CGridListCtrlEx::LVIS_SELECTED | CGridListCtrlEx::LVIS_FOCUSED,
                              CGridListCtrlEx::LVIS_SELECTED | CGridListCtrlEx::LVIS_FOCUSED);
        m_pList->setFocus();
    }
}

// Joins a listed name to the results folder, so "part.dxf" becomes the folder, a slash and
// "part.dxf". A name that IsPlainItemName rejects is logged, and path stays unchanged.
bool DlgLeft5::ResultPath(const CString& name, std::string& path) const {
    if (!IsPlainItemName(name)) {
        WriteLog(("error - " + std::string(LangTextWith(kTextRefusedName, name).GetString())).c_str());
        return false;
    }
    path = m_strResultsFolder + "/" + name.GetString();
    return true;
}

// Opens at most one result: the first selected row from the top with a fitting extension. A
// selected name with another extension is passed over, while one without a dot ends the search.
void DlgLeft5::OnBnClickedOutput() {
    CRuviRIDoc* doc = Document();
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (!(m_pList->GetItemState(row, CGridListCtrlEx::LVIS_SELECTED) & CGridListCtrlEx::LVIS_SELECTED))
            continue;
        const CString name(m_pList->GetItemText(row, 2).toUtf8().constData());
        if (name.Find('.') < 0)
            return;
        // Four characters are the dot and a three-letter extension, so "plate.DXF" gives ".dxf".
        const std::string extension = Lower(std::string(name.Right(4).GetString()));
        if (extension != ".dxf" && extension != ".plt" && extension != ".jya")
            continue;
        if (g_bDwgExtracting) {
            // The platform's box has no caption of its own: the error icon stands for "error".
            AfxMessageBox(GetLangText(kTextBusy), MB_ICONERROR);
            return;
        }
        std::string path;
        if (doc == nullptr || !ResultPath(name, path))
            return;
        // The document's open replaces the job once the file was read, so a result that cannot be
        // read leaves the job as it was.
        doc->m_bBatchLoad = false;
        doc->OpenDrawingFile(CString(path.c_str()), name);
        return;
    }
}

int DlgLeft5::DeleteSelectedRows() {
    int lowest = -1;
    // Runs from the last row up, because a deletion shifts the rows below it but none still to be
    // visited.
    for (int row = m_pList->GetItemCount() - 1; row >= 0; --row) {
        if (!(m_pList->GetItemState(row, CGridListCtrlEx::LVIS_SELECTED) & CGridListCtrlEx::LVIS_SELECTED))
            continue;
        const CString name(m_pList->GetItemText(row, 2).toUtf8().constData());
        std::string path;
        if (!ResultPath(name, path))
            continue;  // a name that leads elsewhere deletes nothing and stays listed
        std::error_code error;
        if (fs::exists(path, error))
            fs::remove(path, error);
        m_pList->DeleteItem(row);
        // Set at the first deletion only, which in this direction is the row furthest down: with
        // rows 2 and 5 selected the result is 5, as numbered before the deletions. It stays -1
        // when nothing was deleted.
        if (lowest < 0)
            lowest = row;
    }
    return lowest;
}

void DlgLeft5::OnMenuDelete() {
    DeleteSelectedRows();
}

// Unlike the menu's delete, the key moves the selection on: when row 3 alone was deleted, row 2 is
// selected and the next press deletes that one.
void DlgLeft5::DeleteSelectedByKey() {
    const int lowest = DeleteSelectedRows();
    if (lowest < 0)
        return;
    // Row -1, after row 0 went, addresses every remaining row.
    m_pList->SetItemState(lowest - 1, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
}

// Works on the folder as a whole, without regard to the selection or to the names in the list.
void DlgLeft5::OnBnClickedDeleteAll() {
    DeleteFilesInFolder(m_strResultsFolder);
    m_pList->DeleteAllItems();
}

void DlgLeft5::OnMenuCopyTo() {
    const QString chosen = ChooseFolder(this, LangQ(kTextFolderTitle));
    if (chosen.isEmpty())
        return;
    const fs::path target = chosen.toStdString();
    int copied = 0;
    int failed = 0;
    for (int row = m_pList->GetItemCount() - 1; row >= 0; --row) {
        if (!(m_pList->GetItemState(row, CGridListCtrlEx::LVIS_SELECTED) & CGridListCtrlEx::LVIS_SELECTED))
            continue;
        const CString name(m_pList->GetItemText(row, 2).toUtf8().constData());
        std::string path;
        std::error_code error;
        // A refused name or a file no longer there enters neither count.
        if (!ResultPath(name, path) || !fs::is_regular_file(path, error))
            continue;
        const fs::path to = target / name.GetString();
        if (fs::copy_file(path, to, fs::copy_options::overwrite_existing, error)) {
            ++copied;
        } else {
            LogCopyFailure(path, to, error);
            ++failed;
        }
    }
    // The copies land outside the window: the operator is told how many went, and of a failure.
    const CString folder(chosen.toUtf8().constData());
    // The failure text gets the failed count and the number tried: two copied and one failed gives
    // 1 and 3.
    if (failed > 0)
        AfxMessageBox(ruviri::FormatLangText(kTextResultsNotCopied, failed, copied + failed, folder),
                      MB_ICONWARNING);
    else
        AfxMessageBox(ruviri::FormatLangText(kTextResultsCopied, copied, folder), MB_OK);
}

void DlgLeft5::OnBnClickedSaveAs() {
    UpdateData(true);
    const QString chosen = ChooseFolder(this, LangQ(kTextFolderTitle));
    if (chosen.isEmpty())
        return;
    // Every DXF result with its subfolder, and the subfolders themselves (empty ones too); a file
    // that cannot be copied is logged and the copy goes on.
    const fs::path source = m_strResultsFolder;
    const fs::path target = chosen.toStdString();
    std::error_code error;
    // The walk ends as soon as error is set, by the start or by an increment; the default-made end
    // iterator marks the normal finish.
    for (fs::recursive_directory_iterator it(source, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        // Kept apart from error, so trouble with one entry does not stop the walk.
        std::error_code step;
        // The path below the source is kept under the target, so "a/b.dxf" lands in the target's
        // "a". Symbolic links are left out.
        const fs::path relative = fs::relative(it->path(), source, step);
        if (step || it->is_symlink(step))
            continue;
        const fs::path to = target / relative;
        if (it->is_directory(step)) {
            fs::create_directories(to, step);
            continue;
        }
        if (Lower(it->path().extension().string()) != ".dxf")
            continue;
        fs::create_directories(to.parent_path(), step);
        // A read-only file of that name is replaced as well.
        if (fs::exists(to, step))
            fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, step);
        if (!fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing, step))
            LogCopyFailure(it->path(), to, step);
    }
    AfxMessageBox("DONE");
}

// Empties the document, then goes through the rows, pairing each with the imported part of the
// same index. A row with no part, or past the end of the parts, adds no curves, but the contour
// tree is still built once for each row.
void DlgLeft5::OnBnClickedAll() {
    CRuviRIDoc* doc = Document();
    if (doc != nullptr)
        doc->DeleteContents();
    if (doc == nullptr)
        return;
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pImportedParts && row < static_cast<int>(m_pImportedParts->size())) {
            const ZavaDivedevuz::ImpDataPtr& part = (*m_pImportedParts)[row];
            if (part && part->GetImpLineArcItemList())
                AddCurvesFromPartItems(*doc, *part->GetImpLineArcItemList());
        }
        UpdateData(true);
        const MachineParameters& para = m_pCard->m_Para;
        doc->BuildDocContourTree(false, para.m_bRecoInoutPrecisely == 0, false);
    }
}

namespace {
constexpr int kButtonIds[] = {1970, 1971, 1489, 1972, 1973};
// The template's gap between the list and the buttons, and the bottom margin, in pixels.
constexpr int kButtonGap = 10;
constexpr int kMinimumListHeight = 120;
}  // namespace

// The smallest height at which the shortened list and the buttons fit: with the list at y 8 and
// buttons 26 high, 8 + 120 + 10 + 26 + 10 gives 174 pixels.
QSize DlgLeft5::minimumSizeHint() const {
    const QRect button = DluToPixels({4, 330, 58, 16});
    return {TemplatePixelSize().width(),
            m_pList->y() + kMinimumListHeight + kButtonGap + button.height() + kButtonGap};
}

void DlgLeft5::resizeEvent(QResizeEvent* event) {
    CLeftPanel::resizeEvent(event);
    // The list keeps its template height when there is room; in a lower pane it ends where the
    // buttons still show below it.
    const QRect templateList = DluToPixels({4, 4, 306, 320});
    const int buttonHeight = DluToPixels({4, 330, 58, 16}).height();
    // What is left for the list after its top, the two gaps and the buttons: a height of 400 with
    // y 8 and buttons 26 high leaves 346.
    const int room = height() - m_pList->y() - 2 * kButtonGap - buttonHeight;
    // The clamp needs a template height of at least 120. In a pane with less room than that the
    // list stays at 120.
    const int listHeight = std::clamp(room, kMinimumListHeight, templateList.height());
    m_pList->resize(m_pList->width(), listHeight);
    // QRect::bottom() is the last pixel row inside the rectangle, hence the 1 before the gap. The
    // buttons keep their x, only y changes.
    for (int id : kButtonIds)
        if (QWidget* button = GetDlgItem(id))
            button->move(button->x(), m_pList->geometry().bottom() + 1 + kButtonGap);
}

// Returning true ends the handling of Delete here, so the watched widget does not see the key.
// Other events go on to the base class.
bool DlgLeft5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedByKey();
        return true;
    }
    return CLeftPanel::eventFilter(watched, event);
}

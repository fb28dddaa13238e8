/*
 * Holds the steps that empty, load and save a document, and the two-way link between a document
 * and its views. Loading and saving run Serialize over a CArchive, on the file itself when reading
 * and through an atomic replacement when writing; when the file cannot be opened, read or written,
 * the reason goes to m_strLastError and the call returns FALSE. A view's m_pDocument and its place
 * in m_views change together, so either side can be destroyed first.
 */
#include "platform/mfc/Document.h"

#include <algorithm>
#include <exception>

#include "platform/mfc/Archive.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/Exception.h"
#include "platform/mfc/File.h"

IMPLEMENT_DYNAMIC(CView, CObject)
IMPLEMENT_DYNAMIC(CDocument, CObject)

CView::~CView() {
    if (m_pDocument != nullptr) {
        m_pDocument->RemoveView(this);
    }
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {}

CDocument::~CDocument() {
    // Views may outlive the document; without this their destructors would call RemoveView on a
    // destroyed object.
    for (CView* view : m_views) {
        view->m_pDocument = nullptr;
    }
}

void CDocument::SetTitle(const CString& title) {
    m_strTitle = title;
}

void CDocument::SetPathName(const CString& path) {
    m_strPathName = path;
    // ReverseFind gives -1 when there is no separator, so Mid(0) keeps the whole name; for
    // "/a/b.txt" slash is 2 and the title becomes "b.txt".
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    SetTitle(path.Mid(slash + 1));
}

void CDocument::SetModifiedFlag(BOOL modified) {
    m_bModified = modified;
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetTitle("Untitled");
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* pathName) {
    m_strLastError.Empty();
    CFile file;
    CFileException error;
    if (pathName == nullptr || !file.Open(pathName, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        m_strLastError.Format("Cannot open \"%s\".", pathName != nullptr ? pathName : "");
        return FALSE;
    }
    // Reached only once the file is open, so a failed open leaves the present contents alone.
    DeleteContents();
    // Dirty while loading, as a half-read document must not look saved.
    SetModifiedFlag(TRUE);
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
    } catch (const std::exception& e) {
        m_strLastError.Format("Cannot read \"%s\": %s", pathName, e.what());
        file.Abort();
        DeleteContents();
        SetModifiedFlag(FALSE);
        return FALSE;
    }
    file.Close();
    SetPathName(pathName);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* pathName) {
    m_strLastError.Empty();
    if (pathName == nullptr) {
        return FALSE;
    }
    const ruviri::AtomicWriteResult result = ruviri::WriteFileAtomically(pathName, [this](CStdioFile& file) {
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        // Closing here writes out the archive's buffer inside the writer, so an error at that
        // point still fails the save.
        ar.Close();
        return true;
    });
    if (!result) {
        m_strLastError.Format("Cannot save \"%s\": %s", pathName, result.error.c_str());
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    DeleteContents();
}

void CDocument::DeleteContents() {}

void CDocument::AddView(CView* view) {
    if (view == nullptr || view->m_pDocument == this) {
        return;
    }
    // A view belongs to one document at a time, so it leaves the old list before joining this one.
    if (view->m_pDocument != nullptr) {
        view->m_pDocument->RemoveView(view);
    }
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end()) {
        return;
    }
    m_views.erase(it);
    view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    // A copy: a view may leave or join while it is updated.
    const std::vector<CView*> views = m_views;
    for (CView* view : views) {
        if (view != sender) {
            view->OnUpdate(sender, hint, hintObject);
        }
    }
}

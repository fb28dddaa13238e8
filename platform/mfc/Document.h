#pragma once
// The document/view base: a document holds its path, title and modified flag, runs the new,
// open, save and close steps (open and save through a CArchive on the file), and tells its
// views when it changed. A view is any object that wants those updates; the windows that show
// a document derive from CView beside their window class.
#include <atomic>
#include <vector>

#include "platform/mfc/Object.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Types.h"

class CArchive;
class CDocument;

class CView : public CObject {
    DECLARE_DYNAMIC(CView)

public:
    CView() = default;
    // Leaves its document's view list.
    ~CView() override;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    CDocument* GetDocument() const { return m_pDocument; }

    // Called by CDocument::UpdateAllViews for every view but the sender.
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

class CDocument : public CObject {
    DECLARE_DYNAMIC(CDocument)

public:
    CDocument() = default;
    // Detaches its views; it does not delete them.
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const CString& title);
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path and, as title, its file name.
    virtual void SetPathName(const CString& path);
    BOOL IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE);

    // Empties the document: DeleteContents, not modified, no path, title "Untitled".
    virtual BOOL OnNewDocument();
    // Reads the file through Serialize into an emptied document; FALSE (with the document
    // emptied) when the file cannot be opened or its content cannot be read.
    virtual BOOL OnOpenDocument(const char* pathName);
    // Writes the document through Serialize into a temporary file beside path and renames it
    // over path, so a failed save leaves the old file; FALSE when the write fails.
    virtual BOOL OnSaveDocument(const char* pathName);
    // DeleteContents; the views stay attached.
    virtual void OnCloseDocument();
    // Frees what the document holds; the base holds nothing.
    virtual void DeleteContents();

    // The views in the order they were added.
    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }
    // Calls OnUpdate of every view but the sender.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

protected:
    // Text of the last failure of open or save, for the caller's message.
    CString m_strLastError;

private:
    CString m_strTitle;
    CString m_strPathName;
    // An import's worker marks the document changed while the window's timer reads the mark.
    std::atomic<BOOL> m_bModified{FALSE};
    std::vector<CView*> m_views;
};

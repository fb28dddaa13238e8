#include <QCoreApplication>

#include "app/DocViewLink.h"
#include "app/RuviRIApp.h"
#include "app/RuviRIDoc.h"
#include "app/SingleInstance.h"
#include "machine/NewMotionCard.h"

CRuviRIApp::CRuviRIApp() = default;

CRuviRIApp::~CRuviRIApp() {
    ExitInstance();
    m_pDocument.reset();
}

BOOL CRuviRIApp::InitInstance(const DocumentTemplate& documentTemplate) {
    // One instance per program folder: a running one is asked to close, and this one carries on.
    std::function<void()> close = documentTemplate.closeMainWindow;
    if (!close) {
        close = [] { QCoreApplication::quit(); };
    }
    m_pInstance = std::make_unique<CSingleInstance>(close);
    if (m_pInstance->Acquire()) {
        m_bInstanceFlag = false;
    }

    // The document template: the document, then the shell's frame and view for it.
    m_pDocument = std::make_unique<CRuviRIDoc>();
    CRuviRIDoc* document = m_pDocument.get();
    SetDocumentCommandHandler([document](UINT id) { return document->OnCmdMsg(id) != FALSE; });
    CDocViewLink* view = documentTemplate.createFrame ? documentTemplate.createFrame(*document) : nullptr;
    if (view != nullptr) {
        document->AddView(view);
        SetViewLink(view);
    }
    // The card's worker routines reach the document from the view's first update on.
    if (g_pMotionCard != nullptr) {
        g_pMotionCard->m_pDoc = document;
    }
    if (!document->OnNewDocument()) {
        return FALSE;
    }
    if (documentTemplate.showMaximized) {
        documentTemplate.showMaximized();
    }
    SetDesktopOptions(TRUE);
    return TRUE;
}

int CRuviRIApp::ExitInstance() {
    if (m_pInstance) {
        m_pInstance->Release();
        m_pInstance.reset();
    }
    return 0;
}

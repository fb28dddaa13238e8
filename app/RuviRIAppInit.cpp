#include <QCoreApplication>

#include "app/RuviRIApp.h"
#include "app/SingleInstance.h"
#include "app/card/CardCommands.h"
#include "app/document/CardRelease.h"
#include "app/document/DocViewLink.h"
#include "app/document/RuviRIDoc.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"

CRuviRIApp::CRuviRIApp() {
    // A card that ends before the application (the main view that made it ended first) is not
    // reached any more, nor are the card commands made on it.
    m_pCardRelease = std::make_unique<ruviri::CardReleaseSubscription>([this](const CNewMotionCard& card) {
        if (m_pCard != &card)
            return;
        if (m_pCardCommands) {
            m_cardCommands = nullptr;
            m_pCardCommands.reset();
        }
        m_pCard = nullptr;
    });
}

CRuviRIApp::~CRuviRIApp() {
    ExitInstance();
    // A running job reads the document: it ends before the document goes.
    m_cardCommands = nullptr;
    m_pCardCommands.reset();
    m_pDocument.reset();
}

BOOL CRuviRIApp::InitInstance(const DocumentTemplate& documentTemplate) {
    // One instance per program folder: a running one is asked to close and has ended before this
    // one carries on; when it stays (its operator cancelled), this one ends.
    if (!m_pInstance) {
        m_pInstance = std::make_unique<CSingleInstance>();
        const CSingleInstance::Outcome outcome = m_pInstance->Acquire();
        if (outcome == CSingleInstance::Outcome::OtherStayed ||
            outcome == CSingleInstance::Outcome::NoAnswer) {
            return FALSE;
        }
        if (outcome == CSingleInstance::Outcome::TookOver) {
            m_bInstanceFlag = false;
        }
    }
    m_pInstance->SetCloseRequested(documentTemplate.closeMainWindow);

    // The document template: the document, then the shell's frame and view for it.
    m_pDocument = std::make_unique<CRuviRIDoc>();
    CRuviRIDoc* document = m_pDocument.get();
    SetDocumentCommandHandler([document](UINT id) { return document->OnCmdMsg(id) != FALSE; });
    CDocViewLink* view = documentTemplate.createFrame ? documentTemplate.createFrame(*document) : nullptr;
    if (view != nullptr) {
        document->AddView(view);
        SetViewLink(view);
    }
    // The card that the main window created at its making: start-up reaches it through the
    // process-wide pointer once, and the application and the document keep it from here on. An
    // application that was handed its card keeps that one.
    if (m_pCard == nullptr) {
        m_pCard = g_pMotionCard;
    }
    // The card's worker routines reach the document from the view's first update on.
    if (m_pCard != nullptr) {
        m_pCard->m_pDoc = document;
        document->SetCard(m_pCard);
        // The bottom panel's run commands start and stop the document's job until the panel takes
        // them itself.
        m_pCardCommands = std::make_unique<CCardCommands>(*m_pCard);
        CCardCommands* commands = m_pCardCommands.get();
        SetCardCommandHandler([commands](UINT id) { return commands->OnCommand(id); });
        commands->SetMainWindowCommandSender([this](UINT id) { SendCommand(CommandTarget::MainFrame, id); });
        // The job start leaves the view's manual cutting order.
        ruviri::ChangeCardOperatorHooks([](ruviri::CardOperatorHooks& hooks) {
            hooks.getEditMode = [] { return g_iEditMode.load(); };
            hooks.setEditMode = [](int mode) { g_iEditMode = mode; };
        });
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

void CRuviRIApp::AdoptSingleInstance(std::unique_ptr<CSingleInstance> instance) {
    m_pInstance = std::move(instance);
}

int CRuviRIApp::ExitInstance() {
    if (m_pInstance) {
        m_pInstance->Release();
        m_pInstance.reset();
    }
    return 0;
}

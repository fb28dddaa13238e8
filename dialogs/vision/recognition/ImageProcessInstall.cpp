/*
 * Installs the handler that opens the image dialog for a document and a picture path. It finds or
 * makes the document's tracer, points it at the document's present settings, loads the picture and
 * runs the dialog modally with that tracer; an accepted dialog refreshes the document's views.
 * Without a motion card nothing is opened and false is returned.
 */
#include "dialogs/vision/recognition/ImageProcessInstall.h"

#include <QApplication>
#include <QWidget>
#include <map>
#include <memory>

#include "app/document/ImagePreviewLink.h"
#include "app/document/RuviRIDoc.h"
#include "dialogs/vision/recognition/DlgImageProcess.h"
#include "machine/card/NewMotionCard.h"
#include "vision/recognition/ImageTrace.h"

void InstallImageProcessDialog() {
    g_pfnShowImageProcess = [](CRuviRIDoc& doc, const CString& path) {
        CNewMotionCard* card = doc.GetCard();
        if (card == nullptr)
            return false;
        // Being static, the map keeps each tracer between openings, and the dialog only borrows
        // it.
        static std::map<CRuviRIDoc*, std::unique_ptr<CImageTrace>> tracers;
        std::unique_ptr<CImageTrace>& tracer = tracers[&doc];
        if (!tracer) {
            tracer = std::make_unique<CImageTrace>(&doc);
            tracer->LoadRecognitionPara();
        }
        // A later document may live where an earlier one did: the links are renewed each time.
        tracer->m_pDocument = &doc;
        tracer->m_pMachinePara = doc.GetCardParameters();
        tracer->m_pTraceDocument = doc.GetTraceLink();
        tracer->SetImagePath(path);
        tracer->LoadImage();
        QWidget* owner = QApplication::activeWindow();
        CDlgImageProcess dialog(&doc, *card, owner);
        if (owner != nullptr) {
            dialog.SetPlacement(owner->geometry());
        }
        dialog.SetImageTrace(tracer.get());
        g_bImageProcessOpen = true;
        const int result = dialog.DoModal();
        // Waits before the open flag drops and the dialog goes out of scope.
        dialog.WaitForPreviews();
        g_bImageProcessOpen = false;
        doc.m_pImageProcessDlg = nullptr;
        if (result == IDOK) {
            doc.UpdateAllViews(nullptr);
        }
        return true;
    };
}

// The card's worker routines of the document's long jobs: the document lies above the card, so
// the card reaches it through its document link and each routine is a guard around one job.
#include "machine/card/CardDocument.h"
#include "machine/card/NewMotionCard.h"

int CNewMotionCard::CopySelectionTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::CopySelectionToClipboard);
}

int CNewMotionCard::CopyMirroredTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::CopySelectionMirrored);
}

int CNewMotionCard::PasteTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::PasteClipboard);
}

int CNewMotionCard::FinishDragMoveTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::FinishDragMove);
}

int CNewMotionCard::MoveSelectionTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::MoveSelection);
}

int CNewMotionCard::RotateSelectionTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::RotateSelection);
}

int CNewMotionCard::ScaleSelectionTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::ScaleSelection);
}

int CNewMotionCard::MirrorSelectionTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::MirrorSelection);
}

int CNewMotionCard::ArrayCopiesTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::MakeArrayCopies);
}

int CNewMotionCard::NestPartsTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::BuildNestPartsInBackground);
}

int CNewMotionCard::SplitPagesTask() {
    return RunSplitPagesTask(m_pDoc, m_Para.m_dPageLength);
}

int CNewMotionCard::ArrayPartsTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::ArrayParts);
}

int CNewMotionCard::NestPartsOnSheetsTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::NestPartsOnSheets);
}

int CNewMotionCard::RecognizeCameraImageTask() {
    return RunDocumentTask(m_pDoc, &CCardDocument::RecognizeCameraImage);
}

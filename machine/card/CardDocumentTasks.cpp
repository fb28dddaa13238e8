// The card's task routines of the document's long edits: the document lies above the card, so the
// card reaches it through its document link and each routine is a guard around one edit. The
// program starts these edits on the document's own worker; the routines stay for a caller that
// holds the card.
#include "machine/card/CardDocument.h"
#include "machine/card/NewMotionCard.h"

int CNewMotionCard::CopySelectionTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::CopySelection);
}

int CNewMotionCard::CopyMirroredTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::CopyMirrored);
}

int CNewMotionCard::PasteTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::Paste);
}

int CNewMotionCard::FinishDragMoveTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::FinishDragMove);
}

int CNewMotionCard::MoveSelectionTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::MoveSelection);
}

int CNewMotionCard::RotateSelectionTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::RotateSelection);
}

int CNewMotionCard::ScaleSelectionTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::ScaleSelection);
}

int CNewMotionCard::MirrorSelectionTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::MirrorSelection);
}

int CNewMotionCard::ArrayCopiesTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::ArrayCopies);
}

int CNewMotionCard::NestPartsTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::NestParts);
}

int CNewMotionCard::SplitPagesTask() {
    return RunSplitPagesTask(m_pDoc, m_Para.m_dPageLength);
}

int CNewMotionCard::ArrayPartsTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::ArrayParts);
}

int CNewMotionCard::NestPartsOnSheetsTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::NestPartsOnSheets);
}

int CNewMotionCard::RecognizeCameraImageTask() {
    return RunDocumentTask(m_pDoc, CardDocumentTask::RecognizeCameraImage);
}

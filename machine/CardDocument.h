#pragma once
// The document as the motion card sees it. The card's worker routines run jobs of the one
// document; the card lies below the document, so the document implements this interface and the
// card holds it. Each worker routine answers 0 while the card holds no document, else runs its job
// and answers 1. The jobs join this interface with the document operations that the routines run.
class CCardDocument {
public:
    virtual ~CCardDocument() = default;

protected:
    CCardDocument() = default;
    CCardDocument(const CCardDocument&) = default;
    CCardDocument& operator=(const CCardDocument&) = default;
};

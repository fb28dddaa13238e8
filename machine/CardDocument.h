#pragma once
// The document as the motion card sees it. The card's worker routines run jobs of the one
// document; the card lies below the document, so the document implements this interface and the
// card holds it. Each worker routine answers 0 while the card holds no document, else runs its job
// and answers 1. The jobs join this interface with the document operations that the routines run.
class CCardDocument {
public:
    virtual ~CCardDocument() = default;

    // The loaded G-code program's path as the job's curves (a worker thread of the card runs it;
    // the document changes its lists under its view-drawing lock). Always 1.
    virtual int ConvertGCodePath() = 0;

protected:
    CCardDocument() = default;
    CCardDocument(const CCardDocument&) = default;
    CCardDocument& operator=(const CCardDocument&) = default;
};

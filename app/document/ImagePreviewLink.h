#pragma once
// The image-processing dialog as the document's recognition pass sees it. The dialog lies above
// the document, so it implements this interface and registers itself in the document
// (m_pImageProcessDlg) before each preview.
#include <atomic>
#include <opencv2/core.hpp>
#include <vector>

#include "machine/parameters/PictureRecognitionParameters.h"

class CImageTrace;
class CPolyline;

// Raised by the open command while the image-processing dialog is shown.
extern std::atomic<bool> g_bImageProcessOpen;

class CImagePreviewLink {
public:
    virtual ~CImagePreviewLink() = default;

    // The busy flag: one test-and-set step, so that two previews never run at once.
    virtual bool IsBusy() const = 0;
    virtual bool TryBeginBusy() = 0;
    virtual void EndBusy() = 0;
    // A copy of the picture view's image (empty when there is none).
    virtual cv::Mat GetPreviewImage() const = 0;
    // The chosen clarity over the clarity the view's image was made at.
    virtual double GetClarityRatio() const = 0;
    virtual CImageTrace* GetImageTrace() = 0;
    // The dialog's recognition record (read while the pass runs).
    virtual PictureRecognitionParameters GetRecognitionPara() const = 0;
    // Replaces the picture view's polylines by copies scaled by the factor and redraws it; the
    // view's polyline drawing is off while the list changes.
    virtual void ShowTracedPolylines(const std::vector<CPolyline*>& polylines, double scale) = 0;
    // The main view's busy-start and busy-end messages (queued).
    virtual void PostBusyStart() = 0;
    virtual void PostBusyEnd() = 0;

protected:
    CImagePreviewLink() = default;
    CImagePreviewLink(const CImagePreviewLink&) = default;
    CImagePreviewLink& operator=(const CImagePreviewLink&) = default;
};

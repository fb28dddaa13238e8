// The document's image branch: opening a picture file into the image-processing dialog and the
// recognition pass that traces the dialog's picture on a worker thread.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>

#include "app/document/DocTraceLink.h"
#include "app/document/ImagePreviewLink.h"
#include "app/document/RuviRIDoc.h"
#include "vision/recognition/ImageProcessRules.h"
#include "vision/recognition/ImageTrace.h"

// Lets picture files through to the installed dialog function by extension, and traces the picture
// held by the open dialog. A trace scales and blurs the preview, then hands the tracer's polylines
// back to the dialog with the factor that undoes the scaling. The dialog's busy state brackets
// that work, so a second call returns while one is running.
std::atomic<bool> g_bImageProcessOpen{false};
std::function<bool(CRuviRIDoc&, const CString&)> g_pfnShowImageProcess;

bool IsImageFileName(const CString& path) {
    std::string text = path.GetString();
    const std::size_t dot = text.find_last_of('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string ext = text.substr(dot + 1);
    // toupper is undefined for negative values, hence the unsigned char parameter. Case is
    // ignored, but "JPEG" and "TIFF" are refused.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext == "JPG" || ext == "TIF" || ext == "PNG" || ext == "BMP";
}

bool CRuviRIDoc::OpenImageFile(const CString& path) {
    if (!IsImageFileName(path) || !g_pfnShowImageProcess) {
        return false;
    }
    return g_pfnShowImageProcess(*this, path);
}

void CRuviRIDoc::RecognizeCameraImage() {
    CImagePreviewLink* dialog = m_pImageProcessDlg;
    if (!g_bImageProcessOpen || dialog == nullptr || dialog->IsBusy()) {
        return;
    }
    cv::Mat work = dialog->GetPreviewImage();
    const double ratio = dialog->GetClarityRatio();
    if (!work.empty() && ratio != 1.0) {
        // Written as a negation so that NaN fails here too.
        if (!(ratio > 0.0) || !std::isfinite(ratio)) {
            return;  // no size to trace at
        }
        cv::resize(work, work, cv::Size(), ratio, ratio, cv::INTER_LINEAR);
    }
    // The busy state is taken last, so the returns above owe no EndBusy.
    if (work.empty() || !dialog->TryBeginBusy()) {
        return;
    }
    dialog->PostBusyStart();
    const PictureRecognitionParameters para = dialog->GetRecognitionPara();
    const int k = PreviewBlurSize(para.m_iImageBlur);
    cv::Mat blurred;
    cv::GaussianBlur(work, blurred, cv::Size(k, k), k, k);
    if (CImageTrace* tracer = dialog->GetImageTrace()) {
        tracer->ClearCurves();
        tracer->TraceImage(&para, &blurred);
        // At ratio 2 a traced x of 300 belongs at 150 in the preview, hence the factor 0.5.
        dialog->ShowTracedPolylines(tracer->GetPolylines(), 1.0 / ratio);
    }
    dialog->EndBusy();
    dialog->PostBusyEnd();
}

CTraceDocument* CRuviRIDoc::GetTraceLink() {
    if (!m_pTraceLink) {
        m_pTraceLink = std::make_unique<CDocTraceLink>(*this);
    }
    return m_pTraceLink.get();
}

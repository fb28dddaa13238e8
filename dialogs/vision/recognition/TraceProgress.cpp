/*
 * Runs the skeleton trace to its end inside the call, with a callback on the tracer that moves a
 * progress dialog.
 */
#include "dialogs/vision/recognition/TraceProgress.h"

#include "controls/ProgressDlg.h"
#include "vision/recognition/ImageTrace.h"

void TraceSkeletonWithProgress(CImageTrace& tracer, cv::Mat image, const PictureRecognitionParameters& para,
                               QWidget* owner) {
    CProgressDlg progress;
    progress.Create(owner);
    progress.SetWindowText("Transferring..");
    tracer.m_progress = [&progress](int position, int end) {
        progress.SetRange(0, end);
        progress.SetPos(position);
    };
    tracer.TraceSkeleton(std::move(image), para);
    // The callback holds a reference to the local dialog, so it must go before this function
    // returns.
    tracer.m_progress = nullptr;
    progress.DestroyWindow();
}
